// The arc of a thin pie: see pie_arc.h.
#include "pie_arc.h"

#include "ellipse_steps.h"

#include <algorithm>

namespace sg {
namespace {

struct Vec {
    int64_t x, y; // screen axes (y down)
};

// 0 for directions from the +x axis (included) counter-clockwise to the -x
// axis (excluded), 1 for the rest.
int halfTurn(Vec v) {
    return (v.y < 0 || (v.y == 0 && v.x > 0)) ? 0 : 1;
}

// -1, 0 or 1 as the angle of u (counter-clockwise from +x, in [0, 2 pi)) is
// less than, equal to or greater than that of v. Neither may be zero.
int compareAngle(Vec u, Vec v) {
    const int hu = halfTurn(u), hv = halfTurn(v);
    if (hu != hv)
        return hu < hv ? -1 : 1;
    // Counter-clockwise on the screen: cross product with y negated.
    const __int128 c = __int128(u.x) * -v.y - __int128(-u.y) * v.x;
    return c > 0 ? -1 : (c < 0 ? 1 : 0);
}

struct ArcPixel {
    POINT p;
    Vec centre;    // pixel centre less box centre, doubled
    Vec key;       // the position compared with the rays
    bool fullTurn; // on the +x axis below C: counts as a whole turn
};

} // namespace

bool thinPieArc(const Box64 &box, POINT start, POINT end, std::vector<POINT> &arc) {
    arc.clear();
    if (box.width() < 3 || box.height() < 3 || box.width() > kPieArcLimit ||
        box.height() > kPieArcLimit)
        return false;
    // The area lies inside the box, so the box is window enough (and stays
    // within the coordinate range of a region).
    PixRegion full = thinEllipseArea(box, box);
    PixRegion outline = full;
    outline.subtract(erode4(full));
    const int64_t cx2 = box.left + box.right, cy2 = box.top + box.bottom;
    const int64_t cx = floorDiv(cx2, 2), cy = floorDiv(cy2, 2);
    const bool evenW = box.width() % 2 == 0, evenH = box.height() % 2 == 0;
    std::vector<ArcPixel> pixels;
    int n = 0;
    const pixman_box32_t *rects = outline.rects(&n);
    for (int i = 0; i < n; ++i)
        for (int32_t y = rects[i].y1; y < rects[i].y2; ++y)
            for (int32_t x = rects[i].x1; x < rects[i].x2; ++x) {
                ArcPixel a;
                a.p = POINT{x, y};
                a.centre = Vec{2 * int64_t(x) + 1 - cx2, 2 * int64_t(y) + 1 - cy2};
                a.key = Vec{x - cx + (evenW && x < cx ? 1 : 0), y - cy + (evenH && y < cy ? 1 : 0)};
                a.fullTurn = a.key.y == 0 && a.key.x > 0 && a.centre.y > 0;
                pixels.push_back(a);
            }
    if (pixels.empty())
        return false;
    // The outline in counter-clockwise order from the +x axis (pixel centres
    // about the box centre; no two outline pixels of such a box share a
    // direction, the row and column break ties all the same).
    std::sort(pixels.begin(), pixels.end(), [](const ArcPixel &a, const ArcPixel &b) {
        const int c = compareAngle(a.centre, b.centre);
        if (c != 0)
            return c < 0;
        return a.p.y != b.p.y ? a.p.y < b.p.y : a.p.x < b.p.x;
    });
    const size_t count = pixels.size();
    auto rayOf = [&](POINT q) {
        Vec r{int64_t(q.x) - cx, int64_t(q.y) - cy};
        if (r.x == 0 && r.y == 0)
            r.x = 1;
        return r;
    };
    // -1 when the pixel's position lies before the ray, 1 when past it, 0
    // for a position at C (neither).
    auto side = [&](const ArcPixel &a, Vec ray) {
        if (a.key.x == 0 && a.key.y == 0)
            return 0;
        if (a.key.y == 0 && a.key.x > 0)
            return a.fullTurn ? 1 : -1;
        const int c = compareAngle(a.key, ray);
        if (c != 0)
            return c;
        return (ray.y < 0 || (ray.y == 0 && ray.x < 0)) ? 1 : -1;
    };
    const Vec rs = rayOf(start), re = rayOf(end);
    size_t first = 0, last = count - 1;
    if (!(rs.y == 0 && rs.x > 0)) {
        first = 0; // no position past the ray: the outline's first pixel
        for (size_t i = 0; i < count; ++i)
            if (side(pixels[i], rs) > 0) {
                first = i;
                break;
            }
    }
    if (re.y == 0 && re.x > 0) {
        // The last pixel on the +x axis: below C when there is one there.
        if (!pixels[count - 1].fullTurn) {
            for (size_t i = 0; i < count; ++i)
                if (pixels[i].key.y == 0 && pixels[i].key.x > 0)
                    last = i;
        }
    } else {
        for (size_t i = count; i-- > 0;)
            if (side(pixels[i], re) < 0) {
                last = i;
                break;
            }
    }
    size_t length = (last + count - first) % count + 1;
    // Both rays along +x with an odd height: the arc starts and ends on the
    // middle row's pixel a whole turn apart (the whole outline).
    if (rs.y == 0 && rs.x > 0 && re.y == 0 && re.x > 0 && first == last)
        length = count + 1;
    arc.reserve(length);
    for (size_t k = 0; k < length; ++k)
        arc.push_back(pixels[(first + k) % count].p);
    return true;
}

} // namespace sg
