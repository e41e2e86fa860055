// PaintImage and the display mode flags, checked through GetPixel.
#include "kernel_test.h"

#include <efx/display.h>
#include <platform/dib_surface.h>

#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

using kerneltest::KernelTest;

// A DIB section of `bpp` bits per pixel in a memory DC, read through
// GetPixel; for 8 bpp the colour table is `colours`.
class Target {
  public:
    // With no colours given the surface gets a count of 0, as for the 16 and 32 bpp targets; the 4
    // and 8 bpp targets pass black and white.
    Target(int width, int height, int bpp = 32, const std::vector<RGBQUAD> &colours = {})
        : surface_(width, height, bpp, colours.data(), colours.size()) {}

    bool ok() const { return surface_.ok(); }
    HDC dc() const { return surface_.dc(); }
    // GetPixel returns CLR_INVALID outside the bitmap, so callers keep x and y within the size
    // they built the target with.
    COLORREF at(int x, int y) const { return GetPixel(dc(), x, y); }
    void fill(COLORREF color) {
        HBRUSH brush = CreateSolidBrush(color);
        HGDIOBJ old = SelectObject(dc(), brush);
        PatBlt(dc(), 0, 0, surface_.width(), surface_.height(), PATCOPY);
        // The old brush goes back first, because a GDI object must not be deleted while it is
        // selected into a DC.
        SelectObject(dc(), old);
        DeleteObject(brush);
    }
    // Pixels come row by row from the top, so (x, y) is element y * width + x.
    std::vector<COLORREF> snapshot() const {
        std::vector<COLORREF> all;
        for (int y = 0; y < surface_.height(); ++y)
            for (int x = 0; x < surface_.width(); ++x)
                all.push_back(at(x, y));
        return all;
    }

  private:
    DibSurface surface_;
};

// Blue is 0x33 here and at least 0xC0 in codedColour, so a pixel left alone cannot pass for a
// painted one.
constexpr COLORREF kBackground = RGB(0x11, 0x22, 0x33);

// The colour of image pixel (x, y), y counted from the top, in a coded
// image: every pixel differs from every other and from kBackground.
COLORREF codedColour(int x, int y) {
    // Red alone gives x and green alone gives y, so a failed comparison tells which source pixel
    // was shown: red 9 and green 6 mean (2, 1). Both coordinates must stay below 64, since 64 * 4
    // + 1 is 257 and no longer fits the byte RGB keeps per channel.
    return RGB(x * 4 + 1, y * 4 + 2, 0xC0 + (x + y) % 50);
}

// A 24/32-bit image whose every pixel is codedColour of its picture
// position, whatever its row order.
struct CodedImage {
    EfxImage rec;
    CodedImage(int width, int height, int bpp = 24, int order = EFX_IMAGE_ORDER_BGR,
               int rowOrder = EFX_IMAGE_TOP_DOWN) {
        // This is EXPECT and not ASSERT because gtest's fatal macros return from the function and
        // cannot be used in a constructor.
        EXPECT_EQ(CreateImage(&rec, 168, EFX_IMAGE_MEMORY_CONVENTIONAL, width, height, bpp, order,
                              rowOrder),
                  EFXK_OK);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // SetImagePixel counts stored rows, so a bottom-up image needs the row mirrored:
                // with height 5, picture row 0 is written to stored row 4.
                int storedRow = rowOrder == EFX_IMAGE_TOP_DOWN ? y : height - 1 - y;
                SetImagePixel(&rec, x, storedRow, codedColour(x, y));
            }
    }
    // A local image is destroyed when the test body ends, before TearDown counts what is still
    // tracked.
    ~CodedImage() { FreeImage(&rec); }
};

// The documented nearest-pixel rule, one axis: the source coordinate shown
// at destination coordinate d of the span [d0, d1) stretched from [s0, s1).
int64_t referenceSource(int64_t d, int64_t s0, int64_t s1, int64_t d0, int64_t d1) {
    int64_t sw = s1 - s0, dw = d1 - d0;
    // Reversing one of the two spans mirrors the axis; reversing both cancels out.
    bool mirrored = (sw < 0) != (dw < 0);
    int64_t ss = sw < 0 ? s1 : s0, ds = dw < 0 ? d1 : d0;
    sw = sw < 0 ? -sw : sw;
    dw = dw < 0 ? -dw : dw;
    // An empty destination span holds no d, so it returns here, before the division by 2 * dw.
    if (d < ds || d >= ds + dw)
        return INT64_MIN;
    // This maps the centre of the destination pixel, (d - ds + 0.5) * sw / dw, with both sides
    // doubled to stay in integers. No operand is negative, so the division rounds down. For 3
    // source pixels over 6 destination pixels, the offsets 0 to 5 give 0, 0, 1, 1, 2, 2.
    int64_t j = (2 * (d - ds) + 1) * sw / (2 * dw);
    // A mirrored axis counts from the far end, so the same six offsets give 2, 2, 1, 1, 0, 0.
    return ss + (mirrored ? sw - 1 - j : j);
}

