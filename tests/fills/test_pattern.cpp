// K_EfxPatternFillRect: each style against GDI's own brush of that hatch at
// a non-zero brush origin, the hatch directions, bottom-up rectangles, the
// caller's clip and DC state, and the argument checks.
#include "fill_test.h"

using namespace efxtest;

namespace {

// Compares the fill with pictures that GDI paints itself through a hatch or solid brush on a
// separate surface, so whole surfaces can be tested for equality, including what lies outside the
// rectangle. The remaining tests compare the fill with itself for swapped edges, or with the coded
// picture laid down beforehand. As the surface is reused, each new painting is preceded by
// fillCoded.
class Pattern : public EfxTest {};

const COLORREF kBack = RGB(240, 230, 200), kHatch = RGB(20, 60, 160);

int fill(HDC dc, RECT r, UINT style) {
    return K_EfxPatternFillRect(dc, &r, style, kBack, kHatch);
}

// The rectangle painted with GDI's brush of `hatch` (-1: solid background).
std::vector<Pixel> reference(int w, int h, POINT origin, const RECT &r, int hatch) {
    Surface ref(w, h);
    ref.fillCoded(1);
    // The origin is set before the brush is selected, so that the selected brush is aligned to it.
    SetBrushOrgEx(ref.dc(), origin.x, origin.y, nullptr);
    HBRUSH brush = hatch < 0 ? CreateSolidBrush(kBack) : CreateHatchBrush(hatch, kHatch);
    // Opaque mode makes GDI paint the gaps between hatch lines in kBack; in transparent mode they
    // would keep the coded picture.
    SetBkMode(ref.dc(), OPAQUE);
    SetBkColor(ref.dc(), kBack);
    HGDIOBJ kept = SelectObject(ref.dc(), brush);
    PatBlt(ref.dc(), r.left, r.top, r.right - r.left, r.bottom - r.top, PATCOPY);
    // The brush has to be out of the DC before it is deleted, because GDI doesn't delete a
    // selected brush.
    SelectObject(ref.dc(), kept);
    DeleteObject(brush);
    return ref.pixels();
}

TEST_F(Pattern, EachStyleIsGdisHatchAtTheBrushOrigin) {
    // Indexed by style. Entry 1 is a filler, as the loop skips style 1, which paints nothing. The
    // diagonals stand in the opposite order to GDI's constants, so a style can't be turned into a
    // hatch by subtracting 2.
    const int hatches[8] = {-1,           0,        HS_HORIZONTAL, HS_VERTICAL, HS_BDIAGONAL,
                            HS_FDIAGONAL, HS_CROSS, HS_DIAGCROSS};
    const RECT area{2, 1, 21, 15};
    // The origin differs from the area's corner (2, 1) by 1 column and 4 rows, so a hatch aligned
    // to the rectangle instead of the brush origin would come out shifted.
    const POINT origin{3, 5};
    Surface &s = surface(24, 17);
    for (UINT style : {0u, 2u, 3u, 4u, 5u, 6u, 7u}) {
        SCOPED_TRACE(testing::Message() << "style " << style);
        s.fillCoded(1);
        SetBrushOrgEx(s.dc(), origin.x, origin.y, nullptr);
        // The caller's mode and colour are deliberately unlike what the fill needs. It must paint
        // its gaps in kBack all the same, and leave both settings as they were.
        SetBkMode(s.dc(), TRANSPARENT);
        SetBkColor(s.dc(), RGB(9, 9, 9));
        const DcState state(s.dc());
        ASSERT_EQ(fill(s.dc(), area, style), EFX_OK);
        EXPECT_EQ(state.differences(s.dc()), "");
        EXPECT_EQ(s.pixels(), reference(24, 17, origin, area, hatches[style]));
        // Both colours show for a hatch; the lines run the style's way.
        int hatchPixels = 0;
        // Each pixel is compared with the first of its row and the first of its column. Horizontal
        // lines leave each row in one colour, vertical lines each column, and a solid fill both.
        bool rowsUniform = true, columnsUniform = true;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                const Pixel p = s.at(x, y);
                ASSERT_TRUE(p == pixelOf(kBack) || p == pixelOf(kHatch));
                hatchPixels += p == pixelOf(kHatch);
                rowsUniform = rowsUniform && p == s.at(area.left, y);
                columnsUniform = columnsUniform && p == s.at(x, area.top);
            }
        EXPECT_EQ(hatchPixels > 0, style != 0);
        EXPECT_EQ(rowsUniform, style == 0 || style == 2);
        EXPECT_EQ(columnsUniform, style == 0 || style == 3);
    }
    SetBrushOrgEx(s.dc(), 0, 0, nullptr);
}

