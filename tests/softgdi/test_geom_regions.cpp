// Regions: construction, algebra against a per-pixel model, ellipse nesting,
// polygon tilings and frames.
#include "softgdi_test_support.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <vector>

using namespace sgtest;

namespace {

// The row half-widths of the stepped ellipse of a box w x h, in doubled
// units about its centre, entry j for the rows 2j + (h - 1) % 2 half-pixels
// off the middle (-1: no pixel): from the right end of the middle row each
// step goes to whichever of the pixels left, up and diagonally left and up
// has the smallest |F|, F = H^2 X^2 + A^2 Y^2 - A^2 H^2 (A = w - 1, H = h - 1),
// until the middle column; an even width's middle pair goes on up while
// F(1, Y) < 0; boxes one or two wide are whole. (The drawn outlines this
// rule gives are checked row by row in test_geom_shapes.cpp.)
std::vector<int64_t> steppedRows(int64_t w, int64_t h) {
    const int64_t a = w - 1, hh = h - 1;
    std::vector<int64_t> rows(size_t(hh / 2 + 1), a <= 1 ? a : -1);
    if (a <= 1)
        return rows;
    auto f = [&](int64_t x, int64_t y) {
        return hh * hh * x * x + a * a * y * y - a * a * hh * hh;
    };
    int64_t x = a, y = hh % 2;
    rows[0] = a;
    while (x > a % 2) {
        const int64_t d = std::llabs(f(x - 2, y + 2)), l = std::llabs(f(x - 2, y)),
                      u = std::llabs(f(x, y + 2));
        if (d <= l && d <= u) {
            x -= 2;
            y += 2;
        } else if (l <= u) {
            x -= 2;
        } else {
            y += 2;
        }
        if (rows[size_t(y / 2)] < 0)
            rows[size_t(y / 2)] = x;
    }
    while (a % 2 == 1 && y + 2 <= hh && f(1, y + 2) < 0) {
        y += 2;
        rows[size_t(y / 2)] = 1;
    }
    return rows;
}

// A random rectangle, ellipse or polygon, and its pixels computed directly:
// an ellipse holds the stepped ellipse of its box less the right and bottom
// edge; a pixel of a polygon belongs to it when its top-left corner (x, y) is
// inside, a point on a left or top edge counting as inside and one on a right
// or bottom edge not.
struct Shape {
    enum Kind { Rect, Ellipse, Poly } kind = Rect;
    int l = 0, t = 0, r = 0, b = 0;
    std::vector<POINT> points;
    int mode = ALTERNATE;
    mutable std::vector<int64_t> rows; // an ellipse's, made on first use

    HRGN create() const {
        switch (kind) {
        case Rect:
            return CreateRectRgn(l, t, r, b);
        case Ellipse:
            return CreateEllipticRgn(l, t, r, b);
        default:
            return CreatePolygonRgn(points.data(), int(points.size()), mode);
        }
    }

