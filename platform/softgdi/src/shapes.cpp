// Filled shapes: Rectangle, RoundRect, Ellipse, Pie and Polygon.
//
// Box shapes (Rectangle, RoundRect, Ellipse, Pie) take a box whose right and
// bottom edges are excluded (corners in any order):
// - with a pen of width <= 1 the shape covers exactly its area in the box
//   (for an ellipse: the elliptic region of the same box); its outline is the
//   area's boundary pixels (those with a 4-neighbour outside), the interior
//   the rest;
// - with a wider pen the outline is centred on that boundary: the area of the
//   box grown by width/2 on every side minus the area of that grown box shrunk
//   by the width; PS_INSIDEFRAME instead keeps the whole outline inside the
//   box (the area of the box minus that of the box shrunk by the width);
// - with PS_NULL only the interior is painted, and it is the area of the box
//   one pixel smaller at the right and bottom (as GDI documents for Rectangle).
// The interior is painted with the DC's brush first, then the outline.
// Polygons fill by the centre rule with the DC's fill mode and are outlined by
// the closed polyline of their points, so the outline reaches the points on
// the right and bottom edges too.
#include "paths.h"
#include "raster.h"
#include "stroke.h"

#include <softgdi/api.h>

#include <algorithm>
#include <cmath>

namespace sg {
namespace {

enum class BoxKind { Rect, Round, Oval };

struct BoxShape {
    BoxKind kind = BoxKind::Rect;
    int64_t cornerW = 0, cornerH = 0;

