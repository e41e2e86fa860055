// Bitmap bits in both layouts, DIB row order, format conversion through
// GetDIBits/SetDIBits, colour tables, pixels, and sizes that must fail.
#include "softgdi_test_support.h"

#include <climits>

using namespace sgtest;

namespace {

// Pixels go into a bitmap by one route and come back by another, so that a mistake in row order,
// padding, channel order or colour table shows up as a wrong value. header() builds the
// description of a DIB, asInfo() hands it to the GDI calls, and coded() gives a pixel a colour
// that tells its position. Canvas supplies the surfaces together with their DCs. Bitmaps made by
// hand are selected into a memory DC for GetPixel and selected out again before they are deleted.
class Bits : public SoftgdiTest {};

// A BITMAPINFO with room for a full 8-bit colour table. The Windows struct declares a single
// colour, so GetDIBits would write past its end when it returns 256 entries.
struct Info {
    BITMAPINFOHEADER h;
    RGBQUAD colors[256];
};

// Fields not set here stay zero; a zero biClrUsed means the full table of the depth, 2 entries at
// 1 bit and 256 at 8. A negative height asks for top-down rows. Nothing is checked, so the failure
// tests can pass absurd values through.
Info header(int width, int height, int bpp) {
    Info info{};
    info.h.biSize = sizeof(BITMAPINFOHEADER);
    info.h.biWidth = width;
    info.h.biHeight = height;
    info.h.biPlanes = 1;
    info.h.biBitCount = WORD(bpp);
    info.h.biCompression = BI_RGB;
    return info;
}
// The cast relies on the colours following the header directly, as they do in BITMAPINFO. The
// result points into i, so i must outlive the call that uses it.
BITMAPINFO *asInfo(Info &i) {
    return reinterpret_cast<BITMAPINFO *>(&i);
}

// Column and row go into different channels, so swapped rows and swapped columns give different
// wrong colours: (3, 2) is RGB(13, 102, 7).
COLORREF coded(int x, int y) {
    return RGB(10 + x, 100 + y, 7);
}

TEST_F(Bits, DibRowOrderFollowsTheHeightSignBothWays) {
    // Source layout x requested layout: GetDIBits always writes the rows in
    // the order the request's height sign asks for.
    for (bool sourceTopDown : {true, false}) {
        // SetPixel counts y from the top in both layouts, so the two passes hold the same picture
        // and differ only in how memory stores it.
        Canvas dib(4, 3, 32, {.bottomUp = !sourceTopDown});
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                SetPixel(dib.dc(), x, y, coded(x, y));
        // The section's memory: top row first only for a top-down DIB.
        uint32_t first;
        DIBSECTION ds{};
        GetObjectW(dib.bitmap(), sizeof ds, &ds);
        // bmBits is the lowest address of the section, so these four bytes are the leftmost pixel
        // of the row stored first: row 0 top-down, row 2 of 3 bottom-up.
        std::memcpy(&first, ds.dsBm.bmBits, 4);
        EXPECT_EQ(first, rgbRaw(coded(0, sourceTopDown ? 0 : 2)));
        for (bool requestTopDown : {true, false}) {
            SCOPED_TRACE(testing::Message() << "source top-down " << sourceTopDown
                                            << ", request top-down " << requestTopDown);
            Info info = header(4, requestTopDown ? -3 : 3, 32);
            uint32_t out[12] = {};
            ASSERT_EQ(GetDIBits(dib.dc(), dib.bitmap(), 0, 3, out, asInfo(info), DIB_RGB_COLORS),
                      3);
            for (int line = 0; line < 3; ++line) {
                int y = requestTopDown ? line : 2 - line;
                for (int x = 0; x < 4; ++x)
                    EXPECT_EQ(out[line * 4 + x], rgbRaw(coded(x, y))) << line << "," << x;
            }
            // Part of the lines: scan line 1 is row 1 top-down, row 1 bottom-up of 3.
            uint32_t one[4] = {};
            ASSERT_EQ(GetDIBits(dib.dc(), dib.bitmap(), 2, 5, one, asInfo(info), DIB_RGB_COLORS),
                      1);
            EXPECT_EQ(one[3], rgbRaw(coded(3, requestTopDown ? 2 : 0)));
        }
    }
}

TEST_F(Bits, GetDibitsQueriesTheFormatWithoutBits) {
    Canvas dib(5, 4, 8);
    Info info{};
    // With biBitCount left at zero and no buffer, GetDIBits fills in the header instead of
    // converting pixels; biSize still has to be set.
    info.h.biSize = sizeof(BITMAPINFOHEADER);
    ASSERT_NE(GetDIBits(dib.dc(), dib.bitmap(), 0, 0, nullptr, asInfo(info), DIB_RGB_COLORS), 0);
    EXPECT_EQ(info.h.biWidth, 5);
    EXPECT_EQ(info.h.biHeight, 4);
    EXPECT_EQ(info.h.biBitCount, 8);
    // Five pixels of 8 bits take 5 bytes, padded to 8 because DIB rows end on a 4-byte boundary.
    EXPECT_EQ(info.h.biSizeImage, 8u * 4u);
    // With a depth: the colour table and the image size of that depth.
    Info eight = header(5, 4, 8);
    ASSERT_NE(GetDIBits(dib.dc(), dib.bitmap(), 0, 4, nullptr, asInfo(eight), DIB_RGB_COLORS), 0);
    EXPECT_EQ(std::memcmp(eight.colors, distinctTable(), sizeof eight.colors), 0);
    EXPECT_EQ(eight.h.biSizeImage, 32u);
}

TEST_F(Bits, GetAndSetDibitsConvertBetweenFormats) {
    // 8-bit bitmap read as 32 bits: the colours of its table.
    Canvas indexed(3, 2, 8);
    // The indices are 0, 40, 80 up to 200, spread over the table and still within a byte.
    for (int i = 0; i < 6; ++i)
        indexed.setRaw(i % 3, i / 3, uint32_t(40 * i));
    Info info = header(3, -2, 32);
    uint32_t out[6];
    ASSERT_EQ(GetDIBits(indexed.dc(), indexed.bitmap(), 0, 2, out, asInfo(info), DIB_RGB_COLORS),
              2);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(out[i], rgbRaw(tableColor(40 * i)));
    // 32 bits read as 1 bit: nearest of black and white, with that table.
    Canvas colour(10, 1, 32);
    for (int x = 0; x < 10; ++x)
        colour.setRaw(x, 0, x < 5 ? 0x202020u : 0xE0E0E0u);
    Info mono = header(10, 1, 1);
    uint8_t bits[4] = {};
    ASSERT_EQ(GetDIBits(colour.dc(), colour.bitmap(), 0, 1, bits, asInfo(mono), DIB_RGB_COLORS), 1);
    // The leftmost pixel is the highest bit: five dark and three light pixels make 00000111. The
    // last two light pixels are the top bits of the next byte, and the mask leaves its unused bits
    // out of the comparison.
    EXPECT_EQ(bits[0], 0x07);
    EXPECT_EQ(bits[1] & 0xC0, 0xC0);
    EXPECT_EQ(mono.colors[1].rgbRed, 255);
    // A 1-bit DIB with a red/blue table written into 32 bits, bottom-up, from line 1.
    Info redBlue = header(4, 2, 1);
    // RGBQUAD lists blue, green, red, so entry 0 is red and entry 1 is blue.
    redBlue.colors[0] = RGBQUAD{0, 0, 255, 0};
    redBlue.colors[1] = RGBQUAD{255, 0, 0, 0};
    const uint8_t lines[8] = {0xA0, 0, 0, 0, 0x50, 0, 0, 0}; // line 0: 1010, line 1: 0101
    Canvas target(4, 2, 32);
    target.fill(0x123456);
    EXPECT_EQ(
        SetDIBits(target.dc(), target.bitmap(), 1, 1, lines + 4, asInfo(redBlue), DIB_RGB_COLORS),
        1);
    // Scan line 1 of a 2-line bottom-up DIB is the top row.
    const uint32_t red = 0xFF0000, blue = 0x0000FF;
    EXPECT_EQ(target.raw(0, 0), red);
    EXPECT_EQ(target.raw(1, 0), blue);
    EXPECT_EQ(target.raw(0, 1), 0x123456u);
    EXPECT_EQ(SetDIBits(target.dc(), target.bitmap(), 0, 2, lines, asInfo(redBlue), DIB_RGB_COLORS),
              2);
    EXPECT_EQ(target.raw(0, 1), blue);
    // 24 bits into an 8-bit bitmap: the nearest entries.
    Canvas small(2, 1, 8);
    Info rgb = header(2, 1, 24);
    uint8_t px[8] = {};
    const COLORREF a = tableColor(77), b = tableColor(200);
    px[0] = GetBValue(a), px[1] = GetGValue(a), px[2] = GetRValue(a);
    px[3] = GetBValue(b), px[4] = GetGValue(b), px[5] = GetRValue(b) ^ 1; // near, not equal
    // No DC is passed, so the colours to match against have to come from the bitmap's own table.
    EXPECT_EQ(SetDIBits(nullptr, small.bitmap(), 0, 1, px, asInfo(rgb), DIB_RGB_COLORS), 1);
    EXPECT_EQ(small.raw(0, 0), 77u);
    EXPECT_EQ(small.raw(1, 0), 200u);
}

TEST_F(Bits, BitmapBitsUseWordAlignedRows) {
    // 9 pixels of 1 bit: 2 bytes per row.
    const uint8_t in[4] = {0xFF, 0x80, 0x55, 0x00};
    HBITMAP bm = CreateBitmap(9, 2, 1, 1, in);
    ASSERT_NE(bm, nullptr);
    // A null buffer asks for the size: two rows of 2 bytes.
    EXPECT_EQ(GetBitmapBits(bm, 0, nullptr), 4);
    uint8_t out[4] = {};
    EXPECT_EQ(GetBitmapBits(bm, sizeof out, out), 4);
    EXPECT_EQ(std::memcmp(in, out, 4), 0);
    uint8_t part[3] = {};
    EXPECT_EQ(GetBitmapBits(bm, 3, part), 3);
    // The third byte already belongs to the second row, which shows that the partial copy runs on
    // across rows.
    EXPECT_EQ(part[2], 0x55);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    // Pixel 8 is the top bit of the row's second byte, 0x80. In the row below, 0x55 is 01010101,
    // so pixel 1 is set and pixel 0 is clear.
    EXPECT_EQ(GetPixel(dc, 8, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0, 0, 0));
    SelectObject(dc, old);
    DeleteObject(bm);
    // 3 pixels of 24 bits: 9 bytes padded to 10.
    const uint8_t rgbRows[20] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  0xEE,
                                 11, 12, 13, 14, 15, 16, 17, 18, 19, 0xEE};
    bm = CreateBitmap(3, 2, 1, 24, nullptr);
    EXPECT_EQ(SetBitmapBits(bm, sizeof rgbRows, rgbRows), 20);
    uint8_t back[20] = {};
    EXPECT_EQ(GetBitmapBits(bm, sizeof back, back), 20);
    // The second row starts at byte 10, after the padding byte; a stride of 9 or 12 would move it.
    EXPECT_EQ(back[10], 11);
    EXPECT_EQ(back[18], 19);
    old = SelectObject(dc, bm);
    EXPECT_EQ(GetPixel(dc, 0, 1), RGB(13, 12, 11));
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
}

