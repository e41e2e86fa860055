// Slide-ins 6000-6525: at every step, which part of the new picture is
// visible, where it is placed and where it is read from.
#include "transition_log.h"

using namespace efxtest;

namespace {

class Slide : public TransitionTest {};

enum Edge { FromRight, FromLeft, FromBottom, FromTop };
enum Corner { TopLeft, TopRight, BottomLeft, BottomRight };

struct Rect {
    int x, y, w, h;
};

// An edge slide of region q with r pixels still to travel shows the part of
// the region's picture that has come in: its leading edge (from the right:
// its left columns) r pixels short of the far side.
void edgePiece(Expected &e, Edge edge, Rect q, int r) {
    switch (edge) {
    case FromRight:
        e.copy(q.x + r, q.y, q.w - r, q.h, q.x, q.y);
        break;
    case FromLeft:
        e.copy(q.x, q.y, q.w - r, q.h, q.x + r, q.y);
        break;
    case FromBottom:
        e.copy(q.x, q.y + r, q.w, q.h - r, q.x, q.y);
        break;
    case FromTop:
        e.copy(q.x, q.y, q.w, q.h - r, q.x, q.y + r);
        break;
    }
}

// A corner slide with offsets (ox, oy) <= 0 shows a (w + ox) x (h + oy)
// piece in the named corner: the opposite corner of the new picture.
void cornerPiece(Expected &e, Corner corner, Rect q, int ox, int oy) {
    const int w = q.w + ox, h = q.h + oy;
    switch (corner) {
    case TopLeft:
        e.copy(q.x, q.y, w, h, q.x - ox, q.y - oy);
        break;
    case TopRight:
        e.copy(q.x - ox, q.y, w, h, q.x, q.y - oy);
        break;
    case BottomLeft:
        e.copy(q.x, q.y - oy, w, h, q.x - ox, q.y);
        break;
    case BottomRight:
        e.copy(q.x - ox, q.y - oy, w, h, q.x, q.y);
        break;
    }
}

// Runs `a` with a recorder and checks the reports of n steps; the snapshots
// (the first one before any painting) are left for the caller.
std::vector<std::vector<Pixel>> runSteps(const BltArgs &a, Surface &dest, size_t n) {
    const auto old = dest.pixels();
    StepRecorder rec(&dest);
    EXPECT_EQ(a.run(), 1);
    EXPECT_EQ(rec.percents(), expectedReports(unsigned(n)));
    EXPECT_EQ(rec.snapshots().size(), n + 1);
    if (!rec.snapshots().empty()) {
        EXPECT_TRUE(samePicture(rec.snapshots()[0], old, dest.width())) << "painted before 0%";
    }
    return rec.snapshots();
}

TEST_F(Slide, EdgeSlidesShowTheLeadingPartOfTheNewPicture) {
    struct Case {
        UINT code;
        Edge edge;
        int w, h;
        UINT g;
        std::vector<int> remaining; // after each step
    };
    const Case cases[] = {
        {6000, FromRight, 10, 6, 4, {6, 2, 0}}, {6001, FromLeft, 10, 6, 4, {6, 2, 0}},
        {6002, FromBottom, 10, 6, 4, {2, 0}},   {6003, FromTop, 10, 6, 4, {2, 0}},
        {6000, FromRight, 10, 6, 10, {0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " grain " << c.g);
        const BltArgs a = scene(c.code, c.w, c.h, c.g);
        const auto old = dest().pixels();
        const auto snaps = runSteps(a, dest(), c.remaining.size());
        for (size_t k = 0; k < c.remaining.size() && k + 1 < snaps.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "step " << k + 1);
            Expected e(dest().width(), old);
            edgePiece(e, c.edge, Rect{0, 0, c.w, c.h}, c.remaining[k]);
            EXPECT_TRUE(samePicture(snaps[k + 1], e.pixels, e.width));
        }
    }
}

// The long axis moves g per step, the short one g * S / L with the remainder
// carried, and both offsets reach 0 at the same step.
TEST_F(Slide, CornerSlidesMoveBothOffsetsTogether) {
    struct Case {
        UINT code;
        Corner corner;
        int w, h;
        UINT g;
        std::vector<int> ox, oy; // after each step
    };
    // 30 x 7, grain 4: the short increment is 0 with remainder 28 of 30, so
    // the vertical offset moves one pixel on every step but the first.
    const std::vector<int> long30 = {-26, -22, -18, -14, -10, -6, -2, 0};
    const std::vector<int> short7 = {-7, -6, -5, -4, -3, -2, -1, 0};
    // 100 x 40, grain 10: the offsets move 10 and 4 per step.
    const std::vector<int> long100 = {-90, -80, -70, -60, -50, -40, -30, -20, -10, 0};
    const std::vector<int> short40 = {-36, -32, -28, -24, -20, -16, -12, -8, -4, 0};
    const Case cases[] = {
        {6004, TopLeft, 100, 40, 10, long100, short40},
        {6004, TopLeft, 30, 7, 4, long30, short7},
        {6005, TopRight, 30, 7, 4, long30, short7},
        {6006, BottomLeft, 30, 7, 4, long30, short7},
        {6007, BottomRight, 30, 7, 4, long30, short7},
        {6007, BottomRight, 7, 30, 4, short7, long30}, // the long axis is the vertical one
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " on " << c.w << "x" << c.h);
        const BltArgs a = scene(c.code, c.w, c.h, c.g);
        const auto old = dest().pixels();
        const auto snaps = runSteps(a, dest(), c.ox.size());
        for (size_t k = 0; k < c.ox.size() && k + 1 < snaps.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "step " << k + 1);
            Expected e(dest().width(), old);
            cornerPiece(e, c.corner, Rect{0, 0, c.w, c.h}, c.ox[k], c.oy[k]);
            EXPECT_TRUE(samePicture(snaps[k + 1], e.pixels, e.width));
        }
    }
}

