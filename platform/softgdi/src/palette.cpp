// Logical palettes and the colours a DC shows.
//
// The colours a surface can show are those of its format: every colour on 24
// and 32 bits per pixel, the entries of its colour table on 1 and 8 bits (a
// DIB's own table, or the device table of a device bitmap). A DC's selected
// palette gives PALETTEINDEX colours their meaning on surfaces without a
// table. Realizing a palette therefore changes no pixel: it reports how many
// logical entries the surface shows, and colour matching (GetNearestColor)
// is the very mapping drawing uses.
#include "core.h"
#include "gdiobjects.h"
#include "surface.h"

#include <softgdi/api.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace sg {

// GetObjectW of a palette reports its entry count as a WORD.
int Palette::describe(int size, void *out) const {
    if (!out)
        return int(sizeof(WORD));
    if (size < int(sizeof(WORD)))
        return 0;
    WORD n = WORD(entries.size());
    std::memcpy(out, &n, sizeof n);
    return int(sizeof n);
}

namespace {

const Palette *selectedPalette(const Dc &dc) {
    if (dc.st.palette)
        return dc.st.palette.get();
    const Object *stock = stockObject(DEFAULT_PALETTE);
    return stock && stock->kind == Kind::Palette ? static_cast<const Palette *>(stock) : nullptr;
}

// Nearest entry by squared distance in RGB; the lowest index wins a tie.
size_t nearestEntry(const std::vector<PALETTEENTRY> &entries, COLORREF color) {
    const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    size_t best = 0;
    long bestDistance = -1;
    for (size_t i = 0; i < entries.size(); ++i) {
        long dr = entries[i].peRed - r, dg = entries[i].peGreen - g, db = entries[i].peBlue - b;
        long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
            if (d == 0)
                break;
        }
    }
    return best;
}

} // namespace

} // namespace sg

using namespace sg;

namespace {
constexpr DWORD kErrorInvalidParameter = 87;
}

SG_API HPALETTE WINAPI CreatePalette(const LOGPALETTE *palette) {
    if (!palette || palette->palNumEntries == 0) {
        SetLastError(kErrorInvalidParameter);
        return nullptr;
    }
    auto *pal = new (std::nothrow) Palette;
    if (!pal)
        return nullptr;
    try {
        pal->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    } catch (...) {
        delete pal;
        return nullptr;
    }
    return static_cast<HPALETTE>(registerObject(pal));
}

// Selects a logical palette (as a foreground or background palette) and
// returns the previous one.
SG_API HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE palette, BOOL background) {
    DcLock dc(hdc);
    Ref<Palette> pal = lookupAs<Palette>(palette);
    if (!dc || !pal)
        return nullptr;
    const Palette *previous = selectedPalette(*dc);
    HPALETTE result = previous ? static_cast<HPALETTE>(previous->handle.load()) : nullptr;
    dc->st.palette = Ref<Palette>(pal);
    dc->st.paletteBackground = background != FALSE;
    return result;
}

// The number of logical entries the surface shows: all of them on 24 and 32
// bits per pixel, at most the colour table's size on indexed surfaces.
SG_API UINT WINAPI RealizePalette(HDC hdc) {
    DcLock dc(hdc);
    if (!dc)
        return UINT(GDI_ERROR);
    const Palette *pal = selectedPalette(*dc);
    size_t n = pal ? pal->entries.size() : 0;
    if (dc->st.bitmap && dc->surface().bitsPerPixel <= 8)
        n = std::min<size_t>(n, size_t(1) << dc->surface().bitsPerPixel);
    return UINT(n);
}

// Palettes and brushes can be unrealized (a brush's origin is re-read at its
// next use anyway; a palette is matched afresh on every use).
SG_API BOOL WINAPI UnrealizeObject(HGDIOBJ obj) {
    return lookup(obj, Kind::Palette) || lookup(obj, Kind::Brush) ? TRUE : FALSE;
}

SG_API COLORREF WINAPI GetNearestColor(HDC hdc, COLORREF color) {
    DcLock dc(hdc);
    if (!dc || !dc->st.bitmap)
        return CLR_INVALID;
    const Bitmap &bm = dc->surface();
    return colorOfRaw(bm, dcRawOfColor(*dc, color));
}

// PALETTEINDEX colours name their index; any other colour is matched by its
// red, green and blue.
SG_API UINT WINAPI GetNearestPaletteIndex(HPALETTE palette, COLORREF color) {
    Ref<Palette> pal = lookupAs<Palette>(palette);
    if (!pal || pal->entries.empty())
        return CLR_INVALID;
    if ((color >> 24) == 0x01) {
        UINT index = color & 0xFFFF;
        return index < pal->entries.size() ? index : CLR_INVALID;
    }
    return UINT(nearestEntry(pal->entries, color & 0x00FFFFFF));
}

// With a null `entries` returns the palette's size; else copies the entries
// from `start` that exist (up to `count`) and returns how many it copied.
SG_API UINT WINAPI GetPaletteEntries(HPALETTE palette, UINT start, UINT count,
                                     LPPALETTEENTRY entries) {
    Ref<Palette> pal = lookupAs<Palette>(palette);
    if (!pal)
        return 0;
    const size_t size = pal->entries.size();
    if (!entries)
        return UINT(size);
    if (start >= size)
        return 0;
    const size_t n = std::min<size_t>(count, size - start);
    std::memcpy(entries, pal->entries.data() + start, n * sizeof(PALETTEENTRY));
    return UINT(n);
}

SG_API UINT WINAPI SetPaletteEntries(HPALETTE palette, UINT start, UINT count,
                                     const PALETTEENTRY *entries) {
    Ref<Palette> pal = lookupAs<Palette>(palette);
    if (!pal || !entries || pal->stock)
        return 0;
    const size_t size = pal->entries.size();
    if (start >= size)
        return 0;
    const size_t n = std::min<size_t>(count, size - start);
    std::memcpy(pal->entries.data() + start, entries, n * sizeof(PALETTEENTRY));
    return UINT(n);
}
