/* efx: special-effects painting through GDI device contexts.
 *
 * Every export uses the Windows standard calling convention and takes only
 * 32-bit arguments; it returns a signed 32-bit status. The caller owns every
 * device context it passes; the library selects objects into it only for the
 * length of a call. */
#ifndef EFX_EFX_H
#define EFX_EFX_H

#include <platform/win32.h>

#ifdef __cplusplus
#define EFX_EXTERN_C extern "C"
#else
#define EFX_EXTERN_C
#endif

#if defined(_WIN32)
#if defined(EFX_BUILDING_LIBRARY)
#define EFX_API EFX_EXTERN_C
#else
#define EFX_API EFX_EXTERN_C __declspec(dllimport)
#endif
#else
#define EFX_API EFX_EXTERN_C __attribute__((visibility("default")))
#endif

/* Status codes. A transition also returns, unchanged, any value other than 1
 * with which the caller's status callback stopped it. */
#define EFX_OK 1
#define EFX_ERR_RESOURCE (-1)
#define EFX_ERR_NO_IMAGE (-2)
#define EFX_ERR_BAD_ARGUMENT (-13)
#define EFX_ERR_NO_BLEND (-16)
#define EFX_ERR_PIXELS 0

/* Effect codes: classes grouped in thousands, variants consecutive. Each
 * row of the code map gives EFX_EFFECT_<id>_FIRST and EFX_EFFECT_<id>_LAST,
 * for instance EFX_EFFECT_WIPE_FIRST (2000) and EFX_EFFECT_WIPE_LAST (2007). */
#define EFX_EFFECT_DEFAULT 0 /* same as EFX_EFFECT_COPY */
#define EFX_EFFECT_COPY 1000
#define EFX_EFFECT_NONE 1001

#define EFX_RANGE(id, first, last, ...)                                                            \
    EFX_EFFECT_##id##_FIRST = first, EFX_EFFECT_##id##_LAST = last,
enum EfxEffectRange {
#include "effect_map.inc"
    EFX_EFFECT_MAP_END_ = 0x7fffffff
};
#undef EFX_RANGE

/* Single-pass classes: pass arguments are ignored for these codes. */
#define EFX_SINGLE_PASS_FIRST 17000
#define EFX_SINGLE_PASS_LAST 22001

/* Wave amplitude accepted for 18000-18002. */
#define EFX_WAVE_AMPLITUDE_MIN 1
#define EFX_WAVE_AMPLITUDE_MAX 256

/* The transparent colour's palette-index flag (low byte = palette index). */
#define EFX_KEY_PALETTE_INDEX 0x01000000u

/* Raster operation the transitions paint with when a pass brush is selected:
 * (P AND S) OR (NOT P AND D). */
#define EFX_ROP_PASS_BRUSH 0x00CA0749u

/* Paints hdcSrc at (nSrcX, nSrcY) into the nWidth x nHeight rectangle at
 * (nDestX, nDestY) of hdcDest with the transition effectCode. */
EFX_API int WINAPI K_EfxEffectBlt(HDC hdcDest, int nDestX, int nDestY, int nWidth, int nHeight,
                                  HDC hdcSrc, int nSrcX, int nSrcY, UINT effectCode, UINT grain,
                                  UINT delayMs, int waveAmplitude, int waveCycles, UINT passIndex,
                                  UINT passCount, BOOL useKeyColor, COLORREF keyColor,
                                  UINT bandWidth, COLORREF bandColor, DWORD dwRop);

/* ---- Painting bitmap records -------------------------------------------
 * The record is the kernel library's (struct EfxImage, efx/kernel.h); it
 * must hold an image (flag EFX_IMAGE_ALLOCATED). Rectangles: `srcRect` is
 * the part of the image painted (the whole image when null), in the
 * record's row order; `srcClipRect` narrows it (none when null); `destRect`
 * receives it, stretched (required); `destClipRect` narrows what may change
 * on `hdc` (none when null), as does the DC's own clip region. Only the
 * visible part of `destRect` is painted and nothing outside it changes. The
 * DC's selections, clip and stretching mode are as they were afterwards. */
struct EfxImage;

/* Paints the record in with the transition `effectCode` and the transition
 * arguments of K_EfxEffectBlt. 1 (also when nothing is visible), -13 for a
 * missing record, DC or destination rectangle, a record without an image, a
 * grain of 0 or a handle that is no live DC, -1 when a working object cannot
 * be made, or the status of the display library's painting or of the
 * transition. With `useKeyColor`,
 * `keyColor` is a colour of the record (EFX_KEY_PALETTE_INDEX | i for entry
 * i of an indexed record's palette). */
EFX_API int WINAPI K_EfxPaintBitmap(HDC hdc, const struct EfxImage *bitmap, const RECT *srcRect,
                                    const RECT *srcClipRect, const RECT *destRect,
                                    const RECT *destClipRect, UINT effectCode, UINT grain,
                                    UINT delayMs, int waveAmplitude, int waveCycles, UINT passIndex,
                                    UINT passCount, BOOL useKeyColor, COLORREF keyColor,
                                    UINT bandWidth, COLORREF bandColor, DWORD dwRop);
/* K_EfxPaintBitmap with grain 1, no delay, wave amplitude 20 and 1 cycle,
 * one pass, no transparent colour and no edge band. */
EFX_API int WINAPI K_PaintDCEffect(HDC hdc, const struct EfxImage *bitmap, const RECT *srcRect,
                                   const RECT *srcClipRect, const RECT *destRect,
                                   const RECT *destClipRect, DWORD dwRop, UINT effectCode);
/* K_PaintDCEffect clipped, on top of the DC's own clip, to the region of the
 * destination that the record's pixels cover. -13 for a null or dead DC, -2 for a
 * null record, -13 for a null destination rectangle (in this order), the
 * display library's status when it cannot make the region. */
EFX_API int WINAPI K_PaintRgnDCEffect(HDC hdc, const struct EfxImage *bitmap, const RECT *srcRect,
                                      const RECT *srcClipRect, const RECT *destRect,
                                      const RECT *destClipRect, DWORD dwRop, UINT effectCode);

#endif /* EFX_EFX_H */
