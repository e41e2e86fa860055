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

/* ---- Fills ---------------------------------------------------------------
 * Gradient codes of K_EfxGradientFillRect (and of K_EfxPaintTransition from
 * EFX_BACKGROUND_GRADIENT on). In each pair the second code swaps the start
 * and end colours. */
#define EFX_GRADIENT_HORIZONTAL 1000 /* vertical stripes, start colour at the left */
#define EFX_GRADIENT_HORIZONTAL_SWAPPED 1001
#define EFX_GRADIENT_VERTICAL 1002 /* horizontal stripes, start colour at the top */
#define EFX_GRADIENT_VERTICAL_SWAPPED 1003
#define EFX_GRADIENT_DIAGONAL_TOP_LEFT 1004 /* diagonal stripes from the top-left corner */
#define EFX_GRADIENT_DIAGONAL_TOP_RIGHT_SWAPPED 1005
#define EFX_GRADIENT_DIAGONAL_TOP_RIGHT 1006 /* diagonal stripes from the top-right corner */
#define EFX_GRADIENT_DIAGONAL_TOP_LEFT_SWAPPED 1007
#define EFX_GRADIENT_HORIZONTAL_BOTH_EDGES 1008 /* centred bars, start colour at both sides */
#define EFX_GRADIENT_HORIZONTAL_BOTH_EDGES_SWAPPED 1009
#define EFX_GRADIENT_VERTICAL_BOTH_EDGES 1010 /* centred bars, start colour at top and bottom */
#define EFX_GRADIENT_VERTICAL_BOTH_EDGES_SWAPPED 1011
#define EFX_GRADIENT_DOUBLE_DIAGONAL_TOP_LEFT 1012 /* from top-left and bottom-right */
#define EFX_GRADIENT_DOUBLE_DIAGONAL_TOP_LEFT_SWAPPED 1013
#define EFX_GRADIENT_DOUBLE_DIAGONAL_TOP_RIGHT 1014 /* from top-right and bottom-left */
#define EFX_GRADIENT_DOUBLE_DIAGONAL_TOP_RIGHT_SWAPPED 1015
#define EFX_GRADIENT_CORNER_BOTTOM_RIGHT 2000 /* L-shaped bands around a corner */
#define EFX_GRADIENT_CORNER_TOP_RIGHT 2001
#define EFX_GRADIENT_CORNER_BOTTOM_LEFT 2002
#define EFX_GRADIENT_CORNER_TOP_LEFT 2003
#define EFX_GRADIENT_CORNER_BOTTOM_RIGHT_SWAPPED 2004
#define EFX_GRADIENT_CORNER_TOP_RIGHT_SWAPPED 2005
#define EFX_GRADIENT_CORNER_BOTTOM_LEFT_SWAPPED 2006
#define EFX_GRADIENT_CORNER_TOP_LEFT_SWAPPED 2007
#define EFX_GRADIENT_RECTANGULAR 3000 /* concentric rectangles, start colour at the rim */
#define EFX_GRADIENT_RECTANGULAR_SWAPPED 3001
#define EFX_GRADIENT_ELLIPTIC 4000 /* concentric ellipses, start colour at the rim */
#define EFX_GRADIENT_ELLIPTIC_SWAPPED 4001
#define EFX_GRADIENT_CONIC_LEFT 5000 /* sectors about the centre, start colour on the axis */
#define EFX_GRADIENT_CONIC_RIGHT 5001
#define EFX_GRADIENT_CONIC_UP 5002
#define EFX_GRADIENT_CONIC_DOWN 5003
#define EFX_GRADIENT_CONIC_TOP_LEFT 5004
#define EFX_GRADIENT_CONIC_BOTTOM_LEFT 5005
#define EFX_GRADIENT_CONIC_TOP_RIGHT 5006
#define EFX_GRADIENT_CONIC_BOTTOM_RIGHT 5007

/* Bands of a gradient. */
#define EFX_GRADIENT_STEPS_MIN 2
#define EFX_GRADIENT_STEPS_MAX 256

/* Pattern styles of K_EfxPatternFillRect: hatch lines in the hatch colour on
 * the background colour. */
