// Paths: BeginPath .. EndPath record figures; PathToRegion and
// SelectClipPath fill them (every figure closed) with the DC's fill mode.
#include "paths.h"
#include "geom.h"

#include <softgdi/api.h>

#include <algorithm>
#include <cmath>

namespace sg {

namespace {

void startFigure(PathState &path, POINT p) {
    path.figures.push_back(std::vector<POINT>{p});
    path.closed.push_back(false);
}

bool figureOpen(const PathState &path) {
    return !path.figures.empty() && !path.closed.back();
}

} // namespace

void pathMoveTo(Dc &dc, POINT p) {
    startFigure(dc.st.path, p);
}

void pathLineTo(Dc &dc, POINT p) {
    PathState &path = dc.st.path;
    if (!figureOpen(path))
        startFigure(path, dc.st.position);
    path.figures.back().push_back(p);
}

void pathAddFigure(Dc &dc, const POINT *points, int count, bool closed) {
    PathState &path = dc.st.path;
    path.figures.emplace_back(points, points + count);
    path.closed.push_back(closed);
}

namespace {

POINT clampedPoint(int64_t x, int64_t y) {
    return POINT{clampToInt(x), clampToInt(y)};
}

} // namespace

void pathAddRectangle(Dc &dc, int left, int top, int right, int bottom) {
    const Box64 box = orderedBox(left, top, right, bottom);
    const int64_t r = std::max(box.left, box.right - 1), b = std::max(box.top, box.bottom - 1);
    const POINT corners[4] = {clampedPoint(r, box.top), clampedPoint(box.left, box.top),
                              clampedPoint(box.left, b), clampedPoint(r, b)};
    pathAddFigure(dc, corners, 4, true);
}

namespace {

struct PointF {
    double x, y;
};

// Distance of p from the line through a and b (from a when a == b).
double chordDistance(PointF p, PointF a, PointF b) {
    const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    if (len == 0)
        return std::hypot(p.x - a.x, p.y - a.y);
    return std::fabs((p.x - a.x) * dy - (p.y - a.y) * dx) / len;
}

// Flattens a cubic Bezier arc by halving it (de Casteljau) until both
// control points lie within a pixel of the chord, appending the end points
// of the pieces (not p0). The depth bound keeps the work finite for any arc.
void flattenCubic(PointF p0, PointF p1, PointF p2, PointF p3, int depth, std::vector<PointF> &out) {
    if (depth == 0 || std::max(chordDistance(p1, p0, p3), chordDistance(p2, p0, p3)) <= 1.0) {
        out.push_back(p3);
        return;
    }
    auto mid = [](PointF a, PointF b) { return PointF{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
    const PointF p01 = mid(p0, p1), p12 = mid(p1, p2), p23 = mid(p2, p3);
    const PointF p012 = mid(p01, p12), p123 = mid(p12, p23), c = mid(p012, p123);
    flattenCubic(p0, p01, p012, c, depth - 1, out);
    flattenCubic(c, p123, p23, p3, depth - 1, out);
}

} // namespace

// Each quarter is the cubic Bezier from one axis end to the next with its
// control points at kappa = 4 (sqrt 2 - 1) / 3 (0.5523) of the semi-axes
// along the tangents. A path holds its points on the pixel grid: the arcs'
// end and control points are rounded, each arc is flattened by halving until
// its control points lie within a pixel of the chord, and the points of the
// pieces are rounded to the grid.
void pathAddEllipse(Dc &dc, int left, int top, int right, int bottom) {
    const Box64 box = orderedBox(left, top, right, bottom);
    const double x0 = double(box.left), y0 = double(box.top);
    const double x1 = double(std::max(box.left, box.right - 1));
    const double y1 = double(std::max(box.top, box.bottom - 1));
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, a = (x1 - x0) / 2, h = (y1 - y0) / 2;
    const double k = 4 * (std::sqrt(2.0) - 1) / 3;
    // Quarter q runs from angle q * 90 degrees to (q + 1) * 90 degrees,
    // counter-clockwise on the screen (y grows downwards).
    const double ex[5] = {1, 0, -1, 0, 1}, ey[5] = {0, -1, 0, 1, 0};
    auto grid = [](double v) { return std::floor(std::clamp(v, -3e9, 3e9) + 0.5); };
    std::vector<PointF> curve;
    for (int q = 0; q < 4; ++q) {
        const PointF p0{grid(cx + a * ex[q]), grid(cy + h * ey[q])};
        const PointF p3{grid(cx + a * ex[q + 1]), grid(cy + h * ey[q + 1])};
        // Tangent at p0 points towards p3's axis direction, at p3 back along p0's.
        const PointF p1{grid(cx + a * ex[q] + k * a * ex[q + 1]),
                        grid(cy + h * ey[q] + k * h * ey[q + 1])};
        const PointF p2{grid(cx + a * ex[q + 1] + k * a * ex[q]),
                        grid(cy + h * ey[q + 1] + k * h * ey[q])};
        curve.push_back(p0);
        flattenCubic(p0, p1, p2, p3, 12, curve);
        curve.pop_back(); // p3 starts the next quarter
    }
    std::vector<POINT> points;
    points.reserve(curve.size());
    for (const PointF &c : curve) {
        const POINT p = clampedPoint(int64_t(grid(c.x)), int64_t(grid(c.y)));
        if (points.empty() || points.back().x != p.x || points.back().y != p.y)
            points.push_back(p);
    }
    if (points.size() > 1 && points.front().x == points.back().x &&
        points.front().y == points.back().y)
        points.pop_back();
    pathAddFigure(dc, points.data(), int(points.size()), true);
}

namespace {

// The finished path as a region, discarding the path. False (the path kept)
// when there is no finished path, or (the path discarded) when its region is
// too costly to build.
bool takePathRegion(Dc &dc, PixRegion &out) {
    if (dc.st.path.mode != PathState::Closed)
        return false;
    PathState path = std::move(dc.st.path);
    dc.st.path = PathState{};
    int mode = dc.st.polyFillMode == WINDING ? WINDING : ALTERNATE;
    return polygonArea(path.figures, mode, kNoWindow, kMaxRegionCrossings, out);
}

} // namespace

} // namespace sg

using namespace sg;

SG_API BOOL WINAPI BeginPath(HDC hdc) {
    DcLock dc(hdc);
    if (!dc)
        return FALSE;
    dc->st.path = PathState{};
    dc->st.path.mode = PathState::Open;
    return TRUE;
}

SG_API BOOL WINAPI EndPath(HDC hdc) {
    DcLock dc(hdc);
    if (!dc || dc->st.path.mode != PathState::Open)
        return FALSE;
    dc->st.path.mode = PathState::Closed;
    return TRUE;
}

SG_API BOOL WINAPI AbortPath(HDC hdc) {
    DcLock dc(hdc);
    if (!dc)
        return FALSE;
    dc->st.path = PathState{};
    return TRUE;
}

// Closes the open figure of an open path; the next line starts a new one.
SG_API BOOL WINAPI CloseFigure(HDC hdc) {
    DcLock dc(hdc);
    if (!dc || !pathOpen(*dc) || !figureOpen(dc->st.path))
        return FALSE;
    dc->st.path.closed.back() = true;
    return TRUE;
}

SG_API HRGN WINAPI PathToRegion(HDC hdc) {
    DcLock dc(hdc);
    if (!dc)
        return nullptr;
    return guarded(HRGN(nullptr), [&]() -> HRGN {
        PixRegion area;
        if (!takePathRegion(*dc, area))
            return nullptr;
        return registerRegion(area);
    });
}

// The path's region is combined with the clip region as ExtSelectClipRgn
// does with a region (the DC keeps its own copy); the path is discarded.
SG_API BOOL WINAPI SelectClipPath(HDC hdc, int mode) {
    DcLock dc(hdc);
    if (!dc || mode < RGN_AND || mode > RGN_COPY)
        return FALSE;
    return guarded(BOOL(FALSE), [&] {
        PixRegion area;
        if (!takePathRegion(*dc, area))
            return FALSE;
        HRGN region = registerRegion(area);
        if (!region)
            return FALSE;
        int result = ExtSelectClipRgn(hdc, region, mode);
        DeleteObject(region);
        return result != ERROR ? TRUE : FALSE;
    });
}
