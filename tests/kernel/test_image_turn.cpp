// Quarter turns and mirrors of bitmap records: the four reflections a
// mirrored peel builds from them, in every depth and row order.
#include "kernel_test.h"

#include <functional>

namespace {

using kerneltest::KernelTest;

// Checks RotateImage and MirrorImage by painting small images with values computed from pixel
// positions, turning the record, and recomputing which source pixel belongs at each target
// position. Painting and reading go through store and stored, which work on raw rows; onScreen
// adds the row order on top, so stored rows and picture rows can be told apart. Images must come
// fresh from CreateImage, because store only adds bits at the packed depths. The last test expects
// refused calls and a forced creation failure to leave size and pixels as they were.
class ImageTurn : public KernelTest {};

// A distinct value for every pixel that fits the depth.
uint32_t code(int x, int y, int bpp) {
    // At (2, 1) v is 28, which masks to 12 at 4 bits; packed depths therefore repeat values. From
    // 24 bits up, the odd multiplier keeps different v different and spreads them over the channel
    // bytes. 32 bits has its own mask because shifting 1u by 32 is undefined.
    const uint32_t v = uint32_t(x * 7 + y * 13 + 1);
    return bpp >= 24 ? (v * 2654435761u) & (bpp == 32 ? 0xFFFFFFFFu : 0xFFFFFFu)
                     : v & ((1u << bpp) - 1);
}

// Stored pixel (x, stored row y) of an image of any depth.
uint32_t stored(const EfxImage &rec, int x, int y) {
    const BYTE *row = rec.pixels + size_t(y) * size_t(rec.bytesPerRow);
    // The leftmost pixel sits in the high bits: at 1 bit, x = 10 is byte 1 shifted right by 5; at
    // 4 bits, an even x is the high nibble.
    switch (rec.bitsPerPixel) {
    case 1:
        return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4:
        return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xFu;
    case 8:
        return row[x];
    default: {
        const BYTE *p = row + size_t(x) * size_t(rec.bitsPerPixel / 8);
        uint32_t v = p[0] | p[1] << 8 | p[2] << 16;
        // The cast comes before the shift because a BYTE promotes to int, where a shift by 24 can
        // reach the sign bit.
        return rec.bitsPerPixel == 32 ? v | uint32_t(p[3]) << 24 : v;
    }
    }
}
// The packed cases OR into the byte, so the target bits must still be zero: writing 2 over 5 at 4
// bits would leave 7.
void store(EfxImage &rec, int x, int y, uint32_t v) {
    BYTE *row = rec.pixels + size_t(y) * size_t(rec.bytesPerRow);
    switch (rec.bitsPerPixel) {
    case 1:
        row[x >> 3] = BYTE(row[x >> 3] | (v << (7 - (x & 7))));
        break;
    case 4:
        row[x >> 1] = BYTE(row[x >> 1] | (v << ((x & 1) ? 0 : 4)));
        break;
    case 8:
        row[x] = BYTE(v);
        break;
    default:
        for (int k = 0; k < rec.bitsPerPixel / 8; ++k)
            row[size_t(x) * size_t(rec.bitsPerPixel / 8) + size_t(k)] = BYTE(v >> (8 * k));
    }
}
// Picture pixel (x, y), y counted from the top of the picture.
uint32_t onScreen(const EfxImage &rec, int x, int y) {
    // With 3 bottom-up rows, picture row 0 is stored row 2.
    return stored(rec, x, rec.rowOrder == EFX_IMAGE_TOP_DOWN ? y : rec.height - 1 - y);
}

using Map = std::function<void(int p, int q, int w, int h, int &x, int &y)>;

// The two operations run in order on one record; w and h passed to old are the sizes before either
// of them.
struct Reflection {
    const char *calls;
    int first, second; // 0 = mirror, else a turn by that angle
    Map old;           // F(p, q) = old(x, y)
};
// The flap pictures: across the anti-diagonal, F(p, q) = old(W-1-q, H-1-p);
// across the main diagonal, F(p, q) = old(q, p).
const Reflection kReflections[] = {
    {"turn 9000, mirror", 9000, 0,
     [](int p, int q, int w, int h, int &x, int &y) { x = w - 1 - q, y = h - 1 - p; }},
    {"mirror, turn 9000", 0, 9000, [](int p, int q, int, int, int &x, int &y) { x = q, y = p; }},
    {"turn -9000, mirror", -9000, 0, [](int p, int q, int, int, int &x, int &y) { x = q, y = p; }},
    {"mirror, turn -9000", 0, -9000,
     [](int p, int q, int w, int h, int &x, int &y) { x = w - 1 - q, y = h - 1 - p; }},
};

int apply(EfxImage &rec, int op) {
    return op == 0 ? MirrorImage(&rec) : RotateImage(&rec, op, 1, 0);
}

TEST_F(ImageTurn, QuarterTurnAndMirrorGiveTheFourReflectionsOfTopDownPictures) {
    for (int bpp : {1, 4, 8, 24, 32}) {
        for (const Reflection &r : kReflections) {
            SCOPED_TRACE(testing::Message() << bpp << " bits, " << r.calls);
            // Neither 11 nor 6 fills whole bytes at 1 bit, and the unequal sides expose a swapped
            // width and height.
            const int w = 11, h = 6;
            EfxImage rec;
            ASSERT_EQ(CreateImage(&rec, EFX_IMAGE_RECORD_SIZE, 0, w, h, bpp, EFX_IMAGE_ORDER_BGR,
                                  EFX_IMAGE_TOP_DOWN),
                      1);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    store(rec, x, y, code(x, y, bpp));
            ASSERT_EQ(apply(rec, r.first), 1);
            ASSERT_EQ(apply(rec, r.second), 1);
            ASSERT_EQ(rec.width, h);
            ASSERT_EQ(rec.height, w);
            ASSERT_EQ(CheckImageRecord(&rec), 1);
            // The result is 6 wide and 11 high, so p runs to h and q to w. For "turn 9000,
            // mirror", F(0, 0) must be old(10, 5).
            for (int q = 0; q < w; ++q)
                for (int p = 0; p < h; ++p) {
                    int x = 0, y = 0;
                    r.old(p, q, w, h, x, y);
                    ASSERT_EQ(onScreen(rec, p, q), code(x, y, bpp)) << p << "," << q;
                }
            EXPECT_EQ(FreeImage(&rec), 1);
        }
    }
}

TEST_F(ImageTurn, BottomUpRecordsTurnTheOtherWayOnScreen) {
    const int w = 5, h = 3;
    EfxImage rec;
    ASSERT_EQ(CreateImage(&rec, EFX_IMAGE_RECORD_SIZE, 0, w, h, 24, EFX_IMAGE_ORDER_RGB,
                          EFX_IMAGE_BOTTOM_UP),
              1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            store(rec, x, h - 1 - y, code(x, y, 24)); // picture pixel (x, y)
    // The same angle turns top-down pictures counter-clockwise; here the stored rows are upside
    // down, so picture (0, 0) lands at (2, 0).
    ASSERT_EQ(RotateImage(&rec, 9000, 1, 0), 1);
    EXPECT_EQ(rec.rowOrder, EFX_IMAGE_BOTTOM_UP);
    // Clockwise on screen: picture (x, y) goes to (H - 1 - y, x).
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(onScreen(rec, h - 1 - y, x), code(x, y, 24)) << x << "," << y;
    // The mirror is left to right on screen in either row order.
    ASSERT_EQ(MirrorImage(&rec), 1);
    // Mirroring the 3-wide result moves (h - 1 - y, x) to (y, x), which leaves the picture
    // transposed.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(onScreen(rec, y, x), code(x, y, 24)) << x << "," << y;
    EXPECT_EQ(FreeImage(&rec), 1);
}

TEST_F(ImageTurn, HalfTurnsAndFullTurnsKeepTheSize) {
    EfxImage rec;
    ASSERT_EQ(CreateImage(&rec, EFX_IMAGE_RECORD_SIZE, 0, 4, 3, 8, 0, EFX_IMAGE_TOP_DOWN), 1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            store(rec, x, y, code(x, y, 8));
    ASSERT_EQ(RotateImage(&rec, 18000, 1, 0), 1);
    EXPECT_EQ(rec.width, 4);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(stored(rec, 3 - x, 2 - y), code(x, y, 8));
    // A full turn and two opposite quarter turns cancel out, so the half-turn check must hold
    // again unchanged.
    ASSERT_EQ(RotateImage(&rec, 36000, 1, 0), 1);
    ASSERT_EQ(RotateImage(&rec, 9000, 1, 0), 1);
    ASSERT_EQ(RotateImage(&rec, -9000, 1, 0), 1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(stored(rec, 3 - x, 2 - y), code(x, y, 8));
    EXPECT_EQ(FreeImage(&rec), 1);
}

TEST_F(ImageTurn, BadArgumentsAndFailedMemoryLeaveTheImage) {
    EfxImage rec;
    ASSERT_EQ(InitImageRecord(&rec, EFX_IMAGE_RECORD_SIZE, 4, 3, 24), 1);
    EXPECT_EQ(RotateImage(&rec, 9000, 1, 0), -13); // no image
    EXPECT_EQ(MirrorImage(&rec), -13);
    EXPECT_EQ(RotateImage(nullptr, 9000, 1, 0), -13);
    EXPECT_EQ(MirrorImage(nullptr), -13);
    ASSERT_EQ(CreateImage(&rec, EFX_IMAGE_RECORD_SIZE, 0, 4, 3, 24, 0, EFX_IMAGE_TOP_DOWN), 1);
    store(rec, 1, 2, 0x123456);
    EXPECT_EQ(RotateImage(&rec, 4500, 1, 0), -13);
    EXPECT_EQ(RotateImage(&rec, 9000, 0, 0), -13);
    // Armed only after CreateImage, which would otherwise take the failure itself. The single
    // tracked object counted below is the image's own.
    KernelFailNthCreation(1);
    EXPECT_EQ(RotateImage(&rec, 9000, 1, 0), -1);
    KernelClearFaults();
    EXPECT_EQ(rec.width, 4);
    EXPECT_EQ(CheckImageRecord(&rec), 1);
    EXPECT_EQ(stored(rec, 1, 2), 0x123456u);
    EXPECT_EQ(KernelTrackedCount(), 1);
    EXPECT_EQ(FreeImage(&rec), 1);
}

} // namespace
