// Wipes and quadrant wipes: the worked examples, step by step.
#include "transition_log.h"

using namespace efxtest;

namespace {

class Wipe : public TransitionTest {};

constexpr Pixel kBand = 0x00FF00FF; // RGB(255, 0, 255) as a 32-bpp pixel

// The expected picture after each step, as pieces of new picture and band
// laid on the old one.
struct Step {
    std::vector<std::array<int, 4>> source; // dx, dy, w, h at the same source offset
    std::vector<std::array<int, 4>> band;
};

void expectSteps(const StepRecorder &rec, const Surface &dest, const std::vector<Pixel> &old,
                 const std::vector<Step> &steps) {
    ASSERT_EQ(rec.snapshots().size(), steps.size() + 1);
    ASSERT_TRUE(samePicture(rec.snapshots()[0], old, dest.width()))
        << "painted before the first step";
    Expected want(dest.width(), old);
    for (size_t k = 0; k < steps.size(); ++k) {
        for (const auto &r : steps[k].source)
            want.copy(r[0], r[1], r[2], r[3], r[0], r[1]);
        std::vector<Pixel> withBand = want.pixels;
        for (const auto &r : steps[k].band)
            for (int j = 0; j < r[3]; ++j)
                for (int i = 0; i < r[2]; ++i)
                    withBand[size_t(kDestY + r[1] + j) * size_t(dest.width()) +
                             size_t(kDestX + r[0] + i)] = kBand;
        EXPECT_TRUE(samePicture(rec.snapshots()[k + 1], withBand, dest.width()))
            << "after step " << k + 1;
    }
}

TEST_F(Wipe, StraightWipesCarryTheEdgeBand) {
    struct Case {
        UINT code;
        std::vector<Step> steps;
    };
    // W = 10, H = 3, g = 4, band 3.
    const Case cases[] = {
        {2000,
         {{{{0, 0, 4, 3}}, {{4, 0, 3, 3}}},
          {{{4, 0, 4, 3}}, {{8, 0, 2, 3}}},
          {{{8, 0, 2, 3}}, {}}}},
        {2001,
         {{{{6, 0, 4, 3}}, {{3, 0, 3, 3}}},
          {{{2, 0, 4, 3}}, {{0, 0, 2, 3}}},
          {{{0, 0, 2, 3}}, {}}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        BltArgs a = scene(c.code, 10, 3, 4);
        a.band = 3;
        a.bandColor = RGB(255, 0, 255);
        const auto old = dest().pixels();
        StepRecorder rec(&dest());
        ASSERT_EQ(a.run(), 1);
        EXPECT_EQ(rec.percents(), (std::vector<int>{0, 33, 66, 100}));
        expectSteps(rec, dest(), old, c.steps);
    }
    // Vertical: 2002 with H = 5, g = 2, band 2 over a 3-wide rectangle.
    BltArgs a = scene(2002, 3, 5, 2);
    a.band = 2;
    a.bandColor = RGB(255, 0, 255);
    const auto old = dest().pixels();
    StepRecorder rec(&dest());
    ASSERT_EQ(a.run(), 1);
    expectSteps(
        rec, dest(), old,
        {{{{0, 0, 3, 2}}, {{0, 2, 3, 2}}}, {{{0, 2, 3, 2}}, {{0, 4, 3, 1}}}, {{{0, 4, 3, 1}}, {}}});
}

TEST_F(Wipe, DiagonalFrontsPaintStaircasesOfCells) {
    // W = H = 2g with g = 3: fronts paint (0,0); then (g,0) and (0,g); then (g,g); then nothing.
    BltArgs a = scene(2004, 6, 6, 3);
    const auto old = dest().pixels();
    StepRecorder rec(&dest());
    ASSERT_EQ(a.run(), 1);
    EXPECT_EQ(rec.percents(), (std::vector<int>{0, 25, 50, 75, 100}));
    expectSteps(
        rec, dest(), old,
        {{{{0, 0, 3, 3}}, {}}, {{{3, 0, 3, 3}, {0, 3, 3, 3}}, {}}, {{{3, 3, 3, 3}}, {}}, {{}, {}}});
}

TEST_F(Wipe, DiagonalCornersMirrorTheFirstCell) {
    const std::pair<UINT, std::array<int, 4>> cases[] = {
        {2004, {0, 0, 2, 2}}, {2005, {0, 3, 2, 2}}, {2006, {5, 0, 2, 2}}, {2007, {5, 3, 2, 2}}};
    for (const auto &[code, cell] : cases) {
        SCOPED_TRACE(code);
        BltArgs a = scene(code, 7, 5, 2);
        const auto old = dest().pixels();
        StepRecorder rec(&dest());
        rec.stopAt(1, 0);
        ASSERT_EQ(a.run(), 0);
        Expected want(dest().width(), old);
        want.copy(cell[0], cell[1], cell[2], cell[3], cell[0], cell[1]);
        EXPECT_TRUE(samePicture(dest().pixels(), want.pixels, dest().width()));
    }
}

// 9 x 9 with g = 2 and 2128 (every quadrant left to right): the quadrants
// are 4x4, 5x4, 4x5 and 5x5; the right ones need three steps, the left ones
// two, so the last cycle paints only the right-hand quadrants.
TEST_F(Wipe, QuadrantWipesAdvanceInTurn) {
    BltArgs a = scene(2128, 9, 9, 2);
    const auto old = dest().pixels();
    StepRecorder rec(&dest());
    ASSERT_EQ(a.run(), 1);
    ASSERT_EQ(rec.percents(), expectedReports(10));
    // Steps in order: TL, TR, BL, BR, TL, TR, BL, BR, TR, BR.
    const std::array<int, 4> strips[10] = {{0, 0, 2, 4}, {4, 0, 2, 4}, {0, 4, 2, 5}, {4, 4, 2, 5},
                                           {2, 0, 2, 4}, {6, 0, 2, 4}, {2, 4, 2, 5}, {6, 4, 2, 5},
                                           {8, 0, 1, 4}, {8, 4, 1, 5}};
    Expected want(dest().width(), old);
    for (int k = 0; k < 10; ++k) {
        want.copy(strips[k][0], strips[k][1], strips[k][2], strips[k][3], strips[k][0],
                  strips[k][1]);
        EXPECT_TRUE(samePicture(rec.snapshots()[size_t(k + 1)], want.pixels, dest().width()))
            << "step " << k + 1;
    }
}

// A rectangle one pixel wide: the left quadrants are empty; a straight
// horizontal wipe there is finished in its first turn and counts nothing,
// a vertical one paints empty strips and still counts its steps.
TEST_F(Wipe, EmptyQuadrantsCountOnlyTheStepsTheyTake) {
    struct Case {
        UINT code;
        unsigned steps;
    };
    // 1 x 6, g = 2: quadrants 0x3, 1x3, 0x3, 1x3.
    const Case cases[] = {
        {2043 + 0, 2},   // all right to left: only the right quadrants, 1 step each
        {2043 + 255, 8}, // all top to bottom: 2 steps in each quadrant
        {2043 + 64 * 2 + 4 * 2,
         6}, // left ones bottom to top (2 + 2), right ones right to left (1 + 1)
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        BltArgs a = scene(c.code, 1, 6, 2);
        StepRecorder rec;
        ASSERT_EQ(a.run(), 1);
        EXPECT_EQ(rec.percents(), expectedReports(c.steps));
    }
}

} // namespace
