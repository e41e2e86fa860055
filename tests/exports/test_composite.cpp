// Composites of the frame: the transparent colour.
#include <support/blt.h>
#include <support/leak_check.h>

#include <platform/dib_surface.h>

using namespace efxtest;

namespace {

class Composite : public EfxTest {};

constexpr Pixel kKeyPixel = 0x00FF00FF; // magenta in a 32-bpp DIB
constexpr COLORREF kKey = RGB(255, 0, 255);

// The mask is taken from the work copy at (0, 0): mask pixel (i, j) belongs
// to source pixel (sx + i, sy + j), so with a non-zero source origin exactly
// the source pixels of the key colour stay transparent.
TEST_F(Composite, TransparentColourWithASourceOrigin) {
    Surface &dest = surface(12, 10);
    Surface &src = surface(16, 14);
    src.fillCoded(2);
    auto keyed = [](int x, int y) { return (x * 3 + y) % 4 == 0; };
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 16; ++x)
            if (keyed(x, y))
                src.set(x, y, kKeyPixel);
    for (DWORD rop : {DWORD(SRCCOPY), DWORD(SRCINVERT)}) {
        SCOPED_TRACE(rop);
        dest.fillCoded(1);
        BltArgs a = BltArgs::whole(dest, src, 2000, 3);
        a.x = 1, a.y = 2, a.width = 9, a.height = 7, a.sx = 4, a.sy = 3;
        a.useKey = TRUE;
        a.key = kKey;
        a.rop = rop;
        ASSERT_EQ(a.run(), 1);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x) {
                const bool inside = x >= 1 && x < 10 && y >= 2 && y < 9;
                const int sx = x - 1 + 4, sy = y - 2 + 3;
                const Pixel old = codedPixel(1, x, y);
                Pixel want = old;
                if (inside && !keyed(sx, sy))
                    want = rop == SRCCOPY ? codedPixel(2, sx, sy) : (old ^ codedPixel(2, sx, sy));
                ASSERT_EQ(dest.at(x, y), want) << x << "," << y;
            }
    }
}

TEST_F(Composite, NullSourceWithATransparentColourIsRejected) {
    Surface &dest = surface(4, 4);
    dest.fill(0x123456);
    BltArgs a;
    a.dest = dest.dc();
    a.width = a.height = 4;
    a.useKey = TRUE;
    EXPECT_EQ(a.run(), -13);
    for (Pixel p : dest.pixels())
        ASSERT_EQ(p, 0x123456u);
}

// A palette-index transparent colour names an entry of the palette selected
// in the source DC; the source pixels of that entry's colour are keyed.
TEST_F(Composite, PaletteIndexTransparentColourOnAnEightBitSource) {
    const RGBQUAD table[4] = {{0, 0, 0, 0}, {0, 0, 200, 0}, {0, 200, 0, 0}, {200, 0, 0, 0}};
    DibSurface source(8, 6, 8, table, 4);
    ASSERT_TRUE(source.ok());
    const HDC srcDC = source.dc();
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            source.setRaw(x, y, uint32_t((x + y) % 4));
    // The source DC's palette: entry 2 is the DIB's green (0, 200, 0).
    struct {
        WORD version, count;
        PALETTEENTRY e[3];
    } logical{0x300, 3, {{10, 10, 10, 0}, {50, 60, 70, 0}, {0, 200, 0, 0}}};
    HPALETTE palette = CreatePalette(reinterpret_cast<LOGPALETTE *>(&logical));
    HPALETTE oldPalette = SelectPalette(srcDC, palette, FALSE);

    Surface &dest = surface(8, 6);
    dest.fillCoded(1);
    BltArgs a;
    a.dest = dest.dc();
    a.src = srcDC;
    a.width = 8, a.height = 6;
    a.useKey = TRUE;
    a.key = PALETTEINDEX(2);
    EXPECT_EQ(a.run(), 1);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const RGBQUAD q = table[(x + y) % 4];
            const Pixel shown = (Pixel(q.rgbRed) << 16) | (Pixel(q.rgbGreen) << 8) | q.rgbBlue;
            ASSERT_EQ(dest.at(x, y), (x + y) % 4 == 2 ? codedPixel(1, x, y) : shown)
                << x << "," << y;
        }
    SelectPalette(srcDC, oldPalette, FALSE);
    DeleteObject(palette);
}

} // namespace
