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

// The bits per pixel of the plain DIB section selected in a memory DC: 24
// or 32 with no colour masks, else 0.
int plainDibDepth(HDC dc, HGDIOBJ &bitmap) {
    bitmap = GetCurrentObject(dc, OBJ_BITMAP);
    DIBSECTION ds{};
    if (!bitmap || GetObjectW(bitmap, int(sizeof ds), &ds) != int(sizeof ds))
        return 0;
    const int bits = ds.dsBmih.biBitCount;
    if (ds.dsBmih.biCompression != BI_RGB || ds.dsBm.bmPlanes != 1 || (bits != 24 && bits != 32))
        return 0;
    return bits;
}

} // namespace

StepSurfaces probeStepSurfaces(const EffectContext &c) {
    StepSurfaces s;
    if (c.RasterOp != SRCCOPY || !c.DestDC)
        return s;
    const DWORD destKind = GetObjectType(c.DestDC);
    if (destKind != OBJ_MEMDC && destKind != OBJ_DC)
        return s; // a metafile records every call: keep them as they are
    if (!paintsOneToOne(c.DestDC))
        return s;
    if (c.SourceDC) {
        if (c.SourceDC == c.DestDC)
            return s;
        const DWORD sourceKind = GetObjectType(c.SourceDC);
        // Two screen DCs may show the same pixels; so may two memory DCs
        // holding one bitmap.
        if (sourceKind != OBJ_MEMDC && destKind != OBJ_MEMDC)
            return s;
        if (sourceKind == OBJ_MEMDC && destKind == OBJ_MEMDC &&
            GetCurrentObject(c.SourceDC, OBJ_BITMAP) == GetCurrentObject(c.DestDC, OBJ_BITMAP))
            return s;
        if (!paintsOneToOne(c.SourceDC))
            return s;
        if (GetClipBox(c.SourceDC, &s.sourceBox) == SIMPLEREGION)
            s.sourceBoxKnown = true;
        if (sourceKind == OBJ_MEMDC && destKind == OBJ_MEMDC) {
            HGDIOBJ sourceBitmap = nullptr, destBitmap = nullptr;
            const int depth = plainDibDepth(c.DestDC, destBitmap);
            s.inPlace = depth != 0 && plainDibDepth(c.SourceDC, sourceBitmap) == depth;
        }
    }
    // A missing source paints nothing at every step: nothing it could
    // change.
    s.cut = true;
    return s;
}

} // namespace efx