    // The shape in `box`, a base box grown by `grow` on every side (corner
    // ellipses grow with it so that the corners stay concentric).
    PixRegion area(const Box64 &box, int64_t grow, const Box64 &window) const {
        switch (kind) {
        case BoxKind::Round:
            return roundRectArea(box, std::max<int64_t>(0, cornerW + 2 * grow),
                                 std::max<int64_t>(0, cornerH + 2 * grow), window);
        case BoxKind::Oval:
            return ellipseArea(box, window);
        case BoxKind::Rect:
            break;
        }
        return boxRegion(box.intersect(window));
    }
};

Box64 nullPenBox(const Box64 &box) {
    return Box64{box.left, box.top, box.right - 1, box.bottom - 1};
}

// Wide pens up to this width stroke a curved outline along its pixels (the
// thin outline's pixels joined as a polyline); wider ones, whose every dot
// would cost as many rows as the pen is wide, take the band between the
// shape grown and shrunk by the pen.
constexpr int64_t kChainPenLimit = 32;

// The thin outline's pixels of an area (those with a 4-neighbour outside it)
// that a wide pen's stroke can reach inside `window`.
PixRegion outlineNear(const PixRegion &fullBeyond, const Box64 &reach) {
    PixRegion outline = fullBeyond;
    outline.subtract(erode4(fullBeyond));
    outline.intersect(boxRegion(reach));
    return outline;
}

bool drawBoxShape(Dc &dc, const BoxShape &shape, const Box64 &box) {
    const Box64 window = paintWindow(dc);
    if (window.empty() || box.empty())
        return false;
    const PenInfo pen = penInfo(dc);
    const Brush *brush = dc.st.brush.get();
    if (pen.null)
        return paintBrushArea(dc, shape.area(nullPenBox(box), 0, window), brush);
    bool painted = false;
    if (pen.thin()) {
        // The boundary test looks one pixel beyond the window.
        PixRegion full = shape.area(box, 0, window.inset(-1, -1));
        PixRegion interior = erode4(full);
        PixRegion outline = full;
        outline.subtract(interior);
        painted = paintBrushArea(dc, interior, brush);
        if (!pen.dashes)
            return paintSolidArea(dc, outline, pen.color) || painted;
        StrokeAccumulator acc;
        if (shape.kind == BoxKind::Rect) {
            // The pattern runs once round the outline, counter-clockwise from
            // the top-right corner: left along the top edge, down the left,
            // right along the bottom and up the right edge, as GDI draws it.
            const auto l = int32_t(box.left), t = int32_t(box.top);
            const auto r = int32_t(box.right - 1), b = int32_t(box.bottom - 1);
            const POINT corners[4] = {{r, t}, {l, t}, {l, b}, {r, b}};
            strokePolyline(pen, corners, 4, true, window, acc);
        } else {
            // Counter-clockwise round the centre: an ellipse from its right
            // end, a rounded rectangle from the top of its right edge (where
            // the top-right corner's arc meets it; with no corner, the
            // top-right pixel, as a rectangle).
            outline.intersect(boxRegion(window));
            const int64_t cx2 = box.left + box.right, cy2 = box.top + box.bottom;
            int64_t dirX = 1, dirY = 0;
            if (shape.kind == BoxKind::Round) {
                dirX = box.right - box.left - 1;
                dirY = box.top + std::min(shape.cornerH, box.height()) - box.bottom;
            }
            strokeOrderedOutline(pen, outline, cx2, cy2, dirX, dirY, acc);
        }
        return paintStroke(dc, pen, acc) || painted;
    }
    // A wide pen on a curved outline strokes the thin outline's pixels, in
    // order around the centre, as a closed polyline (a body between
    // neighbouring pixels, a dot on every pixel), as the reference GDI does;
    // the brush paints the thin shape's area under it.
    if (!pen.insideFrame && shape.kind != BoxKind::Rect && pen.width <= kChainPenLimit) {
        const int64_t margin = pen.width + 3; // beyond every pixel a stroke reaches
        const Box64 reach = window.inset(-margin, -margin);
        const PixRegion outline = outlineNear(shape.area(box, 0, reach.inset(-1, -1)), reach);
        StrokeAccumulator acc;
        strokeWideChain(pen,
                        orderedPixels(outline, box.left + box.right, box.top + box.bottom, 1, 0),
                        true, window, acc);
        const PixRegion on = boxesToRegion(acc.on);
        PixRegion interior = shape.area(box, 0, window);
        interior.subtract(on);
        painted = paintBrushArea(dc, interior, brush);
        return paintSolidArea(dc, on, pen.color) || painted;
    }
    // A wide pen is centred on the outline through the box's first and last
    // pixels: w / 2 of its pixels lie left of (above) that line on the left
    // (top) side and (w - 1) / 2 right of (below) it on the right (bottom)
    // side, so an even width reaches one pixel less beyond the right and
    // bottom edge than beyond the left and top one.
    const int64_t w = pen.width, grow = pen.insideFrame ? 0 : w / 2;
    const int64_t growEnd = pen.insideFrame ? 0 : (w - 1) / 2;
    const Box64 outer{box.left - grow, box.top - grow, box.right + growEnd, box.bottom + growEnd};
    const Box64 inner = outer.inset(w, w);
    // The pen's round joins round the outer corners of a rectangle: a disc
    // of the pen's width about each corner pixel, on the pixel grid the
    // corner of the ellipse of a box one pixel wider than the pen.
    PixRegion full = shape.kind == BoxKind::Rect ? roundRectArea(outer, w + 1, w + 1, window)
                                                 : shape.area(outer, grow, window);
    PixRegion interior = inner.empty() ? PixRegion() : shape.area(inner, grow - w, window);
    PixRegion outline = full;
    outline.subtract(interior);
    painted = paintBrushArea(dc, interior, brush);
    return paintSolidArea(dc, outline, pen.color) || painted;
}

// The point where the ray from the box centre towards `towards` leaves the
// ellipse of the box, as the pixel that holds it (kept inside the box).
POINT arcPixel(const Box64 &box, POINT towards) {
    const int64_t cx2 = box.left + box.right, cy2 = box.top + box.bottom;
    double sx = double(2 * int64_t(towards.x) - cx2), sy = double(2 * int64_t(towards.y) - cy2);
    if (sx == 0 && sy == 0)
        sx = 1;
    const double a = double(box.width()), h = double(box.height());
    const double t = 1.0 / std::sqrt((sx / a) * (sx / a) + (sy / h) * (sy / h));
    auto px = int64_t(std::floor((double(cx2) + t * sx) / 2.0));
    auto py = int64_t(std::floor((double(cy2) + t * sy) / 2.0));
    px = std::clamp(px, box.left, box.right - 1);
    py = std::clamp(py, box.top, box.bottom - 1);
    return POINT{clampToInt(px), clampToInt(py)};
}

POINT centrePixel(const Box64 &box) {
    return POINT{clampToInt(floorDiv(box.left + box.right - 1, 2)),
                 clampToInt(floorDiv(box.top + box.bottom - 1, 2))};
}

// The first (or the last) pixel of a pie's arc: of the thin outline's pixels
// within the sector, the one nearest the start (or the end) ray, looked for
// about the point where that ray leaves the ellipse.
POINT arcEnd(const Box64 &box, POINT start, POINT end, bool last) {
    const POINT near = arcPixel(box, last ? end : start);
    const Box64 local{int64_t(near.x) - 4, int64_t(near.y) - 4, int64_t(near.x) + 5,
                      int64_t(near.y) + 5};
    const PixRegion outline = outlineNear(ellipseArea(box, local.inset(-1, -1)), local);
    const int64_t cx2 = box.left + box.right, cy2 = box.top + box.bottom;
    const std::vector<POINT> arc =
        orderedPixels(sectorArea(box, start, end, outline, local), cx2, cy2,
                      2 * int64_t(start.x) - cx2, 2 * int64_t(start.y) - cy2);
    if (arc.empty())
        return near;
    return last ? arc.back() : arc.front();
}

// A wide pen on a pie strokes, as the reference GDI does, the open polyline
// of the thin arc's pixels from the start ray to the end ray and the two
// radii from the arc's ends to the box centre (rounded down); the brush
// paints the sector under it.
bool drawWidePie(Dc &dc, const PenInfo &pen, const Box64 &window, const Box64 &box, POINT start,
                 POINT end) {
    const int64_t margin = pen.width + 3;
    const Box64 reach = window.inset(-margin, -margin);
    const int64_t cx2 = box.left + box.right, cy2 = box.top + box.bottom;
    const PixRegion outline = outlineNear(ellipseArea(box, reach.inset(-1, -1)), reach);
    StrokeAccumulator acc;
    strokeWideChain(pen,
                    orderedPixels(sectorArea(box, start, end, outline, reach), cx2, cy2,
                                  2 * int64_t(start.x) - cx2, 2 * int64_t(start.y) - cy2),
                    false, window, acc);
    const POINT centre{clampToInt(floorDiv(cx2, 2)), clampToInt(floorDiv(cy2, 2))};
    strokeWideLine(pen, arcEnd(box, start, end, true), centre, window, acc);
    strokeWideLine(pen, centre, arcEnd(box, start, end, false), window, acc);
    const PixRegion on = boxesToRegion(acc.on);
    PixRegion interior = sectorArea(box, start, end, ellipseArea(box, window), window);
    interior.subtract(on);
    const bool painted = paintBrushArea(dc, interior, dc.st.brush.get());
    return paintSolidArea(dc, on, pen.color) || painted;
}

// A pie is the sector of the ellipse from the start ray counter-clockwise to
// the end ray. Its outline is the arc (the ellipse outline within the
// sector) and the two radii from the centre to the arc's ends; dashes run
// along the arc from its start, then down the end radius and up the start
// radius.
bool drawPie(Dc &dc, const Box64 &box, POINT start, POINT end) {
    const Box64 window = paintWindow(dc);
    if (window.empty() || box.empty())
        return false;
    const PenInfo pen = penInfo(dc);
    const Brush *brush = dc.st.brush.get();
    if (pen.null) {
        const Box64 fillBox = nullPenBox(box);
        return paintBrushArea(
            dc, sectorArea(fillBox, start, end, ellipseArea(fillBox, window), window), brush);
    }
    if (!pen.thin() && !pen.insideFrame && pen.width <= kChainPenLimit)
        return drawWidePie(dc, pen, window, box, start, end);
    PixRegion arc, interior;
    StrokeAccumulator acc;
    const Box64 pathBox = pen.insideFrame ? box.inset(pen.width / 2, pen.width / 2) : box;
    const POINT centre = centrePixel(pathBox);
    const POINT startEnd = arcPixel(pathBox, start), endEnd = arcPixel(pathBox, end);
    if (pen.thin()) {
        PixRegion full = ellipseArea(box, window.inset(-1, -1));
        PixRegion inside = erode4(full);
        full.subtract(inside);
        arc = sectorArea(box, start, end, full, window);
        interior = sectorArea(box, start, end, inside, window);
        if (pen.dashes) {
            const int64_t cx2 = box.left + box.right, cy2 = box.top + box.bottom;
            strokeOrderedOutline(pen, arc, cx2, cy2, 2 * int64_t(start.x) - cx2,
                                 2 * int64_t(start.y) - cy2, acc);
            arc = PixRegion();
        }
        const POINT c{clampToInt(floorDiv(box.left + box.right, 2)),
                      clampToInt(floorDiv(box.top + box.bottom, 2))};
        strokeThinLine(pen, arcEnd(box, start, end, true), c, false, window, acc);
        strokeThinLine(pen, c, arcEnd(box, start, end, false), true, window, acc);
    } else {
        const int64_t w = pen.width, grow = pen.insideFrame ? 0 : w / 2;
        const Box64 outer = box.inset(-grow, -grow), inner = outer.inset(w, w);
        PixRegion full = ellipseArea(outer, window);
        PixRegion inside = inner.empty() ? PixRegion() : ellipseArea(inner, window);
        full.subtract(inside);
        arc = sectorArea(outer, start, end, full, window);
        interior = sectorArea(outer, start, end, inside, window);
        strokeWideLine(pen, centre, startEnd, window, acc);
        strokeWideLine(pen, centre, endEnd, window, acc);
    }
    PixRegion on = boxesToRegion(acc.on), off = boxesToRegion(acc.off);
    if (dc.st.bkMode == OPAQUE)
        resolveStrokeOrder(acc, on, off);
    on.unite(arc);
    if (pen.insideFrame)
        on.intersect(ellipseArea(box, window));
    interior.subtract(on);
    interior.subtract(off);
    bool painted = paintBrushArea(dc, interior, brush);
    return paintStrokeRegions(dc, pen, on, off) || painted;
}

bool drawPolygon(Dc &dc, const POINT *points, int count) {
    const Box64 window = paintWindow(dc);
    if (window.empty())
        return false;
    const PenInfo pen = penInfo(dc);
    std::vector<std::vector<POINT>> figure(1, std::vector<POINT>(points, points + count));
    PixRegion fill;
    const int mode = dc.st.polyFillMode == WINDING ? WINDING : ALTERNATE;
    polygonArea(figure, mode, window, INT64_MAX, fill);
    StrokeAccumulator acc;
    strokePolyline(pen, points, count, true, window, acc);
    PixRegion on = boxesToRegion(acc.on), off = boxesToRegion(acc.off);
    if (dc.st.bkMode == OPAQUE)
        resolveStrokeOrder(acc, on, off);
    fill.subtract(on);
    fill.subtract(off);
    bool painted = paintBrushArea(dc, fill, dc.st.brush.get());
    return paintStrokeRegions(dc, pen, on, off) || painted;
}

template <class Draw> BOOL drawCall(HDC hdc, Draw draw) {
    DcLock dc(hdc);
    if (!dc)
        return FALSE;
    return guarded(BOOL(FALSE), [&] {
        if (draw(*dc))
            notifyPainted(*dc);
        return TRUE;
    });
}

} // namespace
} // namespace sg

