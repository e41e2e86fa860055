// Paths: BeginPath .. EndPath record figures; PathToRegion and
// SelectClipPath fill them (every figure closed) with the DC's fill mode.
#include "paths.h"
#include "geom.h"

#include <softgdi/api.h>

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
    Dc *dc = lookupAs<Dc>(hdc);
    if (!dc)
        return FALSE;
    dc->st.path = PathState{};
    dc->st.path.mode = PathState::Open;
    return TRUE;
}

SG_API BOOL WINAPI EndPath(HDC hdc) {
    Dc *dc = lookupAs<Dc>(hdc);
    if (!dc || dc->st.path.mode != PathState::Open)
        return FALSE;
    dc->st.path.mode = PathState::Closed;
    return TRUE;
}

SG_API BOOL WINAPI AbortPath(HDC hdc) {
    Dc *dc = lookupAs<Dc>(hdc);
    if (!dc)
        return FALSE;
    dc->st.path = PathState{};
    return TRUE;
}

// Closes the open figure of an open path; the next line starts a new one.
SG_API BOOL WINAPI CloseFigure(HDC hdc) {
    Dc *dc = lookupAs<Dc>(hdc);
    if (!dc || !pathOpen(*dc) || !figureOpen(dc->st.path))
        return FALSE;
    dc->st.path.closed.back() = true;
    return TRUE;
}

SG_API HRGN WINAPI PathToRegion(HDC hdc) {
    Dc *dc = lookupAs<Dc>(hdc);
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
    Dc *dc = lookupAs<Dc>(hdc);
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