TEST_F(Slide, CornerSlideOfAnEmptySideReturnsWithoutAReport) {
    for (UINT code : {6004u, 6007u}) {
        for (auto [w, h] : {std::pair{0, 5}, std::pair{5, 0}}) {
            SCOPED_TRACE(testing::Message() << code << " " << w << "x" << h);
            const BltArgs a = scene(code, w, h, 2);
            const auto old = dest().pixels();
            StepRecorder rec(&dest());
            EXPECT_EQ(a.run(), 1);
            EXPECT_EQ(rec.calls(), 0u);
            EXPECT_TRUE(samePicture(dest().pixels(), old, dest().width()));
        }
    }
}

// 6008 with H = 25, g = 10: bands of 10, 10 and 5 rows, the first and third
// from the left, the second from the right; 6009 the same across columns.
TEST_F(Slide, InterleavedBandsSlideFromOppositeSides) {
    struct Band {
        int offset, thickness;
        bool fromStart; // from the left (6008) or the top (6009)
    };
    struct Case {
        UINT code;
        int w, h;
        UINT g;
        std::vector<int> shown; // visible length after each step
        std::vector<Band> bands;
    };
    const std::vector<Band> bands = {{0, 10, true}, {10, 10, false}, {20, 5, true}};
    const Case cases[] = {
        {6008, 23, 25, 10, {10, 20, 23}, bands},
        {6009, 25, 23, 10, {10, 20, 23}, bands},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        const BltArgs a = scene(c.code, c.w, c.h, c.g);
        const auto old = dest().pixels();
        const auto snaps = runSteps(a, dest(), c.shown.size());
        for (size_t k = 0; k < c.shown.size() && k + 1 < snaps.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "step " << k + 1);
            const int n = c.shown[k];
            Expected e(dest().width(), old);
            for (const Band &b : c.bands) {
                if (c.code == 6008 && b.fromStart)
                    e.copy(0, b.offset, n, b.thickness, c.w - n, b.offset);
                else if (c.code == 6008)
                    e.copy(c.w - n, b.offset, n, b.thickness, 0, b.offset);
                else if (b.fromStart)
                    e.copy(b.offset, 0, b.thickness, n, b.offset, c.h - n);
                else
                    e.copy(b.offset, c.h - n, b.thickness, n, b.offset, 0);
            }
            EXPECT_TRUE(samePicture(snaps[k + 1], e.pixels, e.width));
        }
    }
}