    bool contains(int x, int y) const {
        const int64_t L = std::min(l, r), R = std::max(l, r), T = std::min(t, b),
                      B = std::max(t, b);
        switch (kind) {
        case Rect:
            return x >= L && x < R && y >= T && y < B;
        case Ellipse: {
            // The stepped ellipse of the box less its right and bottom edge.
            const int64_t w = R - 1 - L, h = B - 1 - T;
            if (w <= 0 || h <= 0 || x < L || x >= R - 1 || y < T || y >= B - 1)
                return false;
            if (rows.empty())
                rows = steppedRows(w, h);
            const int64_t X = 2 * int64_t(x) + 2 - L - R, Y = 2 * int64_t(y) + 2 - T - B;
            return std::llabs(X) <= rows[size_t(std::llabs(Y) / 2)];
        }
        default: {
            // Crossings of the row through the corner at or left of it, in
            // doubled coordinates (2x, 2y).
            const int64_t cx = 2 * int64_t(x), cy = 2 * int64_t(y);
            int winding = 0, crossings = 0;
            for (size_t i = 0; i < points.size(); ++i) {
                POINT p = points[i], q = points[(i + 1) % points.size()];
                int dir = 1;
                if (p.y > q.y) {
                    std::swap(p, q);
                    dir = -1;
                }
                if (!(2 * int64_t(p.y) <= cy && cy < 2 * int64_t(q.y)))
                    continue;
                const int64_t dy = int64_t(q.y) - p.y, dx = int64_t(q.x) - p.x;
                // 2 xi = 2 p.x + (cy - 2 p.y) dx / dy <= cx
                if (2 * int64_t(p.x) * dy + (cy - 2 * int64_t(p.y)) * dx <= cx * dy) {
                    winding += dir;
                    ++crossings;
                }
            }
            return mode == WINDING ? winding != 0 : (crossings & 1) != 0;
        }
        }
    }
};

// Window of the tests: the shapes live in about [-6, 70) and the masks look a
// little beyond.
constexpr int kOx = -10, kOy = -10, kW = 86, kH = 86;

Shape randomShape(std::mt19937 &rng) {
    std::uniform_int_distribution<int> coord(-6, 70), kind(0, 2), count(3, 9);
    Shape s;
    s.kind = Shape::Kind(kind(rng));
    if (s.kind == Shape::Poly) {
        int n = count(rng);
        for (int i = 0; i < n; ++i)
            s.points.push_back(POINT{coord(rng), coord(rng)});
        s.mode = (rng() & 1) ? WINDING : ALTERNATE;
    } else {
        s.l = coord(rng);
        s.t = coord(rng);
        s.r = coord(rng);
        s.b = coord(rng);
    }
    return s;
}

template <class F> Mask modelMask(F contains) {
    Mask m(kW, kH, kOx, kOy);
    for (int y = kOy; y < kOy + kH; ++y)
        for (int x = kOx; x < kOx + kW; ++x)
            m.at(x, y) = contains(x, y) ? 1 : 0;
    return m;
}

bool combine(int mode, bool a, bool b) {
    switch (mode) {
    case RGN_AND:
        return a && b;
    case RGN_OR:
        return a || b;
    case RGN_XOR:
        return a != b;
    case RGN_DIFF:
        return a && !b;
    default:
        return a;
    }
}

// The region type a set of pixels has: empty, one rectangle, or more.
int typeOf(const Mask &m, RECT &box) {
    box = RECT{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = m.oy; y < m.oy + m.h; ++y)
        for (int x = m.ox; x < m.ox + m.w; ++x)
            if (m.at(x, y)) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    if (box.left == INT_MAX) {
        box = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    long area = long(box.right - box.left) * (box.bottom - box.top);
    return area == m.count() ? SIMPLEREGION : COMPLEXREGION;
}

void expectRegionIs(HRGN region, int result, const Mask &model, const std::string &what) {
    Mask got = regionMask(region, kW, kH, kOx, kOy);
    EXPECT_EQ(got.firstDifference(model), "") << what;
    RECT modelBox, box;
    int type = typeOf(model, modelBox);
    EXPECT_EQ(result, type) << what;
    EXPECT_EQ(GetRgnBox(region, &box), type) << what;
    EXPECT_TRUE(EqualRect(&box, &modelBox)) << what;
}

class RegionAlgebra : public SoftgdiTest, public ::testing::WithParamInterface<int> {};

// Random figures combined by every mode, then the result combined again into
// itself, each compared pixel by pixel with the same sets computed directly;
// the final region is also rendered by FillRgn into a 1-bit mask.
TEST_P(RegionAlgebra, MatchesPerPixelModel) {
    std::mt19937 rng{unsigned(GetParam())};
    const Shape a = randomShape(rng), b = randomShape(rng), c = randomShape(rng);
    HRGN ra = a.create(), rb = b.create(), rc = c.create();
    ASSERT_TRUE(ra && rb && rc);
    const Mask ma = modelMask([&](int x, int y) { return a.contains(x, y); });
    const Mask mb = modelMask([&](int x, int y) { return b.contains(x, y); });
    const Mask mc = modelMask([&](int x, int y) { return c.contains(x, y); });
    RECT unused;
    expectRegionIs(ra, typeOf(ma, unused), ma, "first figure");
    for (int mode = RGN_AND; mode <= RGN_COPY; ++mode) {
        HRGN dest = CreateRectRgn(0, 0, 0, 0);
        int result = CombineRgn(dest, ra, rb, mode);
        Mask model =
            modelMask([&](int x, int y) { return combine(mode, ma.get(x, y), mb.get(x, y)); });
        expectRegionIs(dest, result, model, "mode " + std::to_string(mode));
        const int second = int(rng() % 5) + 1;
        result = CombineRgn(dest, dest, rc, second);
        Mask twice =
            modelMask([&](int x, int y) { return combine(second, model.get(x, y), mc.get(x, y)); });
        expectRegionIs(dest, result, twice,
                       "mode " + std::to_string(mode) + " then " + std::to_string(second));
        EXPECT_EQ(renderedMask(dest, kW, kH, kOx, kOy).firstDifference(twice), "");
        DeleteObject(dest);
    }
    DeleteObject(ra);
    DeleteObject(rb);
    DeleteObject(rc);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RegionAlgebra, ::testing::Range(0, 150));

class Regions : public SoftgdiTest {};

TEST_F(Regions, ConstructorsOrderCornersAndReportTypes) {
    struct Case {
        const char *name;
        HRGN region;
        int type;
        RECT box;
    } cases[] = {
        {"rect", CreateRectRgn(0, 5, 10, 20), SIMPLEREGION, {0, 5, 10, 20}},
        {"rect reversed", CreateRectRgn(10, 20, 0, 5), SIMPLEREGION, {0, 5, 10, 20}},
        {"rect empty", CreateRectRgn(5, 5, 5, 9), NULLREGION, {0, 0, 0, 0}},
        // An elliptic region leaves out its box's right and bottom edge.
        {"ellipse reversed", CreateEllipticRgn(20, 20, 0, 0), COMPLEXREGION, {0, 0, 19, 19}},
        {"ellipse flat", CreateEllipticRgn(0, 3, 9, 3), NULLREGION, {0, 0, 0, 0}},
        {"ellipse 1x1", CreateEllipticRgn(4, 4, 5, 5), NULLREGION, {0, 0, 0, 0}},
        {"ellipse 2x2", CreateEllipticRgn(4, 4, 6, 6), SIMPLEREGION, {4, 4, 5, 5}},
        {"full int range",
         CreateRectRgn(INT_MIN, INT_MIN, INT_MAX, INT_MAX),
         SIMPLEREGION,
         {INT_MIN, INT_MIN, INT_MAX, INT_MAX}},
        {"wide ellipse",
         CreateEllipticRgn(INT_MIN, 0, INT_MAX, 102),
         COMPLEXREGION,
         {INT_MIN, 0, INT_MAX - 1, 101}},
    };
    for (const Case &c : cases) {
        ASSERT_NE(c.region, nullptr) << c.name;
        RECT box;
        EXPECT_EQ(GetRgnBox(c.region, &box), c.type) << c.name;
        EXPECT_TRUE(EqualRect(&box, &c.box)) << c.name;
        DeleteObject(c.region);
    }
    RECT rc{30, 40, 10, 20};
    HRGN indirect = CreateRectRgnIndirect(&rc), direct = CreateRectRgn(10, 20, 30, 40);
    HRGN ellipse = CreateEllipticRgnIndirect(&rc), ellipse2 = CreateEllipticRgn(10, 20, 30, 40);
    EXPECT_TRUE(EqualRgn(indirect, direct));
    EXPECT_TRUE(EqualRgn(ellipse, ellipse2));
    EXPECT_FALSE(EqualRgn(ellipse, direct));
    EXPECT_TRUE(SetRectRgn(ellipse, 30, 40, 10, 20));
    EXPECT_TRUE(EqualRgn(ellipse, direct));
    for (HRGN r : {indirect, direct, ellipse, ellipse2})
        DeleteObject(r);
}

// Figures too tall to scan (every row would be a band) fail; wide ones, and
// offsets that stay in range, work for any int.
TEST_F(Regions, ExtremeCoordinates) {
    HRGN tall = CreateEllipticRgn(0, INT_MIN, 10, INT_MAX);
    EXPECT_EQ(tall, nullptr);
    const POINT spike[] = {{0, INT_MIN}, {10, INT_MAX}, {-10, INT_MAX}};
    EXPECT_EQ(CreatePolygonRgn(spike, 3, WINDING), nullptr);
    const POINT flat[] = {{INT_MIN, 0}, {INT_MAX, 0}, {0, 50}};
    HRGN triangle = CreatePolygonRgn(flat, 3, ALTERNATE);
    ASSERT_NE(triangle, nullptr);
    EXPECT_TRUE(PtInRegion(triangle, 0, 10));
    EXPECT_FALSE(PtInRegion(triangle, 0, 50));
    // Row 0 samples y = 0, the top edge, which counts from its left end to
    // short of its right one. Row 1 samples y = 1, where the edges are at
    // INT_MIN + 2^31 / 50 = INT_MIN + 42949672.96 and INT_MAX * 0.98 =
    // 2104533974.06.
    EXPECT_TRUE(PtInRegion(triangle, INT_MIN, 0));
    EXPECT_TRUE(PtInRegion(triangle, INT_MAX - 1, 0));
    EXPECT_TRUE(PtInRegion(triangle, INT_MIN + 42949673, 1));
    EXPECT_FALSE(PtInRegion(triangle, INT_MIN + 42949672, 1));
    EXPECT_TRUE(PtInRegion(triangle, 2104533974, 1));
    EXPECT_FALSE(PtInRegion(triangle, 2104533975, 1));
    // An odd height (less the bottom edge) has a middle row, which spans the
    // whole width less the right edge.
    HRGN wide = CreateEllipticRgn(INT_MIN, 0, INT_MAX, 102);
    ASSERT_NE(wide, nullptr);
    EXPECT_TRUE(PtInRegion(wide, 0, 50));
    EXPECT_TRUE(PtInRegion(wide, INT_MIN, 50));
    EXPECT_TRUE(PtInRegion(wide, INT_MAX - 2, 50));
    EXPECT_FALSE(PtInRegion(wide, INT_MAX - 1, 50));
    EXPECT_FALSE(PtInRegion(wide, INT_MIN, 0));
    // Offsets out of the int range fail and change nothing.
    RECT before, after;
    GetRgnBox(wide, &before);
    EXPECT_EQ(OffsetRgn(wide, 2, 0), ERROR);
    EXPECT_EQ(OffsetRgn(wide, 0, INT_MAX), ERROR);
    GetRgnBox(wide, &after);
    EXPECT_TRUE(EqualRect(&before, &after));
    HRGN small = CreateRectRgn(0, 0, 4, 4);
    EXPECT_EQ(OffsetRgn(small, INT_MAX - 4, INT_MIN), SIMPLEREGION);
    GetRgnBox(small, &after);
    const RECT expected{INT_MAX - 4, INT_MIN, INT_MAX, INT_MIN + 4};
    EXPECT_TRUE(EqualRect(&after, &expected));
    EXPECT_EQ(OffsetRgn(small, 1, 0), ERROR);
    for (HRGN r : {triangle, wide, small})
        DeleteObject(r);
}

// The elliptic regions of concentric nested boxes are nested, so the band
// between two of them joins the inner one without a gap or an overlap. Each
// row of an ellipse is one span, mirror-symmetric about the centre.
TEST_F(Regions, ConcentricEllipsesNest) {
    const RECT boxes[] = {{0, 0, 7, 7},     {0, 0, 8, 5},  {3, 2, 40, 17},
                          {-5, -7, 30, 11}, {0, 0, 2, 60}, {-20, -1, 21, 40}};
    for (const RECT &box : boxes) {
        const int w = box.right - box.left, h = box.bottom - box.top;
        HRGN previous = CreateEllipticRgnIndirect(&box);
        Mask outer = regionMask(previous, w, h, box.left, box.top);
        for (int y = box.top; y < box.bottom; ++y) {
            int changes = 0;
            for (int x = box.left; x <= box.right; ++x)
                changes += outer.get(x, y) != outer.get(x - 1, y);
            EXPECT_LE(changes, 2) << "row " << y;
            // Symmetric about the centre of the box less its right edge,
            // which no row reaches.
            for (int x = box.left; x < box.right; ++x)
                EXPECT_EQ(outer.get(x, y), outer.get(box.left + box.right - 2 - x, y));
            EXPECT_FALSE(outer.get(box.right - 1, y));
        }
        for (int x = box.left; x < box.right; ++x)
            EXPECT_FALSE(outer.get(x, box.bottom - 1));
        for (int kx = 0; 2 * kx < w; ++kx) {
            const int ky = (kx * h) / std::max(w, 1);
            HRGN inner = CreateEllipticRgn(box.left + kx + 1, box.top + ky, box.right - kx - 1,
                                           box.bottom - ky);
            HRGN band = CreateRectRgn(0, 0, 0, 0), check = CreateRectRgn(0, 0, 0, 0);
            EXPECT_EQ(CombineRgn(check, inner, previous, RGN_DIFF), NULLREGION)
                << "inset " << kx + 1 << " not inside";
            CombineRgn(band, previous, inner, RGN_DIFF);
            EXPECT_EQ(CombineRgn(check, band, inner, RGN_AND), NULLREGION);
            CombineRgn(check, band, inner, RGN_OR);
            EXPECT_TRUE(EqualRgn(check, previous));
            DeleteObject(band);
            DeleteObject(check);
            DeleteObject(previous);
            previous = inner;
        }
        DeleteObject(previous);
    }
}

// An iris grows its box about a fixed centre, the vertical radius derived
// from the horizontal one: every step's region holds the one before, so the
// bands (each step minus the one before) and the first step add up to the
// last step without a gap or an overlap.
TEST_F(Regions, GrowingEllipsesNest) {
    struct Sweep {
        int cx, cy, num, den; // vertical radius = horizontal * num / den
    } sweeps[] = {{20, 15, 1, 1}, {20, 15, 1, 2}, {7, 30, 3, 1}, {-3, 4, 5, 7}};
    for (const Sweep &s : sweeps) {
        HRGN previous = nullptr, covered = CreateRectRgn(0, 0, 0, 0);
        long area = 0;
        for (int r = 0; r <= 40; r += 1 + r % 3) {
            const int v = r * s.num / s.den;
            HRGN next = CreateEllipticRgn(s.cx - r, s.cy - v, s.cx + r, s.cy + v);
            ASSERT_NE(next, nullptr);
            HRGN band = CreateRectRgn(0, 0, 0, 0), check = CreateRectRgn(0, 0, 0, 0);
            if (previous) {
                EXPECT_EQ(CombineRgn(check, previous, next, RGN_DIFF), NULLREGION)
                    << "radius " << r << " does not hold the step before";
                CombineRgn(band, next, previous, RGN_DIFF);
            } else {
                CombineRgn(band, next, nullptr, RGN_COPY);
            }
            EXPECT_EQ(CombineRgn(check, band, covered, RGN_AND), NULLREGION) << "radius " << r;
            CombineRgn(covered, covered, band, RGN_OR);
            EXPECT_TRUE(EqualRgn(covered, next)) << "radius " << r;
            const Mask m = regionMask(next, 2 * r + 2, 2 * v + 2, s.cx - r - 1, s.cy - v - 1);
            EXPECT_GE(m.count(), area) << "radius " << r;
            area = m.count();
            DeleteObject(band);
            DeleteObject(check);
            if (previous)
                DeleteObject(previous);
            previous = next;
        }
        EXPECT_GT(area, 0);
        DeleteObject(previous);
        DeleteObject(covered);
    }
}

// Triangles of a jittered grid, or a fan, tile a rectangle: with the centre
// rule every pixel of the rectangle lies in exactly one triangle (their XOR
// is the rectangle and their areas add up to it), in both fill modes.
TEST_F(Regions, TrianglesTileRectangle) {
    const int w = 65, h = 44;
    for (int seed = 0; seed < 12; ++seed) {
        for (int mode : {ALTERNATE, WINDING}) {
            HRGN all = CreateRectRgn(0, 0, 0, 0);
            long total = 0;
            for (Triangle &tri : triangleTiling(seed, w, h)) {
                HRGN r = CreatePolygonRgn(tri.data(), 3, mode);
                total += regionMask(r, w + 4, h + 4, -2, -2).count();
                CombineRgn(all, all, r, RGN_XOR);
                DeleteObject(r);
            }
            HRGN rect = CreateRectRgn(0, 0, w, h);
            EXPECT_EQ(total, long(w) * h) << "seed " << seed;
            EXPECT_TRUE(EqualRgn(all, rect)) << "seed " << seed;
            DeleteObject(rect);
            DeleteObject(all);
        }
    }
}

// A polygon's fill modes differ only where the outline winds twice.
TEST_F(Regions, PentagramFillModes) {
    const POINT star[] = {{50, 0}, {79, 90}, {2, 35}, {97, 35}, {21, 90}};
    HRGN alternate = CreatePolygonRgn(star, 5, ALTERNATE);
    HRGN winding = CreatePolygonRgn(star, 5, WINDING);
    EXPECT_FALSE(PtInRegion(alternate, 50, 50));
    EXPECT_TRUE(PtInRegion(winding, 50, 50));
    EXPECT_TRUE(PtInRegion(alternate, 50, 10));
    HRGN diff = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(diff, alternate, winding, RGN_DIFF), NULLREGION);
    EXPECT_NE(CombineRgn(diff, winding, alternate, RGN_DIFF), NULLREGION);
    EXPECT_EQ(CreatePolygonRgn(star, 5, 3), nullptr);
    for (HRGN r : {alternate, winding, diff})
        DeleteObject(r);
}

// FrameRgn paints the pixels of the region within `w` columns or `h` rows of
// its outside: those with a pixel outside in the run of w pixels either side
// in their row or h pixels above and below in their column.
TEST_F(Regions, FrameRgnMatchesModel) {
    const SIZE frames[] = {{1, 1}, {2, 3}, {4, 1}, {0, 2}, {40, 40}};
    for (int seed = 0; seed < 12; ++seed) {
        std::mt19937 rng{unsigned(1000 + seed)};
        Shape a = randomShape(rng), b = randomShape(rng);
        HRGN ra = a.create(), rb = b.create();
        CombineRgn(ra, ra, rb, RGN_XOR);
        Mask region = regionMask(ra, kW, kH, kOx, kOy);
        for (const SIZE &f : frames) {
            Canvas canvas(kW, kH, 32, {.fill = kWhite});
            OffsetRgn(ra, -kOx, -kOy);
            EXPECT_TRUE(
                FrameRgn(canvas.dc(), ra, static_cast<HBRUSH>(stock(BLACK_BRUSH)), f.cx, f.cy));
            OffsetRgn(ra, kOx, kOy);
            // Interior: the whole row run and the whole column run are in the
            // region (pixels beyond the window are outside it).
            Mask rowsInside(kW, kH, kOx, kOy), model(kW, kH, kOx, kOy);
            for (int y = kOy; y < kOy + kH; ++y)
                for (int x = kOx; x < kOx + kW; ++x) {
                    bool all = true;
                    for (int i = -f.cx; i <= f.cx && all; ++i)
                        all = region.get(x + i, y);
                    rowsInside.at(x, y) = all;
                }
            for (int y = kOy; y < kOy + kH; ++y)
                for (int x = kOx; x < kOx + kW; ++x) {
                    bool all = true;
                    for (int j = -f.cy; j <= f.cy && all; ++j)
                        all = region.get(x, y + j);
                    model.at(x, y) = region.get(x, y) && !(all && rowsInside.get(x, y));
                }
            Mask got = canvas.ofColor(RGB(0, 0, 0));
            Mask shifted(kW, kH, kOx, kOy);
            shifted.on = got.on;
            EXPECT_EQ(shifted.firstDifference(model), "")
                << "seed " << seed << " frame " << f.cx << "x" << f.cy;
        }
        DeleteObject(ra);
        DeleteObject(rb);
    }
}

} // namespace

