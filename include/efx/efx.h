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

/* Most wave cycles accepted for 18000-18003; more give -13 before anything
 * is painted. The phase falls by (1000 - speed) / 1000 per frame (speed =
 * the delay argument, 0 to 999) until it passes 2 pi cycles, so a run draws
 * about 6.3 cycles / ((1000 - speed) / 1000) frames: at most 101 frames at
 * speed 0 and 101,000 at speed 999. A cycle count of 0 or below draws one
 * frame. */
#define EFX_WAVE_CYCLES_MAX 16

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

/* ---- Three-dimensional shapes ----------------------------------------------
 * Shape codes: classes grouped in thousands, variants consecutive. */
#define EFX_SHAPE_SQUARE 1000
#define EFX_SHAPE_ROUNDED_SQUARE 1001
#define EFX_SHAPE_RECTANGLE 2000
#define EFX_SHAPE_ROUNDED_RECTANGLE 2001
#define EFX_SHAPE_PARALLELOGRAM_LEAN_RIGHT 3000
#define EFX_SHAPE_PARALLELOGRAM_LEAN_LEFT 3001
#define EFX_SHAPE_PARALLELOGRAM_RISING 3002
#define EFX_SHAPE_PARALLELOGRAM_FALLING 3003
#define EFX_SHAPE_TRAPEZOID_NARROW_LEFT 4000
#define EFX_SHAPE_TRAPEZOID_NARROW_RIGHT 4001
#define EFX_SHAPE_TRAPEZOID_NARROW_UP 4002
#define EFX_SHAPE_TRAPEZOID_NARROW_DOWN 4003
#define EFX_SHAPE_EQUILATERAL_LEFT 5000
#define EFX_SHAPE_EQUILATERAL_RIGHT 5001
#define EFX_SHAPE_EQUILATERAL_UP 5002
#define EFX_SHAPE_EQUILATERAL_DOWN 5003
#define EFX_SHAPE_TRIANGLE_LEFT 5004
#define EFX_SHAPE_TRIANGLE_RIGHT 5005
#define EFX_SHAPE_TRIANGLE_UP 5006
#define EFX_SHAPE_TRIANGLE_DOWN 5007
#define EFX_SHAPE_RIGHT_TRIANGLE_TOP_LEFT 5008
#define EFX_SHAPE_RIGHT_TRIANGLE_BOTTOM_LEFT 5009
#define EFX_SHAPE_RIGHT_TRIANGLE_TOP_RIGHT 5010
#define EFX_SHAPE_RIGHT_TRIANGLE_BOTTOM_RIGHT 5011
#define EFX_SHAPE_OCTAGON 6000
#define EFX_SHAPE_DIAMOND 6001
#define EFX_SHAPE_PENTAGON 6002
#define EFX_SHAPE_HEXAGON 6003
#define EFX_SHAPE_LINE 6004
#define EFX_SHAPE_BITMAP 6005 /* the dark pixels of the bitmap record passed as shape data */
#define EFX_SHAPE_CIRCLE 7000
/* 7001-7012: sectors of the circle, 8001-8012 the same of the ellipse, in
 * this order (add the variant to EFX_SHAPE_CIRCLE or EFX_SHAPE_ELLIPSE). */
