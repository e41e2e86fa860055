// Painting a bitmap record with a transition: the visible rectangle, the
// memory DC the display library paints the record into, the transparent
// colour in the record's terms, and the effect frame.
#include "bitmap_paint.h"

#include "compositing.h"

#include "../base/arith.h"

#include <efx/display.h>

namespace efx {
namespace {

constexpr RECT kEmpty{0, 0, 0, 0};

bool isEmpty(const RECT &r) {
    return r.right <= r.left || r.bottom <= r.top;
}

RECT normalised(const RECT &r) {
    return RECT{minInt(r.left, r.right), minInt(r.top, r.bottom), maxInt(r.left, r.right),
                maxInt(r.top, r.bottom)};
}

// The common part of two rectangles, as IntersectRect: a rectangle whose
// right (bottom) edge is not beyond its left (top) one is empty.
RECT meet(const RECT &a, const RECT &b) {
    if (isEmpty(a) || isEmpty(b))
        return kEmpty;
    const RECT m{maxInt(a.left, b.left), maxInt(a.top, b.top), minInt(a.right, b.right),
                 minInt(a.bottom, b.bottom)};
    return isEmpty(m) ? kEmpty : m;
}

// One axis of the mapping of Q into R: source edges s0, s1 (S, possibly
// reversed), the clip's edges q0 <= q1 (inside S), destination edges r0, r1
// (possibly reversed). Columns are measured from the near edge and rounded
// up; rows, as the records count them, from the far edge. False when
// nothing of Q lands.
bool mapAxis(int64_t s0, int64_t s1, int64_t q0, int64_t q1, int64_t r0, int64_t r1, bool rows,
             int64_t *a, int64_t *b) {
    const int64_t sw = s1 - s0, dw = r1 - r0;
    if (sw == 0 || dw == 0)
        return false;
    const bool mirrored = (sw < 0) != (dw < 0);
    const int64_t sn0 = sw < 0 ? s1 : s0, sn1 = sw < 0 ? s0 : s1;
    const int64_t rn0 = dw < 0 ? r1 : r0, rn1 = dw < 0 ? r0 : r1;
    const int64_t extentS = sn1 - sn0, extentR = rn1 - rn0;
    int64_t lo = q0 > sn0 ? q0 : sn0, hi = q1 < sn1 ? q1 : sn1;
    if (hi <= lo)
        return false;
    if (mirrored) {
        const int64_t flippedLo = sn0 + sn1 - hi;
        hi = sn0 + sn1 - lo;
        lo = flippedLo;
    }
    if (rows) {
        *a = rn1 - ceilMulDiv(sn1 - lo, extentR, extentS);
        *b = rn1 - ceilMulDiv(sn1 - hi, extentR, extentS);
    } else {
        *a = rn0 + ceilMulDiv(lo - sn0, extentR, extentS);
        *b = rn0 + ceilMulDiv(hi - sn0, extentR, extentS);
    }
    return *b > *a;
}

// The transparent colour in the terms of the memory DC the record was
// painted into: through the record's lookup table when it is in use (a
// palette index first read from the record's palette), else, for indexed
// records, the index of the nearest entry of the painting palette.
COLORREF recordKeyColor(const EfxImage &rec, HPALETTE palette, COLORREF key) {
    if ((rec.flags & EFX_IMAGE_LUT_IN_USE) && rec.lookupTable) {
        BYTE red = GetRValue(key), green = GetGValue(key), blue = GetBValue(key);
        if (key & EFX_KEY_PALETTE_INDEX) {
            RGBQUAD entry;
            if (GetImagePaletteColors(&rec, int(key & 0xFF), 1, &entry) <= 0)
                return key;
            red = entry.rgbRed, green = entry.rgbGreen, blue = entry.rgbBlue;
        }
        const BYTE *lut = rec.lookupTable;
        return RGB(lut[red], lut[green], lut[blue]);
    }
    if (rec.bitsPerPixel <= 8 && (key >> 24) == 0 && palette) {
        PALETTEENTRY entries[256];
        const int n = GetPaletteColors(palette, 0, 256, entries);
        if (n > 0) {
            const int index =
                FindNearestPaletteIndex(entries, n, GetRValue(key), GetGValue(key), GetBValue(key));
            if (index >= 0)
                return EFX_KEY_PALETTE_INDEX | COLORREF(index);
        }
    }
    return key;
}

} // namespace

int64_t ceilMulDiv(int64_t a, int64_t b, int64_t c) {
    const uint64_t magnitude = uint64_t(a < 0 ? -a : a) * uint64_t(b);
    const uint64_t quotient = magnitude / uint64_t(c);
    if (a < 0)
        return -int64_t(quotient); // ceil(-m / c) = -floor(m / c)
    return int64_t(quotient + (magnitude % uint64_t(c) != 0 ? 1 : 0));
}

RECT visibleDestination(const RECT &s, const RECT &q, const RECT &r, const RECT &d) {
    int64_t x0, x1, y0, y1;
    if (isEmpty(q) ||
        !mapAxis(s.left, s.right, q.left, q.right, r.left, r.right, false, &x0, &x1) ||
        !mapAxis(s.top, s.bottom, q.top, q.bottom, r.top, r.bottom, true, &y0, &y1))
        return kEmpty;
    // The mapped edges lie between R's edges, so they fit 32 bits.
    return meet(d, RECT{LONG(x0), LONG(y0), LONG(x1), LONG(y1)});
}

bool destinationClip(HDC hdc, const RECT *destClipRect, const RECT &destRect, RECT *d) {
    RECT box;
    const int kind = GetClipBox(hdc, &box);
    if (kind == NULLREGION)
        return false;
    if (kind == ERROR)
        *d = destClipRect ? *destClipRect : normalised(destRect);
    else
        *d = destClipRect ? meet(normalised(box), *destClipRect) : normalised(box);
    return true;
}

int32_t paintBitmapRecord(HDC hdc, const EfxImage &rec, const RECT *srcRect,
                          const RECT *srcClipRect, const RECT &destRect, const RECT *destClipRect,
                          const TransitionArgs &t) {
    RECT d;
    if (!destinationClip(hdc, destClipRect, destRect, &d))
        return EFX_OK; // an empty clip region: nothing can be seen
    RECT s = srcRect ? *srcRect : RECT{0, 0, rec.width, rec.height};
    RECT q = srcClipRect ? meet(normalised(s), *srcClipRect) : normalised(s);
    if (isEmpty(q))
        return EFX_OK;
    if (rec.rowOrder != EFX_IMAGE_TOP_DOWN) {
        int32_t converted = ConvertRectRowOrder(&rec, EFX_IMAGE_TOP_DOWN, &q);
        if (converted == EFXK_OK)
            converted = ConvertRectRowOrder(&rec, EFX_IMAGE_TOP_DOWN, &s);
        if (converted != EFXK_OK)
            return converted;
    }
    const RECT v = visibleDestination(s, q, destRect, d);
    if (isEmpty(v))
        return EFX_OK;
    const int32_t vw = v.right - v.left, vh = v.bottom - v.top;

    WorkSurface work;
    if (work.createCompatible(hdc, vw, vh) != EFX_OK)
        return EFX_ERR_RESOURCE;
    // Pixels of V the record does not paint (outside the image, or at an
    // edge whose source pixel the clip leaves out) keep what the destination
    // shows, so the transition changes nothing there.
    BitBlt(work.dc(), 0, 0, vw, vh, hdc, v.left, v.top, SRCCOPY);
    const int keptStretchMode = SetStretchBltMode(hdc, COLORONCOLOR);

    // The painting palette: the display library's, which this call owns, or
    // with colour matching on (mode flag 4) the one selected in the DC.
    const DWORD modeFlags = GetDisplayModeFlags();
    HPALETTE palette = nullptr;
    bool ownsPalette = false;
    int32_t status = EFX_OK;
    if (!(modeFlags & EFX_DISPLAY_DITHER)) {
        palette = CreatePaintPalette(hdc, &rec);
        ownsPalette = palette != nullptr;
        // A record the display library refuses is left to PaintImage, which
        // reports it; a valid one without its palette is a failed creation.
        if (!palette && CheckImageRecord(&rec) == EFXK_OK)
            status = EFX_ERR_RESOURCE;
    } else {
        status = currentPalette(hdc, palette);
    }
    HPALETTE previousPalette = nullptr;
    if (status == EFX_OK && palette) {
        previousPalette = SelectPalette(work.dc(), palette, TRUE);
        RealizePalette(work.dc());
    }

    if (status == EFX_OK) {
        // R placed so that V's corner is the memory DC's origin.
        const RECT dst{addClamped(destRect.left, -int64_t(v.left)),
                       addClamped(destRect.top, -int64_t(v.top)),
                       addClamped(destRect.right, -int64_t(v.left)),
                       addClamped(destRect.bottom, -int64_t(v.top))};
        const RECT clip{0, 0, vw, vh};
        status = PaintImage(work.dc(), &rec, srcRect, srcClipRect, &dst, &clip, SRCCOPY);
        SetDisplayModeFlags(0xFFFFFFFFu, modeFlags);
    }
    if (status == EFX_OK) {
        const COLORREF key = t.useKeyColor ? recordKeyColor(rec, palette, t.keyColor) : t.keyColor;
        status = K_EfxEffectBlt(hdc, v.left, v.top, vw, vh, work.dc(), 0, 0, t.effectCode, t.grain,
                                t.delayMs, t.waveAmplitude, t.waveCycles, t.passIndex, t.passCount,
                                t.useKeyColor, key, t.bandWidth, t.bandColor, t.dwRop);
    }

    if (previousPalette)
        SelectPalette(work.dc(), previousPalette, FALSE);
    if (ownsPalette)
        DeleteTrackedObject(palette, EFX_AT);
    work.release();
    if (keptStretchMode)
        SetStretchBltMode(hdc, keptStretchMode);
    return status;
}

} // namespace efx
