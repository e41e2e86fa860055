// K_EfxPaintBitmap: a bitmap record painted in with a transition.
#include "../engine/bitmap_paint.h"

using namespace efx;

EFX_API int WINAPI K_EfxPaintBitmap(HDC hdc, const EfxImage *bitmap, const RECT *srcRect,
                                    const RECT *srcClipRect, const RECT *destRect,
                                    const RECT *destClipRect, UINT effectCode, UINT grain,
                                    UINT delayMs, int waveAmplitude, int waveCycles, UINT passIndex,
                                    UINT passCount, BOOL useKeyColor, COLORREF keyColor,
                                    UINT bandWidth, COLORREF bandColor, DWORD dwRop) {
    if (passCount == 0)
        passCount = 1;
    // Checks in this order. A grain above 2147483647 is refused here as the
    // frame refuses it, before anything is made.
    if (!bitmap || !hdc || !destRect || !(bitmap->flags & EFX_IMAGE_ALLOCATED) || grain == 0 ||
        grain > uint32_t(INT32_MAX))
        return EFX_ERR_BAD_ARGUMENT;
    // A deleted DC, another object's handle or garbage is refused too.
    if (!isDeviceContext(hdc))
        return EFX_ERR_BAD_ARGUMENT;
    const TransitionArgs t{effectCode, grain,       delayMs,  waveAmplitude, waveCycles, passIndex,
                           passCount,  useKeyColor, keyColor, bandWidth,     bandColor,  dwRop};
    return paintBitmapRecord(hdc, *bitmap, srcRect, srcClipRect, *destRect, destClipRect, t);
}