// The range is half-open like a RECT: b itself is outside, and a range with b <= a holds nothing.
// Random clips with reversed edges are therefore expected to hide the whole picture.
bool inside(int64_t v, LONG a, LONG b) {
    return v >= a && v < b;
}

// What a top-down coded image of w x h painted by PaintImage must leave at
// destination pixel (x, y).
COLORREF expectedAt(int x, int y, int w, int h, const RECT &s, const RECT *q, const RECT &d,
                    const RECT *dc) {
    // This clip is in destination coordinates, while q further down is in source coordinates and
    // is compared with sx and sy.
    if (dc && !(inside(x, dc->left, dc->right) && inside(y, dc->top, dc->bottom)))
        return kBackground;
    int64_t sx = referenceSource(x, s.left, s.right, d.left, d.right);
    int64_t sy = referenceSource(y, s.top, s.bottom, d.top, d.bottom);
    // The source rectangle may hang over the image. Destination pixels that map to the overhang
    // keep the background; they do not repeat the nearest edge pixel.
    if (sx == INT64_MIN || sy == INT64_MIN || !inside(sx, 0, w) || !inside(sy, 0, h))
        return kBackground;
    // No clip: the source rectangle alone bounds the pixels, reversed or not.
    RECT clip = q ? *q
                  : RECT{std::min(s.left, s.right), std::min(s.top, s.bottom),
                         std::max(s.left, s.right), std::max(s.top, s.bottom)};
    if (!inside(sx, clip.left, clip.right) || !inside(sy, clip.top, clip.bottom))
        return kBackground;
    // With a clip given, this catches an empty source span, for which referenceSource still
    // returns a coordinate: with left and right both 2 it returns 2, and the range [2, 2) holds
    // nothing.
    if (!inside(sx, std::min(s.left, s.right), std::max(s.left, s.right)) ||
        !inside(sy, std::min(s.top, s.bottom), std::max(s.top, s.bottom)))
        return kBackground;
    return codedColour(int(sx), int(sy));
}

// Adds the display mode flags to the state that KernelTest resets; a full mask with the value 0
// clears all 32 bits. The flags belong to the thread and gtest runs one test after another on the
// same thread, so a dither flag left set would change what later tests paint.
class DisplayTest : public KernelTest {
  protected:
    void SetUp() override {
        KernelTest::SetUp();
        SetDisplayModeFlags(0xFFFFFFFFu, 0);
    }
    void TearDown() override {
        SetDisplayModeFlags(0xFFFFFFFFu, 0);
        KernelTest::TearDown();
    }
};

TEST_F(DisplayTest, ModeFlagsKeepEveryBitAndBelongToTheirThread) {
    EXPECT_EQ(GetDisplayModeFlags(), 0u);
    // The first argument is the mask and the second the new value; the result is the flags as they
    // were before the call.
    EXPECT_EQ(SetDisplayModeFlags(EFX_DISPLAY_DITHER, EFX_DISPLAY_DITHER), 0u);
    // Only masked bits are taken from the value, so an all-ones value sets the top four bits here
    // and the dither bit stays as it was.
    EXPECT_EQ(SetDisplayModeFlags(0xF0000000u, 0xFFFFFFFFu), EFX_DISPLAY_DITHER);
    EXPECT_EQ(GetDisplayModeFlags(), 0xF0000000u | EFX_DISPLAY_DITHER);
    EXPECT_EQ(SetDisplayModeFlags(EFX_DISPLAY_DITHER, 0), 0xF0000000u | EFX_DISPLAY_DITHER);
    EXPECT_EQ(SetDisplayModeFlags(0, 0xFFFFFFFFu), 0xF0000000u) << "an empty mask changes nothing";
    // Starts at 1 so that the 0 checked below can only have come from the other thread, at a time
    // when this thread's flags are 0xF0000000.
    DWORD seen = 1;
    std::thread([&] { seen = GetDisplayModeFlags(); }).join();
    EXPECT_EQ(seen, 0u);
}

