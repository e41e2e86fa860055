// The step totals the walked families compute without walking agree with a
// dry walk of their painting code, for every variant over all small
// rectangles and grains (where the rules' corner cases live).
#include <effects/step_totals.h>

#include <gtest/gtest.h>

using namespace efx;

namespace {

// The walked count serves as the expected value, so no totals are written down here. ASSERT_EQ
// leaves the test at the first mismatch, and the streamed variant, extent and grain are what
// identify the failing case.
TEST(StepTotals, ConvergingWipesMatchTheirWalks) {
    // Extent 0 covers the empty wipe, and grains above the extent are reached too, such as extent
    // 5 with grain 24. Grain starts at 1, so a zero grain is not exercised.
    for (int32_t v = 0; v < 8; ++v)
        for (int64_t e = 0; e <= 90; ++e)
            for (int64_t g = 1; g <= 24; ++g)
                ASSERT_EQ(convergingWipeSteps(v, e, g), convergingWipeWalkedSteps(v, e, g))
                    << "variant " << v << " extent " << e << " grain " << g;
}

TEST(StepTotals, PairedWipesMatchTheirWalks) {
    // Widths take every value, but heights go one by one up to 12 and then by 5: 17, 22, 27. This
    // thins the product of four loops while keeping the small sizes complete.
    for (int32_t v = 0; v < 13; ++v)
        for (int64_t w = 0; w <= 30; ++w)
            for (int64_t h = 0; h <= 30; h += (h < 12 ? 1 : 5))
                for (int64_t g = 1; g <= 12; ++g)
                    ASSERT_EQ(pairedWipeSteps(v, w, h, g), pairedWipeWalkedSteps(v, w, h, g))
                        << "variant " << v << " size " << w << "x" << h << " grain " << g;
}

TEST(StepTotals, RingBoxWipesMatchTheirWalks) {
    // Past 12 the heights go by 3, from 15 to 39, so both odd and even ones still occur.
    for (int32_t v = 0; v < 4; ++v)
        for (int64_t w = 0; w <= 40; ++w)
            for (int64_t h = 0; h <= 40; h += (h < 12 ? 1 : 3))
                for (int64_t g = 1; g <= 14; ++g)
                    ASSERT_EQ(ringBoxWipeSteps(v, w, h, g), ringBoxWipeWalkedSteps(v, w, h, g))
                        << "variant " << v << " size " << w << "x" << h << " grain " << g;
}

TEST(StepTotals, ClockAndFanSweepsMatchTheirWalks) {
    for (int32_t v = 0; v < 30; ++v)
        for (int64_t w = 0; w <= 30; ++w)
            for (int64_t h = 0; h <= 30; h += (h < 12 ? 1 : 5))
                for (int64_t g = 1; g <= 12; ++g)
                    ASSERT_EQ(clockSweepSteps(v, w, h, g), clockSweepWalkedSteps(v, w, h, g))
                        << "variant " << v << " size " << w << "x" << h << " grain " << g;
}

TEST(StepTotals, SqueezeAndZoomMatchTheirWalks) {
    // Both sides take every value here, so each width is also met with its transpose.
    for (int32_t v = 0; v < 2; ++v)
        for (int64_t w = 0; w <= 40; ++w)
            for (int64_t h = 0; h <= 40; ++h)
                for (int64_t g = 1; g <= 14; ++g)
                    ASSERT_EQ(squeezeSteps(v, w, h, g), squeezeWalkedSteps(v, w, h, g))
                        << "variant " << v << " size " << w << "x" << h << " grain " << g;
}

// Huge extents are counted at once, in 64 bits.
TEST(StepTotals, HugeExtentsAreCountedArithmetically) {
    EXPECT_GT(convergingWipeSteps(5, INT32_MAX, 1), uint64_t(INT32_MAX) / 2);
    EXPECT_GT(pairedWipeSteps(0, INT32_MAX, INT32_MAX, 1), uint64_t(INT32_MAX) - 1);
    EXPECT_GT(ringBoxWipeSteps(2, INT32_MAX, INT32_MAX, 1), uint64_t(INT32_MAX) / 4);
    // The bound is 8589934584, more than 32 bits hold. The cast comes before the multiplication
    // because 4 * INT32_MAX would overflow int.
    EXPECT_GE(clockSweepSteps(0, INT32_MAX, INT32_MAX, 1), 4 * (uint64_t(INT32_MAX) - 1));
    // The short side alone sets this total: height 6 at grain 1 gives 3, however large the width.
    EXPECT_EQ(squeezeSteps(0, INT32_MAX, 6, 1), 3u);
    // The odd extent 2147483647 halves to 1073741823, and the added 1 rounds it up to 1073741824.
    EXPECT_EQ(squeezeSteps(1, INT32_MAX, INT32_MAX, 1), uint64_t(INT32_MAX) / 2 + 1);
}

} // namespace
