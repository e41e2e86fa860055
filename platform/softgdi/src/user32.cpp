// USER32's rectangle helpers. Coordinates wrap around as 32-bit two's
// complement values do on Windows, computed without signed overflow.
#include <softgdi/api.h>

#include <algorithm>

namespace {

// Unsigned addition wraps by definition: 2147483647 + 1 gives -2147483648.
LONG wrapAdd(LONG a, int b) {
    return LONG(uint32_t(a) + uint32_t(b));
}
LONG wrapSub(LONG a, int b) {
    return LONG(uint32_t(a) - uint32_t(b));
}
// Zero and negative extents both count as empty, so a rectangle with reversed edges is empty too.
bool empty(const RECT &r) {
    return r.right <= r.left || r.bottom <= r.top;
}

} // namespace

// Stores the edges as given, without sorting reversed ones.
SG_API BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (!rect)
        return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

SG_API BOOL WINAPI SetRectEmpty(LPRECT rect) {
    if (!rect)
        return FALSE;
    *rect = RECT{0, 0, 0, 0};
    return TRUE;
}

SG_API BOOL WINAPI OffsetRect(LPRECT rect, int dx, int dy) {
    if (!rect)
        return FALSE;
    rect->left = wrapAdd(rect->left, dx);
    rect->right = wrapAdd(rect->right, dx);
    rect->top = wrapAdd(rect->top, dy);
    rect->bottom = wrapAdd(rect->bottom, dy);
    return TRUE;
}

// Negative amounts shrink and may cross the edges: left 0 and right 10 with dx -6 become 6 and 4,
// which is then empty.
SG_API BOOL WINAPI InflateRect(LPRECT rect, int dx, int dy) {
    if (!rect)
        return FALSE;
    rect->left = wrapSub(rect->left, dx);
    rect->right = wrapAdd(rect->right, dx);
    rect->top = wrapSub(rect->top, dy);
    rect->bottom = wrapAdd(rect->bottom, dy);
    return TRUE;
}

SG_API BOOL WINAPI IntersectRect(LPRECT out, const RECT *a, const RECT *b) {
    if (!out || !a || !b)
        return FALSE;
    // Computed in full before `out` is written, so `out` may be one of the inputs. Rectangles that
    // only touch, such as [0, 10) and [10, 20), give an empty result.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (empty(*a) || empty(*b) || empty(r)) {
        *out = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *out = r;
    return TRUE;
}

SG_API BOOL WINAPI UnionRect(LPRECT out, const RECT *a, const RECT *b) {
    if (!out || !a || !b)
        return FALSE;
    const bool ea = empty(*a), eb = empty(*b);
    if (ea && eb) {
        *out = RECT{0, 0, 0, 0};
        return FALSE;
    }
    // An empty rectangle is left out wherever it lies, so its coordinates never stretch the union.
    if (ea) {
        *out = *b;
        return TRUE;
    }
    if (eb) {
        *out = *a;
        return TRUE;
    }
    *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
    return TRUE;
}

// A null pointer counts as empty and gives TRUE.
SG_API BOOL WINAPI IsRectEmpty(const RECT *rect) {
    return !rect || empty(*rect) ? TRUE : FALSE;
}

// Compares coordinates only, so two empty rectangles at different places are not equal.
SG_API BOOL WINAPI EqualRect(const RECT *a, const RECT *b) {
    if (!a || !b)
        return FALSE;
    return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom
               ? TRUE
               : FALSE;
}

// Left and top edges are inside, right and bottom outside: (10, 10) is not in 0, 0, 10, 10. No
// point lies in an empty rectangle.
SG_API BOOL WINAPI PtInRect(const RECT *rect, POINT pt) {
    if (!rect)
        return FALSE;
    return pt.x >= rect->left && pt.x < rect->right && pt.y >= rect->top && pt.y < rect->bottom
               ? TRUE
               : FALSE;
}
