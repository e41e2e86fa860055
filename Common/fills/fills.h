// Gradient and pattern fills and tiling: the painting behind the fill
// exports and the background transitions.
//
// Areas are given as 64-bit boxes so that a rectangle spanning the whole
// 32-bit range, or one placed far off a work surface, keeps its exact
// geometry. Every piece a fill paints is first cut to the part of the area
// that the device context can show (its clip box), so the work is in
// proportion to what is visible and every coordinate handed to GDI fits in
// 32 bits.
#pragma once

#include "../base/services.h"

#include <cstdint>

namespace efx {

// left <= right and top <= bottom; right and bottom are excluded.
struct Box64 {
    int64_t left = 0, top = 0, right = 0, bottom = 0;
    int64_t width() const { return right - left; }
    int64_t height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
};

// The rectangle with its edges in order: a rectangle given bottom-up or
// right-to-left covers the same pixels as the one with the same edges given
// top-down and left-to-right.
Box64 orderedBox(const RECT &r);
Box64 intersect(const Box64 &a, const Box64 &b);

// What `dc` can show of `area` (its clip box cut to the area). False when
// `dc` is not a device context; `visible` is then empty.
bool visiblePart(HDC dc, const Box64 &area, Box64 &visible);

// PatBlt of the box (x, y, w, h) cut to `visible`; nothing when they do not
// meet.
void patBltWithin(HDC dc, const Box64 &visible, int64_t x, int64_t y, int64_t w, int64_t h,
                  DWORD rop);

// A value clamped to the 32-bit range.
int32_t clamp32(int64_t v);

// The checks of a gradient's code and band count, in the gradient fill's
// order: EFX_OK or EFX_ERR_BAD_ARGUMENT.
int32_t checkGradientSteps(uint32_t steps);
bool isGradientCode(uint32_t style);

// Paints the gradient `style` over `area` of `dc` in `steps` bands (both
// already checked with the above except the code, which is checked here).
// The DC's clip, brush and pen are as before on return. EFX_OK,
// EFX_ERR_BAD_ARGUMENT for an unknown code or a handle that is not a device
// context, EFX_ERR_RESOURCE when a region or brush cannot be created (the
// bands painted so far stay).
int32_t paintGradient(HDC dc, const Box64 &area, uint32_t style, COLORREF startColor,
                      COLORREF endColor, uint32_t steps);

// Paints the pattern `style` (0 to 7) over `area` of `dc`, aligned to the
// DC's brush origin. EFX_OK, EFX_ERR_BAD_ARGUMENT for a style above 7 or a
// handle that is not a device context, EFX_ERR_RESOURCE when the brush
// cannot be created. The DC's brush, background mode and colour are as
// before on return.
int32_t paintPattern(HDC dc, const Box64 &area, uint32_t style, COLORREF backgroundColor,
                     COLORREF hatchColor);

// Covers `dest` of destDc with copies of the tile (srcX, srcY, tileW x tileH)
// of srcDc, row by row from dest's top-left corner; tileW, tileH >= 1.
// EFX_OK, or EFX_ERR_BAD_ARGUMENT when destDc is not a device context.
int32_t paintTiles(HDC destDc, const Box64 &dest, HDC srcDc, int32_t srcX, int32_t srcY,
                   int64_t tileW, int64_t tileH);

} // namespace efx