#define EFX_SECTOR_QUARTER_TOP_LEFT 1
#define EFX_SECTOR_QUARTER_BOTTOM_LEFT 2
#define EFX_SECTOR_QUARTER_TOP_RIGHT 3
#define EFX_SECTOR_QUARTER_BOTTOM_RIGHT 4
#define EFX_SECTOR_HALF_LEFT 5
#define EFX_SECTOR_HALF_RIGHT 6
#define EFX_SECTOR_HALF_TOP 7
#define EFX_SECTOR_HALF_BOTTOM 8
#define EFX_SECTOR_OPEN_TOP_LEFT 9 /* three quarters */
#define EFX_SECTOR_OPEN_BOTTOM_LEFT 10
#define EFX_SECTOR_OPEN_TOP_RIGHT 11
#define EFX_SECTOR_OPEN_BOTTOM_RIGHT 12
#define EFX_SHAPE_ELLIPSE 8000
#define EFX_SHAPE_STAR_4 9000
#define EFX_SHAPE_STAR_5 9001
#define EFX_SHAPE_STAR_8 9002
#define EFX_SHAPE_STAR_16 9003
#define EFX_SHAPE_STAR_24 9004
#define EFX_SHAPE_STAR_32 9005
#define EFX_SHAPE_CROSS_THIN 10000
#define EFX_SHAPE_CROSS 10001
#define EFX_SHAPE_CROSS_THICK 10002
#define EFX_SHAPE_ARROW_LEFT 11000
#define EFX_SHAPE_ARROW_RIGHT 11001
#define EFX_SHAPE_ARROW_UP 11002
#define EFX_SHAPE_ARROW_DOWN 11003
#define EFX_SHAPE_ARROW_LEFT_RIGHT 11004
#define EFX_SHAPE_ARROW_UP_DOWN 11005
#define EFX_SHAPE_ARROW_BENT_LEFT_UP 11006
#define EFX_SHAPE_ARROW_BENT_LEFT_DOWN 11007
#define EFX_SHAPE_ARROW_BENT_UP_RIGHT 11008
#define EFX_SHAPE_ARROW_BENT_DOWN_RIGHT 11009
#define EFX_SHAPE_ARROW_TRIPLE_UP 11010    /* left, right and up */
#define EFX_SHAPE_ARROW_TRIPLE_RIGHT 11011 /* up, down and right */
#define EFX_SHAPE_ARROW_TRIPLE_DOWN 11012  /* left, right and down */
#define EFX_SHAPE_ARROW_TRIPLE_LEFT 11013  /* up, down and left */
#define EFX_SHAPE_ARROW_FOUR_WAY 11014

/* Interior styles. */
#define EFX_INTERIOR_BEHIND 0           /* what was behind the shape */
#define EFX_INTERIOR_NONE 1             /* no picture; opaque background mode */
#define EFX_INTERIOR_HALFTONE 2         /* the background colour at half density over it */
#define EFX_INTERIOR_PICTURE 3          /* the picture tiled */
#define EFX_INTERIOR_PICTURE_HALFTONE 4 /* the picture tiled at half density over it */

/* Fill styles. */
#define EFX_FILL_SOLID 0
#define EFX_FILL_OPEN 1 /* hollow with an interior, else the background colour */
#define EFX_FILL_HORIZONTAL 2
#define EFX_FILL_VERTICAL 3
#define EFX_FILL_FORWARD_DIAGONAL 4
#define EFX_FILL_BACKWARD_DIAGONAL 5
#define EFX_FILL_CROSS 6
#define EFX_FILL_DIAGONAL_CROSS 7

/* Border styles. */
#define EFX_BORDER_NONE 0
#define EFX_BORDER_SOLID 1 /* drawn inside the outline of the box-bound shapes */
#define EFX_BORDER_DASH 2
#define EFX_BORDER_DOT 3
#define EFX_BORDER_DASH_DOT 4
#define EFX_BORDER_DASH_DOT_DOT 5

/* Bevel styles (inner and outer). */
#define EFX_BEVEL_NONE 0
#define EFX_BEVEL_SWAPPED 1 /* colour 2 towards the top left, colour 1 towards the bottom right */
#define EFX_BEVEL_NORMAL 2  /* (any other value) colour 1 towards the top left */

/* Draws shape `shapeCode` fitted into `*rect` of `hdc`: a drop shadow offset
 * by (shadowX, shadowY), an outer bevel, the border, the fill, the interior
 * and an inner bevel (the square, rectangle, their rounded forms, circle and
 * ellipse, with a border), composed off screen and copied in at once.
 * `pictureRect` of `hdcPicture` is tiled for the picture interiors;
 * `shapeData` is the bitmap record of EFX_SHAPE_BITMAP. 1; -13 for a null DC
 * or rectangle, a border or fill style outside its table, a picture interior
 * without a picture DC or with a null or empty picture rectangle, the bitmap
 * shape without a valid record, a negative width, or offsets and widths that
 * leave no room for the shape; -1 when a working image, pen, brush or region
 * cannot be made (the destination is then untouched). */
EFX_API int WINAPI K_EfxDraw3dShape(HDC hdc, int shapeCode, const RECT *rect,
                                    COLORREF backgroundColor, HDC hdcPicture,
                                    const RECT *pictureRect, int interiorStyle, COLORREF fillColor,
                                    int fillStyle, COLORREF borderColor, int borderStyle,
                                    int borderWidth, COLORREF innerColor1, COLORREF innerColor2,
                                    int innerStyle, int innerWidth, COLORREF outerColor1,
                                    COLORREF outerColor2, int outerStyle, int outerWidth,
                                    int shadowX, int shadowY, COLORREF shadowColor,
                                    const void *shapeData);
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
