// The row loops of the grey-level and depth conversions against the
// pixel-at-a-time routines they replaced, kept here as the reference:
// seeded random images of every depth, both colour orders, both row
// orders, odd widths and random palettes must convert to the same bytes.
#include "kernel_test.h"

#include <random>
#include <vector>

namespace {

using kerneltest::KernelTest;

class ImageConvertRows : public KernelTest {};

struct Rgb {
    BYTE red, green, blue;
};

// The reference: the colour of pixel x of a stored row, whatever the depth.
Rgb referenceColour(const EfxImage &rec, const BYTE *row, int x) {
    const int bpp = rec.bitsPerPixel;
    if (bpp <= 8) {
        int index;
        if (bpp == 8)
            index = row[x];
        else if (bpp == 4)
            index = (row[x / 2] >> ((x & 1) ? 0 : 4)) & 0x0F;
        else
            index = (row[x / 8] >> (7 - (x & 7))) & 1;
        const RGBQUAD &q = rec.palette[index];
        return Rgb{q.rgbRed, q.rgbGreen, q.rgbBlue};
    }
    const BYTE *p = row + size_t(x) * size_t(bpp / 8);
    if (rec.colorOrder == EFX_IMAGE_ORDER_RGB)
        return Rgb{p[0], p[1], p[2]};
    return Rgb{p[2], p[1], p[0]};
}

const BYTE *rowOf(const EfxImage &rec, int y) {
    return rec.pixels + size_t(y) * size_t(rec.bytesPerRow);
}

// The reference grey levels of `rec`, row after stored row.
std::vector<BYTE> referenceGrey(const EfxImage &rec) {
    std::vector<BYTE> out;
    for (int y = 0; y < rec.height; ++y)
        for (int x = 0; x < rec.width; ++x) {
            const Rgb c = referenceColour(rec, rowOf(rec, y), x);
            out.push_back(BYTE((299u * c.red + 587u * c.green + 114u * c.blue + 500u) / 1000u));
        }
    return out;
}

// The reference pixels of `rec` at `bpp` (24 or 32) bits, row after row.
std::vector<BYTE> referenceDepth(const EfxImage &rec, int bpp) {
    const int order = rec.bitsPerPixel >= 24 ? rec.colorOrder : EFX_IMAGE_ORDER_BGR;
    std::vector<BYTE> out;
    for (int y = 0; y < rec.height; ++y)
        for (int x = 0; x < rec.width; ++x) {
            const Rgb c = referenceColour(rec, rowOf(rec, y), x);
            out.push_back(order == EFX_IMAGE_ORDER_RGB ? c.red : c.blue);
            out.push_back(c.green);
            out.push_back(order == EFX_IMAGE_ORDER_RGB ? c.blue : c.red);
            if (bpp == 32)
                out.push_back(0);
        }
    return out;
}

// The pixel bytes of `rec` (padding left out), row after stored row.
std::vector<BYTE> pixelBytes(const EfxImage &rec) {
    const size_t used = (size_t(rec.width) * size_t(rec.bitsPerPixel) + 7) / 8;
    std::vector<BYTE> out;
    for (int y = 0; y < rec.height; ++y)
        out.insert(out.end(), rowOf(rec, y), rowOf(rec, y) + used);
    return out;
}

struct Case {
    int bpp, width, height, order, rowOrder;
};

// A record of `c`'s shape with random pixel bytes and a random palette.
void makeRandom(EfxImage &rec, const Case &c, std::mt19937 &rng) {
    ASSERT_EQ(
        CreateImage(&rec, EFX_IMAGE_RECORD_SIZE, 0, c.width, c.height, c.bpp, c.order, c.rowOrder),
        1);
    for (size_t i = 0; i < size_t(rec.bytesPerRow) * size_t(rec.height); ++i)
        rec.pixels[i] = BYTE(rng());
    for (int i = 0; i < rec.colorCount; ++i)
        rec.palette[i] = RGBQUAD{BYTE(rng()), BYTE(rng()), BYTE(rng()), BYTE(rng())};
}

TEST_F(ImageConvertRows, RandomImagesConvertAsThePixelRoutinesDid) {
    std::mt19937 rng(24002);
    const int depths[] = {1, 4, 8, 24, 32};
    for (int round = 0; round < 120; ++round) {
        const Case c{depths[round % 5], 1 + int(rng() % 37), 1 + int(rng() % 5),
                     (round / 5) % 2 ? EFX_IMAGE_ORDER_RGB : EFX_IMAGE_ORDER_BGR,
                     (round / 10) % 2 ? EFX_IMAGE_BOTTOM_UP : EFX_IMAGE_TOP_DOWN};
        SCOPED_TRACE(testing::Message()
                     << "round " << round << ": " << c.bpp << " bpp, " << c.width << "x" << c.height
                     << ", order " << c.order << ", rows " << c.rowOrder);
        EfxImage src{};
        makeRandom(src, c, rng);
        for (int to : {24, 32}) {
            EfxImage out{};
            ASSERT_EQ(ChangeImageColorDepth(&out, &src, EFX_IMAGE_RECORD_SIZE, to), 1);
            EXPECT_EQ(pixelBytes(out), referenceDepth(src, to)) << "to " << to;
            EXPECT_EQ(out.rowOrder, c.rowOrder);
            FreeImage(&out);
        }
        const std::vector<BYTE> grey = referenceGrey(src);
        ASSERT_EQ(ConvertImageToGray(&src, 8), 1);
        EXPECT_EQ(pixelBytes(src), grey);
        // The grey image widened in place, as the tinted fade does, with
        // its palette changed first.
        for (int i = 0; i < 256; ++i)
            src.palette[i].rgbRed = BYTE(255 - i);
        const std::vector<BYTE> wide = referenceDepth(src, 24);
        ASSERT_EQ(ChangeImageColorDepth(&src, &src, EFX_IMAGE_RECORD_SIZE, 24), 1);
        EXPECT_EQ(pixelBytes(src), wide);
        FreeImage(&src);
    }
}

// Every colour: the grey level of all 2^24 colours, 2^20 at a time, at 24
// and 32 bits (the colour orders are the random test's part).
TEST_F(ImageConvertRows, EveryColourGetsItsRoundedLuminance) {
    const int w = 1024, h = 1024;
    for (int part = 0; part < 16; ++part) {
        const int bpp = part % 2 ? 32 : 24;
        EfxImage rec{};
        ASSERT_EQ(CreateImage(&rec, EFX_IMAGE_RECORD_SIZE, 0, w, h, bpp, EFX_IMAGE_ORDER_BGR,
                              EFX_IMAGE_TOP_DOWN),
                  1);
        for (int y = 0; y < h; ++y) {
            BYTE *p = rec.pixels + size_t(y) * size_t(rec.bytesPerRow);
            for (int x = 0; x < w; ++x, p += bpp / 8) {
                const uint32_t colour = uint32_t(part) << 20 | uint32_t(y) << 10 | uint32_t(x);
                p[0] = BYTE(colour >> 16), p[1] = BYTE(colour >> 8), p[2] = BYTE(colour);
            }
        }
        const std::vector<BYTE> want = referenceGrey(rec);
        ASSERT_EQ(ConvertImageToGray(&rec, 8), 1);
        ASSERT_EQ(pixelBytes(rec), want) << "part " << part;
        FreeImage(&rec);
    }
}

} // namespace
