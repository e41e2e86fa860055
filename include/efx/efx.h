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

/* Effect codes: classes grouped in thousands, variants consecutive. */
#define EFX_EFFECT_DEFAULT 0 /* same as EFX_EFFECT_COPY */
#define EFX_EFFECT_COPY 1000
#define EFX_EFFECT_NONE 1001
#define EFX_EFFECT_WIPE_FIRST 2000 /* 2000-2007 wipes */
#define EFX_EFFECT_WIPE_LAST 2007
#define EFX_EFFECT_INTERLACED_FIRST 2008 /* 2008-2021 */
#define EFX_EFFECT_INTERLACED_LAST 2021
#define EFX_EFFECT_CONVERGING_FIRST 2022 /* 2022-2029 */
#define EFX_EFFECT_CONVERGING_LAST 2029
#define EFX_EFFECT_PAIRED_FIRST 2030 /* 2030-2042 */
#define EFX_EFFECT_PAIRED_LAST 2042
#define EFX_EFFECT_QUAD_WIPE_FIRST 2043 /* 2043-2298 straight, 2299-2554 diagonal */
#define EFX_EFFECT_QUAD_DIAGONAL_FIRST 2299
#define EFX_EFFECT_QUAD_WIPE_LAST 2554
#define EFX_EFFECT_BOX_FIRST 3000   /* 3000-3001 */
#define EFX_EFFECT_RING_FIRST 3002  /* 3002-3005 */
#define EFX_EFFECT_CLOCK_FIRST 4000 /* 4000-4007 */
#define EFX_EFFECT_FAN_FIRST 4008   /* 4008-4029 */
#define EFX_EFFECT_PUSH_FIRST 5000  /* 5000-5007, generated 5008-5263 */
#define EFX_EFFECT_QUAD_PUSH_FIRST 5008
#define EFX_EFFECT_PUSH_LAST 5263
#define EFX_EFFECT_SLIDE_FIRST 6000 /* 6000-6013, generated 6014-6525 */
#define EFX_EFFECT_QUAD_SLIDE_FIRST 6014
#define EFX_EFFECT_QUAD_SLIDE_CORNER_FIRST 6270
#define EFX_EFFECT_SLIDE_LAST 6525
#define EFX_EFFECT_UNROLL_FIRST 7000 /* 7000-7007, generated 7008-7263 */
#define EFX_EFFECT_QUAD_UNROLL_FIRST 7008
#define EFX_EFFECT_UNROLL_LAST 7263
#define EFX_EFFECT_STRETCH_FIRST 8000 /* 8000-8003, generated 8004-8259 */
#define EFX_EFFECT_QUAD_STRETCH_FIRST 8004
#define EFX_EFFECT_STRETCH_LAST 8259
#define EFX_EFFECT_SQUEEZE_FIRST 9000  /* 9000-9001 */
#define EFX_EFFECT_REPEAT_FIRST 10000  /* 10000-10003 */
#define EFX_EFFECT_BLINDS_FIRST 11000  /* 11000-11006 */
#define EFX_EFFECT_RANDOM_FIRST 12000  /* 12000-12009 */
#define EFX_EFFECT_CHECKER_FIRST 13000 /* 13000-13007 */
#define EFX_EFFECT_SNAKE_FIRST 14000   /* 14000-14007 */
#define EFX_EFFECT_SHAPE_FIRST 15000   /* 15000-16999 */
#define EFX_EFFECT_SHAPE_LAST 16999
#define EFX_EFFECT_DRIFT_FIRST 17000 /* 17000-17001 */
#define EFX_EFFECT_WAVE_FIRST 18000  /* 18000-18003 */
#define EFX_EFFECT_WAVE_LAST 18003
#define EFX_EFFECT_PEEL_FIRST 19000        /* 19000-19275 */
#define EFX_EFFECT_MIRROR_PEEL_FIRST 20000 /* 20000-20004 */
#define EFX_EFFECT_EXCHANGE_FIRST 21000    /* 21000-21003 */
#define EFX_EFFECT_STREAK_FIRST 22000      /* 22000-22001 */
#define EFX_EFFECT_CROSSFADE_FIRST 24000   /* 24000-24002 */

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

#endif /* EFX_EFX_H */
