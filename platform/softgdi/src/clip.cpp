// Clip regions: each DC keeps its own copy in device coordinates; drawing is
// limited to it intersected with the surface bounds.
#include "core.h"

#include <softgdi/api.h>

#include <algorithm>

namespace sg {
namespace {

RECT surfaceRect(const Dc &dc) {
    return RECT{0, 0, dc.surface().width, dc.surface().height};
}

} // namespace

void clipRects(const Dc &dc, const RECT &rc, std::vector<RECT> &out) {
    if (!dc.st.clip) {
        out.push_back(rc);
        return;
    }
    int n = 0;
    const pixman_box32_t *boxes = dc.st.clip->rects(&n);
    for (int i = 0; i < n; ++i) {
        const pixman_box32_t &b = boxes[i];
        if (b.y2 <= rc.top)
            continue;
        if (b.y1 >= rc.bottom)
            break; // boxes are sorted by band
        RECT piece{std::max(b.x1, rc.left), std::max(b.y1, rc.top), std::min(b.x2, rc.right),
                   std::min(b.y2, rc.bottom)};
        if (piece.left < piece.right && piece.top < piece.bottom)
            out.push_back(piece);
    }
}

PixRegion visibleArea(const Dc &dc, const RECT &rc) {
    RECT inside;
    if (!clampToSurface(rc.left, rc.top, rc.right, rc.bottom, dc.surface().width,
                        dc.surface().height, inside))
        return PixRegion();
    PixRegion area(inside);
    if (dc.st.clip)
        area.intersect(*dc.st.clip);
    return area;
}

PixRegion visibleArea(const Dc &dc, const PixRegion &region) {
    PixRegion area(region);
    area.intersectRect(surfaceRect(dc));
    if (dc.st.clip)
        area.intersect(*dc.st.clip);
    return area;
}

} // namespace sg

using namespace sg;

SG_API int WINAPI ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode) try {
    DcLock dc(hdc);
    if (!dc || mode < RGN_AND || mode > RGN_COPY)
        return ERROR;
    if (!hrgn) {
        // Only RGN_COPY accepts no region: it removes the clip.
        if (mode != RGN_COPY)
            return ERROR;
        dc->st.clip.reset();
        return SIMPLEREGION;
    }
    Ref<Region> region = lookupAs<Region>(hrgn);
    if (!region)
        return ERROR;
    PixRegion result;
    if (mode == RGN_COPY) {
        PixRegion area = region->copy();
        result.swap(area);
    } else {
        // The current clip and the region are read in place (the region
        // under its lock) and the combination built afresh. Without a clip
        // region the whole surface is the current one.
        const PixRegion whole(dc->st.clip ? RECT{} : surfaceRect(*dc));
        pixman_region32_t *current = dc->st.clip ? dc->st.clip->mut() : whole.mut();
        std::lock_guard<std::mutex> guard(region->lock);
        combineAreas(result.raw(), current, region->area.mut(), mode);
    }
    // The new clip takes the rectangles built for it; the old ones go with
    // `result`.
    if (!dc->st.clip)
        dc->st.clip.emplace();
    dc->st.clip->swap(result);
    const PixRegion &clip = *dc->st.clip;
    if (clip.empty())
        return NULLREGION;
    const RECT surface = surfaceRect(*dc), box = clip.box();
    if (box.left >= surface.left && box.top >= surface.top && box.right <= surface.right &&
        box.bottom <= surface.bottom)
        return clip.type(); // the clip lies on the surface
    PixRegion visible = clip;
    visible.intersectRect(surface);
    return visible.type();
} catch (...) {
    // Out of memory in a container: the call fails, nothing is kept.
    return ERROR;
}

SG_API int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn) {
    return ExtSelectClipRgn(hdc, hrgn, RGN_COPY);
}

SG_API int WINAPI GetClipRgn(HDC hdc, HRGN out) try {
    DcLock dc(hdc);
    Ref<Region> region = lookupAs<Region>(out);
    if (!dc || !region)
        return -1;
    if (!dc->st.clip)
        return 0;
    region->assign(*dc->st.clip);
    return 1;
} catch (...) {
    // Out of memory in a container: the call fails, nothing is kept.
    return -1;
}

SG_API int WINAPI GetClipBox(HDC hdc, LPRECT out) {
    DcLock dc(hdc);
    if (!dc || !out)
        return ERROR;
    PixRegion visible = visibleArea(*dc, surfaceRect(*dc));
    if (visible.empty()) {
        *out = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    *out = visible.box();
    return visible.type();
}
