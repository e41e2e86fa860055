// K_PaintRgnDCEffect: K_PaintDCEffect clipped to the record's region.
#include "../engine/bitmap_paint.h"

#include <efx/display.h>

EFX_API int WINAPI K_PaintRgnDCEffect(HDC hdc, const EfxImage *bitmap, const RECT *srcRect,
                                      const RECT *srcClipRect, const RECT *destRect,
                                      const RECT *destClipRect, DWORD dwRop, UINT effectCode) {
    // A missing (or dead) DC is refused before the region is asked for.
    if (!efx::isDeviceContext(hdc))
        return EFX_ERR_BAD_ARGUMENT;
    if (!bitmap)
        return EFX_ERR_NO_IMAGE;
    if (!destRect)
        return EFX_ERR_BAD_ARGUMENT;

    HRGN region = nullptr;
    BOOL owned = FALSE;
    const int status = CreateImageRegionForRect(bitmap, srcRect, destRect, &region, &owned);
    if (status != EFXK_OK)
        return status;
    const int saved = SaveDC(hdc);
    // The record's region narrows the caller's clip; it does not replace it.
    // The DC keeps its own copy, so an owned region is released at once.
    const int clipped = saved ? ExtSelectClipRgn(hdc, region, RGN_AND) : ERROR;
    if (owned)
        DeleteTrackedObject(region, EFX_AT);
    if (!saved)
        return EFX_ERR_BAD_ARGUMENT; // not a DC whose state can be kept
    const int result = clipped == ERROR
                           ? EFX_ERR_BAD_ARGUMENT
                           : K_PaintDCEffect(hdc, bitmap, srcRect, srcClipRect, destRect,
                                             destClipRect, dwRop, effectCode);
    RestoreDC(hdc, saved);
    return result;
}
