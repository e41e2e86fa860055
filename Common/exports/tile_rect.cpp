// K_EfxTileRect: a destination covered with copies of a source rectangle.
#include "../fills/fills.h"

using namespace efx;

EFX_API int WINAPI K_EfxTileRect(HDC hdcDest, const RECT *destRect, HDC hdcSrc,
                                 const RECT *srcRect) {
    if (!isDeviceContext(hdcDest) || !destRect || !isDeviceContext(hdcSrc) || !srcRect)
        return EFX_ERR_BAD_ARGUMENT;
    // A tile that is not at least one pixel wide and high would never
    // advance.
    const int64_t tileW = int64_t(srcRect->right) - srcRect->left;
    const Box64 tile = orderedBox(*srcRect);
    if (tileW <= 0 || tile.height() == 0)
        return EFX_ERR_BAD_ARGUMENT;
    // A destination given right-to-left is empty; one given bottom-up covers
    // the rows between its edges, as the top-down one would.
    Box64 dest = orderedBox(*destRect);
    if (destRect->right <= destRect->left)
        return EFX_OK;
    return paintTiles(hdcDest, dest, hdcSrc, srcRect->left, int32_t(tile.top), tileW,
                      tile.height());
}
