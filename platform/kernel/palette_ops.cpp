// Palette reads of bitmap records and GDI palettes, and the nearest-entry
// search the library uses to turn a colour into a palette index.
#include "nearest.h"

#include <algorithm>

using namespace efxk;

EFXK_API int WINAPI GetImagePaletteColors(const EfxImage *rec, int index, int count, RGBQUAD *out) {
    if (!out || index < 0 || count <= 0 || CheckImageRecord(rec) != EFXK_OK ||
        rec->bitsPerPixel > 8 || !rec->palette || index >= rec->colorCount)
        return 0;
    const int n = std::min(count, rec->colorCount - index);
    std::copy(rec->palette + index, rec->palette + index + n, out);
    return n;
}

EFXK_API int WINAPI GetPaletteColors(HPALETTE palette, int first, int count, PALETTEENTRY *out) {
    if (!palette || first < 0 || count < 0 || (out && count == 0))
        return 0;
    return int(GetPaletteEntries(palette, UINT(first), UINT(count), out));
}

EFXK_API int WINAPI FindNearestPaletteIndex(const PALETTEENTRY *entries, int count, int red,
                                            int green, int blue) {
    if (!entries || count <= 0)
        return EFXK_ERR_BAD_ARGUMENT;
    return nearestEntry(entries, count, red, green, blue);
}
