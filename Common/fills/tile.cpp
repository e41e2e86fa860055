// Tiling: copies of one source rectangle laid in rows over a destination,
// the copies at the right and bottom edges cut to fit.
//
// Only the copies that meet the visible part of the destination are made,
// and each only as far as it is visible: a one-pixel tile over a huge
// rectangle costs what the window shows, not a BitBlt per tile of the whole
// rectangle. The columns keep their phase, (visible left - left) mod width.
#include "fills.h"

#include <algorithm>

namespace efx {

int32_t paintTiles(HDC destDc, const Box64 &dest, HDC srcDc, int32_t srcX, int32_t srcY,
                   int64_t tileW, int64_t tileH) {
    Box64 visible;
    if (!visiblePart(destDc, dest, visible))
        return EFX_ERR_BAD_ARGUMENT;
    if (visible.empty())
        return EFX_OK;
    // The first row and column of tiles that meet the visible part.
    const int64_t row0 = dest.top + (visible.top - dest.top) / tileH * tileH;
    const int64_t col0 = dest.left + (visible.left - dest.left) / tileW * tileW;
    for (int64_t y = row0; y < visible.bottom; y += tileH) {
        const int64_t h = std::min(tileH, dest.bottom - y);
        for (int64_t x = col0; x < visible.right; x += tileW) {
            const int64_t w = std::min(tileW, dest.right - x);
            const Box64 piece = intersect(visible, Box64{x, y, x + w, y + h});
            if (piece.empty())
                continue;
            BitBlt(destDc, int32_t(piece.left), int32_t(piece.top), int32_t(piece.width()),
                   int32_t(piece.height()), srcDc, clamp32(srcX + (piece.left - x)),
                   clamp32(srcY + (piece.top - y)), SRCCOPY);
        }
    }
    return EFX_OK;
}

} // namespace efx
