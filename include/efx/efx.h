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

/* Three-dimensional text: the text style word. Bits 0-3 hold the look, bits
 * 4-7 the horizontal and bits 8-11 the vertical alignment, bit 12 asks for
 * word wrapping. Other values of the look and alignment fields give -13. */
#define EFX_TEXT_LOOK_PLAIN 0            /* the face alone (a shadow copy hidden under it) */
#define EFX_TEXT_LOOK_LOW_SHADOW 1       /* shadow one pixel right and down */
#define EFX_TEXT_LOOK_RAISED 2           /* highlight up-left, shadow down-right, one pixel */
#define EFX_TEXT_LOOK_HIGH_SHADOW 3      /* shadow one pixel left and up */
#define EFX_TEXT_LOOK_SUNKEN 4           /* shadow up-left, highlight down-right, one pixel */
#define EFX_TEXT_LOOK_DROP 5             /* one highlight copy at the depth */
#define EFX_TEXT_LOOK_EXTRUDED 6         /* highlight copies from the depth to the face */
#define EFX_TEXT_LOOK_EXTRUDED_OUTLINE 7 /* extruded, then outlined in the shadow colour */
#define EFX_TEXT_LOOK_LOW_SHADOW_2 8     /* as 1 to 4 with two-pixel offsets */
#define EFX_TEXT_LOOK_RAISED_2 9
#define EFX_TEXT_LOOK_HIGH_SHADOW_2 10
#define EFX_TEXT_LOOK_SUNKEN_2 11
#define EFX_TEXT_LOOK_COUNT 12
#define EFX_TEXT_ALIGN_LEFT 0x000
#define EFX_TEXT_ALIGN_CENTER 0x010
#define EFX_TEXT_ALIGN_RIGHT 0x020
#define EFX_TEXT_ALIGN_TOP 0x000
#define EFX_TEXT_ALIGN_VCENTER 0x100
#define EFX_TEXT_ALIGN_BOTTOM 0x200
#define EFX_TEXT_WORD_WRAP 0x1000

/* Draws `text` in `rect` of `hdc` with the look and alignment of `style`:
 * copies in the highlight and shadow colours behind the face (looks 5 to 7
 * offset by the depth), then the face in `faceColor`, or filled from
 * `texture` (read at the face's place relative to `rect`) when it is not
 * null. `font`, when not null, is used instead of the DC's font. Nothing
 * outside `rect` is drawn. 1; -13 for a missing or invalid DC, text,
 * rectangle, font or texture handle, or an undefined look or alignment
 * (nothing drawn then); -1 when a working image cannot be made (nothing
 * drawn). */
EFX_API int WINAPI K_EfxDraw3dText(HDC hdc, LPCWSTR text, const RECT *rect, DWORD style, int depthX,
                                   int depthY, COLORREF faceColor, COLORREF highlightColor,
                                   COLORREF shadowColor, HFONT font, HDC texture);
/* The same with a narrow text (UTF-8 on Linux, the ANSI code page on
 * Windows); -1 when the text cannot be converted. */
EFX_API int WINAPI K_EfxDraw3dTextA(HDC hdc, LPCSTR text, const RECT *rect, DWORD style, int depthX,
                                    int depthY, COLORREF faceColor, COLORREF highlightColor,
                                    COLORREF shadowColor, HFONT font, HDC texture);
/* Three-dimensional text turned by `angle` tenths of a degree counter-
 * clockwise, line by line (CR LF, CR and LF each end a line), centred lines
 * stepping along the turned down direction, clipped to the face rectangle
 * within the DC's clip, which is left as it was. Angle 0 is K_EfxDraw3dText.
 * Statuses as K_EfxDraw3dText; -1 also when the turned font cannot be made. */
EFX_API int WINAPI K_EfxDrawRotated3dText(HDC hdc, LPCWSTR text, const RECT *rect, int angle,
                                          DWORD style, int depthX, int depthY, COLORREF faceColor,
                                          COLORREF highlightColor, COLORREF shadowColor, HFONT font,
                                          HDC texture);
EFX_API int WINAPI K_EfxDrawRotated3dTextA(HDC hdc, LPCSTR text, const RECT *rect, int angle,
                                           DWORD style, int depthX, int depthY, COLORREF faceColor,
                                           COLORREF highlightColor, COLORREF shadowColor,
                                           HFONT font, HDC texture);

#endif /* EFX_EFX_H */
