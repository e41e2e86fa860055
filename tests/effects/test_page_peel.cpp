// Page peels, mirrored page peels and streaked bands through the export:
// every code ends as the new picture at odd and even sizes and grains
// (including the runs whose grain does not divide a piece's full distance),
// on wide, tall and square rectangles, with nothing leaked.
#include <support/blt.h>
#include <support/leak_check.h>

#include <efx/kernel.h>
#include <platform/dib_surface.h>

using namespace efxtest;

namespace {

class PagePeels : public EfxTest {};

void expectNewPicture(const Surface &dest, int x0, int y0, int w, int h, int sx, int sy) {
    for (int y = 0; y < dest.height(); ++y)
        for (int x = 0; x < dest.width(); ++x) {
            const bool inside = x >= x0 && x < x0 + w && y >= y0 && y < y0 + h;
            const Pixel want =
                inside ? codedPixel(2, x - x0 + sx, y - y0 + sy) : codedPixel(1, x, y);
            ASSERT_EQ(dest.at(x, y), want) << "pixel " << x << "," << y;
        }
}

struct Size {
    int w, h;
    UINT grain;
};

TEST_F(PagePeels, EveryCodeEndsAsTheNewPicture) {
    const Size sizes[] = {{9, 7, 4}, {10, 6, 3}, {11, 11, 1}, {6, 9, 5}};
    for (const Size &s : sizes) {
        Surface &dest = surface(s.w + 4, s.h + 4);
        Surface &src = surface(s.w + 4, s.h + 4);
        src.fillCoded(2);
        for (UINT code = EFX_EFFECT_PEEL_FIRST; code <= EFX_EFFECT_MIRROR_PEEL_LAST; ++code) {
            if (code > EFX_EFFECT_PEEL_LAST && code < EFX_EFFECT_MIRROR_PEEL_FIRST)
                continue;
            SCOPED_TRACE(testing::Message()
                         << code << " on " << s.w << "x" << s.h << " g " << s.grain);
            dest.fillCoded(1);
            BltArgs a;
            a.dest = dest.dc(), a.src = src.dc();
            a.x = 2, a.y = 1, a.sx = 1, a.sy = 3;
            a.width = s.w, a.height = s.h;
            a.code = code, a.grain = s.grain;
            ASSERT_EQ(a.run(), 1);
            expectNewPicture(dest, 2, 1, s.w, s.h, 1, 3);
        }
    }
}

TEST_F(PagePeels, StreakedBandsOnWideTallAndSquareRectangles) {
    const Size sizes[] = {{200, 100, 1}, {40, 20, 7}, {100, 100, 1}, {64, 64, 3}, {60, 130, 9}};
    for (const Size &s : sizes) {
        Surface &dest = surface(s.w + 2, s.h + 2);
        Surface &src = surface(s.w + 2, s.h + 2);
        src.fillCoded(2);
        for (UINT code = EFX_EFFECT_STREAK_FIRST; code <= EFX_EFFECT_STREAK_LAST; ++code) {
            SCOPED_TRACE(testing::Message() << code << " on " << s.w << "x" << s.h);
            dest.fillCoded(1);
            BltArgs a = BltArgs::whole(dest, src, code, s.grain);
            a.x = 1, a.y = 1, a.sx = 1, a.sy = 1, a.width = s.w, a.height = s.h;
            ASSERT_EQ(a.run(), 1);
            expectNewPicture(dest, 1, 1, s.w, s.h, 1, 1);
        }
    }
}

// A destination of 24 bits per pixel exchanges its pixels with the work
// image directly rather than through a DIB section: the same end, nothing
// leaked.
TEST_F(PagePeels, StreakedBandOnATwentyFourBitDestination) {
    DibSurface section(30, 24, 24);
    ASSERT_TRUE(section.ok());
    const HDC dc = section.dc();
    Surface &src = surface(30, 24);
    src.fillCoded(2);
    PatBlt(dc, 0, 0, 30, 24, BLACKNESS);
    EXPECT_EQ(K_EfxEffectBlt(dc, 0, 0, 30, 24, src.dc(), 0, 0, EFX_EFFECT_STREAK_FIRST, 1, 0, 0, 0,
                             1, 1, FALSE, 0, 0, 0, SRCCOPY),
              1);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(GetPixel(dc, x, y) & 0xFFFFFF, GetPixel(src.dc(), x, y) & 0xFFFFFF);
}

} // namespace
