// The checks behind cutting the steps of the off-screen transitions.
#include "step_surfaces.h"

namespace efx {
namespace {

// A DC whose coordinates are device pixels moved by at most an origin: a
// copy into or out of it lands pixel for pixel, so a piece of a picture
// gets the same pixels as the same part of the whole.
bool paintsOneToOne(HDC dc) {
#ifdef _WIN32
    return GetMapMode(dc) == MM_TEXT && GetGraphicsMode(dc) == GM_COMPATIBLE;
#else
    (void)dc; // softgdi has no mapping modes
    return true;
#endif
}

} // namespace

bool bitmapHolds(HDC dc, int32_t x, int32_t y, int32_t w, int32_t h) {
    BITMAP bm{};
    const HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
    if (!bitmap || !GetObjectW(bitmap, int(sizeof bm), &bm) || !paintsOneToOne(dc))
        return false;
    int64_t left = x, top = y;
#ifdef _WIN32
    POINT viewport{}, window{};
    if (!GetViewportOrgEx(dc, &viewport) || !GetWindowOrgEx(dc, &window))
        return false;
    left += int64_t(viewport.x) - window.x;
    top += int64_t(viewport.y) - window.y;
#endif
    return w >= 0 && h >= 0 && left >= 0 && top >= 0 && left + w <= bm.bmWidth &&
           top + h <= bm.bmHeight;
}

int plainDibDepth(HDC dc) {
    const HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
    DIBSECTION ds{};
    if (!bitmap || GetObjectW(bitmap, int(sizeof ds), &ds) != int(sizeof ds))
        return 0;
    const int bits = ds.dsBmih.biBitCount;
    if (ds.dsBmih.biCompression != BI_RGB || ds.dsBm.bmPlanes != 1 || (bits != 24 && bits != 32))
        return 0;
    return bits;
}

StepSurfaces probeStepSurfaces(const EffectContext &c) {
    StepSurfaces s;
    if (c.RasterOp != SRCCOPY || !c.DestDC)
        return s;
    // Only memory DCs change by the caller's painting alone: a window's
    // pixels may be painted over between steps and must be repainted whole,
    // a screen source may change, and a metafile records every call.
    if (GetObjectType(c.DestDC) != OBJ_MEMDC || !paintsOneToOne(c.DestDC))
        return s;
    if (c.SourceDC) {
        if (c.SourceDC == c.DestDC || GetObjectType(c.SourceDC) != OBJ_MEMDC ||
            !paintsOneToOne(c.SourceDC))
            return s;
        // Two memory DCs holding one bitmap show the same pixels.
        if (GetCurrentObject(c.SourceDC, OBJ_BITMAP) == GetCurrentObject(c.DestDC, OBJ_BITMAP))
            return s;
        if (GetClipBox(c.SourceDC, &s.sourceBox) == SIMPLEREGION)
            s.sourceBoxKnown = true;
        const int depth = plainDibDepth(c.DestDC);
        s.inPlace = depth != 0 && plainDibDepth(c.SourceDC) == depth;
    }
    // A missing source paints nothing at every step: nothing it could
    // change.
    s.cut = true;
    return s;
}

} // namespace efx