TEST_F(Pattern, BottomUpAndRightToLeftPaintTheirOwnArea) {
    Surface &s = surface(16, 16);
    // Three ways of giving the same area, columns 3 to 10 and rows 4 to 11.
    for (RECT given : {RECT{3, 12, 11, 4}, RECT{11, 4, 3, 12}, RECT{11, 12, 3, 4}}) {
        for (UINT style : {0u, 6u}) {
            s.fillCoded(1);
            ASSERT_EQ(fill(s.dc(), given, style), EFX_OK);
            // This has to be a copy, as the same surface is repainted below for the comparison.
            const auto got = s.pixels();
            s.fillCoded(1);
            ASSERT_EQ(fill(s.dc(), {3, 4, 11, 12}, style), EFX_OK);
            EXPECT_EQ(got, s.pixels())
                << "style " << style << " " << given.left << "," << given.top;
        }
    }
}

TEST_F(Pattern, NoneUnknownAndMissing) {
    Surface &s = surface(8, 8);
    s.fillCoded(1);
    const auto before = s.pixels();
    // Style 1 is valid but paints nothing, unlike the unknown styles below, which are errors.
    EXPECT_EQ(fill(s.dc(), {0, 0, 8, 8}, 1), EFX_OK);
    for (UINT style : {8u, 1000u, 0xFFFFFFFFu})
        EXPECT_EQ(fill(s.dc(), {0, 0, 8, 8}, style), EFX_ERR_BAD_ARGUMENT) << style;
    const RECT r{0, 0, 8, 8};
    EXPECT_EQ(K_EfxPatternFillRect(nullptr, &r, 0, 0, 0), EFX_ERR_BAD_ARGUMENT);
    EXPECT_EQ(K_EfxPatternFillRect(s.dc(), nullptr, 0, 0, 0), EFX_ERR_BAD_ARGUMENT);
    EXPECT_EQ(fill(s.dc(), {4, 4, 4, 8}, 0), EFX_OK);
    EXPECT_EQ(s.pixels(), before);
}

TEST_F(Pattern, CallersClipAndHugeRectangles) {
    Surface &s = surface(20, 16);
    // An ellipse shows whether the clip's true shape is kept: a fill limited only to its bounding
    // box would paint the box's corners.
    HRGN clip = CreateEllipticRgn(2, 2, 18, 14);
    SelectClipRgn(s.dc(), clip);
    s.fillCoded(1);
    const auto before = s.pixels();
    // The width is 2^32 - 1, which doesn't fit in the 32-bit size that PatBlt takes.
    ASSERT_EQ(fill(s.dc(), {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 7), EFX_OK);
    HRGN inside = CreateEllipticRgn(2, 2, 18, 14);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x) {
            const Pixel p = s.at(x, y);
            if (PtInRegion(inside, x, y))
                EXPECT_TRUE(p == pixelOf(kBack) || p == pixelOf(kHatch)) << x << "," << y;
            else
                EXPECT_EQ(p, before[size_t(y) * 20 + size_t(x)]) << x << "," << y;
        }
    DeleteObject(inside);
    SelectClipRgn(s.dc(), nullptr);
    DeleteObject(clip);
}

} // namespace
