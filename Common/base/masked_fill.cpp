#include "../engine/compositing.h"

namespace efx {

// A = destination AND mask keeps the destination where the mask is white and
// is black where it is black; B = (picture rop destination) AND NOT mask is the
// picture where the mask is black and black elsewhere; A OR B is the result.
int32_t maskedTextureFill(HDC dest, int32_t x, int32_t y, int32_t w, int32_t h, HDC picture,
                          int32_t px, int32_t py, HDC mask, int32_t mx, int32_t my, DWORD rop) {
    if (!dest || !picture || !mask)
        return EFX_ERR_BAD_ARGUMENT;
    WorkSurface a, b;
    if (a.createCompatible(dest, w, h) != EFX_OK || b.createCompatible(dest, w, h) != EFX_OK)
        return EFX_ERR_RESOURCE;

    BitBlt(a.dc(), 0, 0, w, h, dest, x, y, SRCCOPY);
    BitBlt(a.dc(), 0, 0, w, h, mask, mx, my, SRCAND);

    if (rop != SRCCOPY)
        BitBlt(b.dc(), 0, 0, w, h, dest, x, y, SRCCOPY);
    BitBlt(b.dc(), 0, 0, w, h, picture, px, py, rop);
    BitBlt(b.dc(), 0, 0, w, h, mask, mx, my, 0x00220326);

    BitBlt(a.dc(), 0, 0, w, h, b.dc(), 0, 0, SRCPAINT);
    BitBlt(dest, x, y, w, h, a.dc(), 0, 0, SRCCOPY);
    return EFX_OK;
}

} // namespace efx
