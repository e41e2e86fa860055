// Value wrapper over pixman's 32-bit region: the rectangle algebra behind
// HRGN objects and DC clipping.
#pragma once

#include <pixman.h>
#include <softgdi/types.h>

#include <utility>

namespace sg {

class PixRegion {
  public:
    PixRegion() { pixman_region32_init(&r_); }
    // From the box's corners directly: right - left may not fit an int.
    explicit PixRegion(const RECT &rc) {
        if (rc.right > rc.left && rc.bottom > rc.top) {
            const pixman_box32_t box{rc.left, rc.top, rc.right, rc.bottom};
            pixman_region32_init_rects(&r_, &box, 1);
        } else {
            pixman_region32_init(&r_);
        }
    }
    PixRegion(const PixRegion &o) {
        pixman_region32_init(&r_);
        pixman_region32_copy(&r_, const_cast<pixman_region32_t *>(&o.r_));
    }
    PixRegion &operator=(const PixRegion &o) {
        if (this != &o)
            pixman_region32_copy(&r_, const_cast<pixman_region32_t *>(&o.r_));
        return *this;
    }
    ~PixRegion() { pixman_region32_fini(&r_); }
    // Exchanges the contents without copying rectangles (pixman's region is
    // a plain struct of extents and a pointer to heap or static data).
    void swap(PixRegion &o) noexcept { std::swap(r_, o.r_); }

    pixman_region32_t *raw() { return &r_; }
    const pixman_region32_t *raw() const { return &r_; }
    pixman_region32_t *mut() const { return const_cast<pixman_region32_t *>(&r_); }

    bool empty() const { return !pixman_region32_not_empty(mut()); }
    RECT box() const {
        const pixman_box32_t *b = pixman_region32_extents(mut());
        return RECT{b->x1, b->y1, b->x2, b->y2};
    }
    int rectCount() const { return pixman_region32_n_rects(mut()); }
    const pixman_box32_t *rects(int *count) const {
        return pixman_region32_rectangles(mut(), count);
    }
    // NULLREGION, SIMPLEREGION or COMPLEXREGION.
    int type() const {
        int n = rectCount();
        return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
    }
    void intersectRect(const RECT &rc) {
        if (rc.right <= rc.left || rc.bottom <= rc.top) {
            pixman_region32_clear(&r_);
            return;
        }
        PixRegion box(rc);
        pixman_region32_intersect(&r_, &r_, box.raw());
    }
    void intersect(const PixRegion &o) { pixman_region32_intersect(&r_, &r_, o.mut()); }
    void unite(const PixRegion &o) { pixman_region32_union(&r_, &r_, o.mut()); }
    void subtract(const PixRegion &o) { pixman_region32_subtract(&r_, &r_, o.mut()); }
    void translate(int dx, int dy) { pixman_region32_translate(&r_, dx, dy); }
    bool contains(int x, int y) const {
        return pixman_region32_contains_point(mut(), x, y, nullptr) != 0;
    }

  private:
    pixman_region32_t r_;
};

// out = x combined with y by `mode` (RGN_AND, RGN_OR, RGN_XOR or RGN_DIFF),
// read in place: out may be neither of them.
inline void combineAreas(pixman_region32_t *out, pixman_region32_t *x, pixman_region32_t *y,
                         int mode) {
    switch (mode) {
    case RGN_AND:
        pixman_region32_intersect(out, x, y);
        break;
    case RGN_OR:
        pixman_region32_union(out, x, y);
        break;
    case RGN_XOR: {
        PixRegion yx;
        pixman_region32_subtract(out, x, y);
        pixman_region32_subtract(yx.raw(), y, x);
        pixman_region32_union(out, out, yx.raw());
        break;
    }
    default: // RGN_DIFF
        pixman_region32_subtract(out, x, y);
        break;
    }
}

} // namespace sg
