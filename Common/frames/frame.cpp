// Bevelled frames. Each band of width n is n nested outlines, one pixel
// apart; an outline's top and left sides take the band's first colour, its
// right and bottom sides the second, so the second colour owns three of the
// four corner pixels.
//
// A band stops as soon as its outlines vanish (width or height no longer
// positive), so a huge width costs no more than the rectangle's size, and
// the rectangle still shrinks by the whole width, formed in 64 bits and
// clamped to 32.
#include "frames.h"

#include "../base/arith.h"

#include <algorithm>

namespace efx {
namespace {

struct Visible {
    bool known = false; // false: there is no DC, or it shows nothing
    RECT box{};
};

// PatBlt of (x, y, w, h) cut to the DC's clip box.
void side(HDC dc, const Visible &v, int64_t x, int64_t y, int64_t w, int64_t h) {
    const int64_t l = std::max<int64_t>(x, v.box.left), t = std::max<int64_t>(y, v.box.top);
    const int64_t r = std::min<int64_t>(x + w, v.box.right);
    const int64_t b = std::min<int64_t>(y + h, v.box.bottom);
    if (r > l && b > t)
        PatBlt(dc, int32_t(l), int32_t(t), int32_t(r - l), int32_t(b - t), PATCOPY);
}

int32_t outline(HDC dc, const Visible &v, int64_t l, int64_t t, int64_t w, int64_t h, COLORREF c1,
                COLORREF c2) {
    // An outline wholly outside the clip box paints nothing.
    if (l >= v.box.right || t >= v.box.bottom || l + w <= v.box.left || t + h <= v.box.top)
        return EFX_OK;
    // An outline whose clip box lies wholly inside it paints nothing either.
    if (l + 1 <= v.box.left && t + 1 <= v.box.top && l + w - 1 >= v.box.right &&
        t + h - 1 >= v.box.bottom)
        return EFX_OK;
    HBRUSH light = CreateTrackedSolidBrush(c1, EFX_AT);
    if (!light)
        return EFX_ERR_RESOURCE;
    HBRUSH dark = CreateTrackedSolidBrush(c2, EFX_AT);
    if (!dark) {
        DeleteTrackedObject(light, EFX_AT);
        return EFX_ERR_RESOURCE;
    }
    HGDIOBJ kept = SelectObject(dc, light);
    side(dc, v, l, t, w - 1, 1);
    side(dc, v, l, t, 1, h - 1);
    SelectObject(dc, dark);
    side(dc, v, l + w - 1, t, 1, h);
    side(dc, v, l, t + h - 1, w, 1);
    SelectObject(dc, kept);
    DeleteTrackedObject(light, EFX_AT);
    DeleteTrackedObject(dark, EFX_AT);
    return EFX_OK;
}

// Draws a band of width n in r and shrinks r by n on every side.
int32_t band(HDC dc, const Visible &v, RECT &r, int32_t n, COLORREF c1, COLORREF c2) {
    if (n <= 0)
        return EFX_OK; // a negative width is taken as 0
    if (dc && v.known && !IsRectEmpty(&r)) {
        int64_t l = r.left, t = r.top;
        int64_t w = int64_t(r.right) - r.left, h = int64_t(r.bottom) - r.top;
        for (int32_t k = 0; k < n && w > 0 && h > 0; ++k) {
            const int32_t status = outline(dc, v, l, t, w, h, c1, c2);
            if (status != EFX_OK)
                return status;
            ++l, ++t, w -= 2, h -= 2;
        }
    }
    r.left = addClamped(r.left, n);
    r.top = addClamped(r.top, n);
    r.right = addClamped(r.right, -int64_t(n));
    r.bottom = addClamped(r.bottom, -int64_t(n));
    return EFX_OK;
}

} // namespace

int32_t checkFrameFlags(uint32_t flags) {
    const uint32_t inner = flags & EFX_FRAME_INNER_MASK, outer = flags & EFX_FRAME_OUTER_MASK;
    if (inner != FRAME_RAISED && inner != EFX_FRAME_INNER_SUNKEN)
        return EFX_ERR_BAD_ARGUMENT;
    if (outer != FRAME_RAISED && outer != EFX_FRAME_OUTER_SUNKEN)
        return EFX_ERR_BAD_ARGUMENT;
    return EFX_OK;
}

int32_t drawFrame(HDC dc, const RECT &rect, const FrameBands &f, RECT &inner) {
    COLORREF innerLight = f.innerLight, innerDark = f.innerDark;
    COLORREF outerLight = f.outerLight, outerDark = f.outerDark;
    if ((f.flags & EFX_FRAME_INNER_MASK) == EFX_FRAME_INNER_SUNKEN)
        std::swap(innerLight, innerDark);
    if ((f.flags & EFX_FRAME_OUTER_MASK) == EFX_FRAME_OUTER_SUNKEN)
        std::swap(outerLight, outerDark);

    Visible v;
    if (dc) {
        const int kind = GetClipBox(dc, &v.box);
        if (kind == ERROR)
            return EFX_ERR_BAD_ARGUMENT; // a handle that is not a device context
        v.known = kind != NULLREGION;
    }

    RECT r = rect;
    int32_t status = band(dc, v, r, f.outerWidth, outerLight, outerDark);
    if (status == EFX_OK)
        status = band(dc, v, r, f.middleWidth, f.middleColor, f.middleColor);
    if (status == EFX_OK)
        status = band(dc, v, r, f.innerWidth, innerLight, innerDark);
    inner = r;
    return status;
}

} // namespace efx
