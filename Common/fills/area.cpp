// The pieces every fill shares: ordered boxes, the visible part of an area,
// and PatBlt cut to it.
#include "fills.h"

#include <algorithm>

namespace efx {

int32_t clamp32(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

Box64 orderedBox(const RECT &r) {
    Box64 b;
    b.left = std::min<int64_t>(r.left, r.right);
    b.right = std::max<int64_t>(r.left, r.right);
    b.top = std::min<int64_t>(r.top, r.bottom);
    b.bottom = std::max<int64_t>(r.top, r.bottom);
    return b;
}

Box64 intersect(const Box64 &a, const Box64 &b) {
    Box64 r;
    r.left = std::max(a.left, b.left);
    r.top = std::max(a.top, b.top);
    r.right = std::min(a.right, b.right);
    r.bottom = std::min(a.bottom, b.bottom);
    if (r.empty())
        r = Box64{};
    return r;
}

bool visiblePart(HDC dc, const Box64 &area, Box64 &visible) {
    visible = Box64{};
    RECT clip{};
    const int kind = GetClipBox(dc, &clip);
    if (kind == ERROR)
        return false;
    if (kind != NULLREGION)
        visible = intersect(area, orderedBox(clip));
    return true;
}

void patBltWithin(HDC dc, const Box64 &visible, int64_t x, int64_t y, int64_t w, int64_t h,
                  DWORD rop) {
    if (w <= 0 || h <= 0)
        return;
    const Box64 piece = intersect(visible, Box64{x, y, x + w, y + h});
    if (piece.empty())
        return;
    // Inside the visible box, which lies within the DC's 32-bit clip box.
    PatBlt(dc, int32_t(piece.left), int32_t(piece.top), int32_t(piece.width()),
           int32_t(piece.height()), rop);
}

} // namespace efx
