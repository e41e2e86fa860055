// Paths: recording instead of drawing, PathToRegion, SelectClipPath.
#include "softgdi_test_support.h"

using namespace sgtest;

namespace {

class Paths : public SoftgdiTest {
  protected:
    Canvas canvas{48, 40, 32, {.fill = kWhite}};
    // The rectangle (l, t)-(r, b) as the library draws clip paths: a move, three
    // lines and a closed figure.
    void rectPath(RECT r) {
        HDC dc = canvas.dc();
        ASSERT_TRUE(BeginPath(dc));
        MoveToEx(dc, r.left, r.top, nullptr);
        LineTo(dc, r.right, r.top);
        LineTo(dc, r.right, r.bottom);
        LineTo(dc, r.left, r.bottom);
        ASSERT_TRUE(CloseFigure(dc));
        ASSERT_TRUE(EndPath(dc));
    }
};

// Lines and shapes inside a path bracket are recorded, not drawn; the path's
// region is the polygon of its figures with the DC's fill mode.
TEST_F(Paths, RecordsFiguresAndMakesTheirRegion) {
    HDC dc = canvas.dc();
    // Figures apart from each other, so that their regions simply add up.
    const POINT star[] = {{15, 0}, {24, 27}, {0, 10}, {30, 10}, {6, 27}};
    for (int mode : {ALTERNATE, WINDING}) {
        SetPolyFillMode(dc, mode);
        ASSERT_TRUE(BeginPath(dc));
        EXPECT_TRUE(Polygon(dc, star, 5));
        EXPECT_TRUE(Rectangle(dc, 33, 30, 47, 38));
        MoveToEx(dc, 0, 30, nullptr);
        LineTo(dc, 6, 30);
        LineTo(dc, 6, 39); // an open figure: closed for filling
        const POINT tail[] = {{40, 0}, {47, 0}, {47, 8}};
        EXPECT_TRUE(Polyline(dc, tail, 3));
        EXPECT_TRUE(EndPath(dc));
        EXPECT_EQ(canvas.painted().count(), 0) << "nothing drawn while recording";
        HRGN path = PathToRegion(dc);
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(PathToRegion(dc), nullptr) << "the path is used up";

        HRGN expected = CreatePolygonRgn(star, 5, mode);
        // A rectangle leaves its right and bottom edge out, as drawn.
        const POINT rect[] = {{33, 30}, {46, 30}, {46, 37}, {33, 37}};
        const POINT open[] = {{0, 30}, {6, 30}, {6, 39}};
        for (auto fig : {std::vector<POINT>(rect, rect + 4), std::vector<POINT>(open, open + 3),
                         std::vector<POINT>(tail, tail + 3)}) {
            HRGN part = CreatePolygonRgn(fig.data(), int(fig.size()), mode);
            EXPECT_EQ(CombineRgn(expected, expected, part, RGN_OR), COMPLEXREGION);
            DeleteObject(part);
        }
        EXPECT_EQ(regionMask(path, 48, 40).firstDifference(regionMask(expected, 48, 40)), "")
            << "mode " << mode;
        DeleteObject(path);
        DeleteObject(expected);
    }
}

// An ellipse in a path is its outline flattened on the pixel grid: its region
// is the elliptic region of the same corners up to pixels on the boundary,
// and a rectangle's figure joins its drawn rectangle's corner pixels.
TEST_F(Paths, EllipseAndRectangleFigures) {
    HDC dc = canvas.dc();
    const RECT boxes[] = {{2, 3, 40, 37}, {10, 12, 46, 46}, {5, 5, 12, 30}, {0, 0, 3, 3}};
    for (const RECT &b : boxes) {
        ASSERT_TRUE(BeginPath(dc));
        EXPECT_TRUE(Ellipse(dc, b.left, b.top, b.right, b.bottom));
        ASSERT_TRUE(EndPath(dc));
        HRGN path = PathToRegion(dc);
        ASSERT_NE(path, nullptr);
        HRGN ellipse = CreateEllipticRgnIndirect(&b);
        const Mask got = regionMask(path, 48, 40), want = regionMask(ellipse, 48, 40);
        long differ = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 48; ++x) {
                if (got.get(x, y) == want.get(x, y))
                    continue;
                ++differ;
                // A differing pixel lies on the ellipse's boundary: it or a
                // 4-neighbour is inside, and it or one is outside.
                const bool around[5] = {want.get(x, y), want.get(x - 1, y), want.get(x + 1, y),
                                        want.get(x, y - 1), want.get(x, y + 1)};
                const int in = around[0] + around[1] + around[2] + around[3] + around[4];
                EXPECT_TRUE(in > 0 && in < 5) << b.left << "," << b.top << " at " << x << "," << y;
            }
        // Narrow boxes flatten coarsely (the reference GDI makes the same
        // figure of 5,5-12,30, a fifth of its pixels off the elliptic region).
        if (b.right - b.left > 16 && b.bottom - b.top > 16) {
            EXPECT_LE(differ * 10, want.count()) << b.left << "," << b.top;
        }
        DeleteObject(path);
        DeleteObject(ellipse);
    }
    ASSERT_TRUE(BeginPath(dc));
    EXPECT_TRUE(Rectangle(dc, 30, 20, 4, 6)); // corners in either order
    ASSERT_TRUE(EndPath(dc));
    // The figure runs through (4, 6) and (29, 19), the drawn rectangle's last
    // pixels; its region leaves its own right and bottom edge out again.
    HRGN path = PathToRegion(dc), rect = CreateRectRgn(4, 6, 29, 19);
    EXPECT_TRUE(EqualRgn(path, rect));
    DeleteObject(path);
    DeleteObject(rect);
}

