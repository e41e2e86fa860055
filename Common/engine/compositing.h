// What the frame settles outside the effect routines: the composite of a
// raster operation or transparent colour, the pass brush of multi-pass
// painting, and the edge band that some wipes draw ahead of their edge.
#pragma once

#include "context.h"

namespace efx {

// The 8 x 8 ordered-dither thresholds behind the pass brushes.
extern const uint8_t kBayer8[8][8];

// The pattern rows of pass p of passes 0..m: bit (7 - j) of row i is set when
// lo <= T(i, j) < hi with lo = p * 64 / (m + 1), hi = (p + 1) * 64 / (m + 1).
void passPatternRows(uint32_t p, uint32_t m, WORD rows[8]);

// A pattern brush of the pass pattern (tracked), or null.
HBRUSH makePassBrush(uint32_t p, uint32_t m);

// Paints `src` through a monochrome mask: where the mask is black the source,
// combined with the destination by `rop`, lands; where it is white the
// destination stays. 1, -13 for a null DC, -1 when a work image fails.
int32_t maskedTextureFill(HDC dest, int32_t x, int32_t y, int32_t w, int32_t h, HDC picture,
                          int32_t px, int32_t py, HDC mask, int32_t mx, int32_t my, DWORD rop);

// The two work images of a masked texture fill, made ahead so that a caller
// with several things to paint can fail before it has touched the
// destination. 1, or -1 with nothing left allocated.
struct MaskedFillImages {
    WorkSurface a, b;
    int32_t create(HDC dest, int32_t w, int32_t h);
};

// The masked texture fill through work images made beforehand (w by h, or
// larger). 1, or -13 for a null DC or images that were not made.
int32_t maskedTextureFill(MaskedFillImages &images, HDC dest, int32_t x, int32_t y, int32_t w,
                          int32_t h, HDC picture, int32_t px, int32_t py, HDC mask, int32_t mx,
                          int32_t my, DWORD rop);

// Paints `src` into `dest`, leaving the source pixels of `keyColor`
// transparent. 1, -13, -1 or the masked fill's status.
int32_t transparentBlit(HDC dest, int32_t x, int32_t y, int32_t w, int32_t h, HDC src, int32_t sx,
                        int32_t sy, COLORREF keyColor, DWORD rop);

// The palette currently selected in a DC (read, the DC is not written).
// EFX_OK.
int32_t currentPalette(HDC dc, HPALETTE &current);

// Edge band: a bandWidth x bandHeight image of the band colour, held in the
// context's band fields. 1, or -1 with nothing left allocated.
int32_t createEdgeBand(EffectContext &c, int32_t bandWidth, int32_t bandHeight);
int32_t releaseEdgeBand(EffectContext &c);

} // namespace efx
