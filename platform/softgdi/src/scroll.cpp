// ScrollDC: moves the pixels of the scroll rectangle by (dx, dy). Only
// destination pixels inside the scroll rectangle, the clip rectangle and the
// DC's visible area change; the part of that area the moved pixels do not
// cover is reported as the update region.
#include "core.h"
#include "rop.h"

#include <softgdi/api.h>

#include <cstdlib>

namespace sg {
namespace {

// A caller's rectangle limited to the surface: never builds a region from
// coordinates whose difference could overflow.
PixRegion surfacePart(const RECT &rc, int w, int h) {
    RECT inside;
    if (!clampToSurface(rc.left, rc.top, rc.right, rc.bottom, w, h, inside))
        return PixRegion();
    return PixRegion(inside);
}

} // namespace
} // namespace sg

using namespace sg;

SG_API BOOL WINAPI ScrollDC(HDC hdc, int dx, int dy, const RECT *scroll, const RECT *clip,
                            HRGN updateRegion, LPRECT update) try {
    DcLock dc(hdc);
    if (!dc)
        return FALSE;
    Ref<Region> regionOut;
    if (updateRegion && !(regionOut = lookupAs<Region>(updateRegion)))
        return FALSE;
    Bitmap &bm = dc->surface();
    const RECT whole{0, 0, bm.width, bm.height};
    const PixRegion visible = visibleArea(*dc, whole);

    PixRegion source = surfacePart(scroll ? *scroll : whole, bm.width, bm.height);
    source.intersect(visible);
    PixRegion limit = surfacePart(scroll ? *scroll : whole, bm.width, bm.height);
    if (clip)
        limit.intersect(surfacePart(*clip, bm.width, bm.height));
    limit.intersect(visible);

    // The pixels that arrive: the visible source moved, inside the limit.
    // A move of a whole surface size or more leaves nothing.
    PixRegion moved;
    if (int64_t(std::llabs(dx)) < bm.width && int64_t(std::llabs(dy)) < bm.height) {
        moved = source;
        moved.translate(dx, dy);
        moved.intersect(limit);
    }
    PixRegion uncovered = limit;
    uncovered.subtract(moved);

    if (!moved.empty()) {
        int n = 0;
        const pixman_box32_t *boxes = moved.rects(&n);
        std::vector<RECT> rects;
        rects.reserve(size_t(n));
        for (int i = 0; i < n; ++i)
            rects.push_back(RECT{boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2});
        SourceInfo si{&bm, dc, -dx, -dy};
        runRop(*dc, rects.data(), n, ropByte(SRCCOPY), PatternInfo{}, &si);
    }
    if (regionOut)
        regionOut->assign(uncovered);
    if (update)
        *update = uncovered.empty() ? RECT{0, 0, 0, 0} : uncovered.box();
    if (!moved.empty())
        notifyPainted(*dc);
    return TRUE;
} catch (...) {
    // Out of memory in a container: the call fails, nothing is kept.
    return FALSE;
}