TEST_F(Bits, ColorTablesOfDibSections) {
    Canvas dib(2, 1, 8);
    dib.setRaw(0, 0, 5);
    const RGBQUAD purple{200, 0, 100, 0};
    // The pixel keeps index 5 while the entry behind it changes, so its colour must follow the
    // table.
    EXPECT_EQ(SetDIBColorTable(dib.dc(), 5, 1, &purple), 1u);
    EXPECT_EQ(GetPixel(dib.dc(), 0, 0), RGB(100, 0, 200));
    RGBQUAD q[3];
    EXPECT_EQ(GetDIBColorTable(dib.dc(), 254, 3, q), 2u); // clipped to the table
    EXPECT_EQ(GetDIBColorTable(dib.dc(), 256, 1, q), 0u);
    Canvas rgb(2, 1, 32);
    EXPECT_EQ(GetDIBColorTable(rgb.dc(), 0, 1, q), 0u);
    HBITMAP ddb = CreateBitmap(2, 2, 1, 8, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, ddb);
    EXPECT_EQ(GetDIBColorTable(dc, 0, 1, q), 0u); // not a DIB section
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(ddb);
}

TEST_F(Bits, PixelsAreClippedAndMappedToTheSurface) {
    Canvas dib(4, 4, 8);
    // The nearest table entry, and the colour it has.
    COLORREF want = tableColor(33);
    EXPECT_EQ(SetPixel(dib.dc(), 1, 1, want), want);
    EXPECT_EQ(dib.raw(1, 1), 33u);
    // PALETTEINDEX picks the entry directly without a colour search, and the return value is that
    // entry's colour.
    EXPECT_EQ(SetPixel(dib.dc(), 2, 1, PALETTEINDEX(34)), tableColor(34));
    EXPECT_EQ(dib.raw(2, 1), 34u);
    // One step past the left, right and bottom edges, then extremes that would overflow careless
    // arithmetic.
    for (POINT p : {POINT{-1, 0}, POINT{4, 0}, POINT{0, 4}, POINT{INT_MIN, INT_MAX}}) {
        EXPECT_EQ(SetPixel(dib.dc(), p.x, p.y, 0), CLR_INVALID);
        EXPECT_EQ(GetPixel(dib.dc(), p.x, p.y), CLR_INVALID);
    }
    HRGN clip = CreateRectRgn(0, 0, 2, 2);
    SelectClipRgn(dib.dc(), clip);
    EXPECT_EQ(GetPixel(dib.dc(), 2, 1), CLR_INVALID);
    EXPECT_EQ(SetPixel(dib.dc(), 2, 1, 0), CLR_INVALID);
    // The refused write left the index from before the clip in place.
    EXPECT_EQ(dib.raw(2, 1), 34u);
    EXPECT_EQ(GetPixel(dib.dc(), 1, 1), want);
    SelectClipRgn(dib.dc(), nullptr);
    DeleteObject(clip);
    // 32 bits: SetPixel writes 0x00RRGGBB.
    Canvas rgb(1, 1, 32);
    // The top byte starts out set, so the check also proves that SetPixel clears it.
    rgb.fill(0xFF000000u);
    SetPixel(rgb.dc(), 0, 0, RGB(1, 2, 3));
    EXPECT_EQ(rgb.raw(0, 0), 0x00010203u);
}