// GetRegionData: the size with no buffer, 0 for a buffer too small, else the
// header and the rectangles in bands from the top, left to right. Two
// overlapping squares make three bands: the top of the first, the rows both
// share (one rectangle, the shared rows being joined), the bottom of the
// second. An empty region has no rectangles and an empty bound; a bad
// handle gives 0.
namespace {
std::tuple<LONG, LONG, LONG, LONG> toTuple(const RECT &r) {
    return {r.left, r.top, r.right, r.bottom};
}
} // namespace

TEST_F(Regions, RegionDataListsTheBandsFromTheTop) {
    HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15);
    HRGN both = CreateRectRgn(0, 0, 0, 0);
    ASSERT_EQ(CombineRgn(both, a, b, RGN_OR), COMPLEXREGION);
    const DWORD size = GetRegionData(both, 0, nullptr);
    ASSERT_EQ(size, sizeof(RGNDATAHEADER) + 3 * sizeof(RECT));
    std::vector<char> buffer(size);
    auto *data = reinterpret_cast<RGNDATA *>(buffer.data());
    EXPECT_EQ(GetRegionData(both, size - 1, data), 0u);
    ASSERT_EQ(GetRegionData(both, size, data), size);
    EXPECT_EQ(data->rdh.dwSize, sizeof(RGNDATAHEADER));
    EXPECT_EQ(data->rdh.iType, DWORD(RDH_RECTANGLES));
    EXPECT_EQ(data->rdh.nCount, 3u);
    EXPECT_EQ(data->rdh.nRgnSize, 3 * sizeof(RECT));
    EXPECT_EQ(toTuple(data->rdh.rcBound), toTuple(RECT{0, 0, 15, 15}));
    RECT rects[3];
    std::memcpy(rects, data->Buffer, sizeof rects);
    EXPECT_EQ(toTuple(rects[0]), toTuple(RECT{0, 0, 10, 5}));
    EXPECT_EQ(toTuple(rects[1]), toTuple(RECT{0, 5, 15, 10}));
    EXPECT_EQ(toTuple(rects[2]), toTuple(RECT{5, 10, 15, 15}));

    HRGN empty = CreateRectRgn(3, 3, 3, 9);
    RGNDATAHEADER header{};
    ASSERT_EQ(GetRegionData(empty, 0, nullptr), sizeof header);
    ASSERT_EQ(GetRegionData(empty, sizeof header, reinterpret_cast<RGNDATA *>(&header)),
              sizeof header);
    EXPECT_EQ(header.nCount, 0u);
    EXPECT_EQ(toTuple(header.rcBound), toTuple(RECT{0, 0, 0, 0}));
    EXPECT_EQ(GetRegionData(nullptr, 0, nullptr), 0u);
    EXPECT_EQ(GetRegionData(reinterpret_cast<HRGN>(GetStockObject(WHITE_BRUSH)), 0, nullptr), 0u);
    for (HRGN r : {a, b, both, empty})
        DeleteObject(r);
}
