// Spiral drifts 17000-17001: the old picture at each step's spiral offset
// over the new one, and progress that ends at exactly 100.
#include "transition_log.h"

#include <efx/kernel.h>

#include <climits>
#include <utility>

using namespace efxtest;

namespace {

class SpiralDrift : public TransitionTest {};

// The picture of one step: the old picture moved by (ox, oy) over the new.
std::vector<Pixel> drifted(const Surface &dest, int w, int h, int ox, int oy) {
    std::vector<Pixel> px = dest.pixels();
    for (int v = 0; v < h; ++v)
        for (int u = 0; u < w; ++u) {
            const int ou = u - ox, ov = v - oy;
            const bool old = ou >= 0 && ov >= 0 && ou < w && ov < h;
            px[size_t(kDestY + v) * size_t(dest.width()) + size_t(kDestX + u)] =
                old ? codedPixel(1, kDestX + ou, kDestY + ov) : codedPixel(2, kSrcX + u, kSrcY + v);
        }
    return px;
}

// With g = 10 the offsets of steps 1 to 5 are the truncations of 10 i cos
// and 10 i sin of 20 i degrees; 17001 mirrors the horizontal part. Step 0
// leaves the old picture in place.
TEST_F(SpiralDrift, StepsShowTheOldPictureAtTheSpiralOffsets) {
    const int offsets[6][2] = {{0, 0}, {9, 3}, {15, 12}, {15, 25}, {6, 39}, {-8, 49}};
    for (UINT code : {17000u, 17001u}) {
        SCOPED_TRACE(code);
        const int w = 64, h = 60;
        BltArgs a = scene(code, w, h, 10);
        const auto old = dest().pixels();
        StepRecorder rec(&dest());
        ASSERT_EQ(a.run(), 1);
        ASSERT_GE(rec.snapshots().size(), 7u);
        EXPECT_TRUE(samePicture(rec.snapshots()[0], old, dest().width()));
        for (int i = 0; i <= 5; ++i) {
            const int ox = code == 17000 ? offsets[i][0] : -offsets[i][0], oy = offsets[i][1];
            EXPECT_TRUE(samePicture(rec.snapshots()[size_t(i) + 1], drifted(dest(), w, h, ox, oy),
                                    dest().width()))
                << "step " << i;
        }
    }
}

// The step total is the number of offsets walked, so the reports rise to
// exactly 100 (they stopped at 61, 42 and 4 percent when the total was
// estimated as ceil((W + H) / g)), and the last step shows exactly the new
// picture: its offset carries the old one wholly off the rectangle.
TEST_F(SpiralDrift, ProgressEndsAtExactly100AndTheLastStepIsTheNewPicture) {
    const struct {
        int w, h;
        UINT g;
    } cases[] = {{320, 200, 8}, {320, 200, 1}, {1000, 10, 16}, {7, 90, 3}, {5, 5, 300}};
    for (UINT code : {17000u, 17001u})
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << code << " " << c.w << "x" << c.h << " g " << c.g);
            BltArgs a = scene(code, c.w, c.h, c.g);
            StepRecorder rec(&dest());
            ASSERT_EQ(a.run(), 1);
            const auto &p = rec.percents();
            ASSERT_GE(p.size(), 2u);
            EXPECT_EQ(p.back(), 100);
            unsigned steps = 0;
            // Reports are made on every step up to 100 steps; beyond, the
            // sequence of 0, 1, ..., 100 shows the count is right.
            if (p.size() < 101)
                steps = unsigned(p.size() - 1);
            if (steps) {
                EXPECT_EQ(p, expectedReports(steps));
            } else {
                EXPECT_EQ(p.size(), 101u);
            }
            EXPECT_TRUE(samePicture(rec.snapshots().back(), drifted(dest(), c.w, c.h, c.w, 0),
                                    dest().width()));
        }
}

// A grain of 0 is refused by the frame; one above 256 moves like 256.
TEST_F(SpiralDrift, GrainsAbove256MoveLike256) {
    std::vector<std::vector<std::vector<Pixel>>> runs;
    for (UINT g : {256u, 257u, 100000u}) {
        BltArgs a = scene(17000, 600, 500, g);
        StepRecorder rec(&dest());
        ASSERT_EQ(a.run(), 1);
        runs.push_back(rec.snapshots());
        EXPECT_EQ(runs.back(), runs.front()) << g;
    }
}

// A work image that cannot be made: -1, nothing painted, nothing left.
// Between surfaces of one plain format the steps go straight into the
// destination and only the capture is made; from a source of another
// depth the work image K is made as well.
TEST_F(SpiralDrift, AFailedWorkImageFailsUntouched) {
    BltArgs a = scene(17001, 30, 20, 4);
    DibSurface other(40, 30, 24);
    for (auto [source, made] : {std::pair{a.src, 2u}, std::pair{other.dc(), 4u}}) {
        a.src = source;
        const UINT before = KernelCreationCount();
        ASSERT_EQ(a.run(), 1);
        const UINT creations = KernelCreationCount() - before;
        ASSERT_EQ(creations, made); // memory DCs and their bitmaps
        for (UINT n = 1; n <= creations; ++n) {
            dest().fillCoded(1);
            const auto untouched = dest().pixels();
            StepRecorder rec(&dest());
            KernelFailNthCreation(int(n));
            EXPECT_EQ(a.run(), EFX_ERR_RESOURCE) << n;
            KernelClearFaults();
            EXPECT_TRUE(rec.percents().empty());
            EXPECT_TRUE(samePicture(dest().pixels(), untouched, dest().width()));
            EXPECT_EQ(KernelTrackedCount(), 0);
        }
    }
}

} // namespace

namespace {

// Extents of 2^31 - 1: the work images hold only what the surface can show,
// the step total is found at once, and a stop at the first or second report
// ends the run there.
TEST_F(SpiralDrift, HugeExtentsReportAtOnceAndStop) {
    Surface &d = surface(6, 6);
    Surface &s = surface(6, 6);
    for (UINT code : {17000u, 17001u})
        for (auto [w, h] :
             {std::pair{INT_MAX, 6}, std::pair{6, INT_MAX}, std::pair{INT_MAX, INT_MAX}})
            for (auto [g, stop] : {std::pair{1u, size_t(0)}, std::pair{1u << 16, size_t(1)}}) {
                BltArgs a = BltArgs::whole(d, s, code, g);
                a.width = w, a.height = h;
                StepRecorder rec(&d);
                rec.stopAt(stop, 7);
                EXPECT_EQ(a.run(), 7) << code << " " << w << "x" << h << " g " << g;
                EXPECT_EQ(rec.percents().size(), stop + 1);
            }
}

} // namespace
