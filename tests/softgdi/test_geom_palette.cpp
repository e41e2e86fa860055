// Logical palettes: entries, selection, realization and colour matching.
#include "softgdi_test_support.h"

#include <climits>

using namespace sgtest;

namespace {

// Builds logical palettes and checks how their entries are read, changed, matched to colours and
// realized on surfaces of different depths. The tests create palettes through one helper and
// mostly share one set of four colours, whose order gives the indexes they expect. Palettes are
// selected into short-lived canvases and swapped for the stock palette before they are deleted.
// The last test ties the parts together by comparing the colour a query reports with the pixel a
// pen leaves.
HPALETTE makePalette(const std::vector<PALETTEENTRY> &entries) {
    // LOGPALETTE already includes one entry, so the buffer is one entry larger than needed: four
    // colours take 20 bytes and get 24.
    std::vector<uint8_t> buf(sizeof(LOGPALETTE) + entries.size() * sizeof(PALETTEENTRY));
    auto *lp = reinterpret_cast<LOGPALETTE *>(buf.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = WORD(entries.size());
    std::memcpy(lp->palPalEntry, entries.data(), entries.size() * sizeof(PALETTEENTRY));
    return CreatePalette(lp);
}

// The blue of 200 and the near-white of 250 are not full values, so a matched entry can be told
// from the colour that was asked for.
const std::vector<PALETTEENTRY> kFour = {
    {0, 0, 0, 0}, {255, 0, 0, 0}, {0, 0, 200, 0}, {250, 250, 250, 0}};

// The flags byte is left out of the comparison.
bool sameEntry(const PALETTEENTRY &a, const PALETTEENTRY &b) {
    return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue;
}

class Palettes : public SoftgdiTest {};

TEST_F(Palettes, EntriesAndNearestIndex) {
    HPALETTE pal = makePalette(kFour);
    ASSERT_NE(pal, nullptr);
    // GetObjectW describes a palette by its entry count alone, a two-byte WORD.
    WORD count = 0;
    EXPECT_EQ(GetObjectW(pal, sizeof count, &count), 2);
    EXPECT_EQ(count, 4);
    PALETTEENTRY out[8]{};
    // The count is cut to what follows start, so 10 entries from index 1 give 3. In the last two
    // rows start + count wraps round to 1 in 32 bits, so a bounds check on that sum would let bad
    // ranges through.
    struct Read {
        UINT start, count, result;
    } reads[] = {{0, 0, 0}, {0, 4, 4},        {1, 10, 3},      {3, 1, 1},
                 {4, 1, 0}, {UINT_MAX, 2, 0}, {2, UINT_MAX, 2}};
    for (const Read &r : reads) {
        EXPECT_EQ(GetPaletteEntries(pal, r.start, r.count, out), r.result) << r.start;
        for (UINT i = 0; i < r.result; ++i)
            EXPECT_TRUE(sameEntry(out[i], kFour[r.start + i]));
    }
    EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), 4u) << "null buffer: the size";
    const PALETTEENTRY green[3] = {{0, 255, 0, 0}, {0, 128, 0, 0}, {1, 2, 3, 0}};
    // Three entries are offered at index 2, but two places remain, so the third is dropped.
    EXPECT_EQ(SetPaletteEntries(pal, 2, 3, green), 2u);
    EXPECT_EQ(SetPaletteEntries(pal, 4, 1, green), 0u);
    EXPECT_EQ(SetPaletteEntries(pal, UINT_MAX, UINT_MAX, green), 0u);
    EXPECT_EQ(SetPaletteEntries(pal, 0, 1, nullptr), 0u);
    GetPaletteEntries(pal, 0, 4, out);
    EXPECT_TRUE(sameEntry(out[1], kFour[1]));
    EXPECT_TRUE(sameEntry(out[2], green[0]) && sameEntry(out[3], green[1]));

    // Entries 2 and 3 are green by now. RGB(200, 30, 10) is at squared distance 55² + 30² + 10² =
    // 4025 from red and 41000 from black, hence index 1. A PALETTEINDEX is not matched by colour:
    // 3 comes back as it is, and 4 is past the end.
    struct Near {
        COLORREF color;
        UINT index;
    } nears[] = {{RGB(0, 0, 0), 0},         {RGB(200, 30, 10), 1}, {RGB(0, 250, 0), 2},
                 {RGB(0, 120, 9), 3},       {PALETTEINDEX(3), 3},  {PALETTEINDEX(4), CLR_INVALID},
                 {PALETTERGB(255, 0, 0), 1}};
    for (const Near &n : nears)
        EXPECT_EQ(GetNearestPaletteIndex(pal, n.color), n.index) << std::hex << n.color;
    DeleteObject(pal);

    EXPECT_EQ(CreatePalette(nullptr), nullptr);
    LOGPALETTE empty{0x300, 0, {}};
    EXPECT_EQ(CreatePalette(&empty), nullptr);
    HPALETTE def = static_cast<HPALETTE>(stock(DEFAULT_PALETTE));
    EXPECT_EQ(GetPaletteEntries(def, 0, 0, nullptr), 20u);
    EXPECT_EQ(SetPaletteEntries(def, 0, 1, green), 0u) << "the stock palette is read-only";
}