TEST_F(DisplayTest, RejectsBadArgumentsAndPaintsNothing) {
    Target target(8, 8);
    ASSERT_TRUE(target.ok());
    target.fill(kBackground);
    CodedImage image(4, 4);
    EfxImage empty;
    // Describes an image without allocating pixels, so there is nothing to paint from and
    // PaintImage must refuse it.
    InitImageRecord(&empty, 168, 4, 4, 24);
    const RECT d = {0, 0, 8, 8};
    // The width, 1 + 2^30, still fits an int, yet PaintImage must refuse such a span both as
    // destination and as source.
    const RECT huge = {-(1 << 30), 0, 1, 8};
    EXPECT_EQ(PaintImage(nullptr, &image.rec, nullptr, nullptr, &d, nullptr, SRCCOPY),
              EFXK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(PaintImage(target.dc(), nullptr, nullptr, nullptr, &d, nullptr, SRCCOPY),
              EFXK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(PaintImage(target.dc(), &empty, nullptr, nullptr, &d, nullptr, SRCCOPY),
              EFXK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(PaintImage(target.dc(), &image.rec, nullptr, nullptr, nullptr, nullptr, SRCCOPY),
              EFXK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(PaintImage(target.dc(), &image.rec, nullptr, nullptr, &huge, nullptr, SRCCOPY),
              EFXK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(PaintImage(target.dc(), &image.rec, &huge, nullptr, &d, nullptr, SRCCOPY),
              EFXK_ERR_BAD_ARGUMENT);
    for (COLORREF c : target.snapshot())
        ASSERT_EQ(c, kBackground);
}

TEST_F(DisplayTest, CopiesOneToOneInEveryStoredFormat) {
    struct Case {
        int bpp, order, rowOrder;
    };
    const Case cases[] = {{24, EFX_IMAGE_ORDER_BGR, EFX_IMAGE_TOP_DOWN},
                          {24, EFX_IMAGE_ORDER_RGB, EFX_IMAGE_BOTTOM_UP},
                          {32, EFX_IMAGE_ORDER_BGR, EFX_IMAGE_BOTTOM_UP},
                          {32, EFX_IMAGE_ORDER_RGB, EFX_IMAGE_TOP_DOWN}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bpp * 100 + c.order * 10 + c.rowOrder);
        Target target(12, 10);
        ASSERT_TRUE(target.ok());
        target.fill(kBackground);
        CodedImage image(7, 5, c.bpp, c.order, c.rowOrder);
        // The rectangle is 10 - 3 = 7 wide and 7 - 2 = 5 high, exactly the image's size, so a null
        // source rectangle maps pixels one to one. The border left around it shows any write
        // outside the rectangle.
        const RECT d = {3, 2, 10, 7};
        ASSERT_EQ(PaintImage(target.dc(), &image.rec, nullptr, nullptr, &d, nullptr, SRCCOPY),
                  EFXK_OK);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x) {
                bool in = x >= 3 && x < 10 && y >= 2 && y < 7;
                ASSERT_EQ(target.at(x, y), in ? codedColour(x - 3, y - 2) : kBackground)
                    << x << "," << y;
            }
    }
}

TEST_F(DisplayTest, StretchesAndClipsLikeTheNearestPixelRule) {
    // Each case replays alone from its seed.
    constexpr int kW = 9, kH = 7, kTarget = 24;
    CodedImage image(kW, kH);
    Target target(kTarget, kTarget);
    ASSERT_TRUE(target.ok());
    for (unsigned seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        // The standard fixes the output of mt19937 but not how uniform_int_distribution uses it,
        // so a seed gives the same rectangles only with the same standard library.
        std::mt19937 rng(seed);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        // The edges are picked independently, so a rectangle may come out empty, reversed on
        // either axis or hanging over the image. Braced initialisers are evaluated left to right,
        // which fixes the order of the picks; adding or moving one changes what the seeds produce.
        RECT s = {pick(-3, kW), pick(-3, kH), pick(-3, kW + 3), pick(-3, kH + 3)};
        RECT d = {pick(-4, kTarget), pick(-4, kTarget), pick(-4, kTarget + 4),
                  pick(-4, kTarget + 4)};
        RECT q = {pick(-2, kW), pick(-2, kH), pick(0, kW + 2), pick(0, kH + 2)};
        RECT dc = {pick(-2, kTarget), pick(-2, kTarget), pick(0, kTarget + 2),
                   pick(0, kTarget + 2)};
        bool useQ = pick(0, 1), useDc = pick(0, 1);
        // The seeds share one target, so the pixels of the case before have to be painted over
        // first.
        target.fill(kBackground);
        ASSERT_EQ(PaintImage(target.dc(), &image.rec, &s, useQ ? &q : nullptr, &d,
                             useDc ? &dc : nullptr, SRCCOPY),
                  EFXK_OK);
        for (int y = 0; y < kTarget; ++y)
            for (int x = 0; x < kTarget; ++x)
                ASSERT_EQ(target.at(x, y), expectedAt(x, y, kW, kH, s, useQ ? &q : nullptr, d,
                                                      useDc ? &dc : nullptr))
                    << "pixel " << x << "," << y;
    }
}

TEST_F(DisplayTest, SourceRectanglesOfBottomUpRecordsCountStoredRows) {
    // Rows 0-1 of a bottom-up record of height 6 are the picture's last two.
    CodedImage image(4, 6, 24, EFX_IMAGE_ORDER_BGR, EFX_IMAGE_BOTTOM_UP);
    Target target(4, 2);
    ASSERT_TRUE(target.ok());
    target.fill(kBackground);
    const RECT s = {0, 0, 4, 2}, d = {0, 0, 4, 2};
    // Stored rows 0 and 1 hold picture rows 5 and 4. The picture is still painted upright, so
    // target row 0 shows picture row 4 and target row 1 shows row 5.
    ASSERT_EQ(PaintImage(target.dc(), &image.rec, &s, nullptr, &d, nullptr, SRCCOPY), EFXK_OK);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(target.at(x, y), codedColour(x, 4 + y)) << x << "," << y;
}

TEST_F(DisplayTest, CombinesWithTheDestinationByTheRasterOperation) {
    struct Case {
        DWORD rop;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        COLORREF (*expected)(COLORREF source, COLORREF dest);
    };
    // The complement also sets the unused high byte of a COLORREF, which is 0 in what GetPixel
    // returns, hence the mask 0xFFFFFF.
    const Case cases[] = {
        {SRCINVERT, [](COLORREF s, COLORREF d) { return s ^ d; }},
        {SRCAND, [](COLORREF s, COLORREF d) { return s & d; }},
        {MERGEPAINT, [](COLORREF s, COLORREF d) { return (~s & 0xFFFFFF) | d; }},
        {DSTINVERT, [](COLORREF, COLORREF d) { return ~d & 0xFFFFFF; }},
    };
    CodedImage image(5, 5);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rop);
        Target target(5, 5);
        ASSERT_TRUE(target.ok());
        target.fill(kBackground);
        const RECT d = {0, 0, 5, 5};
        ASSERT_EQ(PaintImage(target.dc(), &image.rec, nullptr, nullptr, &d, nullptr, c.rop),
                  EFXK_OK);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                ASSERT_EQ(target.at(x, y), c.expected(codedColour(x, y), kBackground));
    }
}

TEST_F(DisplayTest, IndexedImagesShowTheirPaletteThroughTheLookupTableInUse) {
    BYTE invert[256];
    for (int i = 0; i < 256; ++i)
        invert[i] = BYTE(255 - i);
    for (int bpp : {1, 4, 8}) {
        SCOPED_TRACE(bpp);
        EfxImage rec;
        ASSERT_EQ(CreateImage(&rec, 168, 0, 3, 1, bpp, 0, EFX_IMAGE_TOP_DOWN), EFXK_OK);
        for (int i = 0; i < rec.colorCount; ++i)
            rec.palette[i] = RGBQUAD{BYTE(i), BYTE(2 * i), BYTE(3 * i), 0};
        // The second, the first and the last entry. The last is 1, 15 or 255 by depth, so at 1 bpp
        // the first and third pixels share an entry.
        const int index[3] = {1, 0, rec.colorCount - 1};
        // PALETTEINDEX stores the index as given, so the test does not depend on a search for the
        // nearest colour.
        for (int x = 0; x < 3; ++x)
            ASSERT_EQ(SetImagePixel(&rec, x, 0, PALETTEINDEX(index[x])), EFXK_OK);
        auto entry = [&](int i) {
            return RGB(rec.palette[i].rgbRed, rec.palette[i].rgbGreen, rec.palette[i].rgbBlue);
        };

        Target target(3, 1);
        ASSERT_TRUE(target.ok());
        const RECT d = {0, 0, 3, 1};
        ASSERT_EQ(PaintImage(target.dc(), &rec, nullptr, nullptr, &d, nullptr, SRCCOPY), EFXK_OK);
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(target.at(x, 0), entry(index[x]));

        // The record only borrows the table and FreeImage leaves it alone, so an array on the
        // stack will do as long as it outlives the painting.
        rec.lookupTable = invert;
        ASSERT_EQ(PaintImage(target.dc(), &rec, nullptr, nullptr, &d, nullptr, SRCCOPY), EFXK_OK);
        EXPECT_EQ(target.at(0, 0), entry(index[0])) << "a table not in use is ignored";
        rec.flags |= EFX_IMAGE_LUT_IN_USE;
        ASSERT_EQ(PaintImage(target.dc(), &rec, nullptr, nullptr, &d, nullptr, SRCCOPY), EFXK_OK);
        // The table acts on the colour channels and not on the pixel's index. For a byte 255 - c
        // equals c ^ 0xFF, so entry 1, RGB(3, 2, 1), must show as RGB(252, 253, 254).
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(target.at(x, 0), entry(index[x]) ^ 0xFFFFFF);
        FreeImage(&rec);
    }
}

TEST_F(DisplayTest, DitheringMixesTheColoursOfAnEightBitDestination) {
    const std::vector<RGBQUAD> blackWhite = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    // ASSERT returns only from this lambda, which therefore has to return void; the test itself
    // goes on after a failure in here.
    auto flat = [](EfxImage &rec, COLORREF color) {
        ASSERT_EQ(CreateImage(&rec, 168, 0, 16, 16, 24, 0, EFX_IMAGE_TOP_DOWN), EFXK_OK);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                SetImagePixel(&rec, x, y, color);
    };
    EfxImage grey, white;
    flat(grey, RGB(100, 100, 100));
    flat(white, RGB(255, 255, 255));
    const RECT d = {0, 0, 16, 16};
    auto count = [](const Target &t, COLORREF color) {
        int n = 0;
        for (COLORREF c : t.snapshot())
            n += c == color;
        return n;
    };

    Target plain(16, 16, 8, blackWhite);
    ASSERT_TRUE(plain.ok());
    ASSERT_EQ(PaintImage(plain.dc(), &grey, nullptr, nullptr, &d, nullptr, SRCCOPY), EFXK_OK);
    EXPECT_EQ(count(plain, RGB(0, 0, 0)), 256) << "each pixel alone: grey 100 is nearest black";

    // The flag stays set for the rest of the test, so the 4, 16 and 32 bpp targets below are also
    // painted with dithering asked for. TearDown clears it.
    SetDisplayModeFlags(EFX_DISPLAY_DITHER, EFX_DISPLAY_DITHER);
    Target dithered(16, 16, 8, blackWhite);
    ASSERT_TRUE(dithered.ok());
    ASSERT_EQ(PaintImage(dithered.dc(), &grey, nullptr, nullptr, &d, nullptr, SRCCOPY), EFXK_OK);
    // 256 * 100 / 255 is about 100 white pixels. The bounds 90 and 111 allow for the rounding of a
    // dither pattern without fixing which pattern is used.
    int whites = count(dithered, RGB(255, 255, 255));
    EXPECT_GE(whites, 90) << "about 100/255 of the pixels are white";
    EXPECT_LE(whites, 111);
    EXPECT_EQ(whites + count(dithered, RGB(0, 0, 0)), 256);

    // Paints over the mixed pixels left by the grey image, so a count of 256 also shows that no
    // black remains from them.
    ASSERT_EQ(PaintImage(dithered.dc(), &white, nullptr, nullptr, &d, nullptr, SRCCOPY), EFXK_OK);
    EXPECT_EQ(count(dithered, RGB(255, 255, 255)), 256) << "a colour the destination has stays";

    // A 4-bit destination mixes its table the same way.
    Target four(16, 16, 4, blackWhite);
    ASSERT_TRUE(four.ok());
    ASSERT_EQ(PaintImage(four.dc(), &grey, nullptr, nullptr, &d, nullptr, SRCCOPY), EFXK_OK);
    const int fourWhites = count(four, RGB(255, 255, 255));
    EXPECT_GE(fourWhites, 90);
    EXPECT_LE(fourWhites, 111);
    EXPECT_EQ(fourWhites + count(four, RGB(0, 0, 0)), 256);

    Target deep(16, 16, 32);
    ASSERT_TRUE(deep.ok());
    ASSERT_EQ(PaintImage(deep.dc(), &grey, nullptr, nullptr, &d, nullptr, SRCCOPY), EFXK_OK);
    EXPECT_EQ(count(deep, RGB(100, 100, 100)), 256) << "no dithering where every colour shows";
    // 16 bits show grey 100 as its 5-bit neighbour, undithered.
    Target high(16, 16, 16);
    ASSERT_TRUE(high.ok());
    ASSERT_EQ(PaintImage(high.dc(), &grey, nullptr, nullptr, &d, nullptr, SRCCOPY), EFXK_OK);
    // Five bits keep 100 / 8 = 12, and widening 12 back to eight bits gives 12 * 8 + 12 / 4 = 99.
    EXPECT_EQ(count(high, RGB(99, 99, 99)), 256);
    FreeImage(&grey);
    FreeImage(&white);
}

TEST_F(DisplayTest, EveryCreationFailureGivesResourceAndPaintsNothing) {
    CodedImage image(6, 6);
    // A black and white 8-bit target with the dither flag set makes PaintImage need its dither
    // buffers as well, so the sweep covers that creation too.
    Target target(8, 8, 8, {{0, 0, 0, 0}, {255, 255, 255, 0}});
    ASSERT_TRUE(target.ok());
    const RECT d = {1, 1, 7, 7};
    SetDisplayModeFlags(EFX_DISPLAY_DITHER, EFX_DISPLAY_DITHER);
    target.fill(RGB(0, 0, 0));
    // A run without faults measures how many creations one paint makes; the loop below then fails
    // each of them in turn.
    UINT before = KernelCreationCount();
    ASSERT_EQ(PaintImage(target.dc(), &image.rec, nullptr, nullptr, &d, nullptr, SRCCOPY), EFXK_OK);
    UINT creations = KernelCreationCount() - before;
    EXPECT_EQ(creations, 4u) << "maps, DIB section, dither buffers, memory DC";
    for (UINT n = 1; n <= creations; ++n) {
        SCOPED_TRACE(n);
        target.fill(RGB(0, 0, 0));
        KernelFailNthCreation(int(n));
        EXPECT_EQ(PaintImage(target.dc(), &image.rec, nullptr, nullptr, &d, nullptr, SRCCOPY),
                  EFXK_ERR_RESOURCE);
        // With n = 4 three creations have already succeeded, and the failing paint has to release
        // them again. The one entry left belongs to the CodedImage.
        EXPECT_EQ(KernelTrackedCount(), 1) << "only the image: " << kerneltest::aliveReport();
        for (COLORREF c : target.snapshot())
            ASSERT_EQ(c, RGB(0, 0, 0));
    }
}

TEST_F(DisplayTest, NothingVisibleIsNotAnError) {
    CodedImage image(4, 4);
    Target target(8, 8);
    ASSERT_TRUE(target.ok());
    target.fill(kBackground);
    // The first rectangle lies beyond the 8 by 8 target, clip and emptySource have no width, and
    // clipOutsideImage begins at column 4 of an image whose last column is 3.
    const RECT outside = {20, 20, 30, 30}, d = {0, 0, 8, 8}, clip = {2, 2, 2, 6},
               emptySource = {1, 1, 1, 3}, clipOutsideImage = {4, 0, 9, 4};
    // The creation count is compared and not the tracked count, because something made and
    // released again would leave the tracked count unchanged.
    UINT before = KernelCreationCount();
    EXPECT_EQ(PaintImage(target.dc(), &image.rec, nullptr, nullptr, &outside, nullptr, SRCCOPY),
              EFXK_OK);
    EXPECT_EQ(PaintImage(target.dc(), &image.rec, nullptr, nullptr, &d, &clip, SRCCOPY), EFXK_OK);
    EXPECT_EQ(PaintImage(target.dc(), &image.rec, &emptySource, nullptr, &d, nullptr, SRCCOPY),
              EFXK_OK);
    EXPECT_EQ(KernelCreationCount(), before) << "nothing made for nothing to paint";
    // This call comes after the creation count is checked, so it has to succeed and paint nothing
    // but may create objects on the way.
    EXPECT_EQ(PaintImage(target.dc(), &image.rec, nullptr, &clipOutsideImage, &d, nullptr, SRCCOPY),
              EFXK_OK);
    for (COLORREF c : target.snapshot())
        ASSERT_EQ(c, kBackground);
}

} // namespace