#define EFX_PATTERN_SOLID 0      /* the background colour */
#define EFX_PATTERN_NONE 1       /* nothing painted */
#define EFX_PATTERN_HORIZONTAL 2 /* HS_HORIZONTAL */
#define EFX_PATTERN_VERTICAL 3   /* HS_VERTICAL */
#define EFX_PATTERN_BDIAGONAL 4  /* HS_BDIAGONAL: rising from left to right */
#define EFX_PATTERN_FDIAGONAL 5  /* HS_FDIAGONAL: falling from left to right */
#define EFX_PATTERN_CROSS 6      /* HS_CROSS */
#define EFX_PATTERN_DIAGCROSS 7  /* HS_DIAGCROSS */

/* Background styles of K_EfxPaintTransition: 0 solid, 1 to 999 the hatch of
 * pattern style backgroundStyle + 1 (1 to 6; 7 to 999 are rejected), from
 * EFX_BACKGROUND_GRADIENT on a gradient code. */
#define EFX_BACKGROUND_SOLID 0
#define EFX_BACKGROUND_GRADIENT 1000

/* Fills `destRect` of `hdc` with the gradient `style` from startColor to
 * endColor in `steps` flat bands (EFX_GRADIENT_STEPS_MIN to _MAX). */
EFX_API int WINAPI K_EfxGradientFillRect(HDC hdc, const RECT *destRect, UINT style,
                                         COLORREF startColor, COLORREF endColor, UINT steps);
/* Fills `destRect` of `hdc` with the pattern `style` (EFX_PATTERN_*). */
EFX_API int WINAPI K_EfxPatternFillRect(HDC hdc, const RECT *destRect, UINT style,
                                        COLORREF backgroundColor, COLORREF hatchColor);
/* Covers `destRect` of hdcDest with copies of `srcRect` of hdcSrc, row by row
 * from the top-left, the last column and row cut to fit. */
EFX_API int WINAPI K_EfxTileRect(HDC hdcDest, const RECT *destRect, HDC hdcSrc,
                                 const RECT *srcRect);
/* Fills a background (EFX_BACKGROUND_*) and paints it into `destRect` of
 * `hdc` with a transition; the transition arguments are those of
 * K_EfxEffectBlt. */
EFX_API int WINAPI K_EfxPaintTransition(HDC hdc, UINT backgroundStyle, COLORREF startColor,
                                        COLORREF endColor, UINT steps, const RECT *destRect,
                                        UINT effectCode, UINT grain, UINT delayMs,
                                        int waveAmplitude, int waveCycles, UINT passIndex,
                                        UINT passCount, BOOL useKeyColor, COLORREF keyColor,
                                        UINT bandWidth, COLORREF bandColor, DWORD dwRop);

/* ---- Frames ----------------------------------------------------------------
 * Frame flags of K_EfxDrawFrame: bits 0-3 the inner bevel's style, bits 4-7
 * the outer bevel's, bit 8 hands back the rectangle inside the frame. */
#define FRAME_RAISED 0 /* light colour on top and left, dark on bottom and right */
#define FRAME_SUNKEN 1 /* the bevel's two colours swapped (shift by 4 for the outer) */
#define FRAME_ADJUST_RECT 0x100
#define EFX_FRAME_INNER_SUNKEN FRAME_SUNKEN
#define EFX_FRAME_OUTER_SUNKEN (FRAME_SUNKEN << 4)
#define EFX_FRAME_INNER_MASK 0x0Fu
#define EFX_FRAME_OUTER_MASK 0xF0u

/* Draws an outer bevel, a middle band and an inner bevel along the inside of
 * `rect` (hdc may be null: nothing is drawn); with FRAME_ADJUST_RECT the
 * rectangle left inside them is written back into `rect`. */
EFX_API int WINAPI K_EfxDrawFrame(HDC hdc, RECT *rect, UINT flags, int middleWidth,
                                  COLORREF middleColor, int innerWidth, COLORREF innerLight,
                                  COLORREF innerDark, int outerWidth, COLORREF outerLight,
                                  COLORREF outerDark);

#endif /* EFX_EFX_H */