// SelectPalette returns the previous palette (DEFAULT_PALETTE at first);
// RealizePalette reports how many logical entries the surface shows.
TEST_F(Palettes, SelectAndRealize) {
    std::vector<PALETTEENTRY> many(300, PALETTEENTRY{9, 9, 9, 0});
    HPALETTE four = makePalette(kFour), big = makePalette(many);
    // The expected count is the smaller of the palette's size and the colours an indexed surface
    // can hold: 300 entries give 256 at 8 bits and 2 at 1 bit. True-colour surfaces count all 300.
    struct Case {
        int bpp;
        HPALETTE pal;
        UINT realized;
    } cases[] = {{32, four, 4}, {24, big, 300}, {8, four, 4}, {8, big, 256}, {1, big, 2}};
    for (const Case &c : cases) {
        Canvas canvas(8, 8, c.bpp,
                      {.fill = RGB(255, 255, 255),
                       .table = c.bpp == 8 ? std::vector<RGBQUAD>(256, RGBQUAD{1, 2, 3, 0})
                                           : std::vector<RGBQUAD>{}});
        EXPECT_EQ(SelectPalette(canvas.dc(), c.pal, FALSE), stock(DEFAULT_PALETTE));
        EXPECT_EQ(RealizePalette(canvas.dc()), c.realized) << c.bpp;
        EXPECT_EQ(SelectPalette(canvas.dc(), four, TRUE), c.pal);
        // A null palette is refused and leaves the selection alone, which is why the next call
        // still returns four.
        EXPECT_EQ(SelectPalette(canvas.dc(), nullptr, FALSE), nullptr);
        EXPECT_EQ(SelectPalette(canvas.dc(), static_cast<HPALETTE>(stock(DEFAULT_PALETTE)), FALSE),
                  four);
        EXPECT_EQ(RealizePalette(canvas.dc()), c.bpp == 1 ? 2u : 20u);
    }
    for (HGDIOBJ obj : {HGDIOBJ(four), stock(DEFAULT_PALETTE), stock(WHITE_BRUSH)})
        EXPECT_TRUE(UnrealizeObject(obj));
    EXPECT_FALSE(UnrealizeObject(stock(BLACK_PEN)));
    EXPECT_FALSE(UnrealizeObject(nullptr));
    DeleteObject(four);
    DeleteObject(big);
}

// GetNearestColor gives the colour drawing really produces: the colour
// itself on true-colour surfaces, the nearest table entry on indexed ones
// (a DIB's own table), and a PALETTEINDEX colour through the DC's palette.
TEST_F(Palettes, NearestColorIsWhatDrawingProduces) {
    // RGBQUAD stores blue first, so {0, 0, 255, 0} is red. The table holds the same colours as
    // kFour, in the same order.
    const std::vector<RGBQUAD> table = {
        {0, 0, 0, 0}, {0, 0, 255, 0}, {200, 0, 0, 0}, {250, 250, 250, 0}};
    struct Case {
        int bpp;
        COLORREF color, nearest;
    } cases[] = {
        {32, RGB(12, 34, 56), RGB(12, 34, 56)},      {24, RGB(1, 2, 3), RGB(1, 2, 3)},
        {8, RGB(10, 0, 190), RGB(0, 0, 200)},        {8, RGB(240, 30, 20), RGB(255, 0, 0)},
        {8, RGB(255, 255, 255), RGB(250, 250, 250)}, {1, RGB(100, 100, 100), RGB(0, 0, 0)},
        {1, RGB(200, 180, 190), RGB(255, 255, 255)}, {32, PALETTEINDEX(2), RGB(0, 0, 200)},
        {32, PALETTEINDEX(1), RGB(255, 0, 0)},
    };
    HPALETTE pal = makePalette(kFour);
    for (const Case &c : cases) {
        Canvas canvas(6, 6, c.bpp,
                      {.fill = RGB(0, 0, 0), .table = c.bpp == 8 ? table : std::vector<RGBQUAD>{}});
        SelectPalette(canvas.dc(), pal, FALSE);
        RealizePalette(canvas.dc());
        EXPECT_EQ(GetNearestColor(canvas.dc(), c.color), c.nearest) << std::hex << c.color;
        HPEN pen = CreatePen(PS_SOLID, 1, c.color);
        // The old pen goes back before the new one is deleted, because a GDI object should not be
        // deleted while it is selected.
        HGDIOBJ old = SelectObject(canvas.dc(), pen);
        MoveToEx(canvas.dc(), 0, 2, nullptr);
        LineTo(canvas.dc(), 6, 2);
        SelectObject(canvas.dc(), old);
        DeleteObject(pen);
        EXPECT_EQ(GetPixel(canvas.dc(), 3, 2), c.nearest) << std::hex << c.color;
        // The palette outlives every canvas in the loop, so it is deselected here and deleted once
        // at the end.
        SelectPalette(canvas.dc(), static_cast<HPALETTE>(stock(DEFAULT_PALETTE)), FALSE);
    }
    DeleteObject(pal);
    EXPECT_EQ(GetNearestColor(nullptr, RGB(1, 2, 3)), CLR_INVALID);
}

} // namespace
