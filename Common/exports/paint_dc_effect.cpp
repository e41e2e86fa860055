// K_PaintDCEffect: a bitmap record painted in with a transition and fixed
// defaults (one-pixel steps, no delay, one pass, no transparent colour, no
// edge band).
#include "../engine/bitmap_paint.h"

EFX_API int WINAPI K_PaintDCEffect(HDC hdc, const EfxImage *bitmap, const RECT *srcRect,
                                   const RECT *srcClipRect, const RECT *destRect,
                                   const RECT *destClipRect, DWORD dwRop, UINT effectCode) {
    return K_EfxPaintBitmap(hdc, bitmap, srcRect, srcClipRect, destRect, destClipRect, effectCode,
                            1, 0, 20, 1, 1, 1, FALSE, 0, 0, 0, dwRop);
}