using namespace sg;

// Inside an open path a rectangle adds the closed figure of its corners and
// an ellipse its flattened outline.
SG_API BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    DcLock dc(hdc);
    if (dc && pathOpen(*dc)) {
        return guarded(BOOL(FALSE), [&] {
            pathAddRectangle(*dc, left, top, right, bottom);
            return TRUE;
        });
    }
    return drawCall(hdc, [&](Dc &d) {
        return drawBoxShape(d, BoxShape{}, orderedBox(left, top, right, bottom));
    });
}

// The other curved shapes are not recorded in paths: inside an open path
// they fail.
SG_API BOOL WINAPI RoundRect(HDC hdc, int left, int top, int right, int bottom, int ellipseWidth,
                             int ellipseHeight) {
    DcLock dc(hdc);
    if (dc && pathOpen(*dc))
        return FALSE;
    return drawCall(hdc, [&](Dc &d) {
        BoxShape shape{BoxKind::Round, ellipseWidth < 0 ? -int64_t(ellipseWidth) : ellipseWidth,
                       ellipseHeight < 0 ? -int64_t(ellipseHeight) : ellipseHeight};
        return drawBoxShape(d, shape, orderedBox(left, top, right, bottom));
    });
}

SG_API BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    DcLock dc(hdc);
    if (dc && pathOpen(*dc)) {
        return guarded(BOOL(FALSE), [&] {
            pathAddEllipse(*dc, left, top, right, bottom);
            return TRUE;
        });
    }
    return drawCall(hdc, [&](Dc &d) {
        return drawBoxShape(d, BoxShape{BoxKind::Oval}, orderedBox(left, top, right, bottom));
    });
}

SG_API BOOL WINAPI Pie(HDC hdc, int left, int top, int right, int bottom, int xr1, int yr1, int xr2,
                       int yr2) {
    DcLock dc(hdc);
    if (dc && pathOpen(*dc))
        return FALSE;
    return drawCall(hdc, [&](Dc &d) {
        return drawPie(d, orderedBox(left, top, right, bottom), POINT{xr1, yr1}, POINT{xr2, yr2});
    });
}

SG_API BOOL WINAPI Polygon(HDC hdc, const POINT *points, int count) {
    DcLock dc(hdc);
    if (!dc || !points || count < 2)
        return FALSE;
    if (pathOpen(*dc)) {
        return guarded(BOOL(FALSE), [&] {
            pathAddFigure(*dc, points, count, true);
            return TRUE;
        });
    }
    return drawCall(hdc, [&](Dc &d) { return drawPolygon(d, points, count); });
}
