#include "../engine/compositing.h"

namespace efx {

int32_t MaskedFillImages::create(HDC dest, int32_t w, int32_t h) {
    if (a.createCompatible(dest, w, h) != EFX_OK || b.createCompatible(dest, w, h) != EFX_OK) {
        a.release();
        return EFX_ERR_RESOURCE;
    }
    return EFX_OK;
}

// A = destination AND mask keeps the destination where the mask is white and
// is black where it is black; B = (picture rop destination) AND NOT mask is the
// picture where the mask is black and black elsewhere; A OR B is the result.
int32_t maskedTextureFill(MaskedFillImages &images, HDC dest, int32_t x, int32_t y, int32_t w,
                          int32_t h, HDC picture, int32_t px, int32_t py, HDC mask, int32_t mx,
                          int32_t my, DWORD rop) {
    if (!dest || !picture || !mask || !images.a.dc() || !images.b.dc())
        return EFX_ERR_BAD_ARGUMENT;
    HDC a = images.a.dc(), b = images.b.dc();
    BitBlt(a, 0, 0, w, h, dest, x, y, SRCCOPY);
    BitBlt(a, 0, 0, w, h, mask, mx, my, SRCAND);

    if (rop != SRCCOPY)
        BitBlt(b, 0, 0, w, h, dest, x, y, SRCCOPY);
    BitBlt(b, 0, 0, w, h, picture, px, py, rop);
    BitBlt(b, 0, 0, w, h, mask, mx, my, 0x00220326);

    BitBlt(a, 0, 0, w, h, b, 0, 0, SRCPAINT);
    BitBlt(dest, x, y, w, h, a, 0, 0, SRCCOPY);
    return EFX_OK;
}

int32_t maskedTextureFill(HDC dest, int32_t x, int32_t y, int32_t w, int32_t h, HDC picture,
                          int32_t px, int32_t py, HDC mask, int32_t mx, int32_t my, DWORD rop) {
    if (!dest || !picture || !mask)
        return EFX_ERR_BAD_ARGUMENT;
    MaskedFillImages images;
    if (images.create(dest, w, h) != EFX_OK)
        return EFX_ERR_RESOURCE;
    return maskedTextureFill(images, dest, x, y, w, h, picture, px, py, mask, mx, my, rop);
}

} // namespace efx
