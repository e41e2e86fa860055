// One-bit masks: a record scaled into a one-bit image, and the region of its
// set pixels.
#include "kernel_test.h"

#include <efx/display.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using kerneltest::KernelTest;

// Checks ScaleImageToMono and CreateRegionFromMono against answers worked out pixel by pixel. The
// scaling test paints a tiny colour picture and reads the mask back through bitAt; the region
// tests fill a mask directly and compare it with PtInRegion, or make the creations inside the
// build fail one after another. Regions come back as tracked objects, so they are released through
// DeleteTrackedObject and leaks show in KernelTrackedCount.
class Mask : public KernelTest {};

// y counts from the top of the picture in either row order, and the leftmost pixel is the high bit
// of its byte.
bool bitAt(const EfxImage &mono, int x, int y) {
    const int stored = mono.rowOrder == EFX_IMAGE_TOP_DOWN ? y : mono.height - 1 - y;
    return (mono.pixels[size_t(stored) * size_t(mono.bytesPerRow) + size_t(x / 8)] >> (7 - x % 8)) &
           1;
}

TEST_F(Mask, ScalingSetsTheDarkPixels) {
    // A 3 x 2 picture, bottom row first, scaled to 6 x 6: each source pixel
    // becomes a 2 x 3 block.
    EfxImage src, mono;
    ASSERT_EQ(CreateImage(&src, EFX_IMAGE_RECORD_SIZE, 0, 3, 2, 24, EFX_IMAGE_ORDER_RGB,
                          EFX_IMAGE_BOTTOM_UP),
              1);
    const COLORREF colours[2][3] = {{RGB(0, 0, 0), RGB(255, 255, 255), RGB(100, 100, 100)},
                                    {RGB(200, 200, 200), RGB(30, 200, 30), RGB(0, 0, 255)}};
    // Dark is no plain average of the channels: the green averages about 87 and stays light, while
    // the grey of 100 is dark.
    const bool dark[2][3] = {{true, false, true}, {false, false, true}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            SetImagePixel(&src, x, 1 - y, colours[y][x]); // rows from the bottom
    ASSERT_EQ(CreateImage(&mono, EFX_IMAGE_RECORD_SIZE, 0, 6, 6, 1, EFX_IMAGE_ORDER_BGR,
                          EFX_IMAGE_TOP_DOWN),
              1);
    // Starting from all ones proves that light pixels are written as 0 and not merely skipped.
    std::memset(mono.pixels, 0xFF, size_t(mono.dataSize));
    ASSERT_EQ(ScaleImageToMono(&src, nullptr, &mono), 1);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(bitAt(mono, x, y), dark[y / 3][x / 2]) << x << "," << y;
    // A source rectangle (in the record's row order: row 1 is the top row).
    RECT topRight{1, 1, 3, 2};
    // Columns 1 and 2 of the top row are white and grey 100, each stretched to 3 x 6, so only x >=
    // 3 is set. The earlier mask must be fully overwritten.
    ASSERT_EQ(ScaleImageToMono(&src, &topRight, &mono), 1);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(bitAt(mono, x, y), x >= 3) << x << "," << y;

    // The first rectangle ends at column 4 of a 3-wide image; the second has no width.
    RECT outside{2, 0, 4, 1}, empty{1, 0, 1, 1};
    EXPECT_EQ(ScaleImageToMono(&src, &outside, &mono), EFXK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(ScaleImageToMono(&src, &empty, &mono), EFXK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(ScaleImageToMono(&mono, nullptr, &src), EFXK_ERR_BAD_ARGUMENT); // not 1 bit
    EXPECT_EQ(ScaleImageToMono(nullptr, nullptr, &mono), EFXK_ERR_BAD_ARGUMENT);
    FreeImage(&src);
    FreeImage(&mono);
}

TEST_F(Mask, RegionHoldsExactlyTheSetPixels) {
    std::mt19937 random(7);
    for (int rowOrder : {EFX_IMAGE_TOP_DOWN, EFX_IMAGE_BOTTOM_UP}) {
        EfxImage mono;
        ASSERT_EQ(
            CreateImage(&mono, EFX_IMAGE_RECORD_SIZE, 0, 37, 23, 1, EFX_IMAGE_ORDER_BGR, rowOrder),
            1);
        // This also fills the padding: 37 pixels end 5 bits into their fifth byte, and the bits
        // after them must not reach the region.
        for (uint64_t i = 0; i < mono.dataSize; ++i)
            mono.pixels[i] = BYTE(random());
        HRGN region = nullptr;
        ASSERT_EQ(CreateRegionFromMono(&mono, &region), 1);
        ASSERT_NE(region, nullptr);
        for (int y = -1; y <= 23; ++y)
            for (int x = -1; x <= 37; ++x) {
                // The range checks come first so that bitAt is not asked for pixels outside the
                // mask.
                const bool inside = x >= 0 && y >= 0 && x < 37 && y < 23 && bitAt(mono, x, y);
                ASSERT_EQ(PtInRegion(region, x, y) != FALSE, inside) << x << "," << y;
            }
        EXPECT_TRUE(DeleteTrackedObject(region, KT_AT));
        // No set pixel: an empty region.
        std::memset(mono.pixels, 0, size_t(mono.dataSize));
        ASSERT_EQ(CreateRegionFromMono(&mono, &region), 1);
        RECT box;
        EXPECT_EQ(GetRgnBox(region, &box), NULLREGION);
        DeleteTrackedObject(region, KT_AT);
        FreeImage(&mono);
    }
}

TEST_F(Mask, RegionBuildFailsCleanly) {
    EfxImage mono;
    ASSERT_EQ(CreateImage(&mono, EFX_IMAGE_RECORD_SIZE, 0, 16, 16, 1, EFX_IMAGE_ORDER_BGR,
                          EFX_IMAGE_TOP_DOWN),
              1);
    // 0xA5 is 10100101, which gives 7 runs in a 16-pixel row (two merge at the byte border), or
    // 112 in the mask.
    for (uint64_t i = 0; i < mono.dataSize; ++i)
        mono.pixels[i] = 0xA5; // several runs on every row
    HRGN region = nullptr;
    const UINT before = KernelCreationCount();
    ASSERT_EQ(CreateRegionFromMono(&mono, &region), 1);
    DeleteTrackedObject(region, KT_AT);
    const UINT creations = KernelCreationCount() - before;
    ASSERT_GT(creations, 2u);
    EXPECT_LT(creations, 12u); // a few regions, not one per run
    // Each creation of the build fails once, so every exit has to release the regions made before
    // it; only the mask may remain tracked.
    for (UINT n = 1; n <= creations; ++n) {
        KernelFailNthCreation(int(n));
        // A non-null start value shows that the failing call itself writes null.
        region = HRGN(1);
        EXPECT_EQ(CreateRegionFromMono(&mono, &region), EFXK_ERR_RESOURCE) << n;
        EXPECT_EQ(region, nullptr);
        KernelClearFaults();
        EXPECT_EQ(KernelTrackedCount(), 1) << n;
    }
    EXPECT_EQ(CreateRegionFromMono(&mono, nullptr), EFXK_ERR_BAD_ARGUMENT);
    EfxImage grey;
    ASSERT_EQ(CreateImage(&grey, EFX_IMAGE_RECORD_SIZE, 0, 2, 2, 8, EFX_IMAGE_ORDER_BGR,
                          EFX_IMAGE_TOP_DOWN),
              1);
    EXPECT_EQ(CreateRegionFromMono(&grey, &region), EFXK_ERR_BAD_ARGUMENT);
    FreeImage(&grey);
    FreeImage(&mono);
}

} // namespace
