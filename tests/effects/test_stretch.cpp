// Stretch-ins 8000-8259: every step shows the whole source region squeezed
// into the strip reached so far, compared with a StretchBlt drawn here into a
// scratch surface with the same stretch mode.
#include "transition_log.h"

using namespace efxtest;

namespace {

class Stretch : public TransitionTest {
  protected:
    // The reference: `scratch` with source region (sdx, sdy, sw, sh)
    // stretched into (dx, dy, w, h), offsets as in Expected::copy.
    void stretchReference(Surface &scratch, int dx, int dy, int w, int h, int sdx, int sdy, int sw,
                          int sh) {
        SetStretchBltMode(scratch.dc(), COLORONCOLOR);
        StretchBlt(scratch.dc(), kDestX + dx, kDestY + dy, w, h, src().dc(), kSrcX + sdx,
                   kSrcY + sdy, sw, sh, SRCCOPY);
    }
};

struct Rect {
    int x, y, w, h;
};

// Independently of the reference: the strip's first pixel shows a source
// pixel of the region's first 1/w x 1/h cell and its last pixel one of the
// last cell, so the strip holds the whole region squeezed, not a piece of it.
::testing::AssertionResult spansRegion(const Surface &dest, Rect strip, Rect region) {
    const Decoded first = decodePixel(dest.at(kDestX + strip.x, kDestY + strip.y));
    const Decoded last =
        decodePixel(dest.at(kDestX + strip.x + strip.w - 1, kDestY + strip.y + strip.h - 1));
    const int cellW = (region.w + strip.w - 1) / strip.w,
              cellH = (region.h + strip.h - 1) / strip.h;
    const int x0 = kSrcX + region.x, y0 = kSrcY + region.y;
    const int x1 = x0 + region.w, y1 = y0 + region.h;
    if (first.tag != 2 || last.tag != 2)
        return ::testing::AssertionFailure() << "the strip's corners do not show the source";
    if (first.x < x0 || first.x >= x0 + cellW || first.y < y0 || first.y >= y0 + cellH)
        return ::testing::AssertionFailure()
               << "first pixel shows " << first.x << "," << first.y << ", not the first cell";
    if (last.x < x1 - cellW || last.x >= x1 || last.y < y1 - cellH || last.y >= y1)
        return ::testing::AssertionFailure()
               << "last pixel shows " << last.x << "," << last.y << ", not the last cell";
    return ::testing::AssertionSuccess();
}

// W = 10, g = 3: widths 3, 6, 9 and 10, each holding the whole 10-column
// source; from the right the strip sits at 7, 4, 1 and 0. A grain as large as
// the extent gives one full-size copy.
TEST_F(Stretch, EachStepSqueezesTheWholeSourceIntoTheStrip) {
    struct Case {
        UINT code;
        int w, h;
        UINT g;
        std::vector<Rect> strips;
    };
    const Case cases[] = {
        {8000, 10, 4, 3, {{0, 0, 3, 4}, {0, 0, 6, 4}, {0, 0, 9, 4}, {0, 0, 10, 4}}},
        {8001, 10, 4, 3, {{7, 0, 3, 4}, {4, 0, 6, 4}, {1, 0, 9, 4}, {0, 0, 10, 4}}},
        {8002, 4, 10, 3, {{0, 0, 4, 3}, {0, 0, 4, 6}, {0, 0, 4, 9}, {0, 0, 4, 10}}},
        {8003, 4, 10, 3, {{0, 7, 4, 3}, {0, 4, 4, 6}, {0, 1, 4, 9}, {0, 0, 4, 10}}},
        {8000, 10, 4, 10, {{0, 0, 10, 4}}},
        {8003, 4, 10, 50, {{0, 0, 4, 10}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " grain " << c.g);
        const BltArgs a = scene(c.code, c.w, c.h, c.g);
        SetStretchBltMode(dest().dc(), COLORONCOLOR);
        const auto old = dest().pixels();
        Surface &scratch = surface(dest().width(), dest().height());
        StepRecorder rec(&dest());
        EXPECT_EQ(a.run(), 1);
        EXPECT_EQ(rec.percents(), expectedReports(unsigned(c.strips.size())));
        ASSERT_EQ(rec.snapshots().size(), c.strips.size() + 1);
        EXPECT_TRUE(samePicture(rec.snapshots()[0], old, dest().width()));
        for (size_t k = 0; k < c.strips.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "step " << k + 1);
            const Rect s = c.strips[k];
            scratch.setPixels(old);
            stretchReference(scratch, s.x, s.y, s.w, s.h, 0, 0, c.w, c.h);
            EXPECT_TRUE(samePicture(rec.snapshots()[k + 1], scratch.pixels(), dest().width()));
            scratch.setPixels(rec.snapshots()[k + 1]);
            EXPECT_TRUE(spansRegion(scratch, s, Rect{0, 0, c.w, c.h}));
        }
    }
}

// Each quadrant stretches only its own quarter of the source. 8082 gives
// digits 1 0 3 2: the top-left quadrant grows from the left, the top-right
// from the right, the bottom-left from the top, the bottom-right from the
// bottom; the top-right one, 7 columns wide, finishes last, alone.
TEST_F(Stretch, QuadrantsStretchOnlyTheirOwnQuarter) {
    const Rect quadrants[4] = {{0, 0, 6, 4}, {6, 0, 7, 4}, {0, 4, 6, 5}, {6, 4, 7, 5}};
    struct Step {
        int quadrant;
        Rect strip;
    };
    const Step steps[] = {
        {0, {0, 0, 2, 4}}, {1, {11, 0, 2, 4}}, {2, {0, 4, 6, 2}}, {3, {6, 7, 7, 2}},
        {0, {0, 0, 4, 4}}, {1, {9, 0, 4, 4}},  {2, {0, 4, 6, 4}}, {3, {6, 5, 7, 4}},
        {0, {0, 0, 6, 4}}, {1, {7, 0, 6, 4}},  {2, {0, 4, 6, 5}}, {3, {6, 4, 7, 5}},
        {1, {6, 0, 7, 4}},
    };
    const BltArgs a = scene(8082, 13, 9, 2);
    SetStretchBltMode(dest().dc(), COLORONCOLOR);
    Surface &scratch = surface(dest().width(), dest().height());
    scratch.setPixels(dest().pixels());
    StepRecorder rec(&dest());
    EXPECT_EQ(a.run(), 1);
    EXPECT_EQ(rec.percents(), expectedReports(13));
    ASSERT_EQ(rec.snapshots().size(), 14u);
    Surface &step = surface(dest().width(), dest().height());
    for (size_t k = 0; k < 13; ++k) {
        SCOPED_TRACE(testing::Message() << "step " << k + 1);
        const Rect q = quadrants[steps[k].quadrant], s = steps[k].strip;
        // A quadrant's strips only grow, so the reference accumulates.
        stretchReference(scratch, s.x, s.y, s.w, s.h, q.x, q.y, q.w, q.h);
        EXPECT_TRUE(samePicture(rec.snapshots()[k + 1], scratch.pixels(), dest().width()));
        step.setPixels(rec.snapshots()[k + 1]);
        EXPECT_TRUE(spansRegion(step, s, q));
        // Every new pixel inside a quadrant comes from that quadrant's quarter.
        for (int i = 0; i < 4; ++i)
            for (int y = 0; y < quadrants[i].h; ++y)
                for (int x = 0; x < quadrants[i].w; ++x) {
                    const Decoded d = decodePixel(
                        step.at(kDestX + quadrants[i].x + x, kDestY + quadrants[i].y + y));
                    if (d.tag != 2)
                        continue;
                    ASSERT_GE(d.x, kSrcX + quadrants[i].x);
                    ASSERT_LT(d.x, kSrcX + quadrants[i].x + quadrants[i].w);
                    ASSERT_GE(d.y, kSrcY + quadrants[i].y);
                    ASSERT_LT(d.y, kSrcY + quadrants[i].y + quadrants[i].h);
                }
    }
}

#ifndef _WIN32
// The single-region routines report, then wait; the quadrant routine waits,
// then reports, so a stop there comes after the delay of its step.
TEST_F(Stretch, QuadrantStepsWaitBeforeTheyReport) {
    struct Case {
        UINT code;
        size_t stopAt;
        int status;
        std::string order;
    };
    const Case cases[] = {
        {8000, size_t(-1), 1, repeatedOrder("PRW", 2)},
        {8003, size_t(-1), 1, repeatedOrder("PRW", 2)},
        {8004, size_t(-1), 1, repeatedOrder("PWR", 4)},
        {8259, size_t(-1), 1, repeatedOrder("PWR", 4)},
        {8000, 1, 9, "RPR"},
        {8004, 1, 9, "RPWR"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " stop at " << int(c.stopAt));
        BltArgs a = scene(c.code, 10, 10, 5);
        a.delay = 1;
        TransitionLog log(dest());
        log.stopAt(c.stopAt, c.status);
        EXPECT_EQ(a.run(), c.status);
        EXPECT_EQ(log.order(), c.order);
    }
}
#endif

} // namespace
