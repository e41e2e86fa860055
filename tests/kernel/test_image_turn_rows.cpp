// Quarter turns, half turns and mirrors of seeded random images against a
// pixel-at-a-time reference kept here: every depth, both colour orders,
// both row orders, 1-pixel images, odd sizes, and sizes across the tile
// edges and the chunks of the row reversal.
#include "kernel_test.h"

#include <random>
#include <string>
#include <vector>

namespace {

using kerneltest::KernelTest;

class ImageTurnRows : public KernelTest {};

// The bits of stored pixel (x, y), whatever the depth.
uint32_t pixelAt(const EfxImage &rec, int x, int y) {
    const BYTE *row = rec.pixels + size_t(y) * size_t(rec.bytesPerRow);
    const int bpp = rec.bitsPerPixel;
    if (bpp == 1)
        return (row[x / 8] >> (7 - x % 8)) & 1u;
    if (bpp == 4)
        return (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xFu;
    uint32_t v = 0;
    for (int k = 0; k < bpp / 8; ++k)
        v |= uint32_t(row[size_t(x) * size_t(bpp / 8) + size_t(k)]) << (8 * k);
    return v;
}

// The stored pixels of `rec`, row after row.
std::vector<uint32_t> pixelsOf(const EfxImage &rec) {
    std::vector<uint32_t> out;
    for (int y = 0; y < rec.height; ++y)
        for (int x = 0; x < rec.width; ++x)
            out.push_back(pixelAt(rec, x, y));
    return out;
}

// The reference: the stored pixels after `op` (0 = mirror, else quarter
// turns counter-clockwise in stored rows, 1 to 3), and the new width.
std::vector<uint32_t> reference(const EfxImage &rec, int op, int &width) {
    const int w = rec.width, h = rec.height;
    width = op == 1 || op == 3 ? h : w;
    const int height = op == 1 || op == 3 ? w : h;
    std::vector<uint32_t> out(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int tx = x, ty = y;
            if (op == 0)
                tx = w - 1 - x;
            else if (op == 1)
                tx = y, ty = w - 1 - x;
            else if (op == 2)
                tx = w - 1 - x, ty = h - 1 - y;
            else
                tx = h - 1 - y, ty = x;
            out[size_t(ty) * size_t(width) + size_t(tx)] = pixelAt(rec, x, y);
        }
    (void)height;
    return out;
}

TEST_F(ImageTurnRows, RandomImagesTurnAndMirrorAsThePixelReferenceDoes) {
    std::mt19937 rng(20000);
    const int depths[] = {1, 4, 8, 24, 32};
    const int sizes[] = {1, 2, 3, 5, 31, 32, 33, 65, 511, 512, 513, 1031};
    const int angles[] = {9000, 18000, 27000, -9000};
    for (int round = 0; round < 200; ++round) {
        const int bpp = depths[round % 5];
        const int w = round % 3 ? sizes[rng() % 12] : 1 + int(rng() % 70);
        const int h = round % 4 == 1 ? 1 : 1 + int(rng() % (w > 100 ? 9 : 70));
        const int order = (round / 5) % 2 ? EFX_IMAGE_ORDER_RGB : EFX_IMAGE_ORDER_BGR;
        const int rows = (round / 10) % 2 ? EFX_IMAGE_BOTTOM_UP : EFX_IMAGE_TOP_DOWN;
        const int angle = angles[(round / 20) % 4];
        const int op = round % 2 ? 0 : (angle / 9000 + 4) % 4;
        SCOPED_TRACE(testing::Message()
                     << "round " << round << ": " << bpp << " bpp, " << w << "x" << h << ", order "
                     << order << ", rows " << rows << ", "
                     << (op ? "turn " + std::to_string(angle) : std::string("mirror")));
        EfxImage rec{};
        ASSERT_EQ(CreateImage(&rec, EFX_IMAGE_RECORD_SIZE, 0, w, h, bpp, order, rows), 1);
        for (size_t i = 0; i < size_t(rec.bytesPerRow) * size_t(h); ++i)
            rec.pixels[i] = BYTE(rng());
        int width = 0;
        const std::vector<uint32_t> want = reference(rec, op, width);
        ASSERT_EQ(op ? RotateImage(&rec, angle, 1, 0) : MirrorImage(&rec), 1);
        ASSERT_EQ(rec.width, width);
        EXPECT_EQ(rec.rowOrder, rows);
        EXPECT_EQ(rec.colorOrder, order);
        EXPECT_EQ(pixelsOf(rec), want);
        EXPECT_EQ(FreeImage(&rec), 1);
    }
}

} // namespace
