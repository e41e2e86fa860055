// CreatePaintPalette: the palette with which a bitmap record is painted.
#include <efx/display.h>

#include <cstring>

namespace {

#ifdef _WIN32
#define EFXD_WIDE(s) L##s
#else
#define EFXD_WIDE(s) u##s
#endif

const WCHAR kLabel[] = EFXD_WIDE("efxdisplay CreatePaintPalette");

struct PaletteBlock {
    WORD version, count;
    PALETTEENTRY entries[256];
};

PALETTEENTRY entry(int red, int green, int blue) {
    PALETTEENTRY e;
    e.peRed = BYTE(red);
    e.peGreen = BYTE(green);
    e.peBlue = BYTE(blue);
    e.peFlags = 0;
    return e;
}

} // namespace

EFXD_API HPALETTE WINAPI CreatePaintPalette(HDC dc, const EfxImage *rec) {
    if (!dc || GetObjectType(dc) == 0 || CheckImageRecord(rec) != EFXK_OK)
        return nullptr;
    PaletteBlock block;
    std::memset(&block, 0, sizeof block);
    block.version = 0x300;
    if (rec->bitsPerPixel <= 8) {
        // The record's own colours, as PaintImage shows them: through the
        // lookup table when it is in use.
        const BYTE *lut = (rec->flags & EFX_IMAGE_LUT_IN_USE) ? rec->lookupTable : nullptr;
        auto map = [lut](BYTE c) { return lut ? lut[c] : c; };
        const int n = rec->colorCount < 256 ? rec->colorCount : 256;
        for (int i = 0; i < n; ++i) {
            const RGBQUAD &q = rec->palette[i];
            block.entries[i] = entry(map(q.rgbRed), map(q.rgbGreen), map(q.rgbBlue));
        }
        block.count = WORD(n);
    } else {
        // True-colour records: a 6 x 6 x 6 colour cube and 40 greys.
        for (int i = 0; i < 216; ++i)
            block.entries[i] = entry(i / 36 * 51, i / 6 % 6 * 51, i % 6 * 51);
        for (int k = 0; k < 40; ++k) {
            const int grey = (k + 1) * 255 / 41;
            block.entries[216 + k] = entry(grey, grey, grey);
        }
        block.count = 256;
    }
    return CreateTrackedPalette(reinterpret_cast<const LOGPALETTE *>(&block), __LINE__, kLabel);
}