// The library's clip path (a rectangle of lines) selects exactly the
// rectangle's pixels, right and bottom edges excluded, and later drawing
// stays inside it; the other modes combine with the clip that is there.
TEST_F(Paths, SelectClipPathClipsDrawing) {
    HDC dc = canvas.dc();
    const RECT r{5, 7, 30, 21};
    rectPath(r);
    EXPECT_TRUE(SelectClipPath(dc, RGN_COPY));
    RECT box;
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_TRUE(EqualRect(&box, &r));
    PatBlt(dc, 0, 0, 48, 40, BLACKNESS);
    Mask inside(48, 40);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            inside.at(x, y) = 1;
    EXPECT_EQ(canvas.painted().firstDifference(inside), "");
    EXPECT_FALSE(SelectClipPath(dc, RGN_COPY)) << "no path any more";

    rectPath(RECT{20, 0, 40, 15});
    EXPECT_TRUE(SelectClipPath(dc, RGN_AND));
    const RECT both{20, 7, 30, 15};
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_TRUE(EqualRect(&box, &both));
    rectPath(RECT{0, 30, 4, 34});
    EXPECT_TRUE(SelectClipPath(dc, RGN_OR));
    EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
    SelectClipRgn(dc, nullptr);
}

// Path states: EndPath and CloseFigure need an open path, AbortPath drops
// it, SelectClipPath and PathToRegion need a finished one.
TEST_F(Paths, StateRules) {
    HDC dc = canvas.dc();
    EXPECT_FALSE(EndPath(dc));
    EXPECT_FALSE(CloseFigure(dc));
    EXPECT_EQ(PathToRegion(dc), nullptr);
    EXPECT_FALSE(SelectClipPath(dc, RGN_COPY));
    ASSERT_TRUE(BeginPath(dc));
    EXPECT_FALSE(CloseFigure(dc)) << "no figure yet";
    EXPECT_EQ(PathToRegion(dc), nullptr) << "still open";
    MoveToEx(dc, 1, 1, nullptr);
    LineTo(dc, 30, 1);
    LineTo(dc, 30, 30);
    EXPECT_FALSE(RoundRect(dc, 0, 0, 10, 10, 3, 3)) << "rounded corners are not recorded";
    EXPECT_TRUE(AbortPath(dc));
    EXPECT_FALSE(EndPath(dc));
    EXPECT_TRUE(LineTo(dc, 40, 30));
    EXPECT_GT(canvas.painted().count(), 0) << "drawing again after AbortPath";
    rectPath(RECT{1, 1, 5, 5});
    EXPECT_FALSE(SelectClipPath(dc, 0));
    EXPECT_FALSE(SelectClipPath(dc, 6));
    EXPECT_TRUE(SelectClipPath(dc, RGN_COPY));
    SelectClipRgn(dc, nullptr);
    canvas.clear(kWhite);
}

} // namespace
