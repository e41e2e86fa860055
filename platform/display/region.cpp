// CreateImageRegionForRect: the part of a destination rectangle that shows
// pixels of a bitmap record, as PaintImage maps them.
#include <efx/display.h>

#include <cstdint>

namespace {

#ifdef _WIN32
#define EFXD_WIDE(s) L##s
#else
#define EFXD_WIDE(s) u##s
#endif

const WCHAR kLabel[] = EFXD_WIDE("efxdisplay CreateImageRegionForRect");

constexpr int64_t kMaxExtent = int64_t(1) << 30;

// Smallest i in [0, n] for which `holds(i)` is true, `holds` being false
// then true along [0, n).
template <class Pred> int64_t firstTrue(int64_t n, Pred holds) {
    int64_t lo = 0, hi = n;
    while (lo < hi) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (holds(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// The destination coordinates [*begin, *end) on one axis whose sampled source
// coordinate (the nearest-pixel rule of PaintImage) lies in [0, limit).
// False for an extent beyond 2^30.
bool visibleSpan(LONG s0, LONG s1, LONG d0, LONG d1, int64_t limit, int64_t *begin, int64_t *end) {
    const int64_t sw = int64_t(s1) - s0, dw = int64_t(d1) - d0;
    if (sw < -kMaxExtent || sw > kMaxExtent || dw < -kMaxExtent || dw > kMaxExtent)
        return false;
    *begin = *end = 0;
    if (sw == 0 || dw == 0)
        return true;
    const int64_t sourceStart = sw < 0 ? s1 : s0, sourceExtent = sw < 0 ? -sw : sw;
    const int64_t destStart = dw < 0 ? d1 : d0, destExtent = dw < 0 ? -dw : dw;
    const bool mirrored = (sw < 0) != (dw < 0);
    auto sample = [&](int64_t i) {
        int64_t j = (2 * i + 1) * sourceExtent / (2 * destExtent);
        return sourceStart + (mirrored ? sourceExtent - 1 - j : j);
    };
    int64_t first, last;
    if (!mirrored) {
        first = firstTrue(destExtent, [&](int64_t i) { return sample(i) >= 0; });
        last = firstTrue(destExtent, [&](int64_t i) { return sample(i) >= limit; });
    } else {
        first = firstTrue(destExtent, [&](int64_t i) { return sample(i) < limit; });
        last = firstTrue(destExtent, [&](int64_t i) { return sample(i) < 0; });
    }
    if (last > first) {
        *begin = destStart + first;
        *end = destStart + last;
    }
    return true;
}

} // namespace

EFXD_API int WINAPI CreateImageRegionForRect(const EfxImage *rec, const RECT *src, const RECT *dst,
                                             HRGN *region, BOOL *owned) {
    if (region)
        *region = nullptr;
    if (owned)
        *owned = FALSE;
    if (!dst || !region || !owned || CheckImageRecord(rec) != EFXK_OK)
        return EFXK_ERR_BAD_ARGUMENT;
    RECT s = src ? *src : RECT{0, 0, rec->width, rec->height};
    if (ConvertRectRowOrder(rec, EFX_IMAGE_TOP_DOWN, &s) != EFXK_OK)
        return EFXK_ERR_BAD_ARGUMENT;
    int64_t x0, x1, y0, y1;
    if (!visibleSpan(s.left, s.right, dst->left, dst->right, rec->width, &x0, &x1) ||
        !visibleSpan(s.top, s.bottom, dst->top, dst->bottom, rec->height, &y0, &y1))
        return EFXK_ERR_BAD_ARGUMENT;
    if (x1 <= x0 || y1 <= y0)
        x0 = x1 = y0 = y1 = 0;
    // Every span lies inside the destination rectangle, so it fits 32 bits.
    HRGN made = CreateTrackedRectRegion(int(x0), int(y0), int(x1), int(y1), __LINE__, kLabel);
    if (!made)
        return EFXK_ERR_RESOURCE;
    *region = made;
    *owned = TRUE;
    return EFXK_OK;
}
