// Shape sweeps 15000-16999: the new picture revealed through elliptic regions
// of a growing, shrinking or travelling circle or ellipse.
#include "transition_log.h"

#include <efx/kernel.h>

#include <algorithm>
#include <climits>
#include <functional>

using namespace efxtest;

namespace {

class ShapeSweep : public TransitionTest {};

// An elliptic region of a box in the destination's coordinates, owned by the
// test.
struct Region {
    HRGN h;
    explicit Region(HRGN r) : h(r) {}
    ~Region() {
        if (h)
            DeleteObject(h);
    }
    Region(const Region &) = delete;
    Region &operator=(const Region &) = delete;
};

bool isNew(Pixel p) {
    return decodePixel(p).tag == 2;
}

// Checks that a snapshot shows, inside the rectangle, the new picture exactly
// where `painted` holds and the old one elsewhere, each at its own place,
// and the old picture outside the rectangle.
::testing::AssertionResult showsRevealed(const std::vector<Pixel> &shot, const Surface &dest, int w,
                                         int h, const std::function<bool(int, int)> &painted) {
    for (int y = 0; y < dest.height(); ++y)
        for (int x = 0; x < dest.width(); ++x) {
            const int u = x - kDestX, v = y - kDestY;
            const bool inside = u >= 0 && v >= 0 && u < w && v < h;
            const Pixel want =
                inside && painted(x, y) ? codedPixel(2, kSrcX + u, kSrcY + v) : codedPixel(1, x, y);
            const Pixel got = shot[size_t(y) * size_t(dest.width()) + size_t(x)];
            if (got != want) {
                const Decoded g = decodePixel(got);
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << " shows tag " << g.tag << " (" << g.x << ","
                       << g.y << "), expected " << (want == codedPixel(1, x, y) ? "old" : "new");
            }
        }
    return ::testing::AssertionSuccess();
}

// The worked examples. Every position's box is given in destination
// coordinates; a reveal-ahead sweep shows, at report j, the union of the
// regions of positions 0 to j - 1, a reveal-behind one the first region less
// the region of position j - 1.
TEST_F(ShapeSweep, WorkedExamplesRevealTheRegionsOfTheirPositions) {
    struct Case {
        UINT code;
        int w, h;
        UINT g;
        unsigned steps;
        bool ahead;
        std::function<RECT(int)> box; // the box of position i, relative to the rectangle
    };
    const Case cases[] = {
        // Circle iris out, 200 x 100, g = 10: D = 223, r = b = 112, the
        // horizontal radius moves 0, 10, ..., 110, 112; the vertical equals it.
        {15001, 200, 100, 10, 12, true,
         [](int i) {
             const int r = i * 10;
             return RECT{100 - r, 50 - r, 100 + r, 50 + r};
         }},
        // Ellipse iris out: r = 142, b = 71, the vertical radius is the
        // horizontal one times 100 / 200.
        {16001, 200, 100, 10, 15, true,
         [](int i) {
             const int rx = i * 10, ry = rx * 100 / 200;
             return RECT{100 - rx, 50 - ry, 100 + rx, 50 + ry};
         }},
        // Circle iris in: the radius shrinks from 112 by 10.
        {15000, 200, 100, 10, 12, false,
         [](int i) {
             const int r = 112 - i * 10;
             return RECT{100 - r, 50 - r, 100 + r, 50 + r};
         }},
        // Convex wipe from the left, 100 x 50, g = 5: H' = 60 (y' = y - 5),
        // l = t = 30, r = b = 31; the centre runs from (-31, 30) to (100, 30).
        {15003, 100, 50, 5, 27, true,
         [](int i) {
             const int cx = -31 + 5 * i;
             return RECT{cx - 30, -5, cx + 31, -5 + 61};
         }},
        // On a square the vertical radius moves and the horizontal one is
        // derived from it: an ellipse iris on 40 x 40, g = 4 (r = b = 29);
        // on 40 x 80 the vertical one (b = 57) moves and rx = ry x 40 / 80.
        {16001, 40, 40, 4, 8, true,
         [](int i) {
             const int rad = i * 4;
             return RECT{20 - rad, 20 - rad, 20 + rad, 20 + rad};
         }},
        {16001, 40, 80, 4, 15, true,
         [](int i) {
             const int ry = i * 4, rx = ry * 40 / 80;
             return RECT{20 - rx, 40 - ry, 20 + rx, 40 + ry};
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " " << c.w << "x" << c.h);
        BltArgs a = scene(c.code, c.w, c.h, c.g);
        const auto old = dest().pixels();
        StepRecorder rec(&dest());
        ASSERT_EQ(a.run(), 1);
        ASSERT_EQ(rec.percents(), expectedReports(c.steps));
        auto regionOf = [&](int i) {
            RECT b = c.box(i);
            // The sweep passes its box one pixel larger on the right and
            // bottom, which a region leaves out.
            return CreateEllipticRgn(kDestX + b.left, kDestY + b.top, kDestX + b.right + 1,
                                     kDestY + b.bottom + 1);
        };
        for (unsigned j = 0; j <= c.steps; ++j) {
            SCOPED_TRACE(testing::Message() << "report " << j);
            Region painted(CreateRectRgn(0, 0, 0, 0));
            if (c.ahead) {
                for (unsigned i = 0; i < j; ++i) {
                    Region r(regionOf(int(i)));
                    CombineRgn(painted.h, painted.h, r.h, RGN_OR);
                }
            } else if (j >= 2) {
                Region first(regionOf(0)), last(regionOf(int(j) - 1));
                CombineRgn(painted.h, first.h, last.h, RGN_DIFF);
            }
            EXPECT_TRUE(showsRevealed(rec.snapshots()[j], dest(), c.w, c.h,
                                      [&](int x, int y) { return PtInRegion(painted.h, x, y); }));
        }
        EXPECT_TRUE(
            showsRevealed(dest().pixels(), dest(), c.w, c.h, [](int, int) { return true; }));
    }
}

// Every defined program of both shapes over a few sizes and grains: at every
// report the new picture covers at least what it covered at the report
// before, each pixel shows the old or the new picture at its own place,
// nothing outside the rectangle changes, the reports rise to exactly 100 and
// the run ends in the plain copy.
TEST_F(ShapeSweep, EveryProgramRevealsMonotonicallyAndEndsAsTheCopy) {
    const int sizes[][2] = {{9, 5}, {20, 12}, {11, 19}};
    for (UINT shape : {15000u, 16000u})
        for (UINT k = 0; k < 36; ++k)
            for (const auto &size : sizes)
                for (UINT g : {1u, 3u, 7u}) {
                    const UINT code = shape + k;
                    const int w = size[0], h = size[1];
                    SCOPED_TRACE(testing::Message()
                                 << "code " << code << " " << w << "x" << h << " g " << g);
                    BltArgs a = scene(code, w, h, g);
                    StepRecorder rec(&dest());
                    ASSERT_EQ(a.run(), 1);
                    const auto &p = rec.percents();
                    ASSERT_GE(p.size(), 2u);
                    ASSERT_EQ(p.front(), 0);
                    ASSERT_EQ(p.back(), 100);
                    std::vector<bool> before(size_t(w) * size_t(h), false);
                    for (size_t j = 0; j < rec.snapshots().size(); ++j) {
                        const auto &shot = rec.snapshots()[j];
                        if (j > 0) {
                            ASSERT_GT(p[j], p[j - 1]);
                        }
                        std::vector<bool> now(before.size());
                        for (int v = 0; v < h; ++v)
                            for (int u = 0; u < w; ++u)
                                now[size_t(v) * size_t(w) + size_t(u)] =
                                    isNew(shot[size_t(kDestY + v) * size_t(dest().width()) +
                                               size_t(kDestX + u)]);
                        ASSERT_TRUE(showsRevealed(
                            shot, dest(), w, h,
                            [&](int x, int y) {
                                return now[size_t(y - kDestY) * size_t(w) + size_t(x - kDestX)];
                            }))
                            << "report " << j;
                        for (size_t i = 0; i < now.size(); ++i)
                            ASSERT_TRUE(now[i] || !before[i])
                                << "report " << j << " lost pixel " << i % size_t(w) << ","
                                << i / size_t(w);
                        before = now;
                    }
                    ASSERT_TRUE(showsRevealed(dest().pixels(), dest(), w, h,
                                              [](int, int) { return true; }));
                }
}

// Only the 72 programs are defined: the rest of the range is rejected, after
// the empty rectangle (which needs no code).
TEST_F(ShapeSweep, UndefinedProgramsAreRejectedUntouched) {
    for (UINT code : {15036u, 15500u, 15999u, 16036u, 16999u}) {
        SCOPED_TRACE(code);
        BltArgs a = scene(code, 10, 6, 2);
        const auto old = dest().pixels();
        StepRecorder rec(&dest());
        EXPECT_EQ(a.run(), EFX_ERR_BAD_ARGUMENT);
        EXPECT_TRUE(rec.percents().empty());
        EXPECT_TRUE(samePicture(dest().pixels(), old, dest().width()));
        a.width = 0;
        EXPECT_EQ(a.run(), 1);
    }
}

// A stop, also on the first report, ends the sweep with the whole new
// picture painted and the callback's value returned.
TEST_F(ShapeSweep, AStopLeavesTheWholeNewPicture) {
    for (size_t stopAt : {size_t(0), size_t(6)}) {
        BltArgs a = scene(15001, 200, 100, 10);
        StepRecorder rec(&dest());
        rec.stopAt(stopAt, 9);
        ASSERT_EQ(a.run(), 9);
        EXPECT_EQ(rec.percents().size(), stopAt + 1);
        EXPECT_TRUE(
            showsRevealed(dest().pixels(), dest(), 200, 100, [](int, int) { return true; }));
    }
}

// The caller's clip is kept: every step's region is intersected with it, so
// with an elliptic clip selected nothing outside it changes at any report,
// the end shows the new picture exactly inside it, and the DC holds the
// caller's clip and save level afterwards.
TEST_F(ShapeSweep, TheCallersClipHoldsAtEveryStep) {
    for (UINT code : {15000u, 15001u, 15003u, 15012u, 16017u, 16030u, 16033u}) {
        SCOPED_TRACE(code);
        BltArgs a = scene(code, 40, 30, 3);
        Region clip(CreateEllipticRgn(kDestX + 4, kDestY + 2, kDestX + 30, kDestY + 26));
        ASSERT_NE(SelectClipRgn(dest().dc(), clip.h), ERROR);
        const int level = SaveDC(dest().dc());
        RestoreDC(dest().dc(), level);
        {
            StepRecorder rec(&dest());
            ASSERT_EQ(a.run(), 1);
            const auto old = rec.snapshots().front();
            for (size_t j = 0; j < rec.snapshots().size(); ++j) {
                const auto &shot = rec.snapshots()[j];
                for (int y = 0; y < dest().height(); ++y)
                    for (int x = 0; x < dest().width(); ++x) {
                        const size_t i = size_t(y) * size_t(dest().width()) + size_t(x);
                        if (!PtInRegion(clip.h, x, y)) {
                            ASSERT_EQ(shot[i], old[i])
                                << "report " << j << " pixel " << x << "," << y;
                        }
                    }
            }
        }
        EXPECT_TRUE(showsRevealed(dest().pixels(), dest(), 40, 30,
                                  [&](int x, int y) { return PtInRegion(clip.h, x, y); }));
        Region after(CreateRectRgn(0, 0, 0, 0));
        ASSERT_EQ(GetClipRgn(dest().dc(), after.h), 1);
        EXPECT_TRUE(EqualRgn(after.h, clip.h));
        EXPECT_EQ(SaveDC(dest().dc()), level);
        RestoreDC(dest().dc(), -1);
        SelectClipRgn(dest().dc(), nullptr);
    }
}

// One DC as source and destination (a transition inside one picture): both
// saved states come back, level by level.
TEST_F(ShapeSweep, OneDcAsSourceAndDestination) {
    Surface &s = surface(30, 20);
    s.fillCoded(1);
    Region clip(CreateRectRgn(0, 0, 25, 20));
    SelectClipRgn(s.dc(), clip.h);
    const int level = SaveDC(s.dc());
    RestoreDC(s.dc(), level);
    BltArgs a;
    a.dest = a.src = s.dc();
    a.x = 10, a.width = 12, a.height = 10, a.sx = 0, a.sy = 10;
    a.code = 16005, a.grain = 2;
    ASSERT_EQ(a.run(), 1);
    EXPECT_EQ(SaveDC(s.dc()), level);
    RestoreDC(s.dc(), -1);
    Region after(CreateRectRgn(0, 0, 0, 0));
    ASSERT_EQ(GetClipRgn(s.dc(), after.h), 1);
    EXPECT_TRUE(EqualRgn(after.h, clip.h));
    for (int y = 0; y < 10; ++y)
        for (int x = 10; x < 22; ++x)
            ASSERT_EQ(s.at(x, y), codedPixel(1, x - 10, y + 10)) << x << "," << y;
    SelectClipRgn(s.dc(), nullptr);
}

// A region that cannot be made leaves its step unpainted; the final copy
// still completes the picture and the run ends normally.
TEST_F(ShapeSweep, AFailedRegionLeavesOnlyItsStepUnpainted) {
    BltArgs a = scene(15001, 40, 20, 4);
    const UINT before = KernelCreationCount();
    ASSERT_EQ(a.run(), 1);
    const UINT creations = KernelCreationCount() - before;
    ASSERT_GT(creations, 3u);
    for (UINT n = 1; n <= creations; ++n) {
        SCOPED_TRACE(n);
        dest().fillCoded(1);
        KernelFailNthCreation(int(n));
        EXPECT_EQ(a.run(), 1);
        KernelClearFaults();
        EXPECT_TRUE(showsRevealed(dest().pixels(), dest(), 40, 20, [](int, int) { return true; }));
    }
}

#ifndef _WIN32
// softgdi's elliptic regions of successive positions share their edges: in
// the programs whose bands together cover the rectangle, the picture just
// before the final copy is already wholly new, so no pixel falls between two
// bands. (The two-stage programs that reveal behind twice leave their first
// band to the final copy by design, and an aligned second stage starts
// beyond its path, so they are not in the list. A travelling ellipse is as
// long along its motion as the rectangle plus one pixel: a grain above that
// steps over whole bands, which only the final copy paints, so the grains
// here stay below the rectangle's shorter side.)
TEST_F(ShapeSweep, SuccessiveRegionsLeaveNoGaps) {
    const UINT programs[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9, 11,
                             15, 19, 23, 27, 30, 31, 32, 33, 34, 35};
    const int sizes[][2] = {{9, 5}, {24, 13}, {13, 31}, {64, 48}};
    for (UINT shape : {15000u, 16000u})
        for (UINT k : programs)
            for (const auto &size : sizes)
                for (UINT g : {1u, 2u, 4u, 9u}) {
                    if (int(g) >= std::min(size[0], size[1]))
                        continue;
                    const UINT code = shape + k;
                    SCOPED_TRACE(testing::Message() << "code " << code << " " << size[0] << "x"
                                                    << size[1] << " g " << g);
                    BltArgs a = scene(code, size[0], size[1], g);
                    a.delay = 1;
                    TransitionLog log(dest());
                    ASSERT_EQ(a.run(), 1);
                    std::vector<const std::vector<Pixel> *> paints;
                    for (const auto &e : log.events())
                        if (e.kind == 'P')
                            paints.push_back(&e.pixels);
                    ASSERT_GE(paints.size(), 2u);
                    EXPECT_TRUE(showsRevealed(*paints[paints.size() - 2], dest(), size[0], size[1],
                                              [](int, int) { return true; }));
                }
}
#endif

} // namespace

namespace {
// Sizes and offsets at their limits with grains that keep the steps few: a
// normal end, and no crash. The work images of the exchange hold only what
// the 6 x 6 surface can show. (The spiral drift clamps its grain to 256, so
// a huge rectangle is millions of steps: the hostile test that stops at a
// report covers it.)
TEST_F(ShapeSweep, HostileSizesGiveAStatus) {
    Surface &d = surface(6, 6);
    Surface &s = surface(6, 6);
    const int sizes[] = {1, 6, INT_MAX};
    const int offsets[] = {0, -3, INT_MAX, INT_MIN};
    for (UINT code : {15000u, 15001u, 15003u, 15012u, 15016u, 15033u, 16001u, 16012u, 16013u,
                      16030u, 17000u, 17001u, 21000u, 21003u})
        for (int w : sizes)
            for (int h : sizes)
                for (int off : offsets)
                    for (UINT g : {1u << 28, 2147483647u}) {
                        BltArgs a = BltArgs::whole(d, s, code, g);
                        a.width = w, a.height = h;
                        a.x = off, a.y = -(off / 2), a.sx = off / 3, a.sy = off;
                        if (code < 18000 && code >= 17000 && (w == INT_MAX || h == INT_MAX))
                            continue;
                        EXPECT_EQ(a.run(), EFX_OK)
                            << "code " << code << " " << w << "x" << h << " off " << off;
                    }
}
} // namespace
