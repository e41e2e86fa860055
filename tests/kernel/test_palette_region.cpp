// Palette reads, the nearest-entry search, the painting palette and the
// record's region for a rectangle.
#include "kernel_test.h"

#include <efx/display.h>

#include <vector>

namespace {

using kerneltest::KernelTest;

// Checks palette reads, the nearest-colour search, the palette made for painting and the region an
// image covers in a destination rectangle. Image holds a record for the length of a scope, and the
// tests pass its rec to the kernel calls, often from tables of cases with one expected answer
// each. Palettes from makePalette are plain GDI objects and go to DeleteObject, whereas those from
// CreatePaintPalette and the regions are tracked and go to DeleteTrackedObject.
struct Image {
    EfxImage rec{};
    Image(int w, int h, int bpp, int rowOrder = EFX_IMAGE_TOP_DOWN) {
        // EXPECT and not ASSERT, since a fatal assertion returns from the function and cannot be
        // used in a constructor.
        EXPECT_EQ(CreateImage(&rec, 168, EFX_IMAGE_MEMORY_CONVENTIONAL, w, h, bpp,
                              EFX_IMAGE_ORDER_BGR, rowOrder),
                  EFXK_OK);
    }
    // The record owns its pixels, so an Image must not be copied: both copies would free the same
    // memory.
    ~Image() { FreeImage(&rec); }
};

// LOGPALETTE already contains one entry, so the block has one to spare: 3 entries take 8 + 12
// bytes where 16 would do. CreatePalette copies the entries, so the block may go on return. The
// caller owns the palette.
HPALETTE makePalette(const std::vector<PALETTEENTRY> &entries) {
    std::vector<BYTE> block(sizeof(LOGPALETTE) + entries.size() * sizeof(PALETTEENTRY));
    auto *lp = reinterpret_cast<LOGPALETTE *>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = WORD(entries.size());
    std::copy(entries.begin(), entries.end(), lp->palPalEntry);
    return CreatePalette(lp);
}

PALETTEENTRY pe(int r, int g, int b) {
    return PALETTEENTRY{BYTE(r), BYTE(g), BYTE(b), 0};
}

class PaletteTest : public KernelTest {};

TEST_F(PaletteTest, ImagePaletteReadsCopyWhatExistsAndRefuseTheRest) {
    Image four(3, 2, 4);
    // Twenty entries leave room for the full count asked for below, although only 16 - 10 = 6 are
    // copied and out[5] is palette entry 15.
    RGBQUAD out[20] = {};
    EXPECT_EQ(GetImagePaletteColors(&four.rec, 9, 1, out), 1);
    EXPECT_EQ(out[0].rgbRed, 255); // VGA bright red
    EXPECT_EQ(out[0].rgbGreen, 0);
    EXPECT_EQ(GetImagePaletteColors(&four.rec, 10, 20, out), 6) << "only what the palette holds";
    EXPECT_EQ(out[5].rgbBlue, 255);

    Image deep(3, 2, 24);
    EfxImage none{};
    // Each case spoils one thing about an otherwise valid read; index 16 is the first past a 4-bit
    // palette.
    struct Case {
        const char *what;
        const EfxImage *rec;
        int index, count;
        RGBQUAD *out;
    } cases[] = {{"index past the palette", &four.rec, 16, 1, out},
                 {"negative index", &four.rec, -1, 1, out},
                 {"no entries asked", &four.rec, 0, 0, out},
                 {"no output", &four.rec, 0, 1, nullptr},
                 {"true-colour record", &deep.rec, 0, 1, out},
                 {"record without an image", &none, 0, 1, out},
                 {"no record", nullptr, 0, 1, out}};
    for (const Case &c : cases)
        EXPECT_EQ(GetImagePaletteColors(c.rec, c.index, c.count, c.out), 0) << c.what;
}

TEST_F(PaletteTest, PaletteReadsForwardTheEntries) {
    HPALETTE palette = makePalette({pe(1, 2, 3), pe(4, 5, 6), pe(7, 8, 9)});
    ASSERT_NE(palette, nullptr);
    PALETTEENTRY out[4] = {};
    // Asking for 256 with room for 4 works only because the count is cut to the 3 entries the
    // palette has.
    EXPECT_EQ(GetPaletteColors(palette, 0, 256, out), 3);
    EXPECT_EQ(out[2].peBlue, 9);
    EXPECT_EQ(GetPaletteColors(palette, 1, 1, out), 1);
    EXPECT_EQ(out[0].peRed, 4);
    EXPECT_EQ(GetPaletteColors(palette, 0, 0, nullptr), 3) << "a null output asks the size";
    EXPECT_EQ(GetPaletteColors(palette, 3, 1, out), 0);
    EXPECT_EQ(GetPaletteColors(palette, -1, 1, out), 0);
    EXPECT_EQ(GetPaletteColors(nullptr, 0, 1, out), 0);
    DeleteObject(palette);
}

TEST_F(PaletteTest, NearestIndexIsTheFirstOfTheClosest) {
    // Red stands at 1 and 3 so that a tie occurs; the lower index must win.
    const PALETTEENTRY entries[] = {pe(0, 0, 0), pe(255, 0, 0), pe(0, 0, 255), pe(255, 0, 0)};
    EXPECT_EQ(FindNearestPaletteIndex(entries, 4, 250, 10, 10), 1) << "first of two equals";
    EXPECT_EQ(FindNearestPaletteIndex(entries, 4, 10, 10, 200), 2);
    EXPECT_EQ(FindNearestPaletteIndex(entries, 4, 0, 0, 0), 0);
    EXPECT_EQ(FindNearestPaletteIndex(entries, 1, 255, 255, 255), 0) << "only the count is read";
    // Squared, the green distance alone is 2^60, far past 32 bits. It is the same for all four
    // entries, so red and blue decide, and both are nearest to black.
    EXPECT_EQ(FindNearestPaletteIndex(entries, 4, -100000, 1 << 30, 7), 0)
        << "distances of out-of-range channels do not overflow";
    EXPECT_EQ(FindNearestPaletteIndex(nullptr, 4, 0, 0, 0), EFXK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(FindNearestPaletteIndex(entries, 0, 0, 0, 0), EFXK_ERR_BAD_ARGUMENT);

    // SetImagePixel stores the same index the search finds.
    Image eight(1, 1, 8);
    const COLORREF colour = RGB(140, 30, 200);
    ASSERT_EQ(SetImagePixel(&eight.rec, 0, 0, colour), EFXK_OK);
    std::vector<PALETTEENTRY> palette;
    // RGBQUAD and PALETTEENTRY order their channels differently, so the entries are converted by
    // field name instead of copied as bytes.
    for (int i = 0; i < 256; ++i)
        palette.push_back(pe(eight.rec.palette[i].rgbRed, eight.rec.palette[i].rgbGreen,
                             eight.rec.palette[i].rgbBlue));
    EXPECT_EQ(FindNearestPaletteIndex(palette.data(), 256, 140, 30, 200), int(eight.rec.pixels[0]));
}

TEST_F(PaletteTest, PaintPaletteHoldsTheRecordsColoursAndBelongsToTheCaller) {
    HDC dc = CreateCompatibleDC(nullptr);
    BYTE lut[256];
    // An inverting table makes its use visible: a palette red of 255 must come out as 0.
    for (int i = 0; i < 256; ++i)
        lut[i] = BYTE(255 - i);
    // Up to 8 bits the painting palette has as many entries as the depth has values; deeper
    // records get 256.
    struct Case {
        int bpp;
        bool lut;
        int entries;
    } cases[] = {{1, false, 2},  {4, false, 16},   {8, false, 256},
                 {8, true, 256}, {24, false, 256}, {32, false, 256}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bpp << " bpp" << (c.lut ? " with a table" : ""));
        Image image(2, 2, c.bpp);
        if (c.lut) {
            image.rec.lookupTable = lut;
            image.rec.flags |= EFX_IMAGE_LUT_IN_USE;
        }
        // Taken after the image exists, because the image is itself a tracked object.
        const int before = KernelTrackedCount();
        HPALETTE palette = CreatePaintPalette(dc, &image.rec);
        ASSERT_NE(palette, nullptr);
        EXPECT_EQ(KernelTrackedCount(), before + 1) << "a tracked palette";
        PALETTEENTRY out[256];
        ASSERT_EQ(GetPaletteEntries(palette, 0, 256, out), UINT(c.entries));
        if (c.bpp <= 8) {
            for (int i = 0; i < c.entries; ++i) {
                const RGBQUAD &q = image.rec.palette[i];
                EXPECT_EQ(out[i].peRed, c.lut ? 255 - q.rgbRed : q.rgbRed) << i;
                EXPECT_EQ(out[i].peBlue, c.lut ? 255 - q.rgbBlue : q.rgbBlue) << i;
            }
        } else {
            // The values fit a 6 x 6 x 6 colour cube in steps of 51: 215 is its last entry, and 43
            // = 36 + 6 + 1 has green step 1, so 51.
            EXPECT_EQ(out[215].peRed, 255);
            EXPECT_EQ(out[43].peGreen, 51 * (43 / 6 % 6));
        }
        // The first palette is still alive here, so a different handle really means a second
        // object.
        HPALETTE second = CreatePaintPalette(dc, &image.rec);
        EXPECT_NE(second, palette) << "a new palette every call";
        EXPECT_TRUE(DeleteTrackedObject(second, KT_AT));
        EXPECT_TRUE(DeleteTrackedObject(palette, KT_AT));
    }
    Image image(2, 2, 8);
    EfxImage none{};
    EXPECT_EQ(CreatePaintPalette(nullptr, &image.rec), nullptr);
    EXPECT_EQ(CreatePaintPalette(dc, nullptr), nullptr);
    EXPECT_EQ(CreatePaintPalette(dc, &none), nullptr);
    KernelFailNextOfKind(EFX_TRACK_PALETTE);
    EXPECT_EQ(CreatePaintPalette(dc, &image.rec), nullptr);
    DeleteDC(dc);
}

// The box of a region; all zero for an empty one.
RECT boxOf(HRGN region) {
    // Zeroed first, so an empty region compares equal to the {0, 0, 0, 0} in the case table.
    RECT box{};
    GetRgnBox(region, &box);
    return box;
}

TEST_F(PaletteTest, ImageRegionCoversTheDestinationPixelsThatShowTheImage) {
    Image top(20, 10, 24);
    Image bottom(20, 10, 24, EFX_IMAGE_BOTTOM_UP);
    // The wanted box is the part of dst whose source pixels exist. Source columns 10 to 30 of a
    // 20-wide image are half there, so 40 destination columns shrink to 20. Mirrored, 30 to 10
    // starts with the missing half, which leaves columns 10 to 20. For bottom-up rows -4 to 6, the
    // four missing rows lie at the bottom of the screen, which leaves 0 to 6.
    struct Case {
        const char *what;
        const EfxImage *rec;
        bool whole;
        RECT src, dst, want;
    } cases[] = {
        {"whole image", &top.rec, true, {}, {5, 5, 25, 15}, {5, 5, 25, 15}},
        {"inside the image, stretched",
         &top.rec,
         false,
         {2, 2, 8, 8},
         {0, 0, 60, 30},
         {0, 0, 60, 30}},
        {"half beyond the right edge",
         &top.rec,
         false,
         {10, 0, 30, 10},
         {0, 0, 40, 10},
         {0, 0, 20, 10}},
        {"beyond the left and top edges",
         &top.rec,
         false,
         {-5, -5, 5, 5},
         {100, 100, 110, 110},
         {105, 105, 110, 110}},
        {"mirrored", &top.rec, false, {30, 0, 10, 10}, {0, 0, 20, 10}, {10, 0, 20, 10}},
        {"no pixel of the image", &top.rec, false, {20, 0, 30, 10}, {0, 0, 10, 10}, {0, 0, 0, 0}},
        {"empty destination", &top.rec, false, {0, 0, 20, 10}, {5, 5, 5, 9}, {0, 0, 0, 0}},
        {"bottom-up rows beyond the stored first row",
         &bottom.rec,
         false,
         {0, -4, 20, 6},
         {0, 0, 20, 10},
         {0, 0, 20, 6}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HRGN region = nullptr;
        BOOL owned = FALSE;
        // A null source rectangle stands for the whole image. A case that shows nothing still
        // succeeds, with an empty region and not a null one.
        ASSERT_EQ(
            CreateImageRegionForRect(c.rec, c.whole ? nullptr : &c.src, &c.dst, &region, &owned),
            EFXK_OK);
        ASSERT_NE(region, nullptr);
        // An owned region is the caller's to delete, as done at the end of each round.
        EXPECT_TRUE(owned);
        const RECT box = boxOf(region);
        EXPECT_EQ(box.left, c.want.left);
        EXPECT_EQ(box.top, c.want.top);
        EXPECT_EQ(box.right, c.want.right);
        EXPECT_EQ(box.bottom, c.want.bottom);
        EXPECT_TRUE(DeleteTrackedObject(region, KT_AT));
    }
}

TEST_F(PaletteTest, ImageRegionRefusesBadArgumentsAndReportsAFailedCreation) {
    Image image(4, 4, 8);
    EfxImage none{};
    const RECT dst{0, 0, 4, 4}, huge{0, 0, (1 << 30) + 1, 4};
    // Both outputs start with wrong values to show that a refused call resets them to null and
    // FALSE.
    HRGN region = reinterpret_cast<HRGN>(1);
    BOOL owned = TRUE;
    EXPECT_EQ(CreateImageRegionForRect(&image.rec, nullptr, nullptr, &region, &owned),
              EFXK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(region, nullptr);
    EXPECT_FALSE(owned);
    EXPECT_EQ(CreateImageRegionForRect(&none, nullptr, &dst, &region, &owned),
              EFXK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(CreateImageRegionForRect(&image.rec, nullptr, &dst, nullptr, &owned),
              EFXK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(CreateImageRegionForRect(&image.rec, nullptr, &dst, &region, nullptr),
              EFXK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(CreateImageRegionForRect(&image.rec, nullptr, &huge, &region, &owned),
              EFXK_ERR_BAD_ARGUMENT);
    // The arguments of the next call are valid, so the error can only come from the failed region
    // creation.
    KernelFailNextOfKind(EFX_TRACK_REGION);
    EXPECT_EQ(CreateImageRegionForRect(&image.rec, nullptr, &dst, &region, &owned),
              EFXK_ERR_RESOURCE);
    EXPECT_EQ(region, nullptr);
}

} // namespace
