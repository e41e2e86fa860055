/*
 * Keeps a memory DC with a bitmap filled in the band colour in the context's Band fields. After
 * createEdgeBand succeeds, releaseEdgeBand must run to free both; a failed create has already
 * cleaned up.
 */
#include "compositing.h"

namespace efx {

int32_t createEdgeBand(EffectContext &c, int32_t bandWidth, int32_t bandHeight) {
    c.BandDC = CreateTrackedMemoryDC(c.DestDC, EFX_AT);
    if (!c.BandDC)
        return EFX_ERR_RESOURCE;
    c.BandBitmap = CreateTrackedCompatibleBitmap(c.DestDC, bandWidth, bandHeight, EFX_AT);
    if (!c.BandBitmap) {
        // No bitmap has been selected yet, so the DC is deleted directly.
        DeleteTrackedDC(c.BandDC, EFX_AT);
        c.BandDC = nullptr;
        return EFX_ERR_RESOURCE;
    }
    c.BandSavedBitmap = static_cast<HBITMAP>(SelectObject(c.BandDC, c.BandBitmap));
    HBRUSH brush = CreateTrackedSolidBrush(c.BandColor, EFX_AT);
    if (!brush) {
        releaseEdgeBand(c);
        return EFX_ERR_RESOURCE;
    }
    HGDIOBJ previous = SelectObject(c.BandDC, brush);
    PatBlt(c.BandDC, 0, 0, bandWidth, bandHeight, PATCOPY);
    SelectObject(c.BandDC, previous);
    DeleteTrackedObject(brush, EFX_AT);
    return EFX_OK;
}

int32_t releaseEdgeBand(EffectContext &c) {
    if (c.BandDC) {
        // GDI does not delete a bitmap that is selected into a DC, so the first one goes back
        // beforehand.
        SelectObject(c.BandDC, c.BandSavedBitmap);
        DeleteTrackedObject(c.BandBitmap, EFX_AT);
        DeleteTrackedDC(c.BandDC, EFX_AT);
    }
    c.BandDC = nullptr;
    c.BandBitmap = nullptr;
    c.BandSavedBitmap = nullptr;
    return EFX_OK;
}

} // namespace efx
