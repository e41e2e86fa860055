// Polygon's direct scanline fill (no regions built) against the region path
// that the generic-path switch selects: seeded polygons of every kind
// (convex and self-crossing, degenerate, reaching far beyond the surface),
// both fill modes, thin, null, dashed and wide pens, solid brushes of the
// pen's colour and of another, hatched and null brushes, no clip, a
// rectangle and a complex clip, on 8- and 32-bit surfaces. The pixels, the
// result and the paint notices must agree.
#include "softgdi_test_support.h"

#include <random>

using namespace sgtest;

namespace {

class PolygonDirect : public SoftgdiTest {};

void countNotice(HDC, void *user) {
    ++*static_cast<int *>(user);
}

struct Drawn {
    std::vector<uint32_t> pixels;
    BOOL result = FALSE;
    int notices = 0;
};

struct Case {
    std::vector<POINT> points;
    int fillMode = ALTERNATE;
    int penStyle = PS_SOLID, penWidth = 1;
    COLORREF penColor = 0;
    int brushKind = 0; // 0 solid as the pen, 1 solid other, 2 hatched, 3 null
    COLORREF brushColor = 0;
    int bkMode = OPAQUE;
    int clip = 0; // 0 none, 1 one rectangle, 2 two rectangles
    RECT clipA{}, clipB{};
};

Drawn draw(int w, int h, int bpp, const Case &k, uint32_t seed, bool generic) {
    Canvas canvas(w, h, bpp);
    std::mt19937 fill(seed);
    canvas.randomize(fill);
    const HDC dc = canvas.dc();
    HPEN pen = CreatePen(k.penStyle, k.penWidth, k.penColor);
    HBRUSH brush = k.brushKind == 0   ? CreateSolidBrush(k.penColor)
                   : k.brushKind == 1 ? CreateSolidBrush(k.brushColor)
                   : k.brushKind == 2 ? CreateHatchBrush(HS_DIAGCROSS, k.brushColor)
                                      : nullptr;
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush ? HGDIOBJ(brush) : GetStockObject(NULL_BRUSH));
    SetPolyFillMode(dc, k.fillMode);
    SetBkMode(dc, k.bkMode);
    SetBkColor(dc, RGB(10, 200, 30));
    if (k.clip) {
        HRGN clip = CreateRectRgnIndirect(&k.clipA);
        if (k.clip == 2) {
            HRGN more = CreateRectRgnIndirect(&k.clipB);
            CombineRgn(clip, clip, more, RGN_OR);
            DeleteObject(more);
        }
        SelectClipRgn(dc, clip);
        DeleteObject(clip);
    }
    Drawn d;
    sg_use_generic_paths(generic ? TRUE : FALSE);
    sg_set_paint_observer(&countNotice, &d.notices);
    d.result = Polygon(dc, k.points.data(), int(k.points.size()));
    sg_set_paint_observer(nullptr, nullptr);
    sg_use_generic_paths(FALSE);
    SelectClipRgn(dc, nullptr);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    if (brush)
        DeleteObject(brush);
    d.pixels = canvas.pixels();
    return d;
}

Case randomCase(std::mt19937 &rng, int w, int h) {
    auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
    auto coord = [&](int extent) {
        switch (pick(8)) {
        case 0: // far outside, now and then beyond 2^28
            if (pick(4) == 0)
                return pick(2) ? -1500000000 - pick(5) : 1500000000 + pick(5);
            return pick(2) ? -100000 + pick(5) : 100000 - pick(5);
        case 1:
            return -pick(12);
        default:
            return pick(extent + 12) - 4;
        }
    };
    Case k;
    const int shape = pick(4);
    if (shape == 0) {
        // A wedge from a centre, as a fan of them paints: the centre twice.
        const POINT c{pick(w), pick(h)};
        k.points = {c, {coord(w), coord(h)}, {coord(w), coord(h)}, c};
    } else {
        const int n = 2 + pick(shape == 1 ? 3 : 9);
        for (int i = 0; i < n; ++i) {
            if (i > 0 && pick(6) == 0)
                k.points.push_back(k.points.back()); // a repeated point
            else
                k.points.push_back(POINT{coord(w), coord(h)});
        }
    }
    k.fillMode = pick(2) ? WINDING : ALTERNATE;
    const int pen = pick(10);
    k.penStyle = pen < 5 ? PS_SOLID : pen < 7 ? PS_NULL : pen < 8 ? PS_DASH : PS_INSIDEFRAME;
    k.penWidth = pen == 9 ? 3 : pick(2);
    k.penColor = RGB(pick(256), pick(256), pick(256));
    k.brushKind = pick(4);
    k.brushColor = RGB(pick(256), pick(256), pick(256));
    k.bkMode = pick(2) ? OPAQUE : TRANSPARENT;
    k.clip = pick(4) == 0 ? 1 : pick(4) == 0 ? 2 : 0;
    k.clipA = RECT{pick(w), pick(h), pick(w + 4), pick(h + 4)};
    k.clipB = RECT{pick(w), pick(h), pick(w + 4), pick(h + 4)};
    return k;
}