// The halves share one remaining distance; with an odd size the second half
// is one line larger, and every line ends showing the source.
TEST_F(Slide, SplitSlidesMoveBothHalvesTogether) {
    struct Half {
        Rect area;
        Edge edge;
    };
    struct Case {
        UINT code;
        int w, h;
        Half first, second;
        std::vector<int> remaining;
    };
    const Case cases[] = {
        {6010, 9, 7, {{0, 0, 9, 3}, FromRight}, {{0, 3, 9, 4}, FromLeft}, {5, 1, 0}},
        {6011, 9, 7, {{0, 0, 9, 3}, FromLeft}, {{0, 3, 9, 4}, FromRight}, {5, 1, 0}},
        {6012, 7, 9, {{0, 0, 3, 9}, FromBottom}, {{3, 0, 4, 9}, FromTop}, {5, 1, 0}},
        {6013, 7, 9, {{0, 0, 3, 9}, FromTop}, {{3, 0, 4, 9}, FromBottom}, {5, 1, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        const BltArgs a = scene(c.code, c.w, c.h, 4);
        const auto old = dest().pixels();
        const auto snaps = runSteps(a, dest(), c.remaining.size());
        for (size_t k = 0; k < c.remaining.size() && k + 1 < snaps.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "step " << k + 1);
            Expected e(dest().width(), old);
            edgePiece(e, c.first.edge, c.first.area, c.remaining[k]);
            edgePiece(e, c.second.edge, c.second.area, c.remaining[k]);
            EXPECT_TRUE(samePicture(snaps[k + 1], e.pixels, e.width));
        }
        Expected whole(dest().width(), old);
        whole.copy(0, 0, c.w, c.h, 0, 0);
        EXPECT_TRUE(samePicture(dest().pixels(), whole.pixels, whole.width));
    }
}

// The quadrants step in turn, one step each per cycle; one with less to do
// finishes first and the others go on. A corner quadrant of zero width
// counts no steps, so the reports still end at exactly 100.
TEST_F(Slide, QuadrantSlidesAdvanceInTurn) {
    struct Step {
        int quadrant;
        int a, b; // edge: remaining distance (a); corner: offsets (a, b)
    };
    struct Run {
        UINT code;
        int w, h;
        UINT g;
        bool corner;
    };
    struct Case {
        const char *what;
        Run run;
        int motion[4]; // Edge or Corner per quadrant
        Rect quadrants[4];
        std::vector<std::vector<Step>> cycles;
    };
    const Case cases[] = {
        {"edges, digits 3 1 0 2: the top-right quadrant finishes last, alone",
         {6224, 9, 6, 2, false},
         {FromTop, FromLeft, FromRight, FromBottom},
         {{0, 0, 4, 3}, {4, 0, 5, 3}, {0, 3, 4, 3}, {4, 3, 5, 3}},
         {{{0, 1, 0}, {1, 3, 0}, {2, 2, 0}, {3, 1, 0}},
          {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 0, 0}},
          {{1, 0, 0}}}},
        {"corners, digits 7 4 5 6",
         {6468, 11, 9, 2, true},
         {TopLeft, BottomRight, TopRight, BottomLeft},
         {{0, 0, 5, 4}, {5, 0, 6, 4}, {0, 4, 5, 5}, {5, 4, 6, 5}},
         {{{0, -3, -3}, {1, -4, -3}, {2, -3, -3}, {3, -4, -4}},
          {{0, -1, -1}, {1, -2, -2}, {2, -1, -1}, {3, -2, -2}},
          {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}}},
        {"corners with empty left quadrants, which count no steps",
         {6525, 1, 6, 1, true},
         {TopLeft, TopLeft, TopLeft, TopLeft},
         {{0, 0, 0, 3}, {0, 0, 1, 3}, {0, 3, 0, 3}, {0, 3, 1, 3}},
         {{{1, -1, -2}, {3, -1, -2}}, {{1, -1, -1}, {3, -1, -1}}, {{1, 0, 0}, {3, 0, 0}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Step> steps;
        for (const auto &cycle : c.cycles)
            steps.insert(steps.end(), cycle.begin(), cycle.end());
        const BltArgs a = scene(c.run.code, c.run.w, c.run.h, c.run.g);
        const auto old = dest().pixels();
        const auto snaps = runSteps(a, dest(), steps.size());
        // The visible part of a quadrant only grows, so the pieces so far,
        // laid in order, make the whole expected picture.
        Expected e(dest().width(), old);
        for (size_t k = 0; k < steps.size() && k + 1 < snaps.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "step " << k + 1);
            const Step &s = steps[k];
            const Rect q = c.quadrants[s.quadrant];
            if (c.run.corner)
                cornerPiece(e, Corner(c.motion[s.quadrant]), q, s.a, s.b);
            else
                edgePiece(e, Edge(c.motion[s.quadrant]), q, s.a);
            EXPECT_TRUE(samePicture(snaps[k + 1], e.pixels, e.width));
        }
    }
}

#ifndef _WIN32
// Every slide step paints, reports, then waits; a stop ends the run without
// the wait of its step.
TEST_F(Slide, StepsPaintThenReportThenWait) {
    struct Case {
        UINT code;
        int w, h;
        UINT g;
        size_t stopAt;
        int status;
        std::string order;
    };
    const Case cases[] = {
        {6000, 10, 4, 5, size_t(-1), 1, repeatedOrder("PRW", 2)},
        {6004, 10, 4, 5, size_t(-1), 1, repeatedOrder("PRW", 2)},
        {6008, 10, 4, 5, size_t(-1), 1, repeatedOrder("PRW", 2)},
        {6010, 10, 4, 5, size_t(-1), 1, repeatedOrder("PPRW", 2)},
        {6014, 10, 4, 5, size_t(-1), 1, repeatedOrder("PRW", 4)},
        {6270, 10, 4, 5, size_t(-1), 1, repeatedOrder("PRW", 4)},
        {6000, 10, 4, 5, 1, 0, "RPR"},
        {6014, 10, 4, 5, 2, -3, "RPRWPR"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " stop at " << int(c.stopAt));
        BltArgs a = scene(c.code, c.w, c.h, c.g);
        a.delay = 1;
        TransitionLog log(dest());
        log.stopAt(c.stopAt, c.status);
        EXPECT_EQ(a.run(), c.status);
        EXPECT_EQ(log.order(), c.order);
    }
}
#endif

} // namespace
