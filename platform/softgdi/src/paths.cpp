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

// Each quarter is the cubic Bezier from one axis end to the next with its
// control points at kappa = 4 (sqrt 2 - 1) / 3 of the semi-axes along the
// tangents; each arc is flattened into segments short enough that the
// figure's points, rounded to the pixel grid, follow the curve.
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
    const int segments = int(std::clamp(std::ceil(std::max(a, h)), 4.0, 1024.0));
    auto grid = [](double v) { return std::round(std::clamp(v, -3e9, 3e9)); };
    std::vector<POINT> points;
    points.reserve(size_t(4 * segments));
    auto add = [&](double x, double y) {
        const POINT p = clampedPoint(int64_t(std::llround(std::clamp(x, -3e9, 3e9))),
                                     int64_t(std::llround(std::clamp(y, -3e9, 3e9))));
        if (points.empty() || points.back().x != p.x || points.back().y != p.y)
            points.push_back(p);
    };
    for (int q = 0; q < 4; ++q) {
        // A path holds its points on the pixel grid: the arc's end and
        // control points are rounded before the arc is flattened.
        const double p0x = grid(cx + a * ex[q]), p0y = grid(cy + h * ey[q]);
        const double p3x = grid(cx + a * ex[q + 1]), p3y = grid(cy + h * ey[q + 1]);
        // Tangent at p0 points towards p3's axis direction, at p3 back along p0's.
        const double p1x = grid(cx + a * ex[q] + k * a * ex[q + 1]);
        const double p1y = grid(cy + h * ey[q] + k * h * ey[q + 1]);
        const double p2x = grid(cx + a * ex[q + 1] + k * a * ex[q]);
        const double p2y = grid(cy + h * ey[q + 1] + k * h * ey[q]);
        for (int i = 0; i < segments; ++i) {
            const double t = double(i) / segments, u = 1 - t;
            add(u * u * u * p0x + 3 * u * u * t * p1x + 3 * u * t * t * p2x + t * t * t * p3x,
                u * u * u * p0y + 3 * u * u * t * p1y + 3 * u * t * t * p2y + t * t * t * p3y);
        }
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
