// Polygon regions of figures whose rows each meet two edges (convex figures,
// triangles, quads) are built straight into bands; every other figure goes
// through the general edge walk, which the generic-path switch selects for
// all. Seeded figures of every kind (convex and not, self-crossing,
// degenerate, collinear, repeated points, coordinates near INT_MIN and
// INT_MAX, work at and beyond the bound) under both fill modes must give the same
// result, the same error and the same region data (rectangles, bands and
// bounds) both ways, from CreatePolygonRgn and from PathToRegion, and the
// regions must behave alike under the region algebra. The clip's type as
// ExtSelectClipRgn reports it, for clips on and off the surface.
#include "softgdi_test_support.h"

#include <climits>
#include <cmath>
#include <random>

using namespace sgtest;

namespace {

class PolygonRegionFast : public SoftgdiTest {};

struct Made {
    bool made = false;
    DWORD error = 0;
    std::vector<LONG> data; // GetRegionData's count, bounds and rectangles
    int combined = ERROR;   // the region's type after an algebra step
    std::vector<LONG> after;
};

// GetRegionData's answer as numbers: the count, the bounds, the rectangles.
std::vector<LONG> regionData(HRGN r) {
    const DWORD size = GetRegionData(r, 0, nullptr);
    std::vector<unsigned char> raw(size);
    if (!size || GetRegionData(r, size, reinterpret_cast<RGNDATA *>(raw.data())) != size)
        return {};
    const auto *rd = reinterpret_cast<const RGNDATA *>(raw.data());
    const RECT &b = rd->rdh.rcBound;
    std::vector<LONG> out = {LONG(rd->rdh.nCount), b.left, b.top, b.right, b.bottom};
    const auto *rects = reinterpret_cast<const RECT *>(rd->Buffer);
    for (DWORD i = 0; i < rd->rdh.nCount; ++i)
        out.insert(out.end(), {rects[i].left, rects[i].top, rects[i].right, rects[i].bottom});
    return out;
}

// The region's data, then the region united with a box, moved and XORed
// with itself moved back: pixman must read the built bands as its own.
Made describe(HRGN r) {
    Made m;
    m.made = r != nullptr;
    m.error = r ? 0 : GetLastError();
    if (!r)
        return m;
    m.data = regionData(r);
    HRGN box = CreateRectRgn(-3, -2, 9, 7);
    HRGN work = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(work, r, box, RGN_OR);
    OffsetRgn(work, 1, -1);
    m.combined = CombineRgn(work, work, r, RGN_XOR);
    m.after = regionData(work);
    DeleteObject(work);
    DeleteObject(box);
    DeleteObject(r);
    return m;
}

Made fromPolygon(const std::vector<POINT> &pts, int mode, bool generic) {
    sg_use_generic_paths(generic ? TRUE : FALSE);
    SetLastError(0);
    HRGN r = CreatePolygonRgn(pts.data(), int(pts.size()), mode);
    sg_use_generic_paths(FALSE);
    return describe(r);
}

Made fromPath(HDC dc, const std::vector<POINT> &pts, int mode, bool generic) {
    SetPolyFillMode(dc, mode);
    BeginPath(dc);
    Polygon(dc, pts.data(), int(pts.size()));
    EndPath(dc);
    sg_use_generic_paths(generic ? TRUE : FALSE);
    SetLastError(0);
    HRGN r = PathToRegion(dc);
    sg_use_generic_paths(FALSE);
    return describe(r);
}

void expectSame(const Made &fast, const Made &generic) {
    ASSERT_EQ(fast.made, generic.made);
    EXPECT_EQ(fast.error, generic.error);
    EXPECT_EQ(fast.data, generic.data);
    EXPECT_EQ(fast.combined, generic.combined);
    EXPECT_EQ(fast.after, generic.after);
}

// A convex figure: points on an ellipse at sorted angles, rounded (so
// neighbours may coincide or fall in line), in either turning sense.
std::vector<POINT> convexFigure(std::mt19937 &rng, int64_t cx, int64_t cy, double rx, double ry) {
    const int n = 3 + int(rng() % 7);
    std::vector<double> angles(static_cast<size_t>(n));
    std::uniform_real_distribution<double> turn(0, 6.283185307179586);
    for (double &a : angles)
        a = turn(rng);
    std::sort(angles.begin(), angles.end());
    if (rng() % 2)
        std::reverse(angles.begin(), angles.end());
    std::vector<POINT> pts;
    for (double a : angles) {
        const double x =
            std::clamp(double(cx) + rx * std::cos(a), double(INT_MIN), double(INT_MAX));
        const double y =
            std::clamp(double(cy) + ry * std::sin(a), double(INT_MIN), double(INT_MAX));
        pts.push_back(POINT{LONG(std::llround(x)), LONG(std::llround(y))});
    }
    return pts;
}

std::vector<POINT> randomFigure(std::mt19937 &rng) {
    auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
    auto near = [&](int64_t base, int spread) {
        return LONG(std::clamp<int64_t>(base + pick(2 * spread + 1) - spread, INT_MIN, INT_MAX));
    };
    std::vector<POINT> pts;
    switch (pick(9)) {
    case 0: // small convex
        return convexFigure(rng, pick(40), pick(40), 1 + pick(30), 1 + pick(30));
    case 1: // convex far out, close to the int limits
        return convexFigure(rng, pick(2) ? INT_MAX - 40 : INT_MIN + 40,
                            pick(2) ? INT_MAX - 50 : INT_MIN + 50, 1 + pick(60), 1 + pick(60));
    case 2: { // a triangle or quad spanning the whole int range across, few rows
        const int n = 3 + pick(2);
        for (int i = 0; i < n; ++i)
            pts.push_back(POINT{pick(3) == 0 ? INT_MIN
                                : pick(2)    ? INT_MAX
                                             : near(0, 1000),
                                near(0, 40)});
        return pts;
    }
    case 3: { // collinear points, horizontal runs and repeats
        const int n = 2 + pick(6);
        const int dx = pick(5) - 2, dy = pick(3) - 1;
        POINT p{near(0, 20), near(0, 20)};
        for (int i = 0; i < n; ++i) {
            pts.push_back(p);
            const int k = pick(4);
            p = POINT{p.x + k * dx, p.y + k * dy};
        }
        return pts;
    }
    case 4: { // one or two points, or horizontal only
        const int n = 1 + pick(4);
        const LONG y = near(0, 10);
        for (int i = 0; i < n; ++i)
            pts.push_back(POINT{near(0, 30), n <= 2 && pick(2) ? near(0, 10) : y});
        return pts;
    }
    case 5: { // a tall sliver, far beyond a surface
        pts = {POINT{near(0, 3), near(-5000, 100)}, POINT{near(0, 3), near(5000, 100)},
               POINT{near(0, 3), near(0, 100)}};
        return pts;
    }
    case 6: { // a convex figure with a vertex moved: non-convex, maybe crossing
        pts = convexFigure(rng, 20, 20, 5 + pick(25), 5 + pick(25));
        pts[size_t(pick(int(pts.size())))] = POINT{near(20, 30), near(20, 30)};
        return pts;
    }
    case 7: { // a y-monotone zigzag: two edges a row but far from convex
        const int half = 2 + pick(4);
        LONG y = near(0, 5);
        for (int i = 0; i < half; ++i, y += 1 + pick(6))
            pts.push_back(POINT{near(0, 25), y});
        for (int i = 0; i < half; ++i, y -= 1 + pick(6))
            pts.push_back(POINT{near(40, 25), y});
        return pts;
    }
    default: { // anything
        const int n = 3 + pick(9);
        for (int i = 0; i < n; ++i)
            pts.push_back(POINT{near(20, 30), near(20, 30)});
        return pts;
    }
    }
}

TEST_F(PolygonRegionFast, MatchesTheGeneralWalkOnSeededFigures) {
    std::mt19937 rng(1224);
    for (int i = 0; i < 3000; ++i) {
        const std::vector<POINT> pts = randomFigure(rng);
        const int mode = rng() % 2 ? WINDING : ALTERNATE;
        SCOPED_TRACE(testing::Message() << "case " << i << " points " << pts.size() << " first "
                                        << pts[0].x << "," << pts[0].y << " mode " << mode);
        expectSame(fromPolygon(pts, mode, false), fromPolygon(pts, mode, true));
        if (HasFatalFailure())
            return;
    }
}

// The work bound (row crossings summed over the edges) refuses the same
// figures both ways: a sliver of 2^22 rows meets it exactly, one row more
// exceeds it.
TEST_F(PolygonRegionFast, WorkBoundRefusesAlike) {
    for (const LONG rows : {LONG(1) << 22, (LONG(1) << 22) + 1}) {
        const std::vector<POINT> pts = {{0, -7}, {3, rows - 7}, {0, rows - 7}};
        SCOPED_TRACE(rows);
        const Made fast = fromPolygon(pts, WINDING, false);
        EXPECT_EQ(fast.made, rows == LONG(1) << 22);
        expectSame(fast, fromPolygon(pts, WINDING, true));
    }
}

// A convex figure of thousands of points (more edges than the per-thread
// lists keep between calls), then a small one on the same thread.
TEST_F(PolygonRegionFast, FiguresOfManyPoints) {
    std::vector<POINT> round;
    for (int i = 0; i < 6000; ++i) {
        const double a = 6.283185307179586 * i / 6000;
        round.push_back(
            POINT{LONG(std::lround(3000 * std::cos(a))), LONG(std::lround(2000 * std::sin(a)))});
    }
    std::vector<POINT> small = {{0, 0}, {5, 2}, {1, 7}};
    for (const auto *pts : {&round, &small, &round})
        for (const int mode : {ALTERNATE, WINDING}) {
            SCOPED_TRACE(testing::Message() << pts->size() << " points, mode " << mode);
            expectSame(fromPolygon(*pts, mode, false), fromPolygon(*pts, mode, true));
        }
}

// PathToRegion of one closed figure takes the same way.
TEST_F(PolygonRegionFast, PathRegionsMatchTheGeneralWalk) {
    Canvas canvas(8, 8, 32);
    std::mt19937 rng(77);
    for (int i = 0; i < 400; ++i) {
        const std::vector<POINT> pts = randomFigure(rng);
        const int mode = rng() % 2 ? WINDING : ALTERNATE;
        SCOPED_TRACE(testing::Message() << "case " << i << " points " << pts.size());
        expectSame(fromPath(canvas.dc(), pts, mode, false), fromPath(canvas.dc(), pts, mode, true));
        if (HasFatalFailure())
            return;
    }
}

// The region a two-edge figure makes, against the sampling rule: row y holds
// the pixels from the first at or right of the left edge at height y to the
// last left of the right edge; the bands are the maximal runs of equal rows.
TEST_F(PolygonRegionFast, TriangleBandsFollowTheSamplingRule) {
    const POINT tri[3] = {{2, 1}, {11, 4}, {2, 9}};
    HRGN r = CreatePolygonRgn(tri, 3, ALTERNATE);
    ASSERT_NE(r, nullptr);
    const std::vector<LONG> data = regionData(r);
    std::vector<RECT> expected;
    for (LONG y = 1; y < 9; ++y) {
        // The right edge at height y: 2 + 3 (y - 1) above the vertex at y = 4,
        // (55 - 9 (y - 4)) / 5 below it; the span ends at its ceiling.
        const LONG x1 = y <= 4 ? 2 + 3 * (y - 1) : (55 - 9 * (y - 4) + 4) / 5;
        if (x1 <= 2)
            continue;
        if (!expected.empty() && expected.back().right == x1 && expected.back().bottom == y)
            expected.back().bottom = y + 1;
        else
            expected.push_back(RECT{2, y, x1, y + 1});
    }
    ASSERT_EQ(data.size(), 5 + 4 * expected.size());
    EXPECT_EQ(data[0], LONG(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        const RECT &e = expected[i];
        EXPECT_EQ(std::vector<LONG>(data.begin() + 5 + 4 * i, data.begin() + 9 + 4 * i),
                  std::vector<LONG>({e.left, e.top, e.right, e.bottom}))
            << i;
    }
    DeleteObject(r);
}

} // namespace

// ExtSelectClipRgn reports the type of the clip's part on the surface: a
// clip reaching off the surface may be complex as a whole and simple, or
// empty, where it can paint.
class ClipOnSurface : public SoftgdiTest {};

TEST_F(ClipOnSurface, TypeCountsThePartOnTheSurface) {
    const struct {
        RECT first, second;
        int mode, type;
    } cases[] = {
        {{2, 2, 10, 10}, {20, 20, 30, 30}, RGN_COPY, SIMPLEREGION}, // the second off
        {{-9, -9, -2, -2}, {20, 20, 30, 30}, RGN_COPY, NULLREGION}, // both off
        {{2, 2, 10, 10}, {12, 2, 14, 4}, RGN_COPY, COMPLEXREGION},  // both on
        {{-5, 2, 30, 10}, {2, 12, 9, 14}, RGN_AND, COMPLEXREGION},  // within the surface
        {{-5, 2, 30, 10}, {40, 12, 49, 14}, RGN_OR, SIMPLEREGION},  // the surface and more
        {{-5, -5, 30, 30}, {-5, -5, 30, 30}, RGN_DIFF, NULLREGION}, // nothing left
    };
    for (const auto &c : cases) {
        Canvas d(16, 16, 32);
        HRGN r = CreateRectRgnIndirect(&c.first), more = CreateRectRgnIndirect(&c.second);
        CombineRgn(r, r, more, RGN_OR);
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " first " << c.first.left);
        EXPECT_EQ(ExtSelectClipRgn(d.dc(), r, c.mode), c.type);
        RECT box{};
        EXPECT_EQ(GetClipBox(d.dc(), &box), c.type);
        SelectClipRgn(d.dc(), nullptr);
        DeleteObject(more);
        DeleteObject(r);
    }
}
