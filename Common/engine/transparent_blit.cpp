// The transparent blit: a mask of the source pixels that show the key colour,
// then the masked texture fill.
#include "compositing.h"

#include <efx/display.h>

namespace efx {

// Read without writing the DC: the source DC may be shared with other
// threads painting from it, and the library writes no state of a DC it does
// not paint into.
int32_t currentPalette(HDC dc, HPALETTE &current) {
    current = static_cast<HPALETTE>(GetCurrentObject(dc, OBJ_PAL));
    return EFX_OK;
}

namespace {

// The colour the work DC really shows for a plain colour: a 1 x 1 image of
// it painted through the display library, with colour matching (mode flag 4)
// off, and read back. The work copy's pixel (0, 0) is put back afterwards.
// A working object that cannot be made gives EFX_ERR_RESOURCE (or the
// display library's status).
int32_t matchColor(HDC work, COLORREF &color) {
    EfxImage image{};
    int32_t r = CreateImage(&image, int(sizeof image), EFX_IMAGE_MEMORY_CONVENTIONAL, 1, 1, 24,
                            EFX_IMAGE_ORDER_BGR, EFX_IMAGE_TOP_DOWN);
    if (r != EFX_OK)
        return r;
    SetImagePixel(&image, 0, 0, color);
    HPALETTE palette = nullptr;
    r = currentPalette(work, palette);
    if (r != EFX_OK) {
        FreeImage(&image);
        return r;
    }
    const COLORREF kept = GetPixel(work, 0, 0);
    HPALETTE previous = palette ? SelectPalette(work, palette, TRUE) : nullptr;
    if (palette)
        RealizePalette(work);
    const DWORD flags = SetDisplayModeFlags(EFX_DISPLAY_DITHER, 0);
    const RECT one{0, 0, 1, 1};
    r = PaintImage(work, &image, &one, nullptr, &one, nullptr, SRCCOPY);
    SetDisplayModeFlags(EFX_DISPLAY_DITHER, flags);
    FreeImage(&image);
    if (r == EFX_OK) {
        const COLORREF shown = GetPixel(work, 0, 0);
        if (shown != CLR_INVALID)
            color = shown;
    }
    SetPixel(work, 0, 0, kept);
    if (previous)
        SelectPalette(work, previous, TRUE);
    return r;
}

// A tracked palette holding the entries of `palette`: EFX_OK with the copy
// (null for a palette without entries), or EFX_ERR_RESOURCE.
int32_t copyPalette(HPALETTE palette, HPALETTE &copy) {
    copy = nullptr;
    const UINT count = GetPaletteEntries(palette, 0, 0, nullptr);
    if (count == 0 || count > 256)
        return EFX_OK;
    struct {
        WORD version, count;
        PALETTEENTRY entries[256];
    } log{0x300, WORD(count), {}};
    if (GetPaletteEntries(palette, 0, count, log.entries) != count)
        return EFX_OK;
    copy = CreateTrackedPalette(reinterpret_cast<const LOGPALETTE *>(&log), EFX_AT);
    return copy ? EFX_OK : EFX_ERR_RESOURCE;
}

} // namespace

int32_t transparentBlit(HDC dest, int32_t x, int32_t y, int32_t w, int32_t h, HDC src, int32_t sx,
                        int32_t sy, COLORREF keyColor, DWORD rop) {
    if (!dest || !src)
        return EFX_ERR_BAD_ARGUMENT;

    WorkSurface mask;
    if (mask.create(dest, [&] { return CreateTrackedBitmap(w, h, 1, 1, nullptr, EFX_AT); }) !=
        EFX_OK)
        return EFX_ERR_RESOURCE;

    {
        HDC display = CreateTrackedDC(EFX_WIDE("DISPLAY"), nullptr, nullptr, nullptr, EFX_AT);
        if (!display)
            return EFX_ERR_RESOURCE;
        WorkSurface work;
        const int32_t made =
            work.create(dest, [&] { return CreateTrackedCompatibleBitmap(display, w, h, EFX_AT); });
        if (made != EFX_OK) {
            DeleteTrackedDC(display, EFX_AT);
            return EFX_ERR_RESOURCE;
        }

        // A palette-index key is read through a copy of the source's
        // palette: the source's own palette object is never selected into
        // the work DC, so threads painting from one source share no object
        // that any of them changes.
        HPALETTE previousPalette = nullptr;
        HPALETTE paletteCopy = nullptr;
        int32_t r = EFX_OK;
        if (keyColor & EFX_KEY_PALETTE_INDEX) {
            HPALETTE sourcePalette = nullptr;
            r = currentPalette(src, sourcePalette);
            if (r == EFX_OK && sourcePalette)
                r = copyPalette(sourcePalette, paletteCopy);
            if (r == EFX_OK && paletteCopy) {
                previousPalette = SelectPalette(work.dc(), paletteCopy, TRUE);
                RealizePalette(work.dc());
            }
        }
        auto releaseCopy = [&] {
            if (previousPalette)
                SelectPalette(work.dc(), previousPalette, TRUE);
            previousPalette = nullptr;
            if (paletteCopy)
                DeleteTrackedObject(paletteCopy, EFX_AT);
            paletteCopy = nullptr;
        };
        if (r == EFX_OK) {
            BitBlt(work.dc(), 0, 0, w, h, src, sx, sy, SRCCOPY);
            if ((keyColor >> 24) == 0)
                r = matchColor(work.dc(), keyColor);
        }
        if (r != EFX_OK) {
            releaseCopy();
            work.release();
            DeleteTrackedDC(display, EFX_AT);
            return r;
        }

        // Source pixels of the background colour become white (1) in the
        // mask, all others black (0).
        const COLORREF keptBk = SetBkColor(work.dc(), keyColor);
        BitBlt(mask.dc(), 0, 0, w, h, work.dc(), 0, 0, SRCCOPY);
        SetBkColor(work.dc(), keptBk);

        releaseCopy();
        work.release();
        DeleteTrackedDC(display, EFX_AT);
    }

    return maskedTextureFill(dest, x, y, w, h, src, sx, sy, mask.dc(), 0, 0, rop);
}

} // namespace efx