TEST_F(Bits, AbsurdSizesAndFormatsGiveNoBitmap) {
    // Negative extents, byte counts beyond 32 bits (2^20 x 2^20 at 8 bits is 2^40 bytes), more
    // than one plane, and depths of 0, 2 and 3 bits.
    const struct {
        int w, h;
        UINT planes, bpp;
    } bitmaps[] = {{-1, 5, 1, 1},
                   {5, -1, 1, 32},
                   {INT_MAX, INT_MAX, 1, 32},
                   {INT_MAX, 1, 1, 32},
                   {1 << 20, 1 << 20, 1, 8},
                   {4, 4, 2, 1},
                   {4, 4, 1, 2},
                   {4, 4, 1, 3},
                   {4, 4, 1, 0},
                   {INT_MIN, 4, 1, 1}};
    for (const auto &b : bitmaps)
        EXPECT_EQ(CreateBitmap(b.w, b.h, b.planes, b.bpp, nullptr), nullptr)
            << b.w << "x" << b.h << " planes " << b.planes << " bpp " << b.bpp;
    // Zero extents: a 1x1 monochrome bitmap.
    HBITMAP tiny = CreateBitmap(0, 0, 1, 32, nullptr);
    BITMAP bm{};
    ASSERT_EQ(GetObjectW(tiny, sizeof bm, &bm), int(sizeof bm));
    // The 32 bits asked for are ignored once the extents are zero.
    EXPECT_EQ(bm.bmBitsPixel, 1);
    DeleteObject(tiny);
    HDC dc = CreateCompatibleDC(nullptr);
    Canvas model(1, 1, 32);
    EXPECT_EQ(CreateCompatibleBitmap(model.dc(), 1 << 20, 1 << 20), nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(model.dc(), INT_MAX, INT_MAX), nullptr);
    const struct {
        int w, h, bpp;
        DWORD compression;
    } dibs[] = {{0, 4, 32, BI_RGB},       {4, 0, 32, BI_RGB},         {-4, 4, 32, BI_RGB},
                {4, INT_MIN, 32, BI_RGB}, {65536, 65536, 32, BI_RGB}, {INT_MAX, 2, 24, BI_RGB},
                {4, 4, 24, BI_BITFIELDS}, {4, 4, 2, BI_RGB},          {4, 4, 8, 1 /* BI_RLE8 */}};
    for (const auto &d : dibs) {
        Info info = header(d.w, d.h, d.bpp);
        info.h.biCompression = d.compression;
        // A non-null start value makes it visible that the failing call resets the pointer.
        void *bits = reinterpret_cast<void *>(1);
        EXPECT_EQ(CreateDIBSection(dc, asInfo(info), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr)
            << d.w << "x" << d.h << "x" << d.bpp;
        EXPECT_EQ(bits, nullptr);
    }
    Info fine = header(2, 2, 32);
    // The header is valid, so the unknown colour usage is the reason for failure.
    EXPECT_EQ(CreateDIBSection(dc, asInfo(fine), 7, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(CreateDIBSection(dc, nullptr, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
    DeleteDC(dc);
}

TEST_F(Bits, CreateDibitmapIsCompatibleWithItsDc) {
    Info info = header(2, -1, 32);
    const uint32_t px[2] = {0x00FF0000, 0x000000FF};
    Canvas model(1, 1, 32);
    HBITMAP colour =
        CreateDIBitmap(model.dc(), &info.h, CBM_INIT, px, asInfo(info), DIB_RGB_COLORS);
    BITMAP bm{};
    ASSERT_EQ(GetObjectW(colour, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmBitsPixel, 32);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, colour);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 255));
    // Putting the old bitmap back makes dc a monochrome DC again, which the next CreateDIBitmap
    // depends on.
    SelectObject(dc, old);
    // With a fresh memory DC the bitmap is monochrome, as in GDI.
    HBITMAP mono = CreateDIBitmap(dc, &info.h, CBM_INIT, px, asInfo(info), DIB_RGB_COLORS);
    ASSERT_EQ(GetObjectW(mono, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmBitsPixel, 1);
    DeleteObject(mono);
    DeleteObject(colour);
    DeleteDC(dc);
}

} // namespace