TEST_F(PolygonDirect, MatchesTheRegionPathOnSeededPolygons) {
    std::mt19937 rng(20261224);
    const struct {
        int w, h, bpp;
    } surfaces[] = {{37, 29, 32}, {64, 48, 8}, {5, 70, 32}, {90, 3, 8}};
    for (const auto &s : surfaces) {
        for (int i = 0; i < 400; ++i) {
            const Case k = randomCase(rng, s.w, s.h);
            const uint32_t seed = uint32_t(rng());
            SCOPED_TRACE(testing::Message()
                         << s.w << "x" << s.h << "x" << s.bpp << " case " << i << " points "
                         << k.points.size() << " pen " << k.penStyle << "/" << k.penWidth
                         << " brush " << k.brushKind << " clip " << k.clip);
            const Drawn fast = draw(s.w, s.h, s.bpp, k, seed, false);
            const Drawn generic = draw(s.w, s.h, s.bpp, k, seed, true);
            ASSERT_EQ(fast.result, generic.result);
            ASSERT_EQ(fast.notices, generic.notices);
            ASSERT_EQ(fast.pixels, generic.pixels);
        }
    }
}

// The wedges of a full fan about the centre of a wide surface, with the
// brush and pen of one colour (as a streaked fan paints them), cover it
// alike on both paths.
TEST_F(PolygonDirect, AFanOfWedgesMatchesTheRegionPath) {
    const int w = 160, h = 90;
    for (int bpp : {8, 32}) {
        Canvas fast(w, h, bpp), generic(w, h, bpp);
        for (int pass = 0; pass < 2; ++pass) {
            Canvas &canvas = pass == 0 ? fast : generic;
            sg_use_generic_paths(pass == 1 ? TRUE : FALSE);
            const double r = 92.0;
            for (int a = 0; a < 360; ++a) {
                const double t0 = a * 3.14159265358979 / 180.0,
                             t1 = (a + 1) * 3.14159265358979 / 180.0;
                const POINT c{w / 2, h / 2};
                const POINT pts[4] = {c,
                                      {LONG(c.x + r * std::cos(t1)), LONG(c.y + r * std::sin(t1))},
                                      {LONG(c.x + r * std::cos(t0)), LONG(c.y + r * std::sin(t0))},
                                      c};
                const COLORREF colour = RGB(a * 7 % 256, a * 13 % 256, a * 29 % 256);
                HBRUSH brush = CreateSolidBrush(colour);
                HPEN pen = CreatePen(PS_SOLID, 1, colour);
                HGDIOBJ oldBrush = SelectObject(canvas.dc(), brush);
                HGDIOBJ oldPen = SelectObject(canvas.dc(), pen);
                EXPECT_TRUE(Polygon(canvas.dc(), pts, 4));
                SelectObject(canvas.dc(), oldPen);
                SelectObject(canvas.dc(), oldBrush);
                DeleteObject(pen);
                DeleteObject(brush);
            }
            sg_use_generic_paths(FALSE);
        }
        EXPECT_EQ(fast.pixels(), generic.pixels()) << bpp << " bpp";
    }
}

} // namespace
