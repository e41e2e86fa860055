// Filled shapes: Rectangle, RoundRect, Ellipse, Pie and Polygon.
//
// Box shapes (Rectangle, RoundRect, Ellipse, Pie) take a box whose right and
// bottom edges are excluded (corners in any order):
// - with a pen of width <= 1 the shape covers exactly its area in the box
//   (for an ellipse: the area its stepped outline encloses, ellipse_steps.h);
//   its outline is the area's boundary pixels (those with a 4-neighbour
//   outside), the interior the rest;
// - with a wider pen the outline is centred on that boundary: the area of the
//   box grown by width/2 on every side minus the area of that grown box shrunk
//   by the width; PS_INSIDEFRAME instead keeps the whole outline inside the
//   box (the area of the box minus that of the box shrunk by the width);
// - with PS_NULL only the interior is painted, and it is the area of the box
//   one pixel smaller at the right and bottom (as GDI documents for Rectangle);
//   an ellipse or pie fills its stepped area instead (nullPenEllipse).
// The interior is painted with the DC's brush first, then the outline.
// Polygons fill by the centre rule with the DC's fill mode and are outlined by
// the closed polyline of their points, so the outline reaches the points on
// the right and bottom edges too.
#include "core.h"
#include "ellipse_steps.h"
#include "paths.h"
#include "pie_arc.h"
#include "raster.h"
#include "rop.h"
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

    // The shape in `box` as a thin pen draws it: an ellipse's stepped area
    // (ellipse_steps.h), also for a rounded rectangle whose corners take the
    // whole box (it is that ellipse); the other shapes' area.
    PixRegion thinArea(const Box64 &box, const Box64 &window) const {
        const bool oval =
            kind == BoxKind::Oval ||
            (kind == BoxKind::Round && cornerW >= box.width() && cornerH >= box.height());
        return oval ? thinEllipseArea(box, window) : area(box, 0, window);
    }
};

Box64 nullPenBox(const Box64 &box) {
    return Box64{box.left, box.top, box.right - 1, box.bottom - 1};
}

// What the brush fills of an ellipse or pie drawn without a pen: the stepped
// area of the box, as the thin outline encloses it; a box one or two pixels
// wide or high is filled as a rectangle is (less its right and bottom edge),
// as the reference GDI does.
PixRegion nullPenEllipse(const Box64 &box, const Box64 &window) {
    if (box.width() <= 2 || box.height() <= 2)
        return boxRegion(nullPenBox(box).intersect(window));
    return thinEllipseArea(box, window);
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
        return paintBrushArea(dc,
                              shape.kind == BoxKind::Oval ? nullPenEllipse(box, window)
                                                          : shape.area(nullPenBox(box), 0, window),
                              brush);
    bool painted = false;
    if (pen.thin() && shape.kind == BoxKind::Oval && box.width() == 1 && box.height() == 1)
        return false; // a one-pixel ellipse has no outline and nothing inside it
    if (pen.thin()) {
        // The boundary test looks one pixel beyond the window.
        PixRegion full = shape.thinArea(box, window.inset(-1, -1));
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
        const PixRegion outline = outlineNear(shape.thinArea(box, reach.inset(-1, -1)), reach);
        StrokeAccumulator acc;
        strokeWideChain(pen,
                        orderedPixels(outline, box.left + box.right, box.top + box.bottom, 1, 0),
                        true, window, acc);
        const PixRegion on = boxesToRegion(acc.on);
        PixRegion interior = shape.thinArea(box, window);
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
    const PixRegion outline = outlineNear(thinEllipseArea(box, local.inset(-1, -1)), local);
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
    const PixRegion outline = outlineNear(thinEllipseArea(box, reach.inset(-1, -1)), reach);
    StrokeAccumulator acc;
    strokeWideChain(pen,
                    orderedPixels(sectorArea(box, start, end, outline, reach), cx2, cy2,
                                  2 * int64_t(start.x) - cx2, 2 * int64_t(start.y) - cy2),
                    false, window, acc);
    const POINT centre{clampToInt(floorDiv(cx2, 2)), clampToInt(floorDiv(cy2, 2))};
    strokeWideLine(pen, arcEnd(box, start, end, true), centre, window, acc);
    strokeWideLine(pen, centre, arcEnd(box, start, end, false), window, acc);
    const PixRegion on = boxesToRegion(acc.on);
    PixRegion interior = sectorArea(box, start, end, thinEllipseArea(box, window), window);
    interior.subtract(on);
    const bool painted = paintBrushArea(dc, interior, dc.st.brush.get());
    return paintSolidArea(dc, on, pen.color) || painted;
}

// A pie is the sector of the ellipse from the start ray counter-clockwise to
// the end ray. Its outline is the arc and the two radii from the centre to
// the arc's ends; dashes run along the arc from its start, then down the end
// radius and up the start radius. With a thin pen or none, the arc's ends and
// the brush's polygon are the reference GDI's (pie_arc.h); boxes beyond that
// rule's limits and other pens take the outline pixels within the sector of
// the rays.
bool drawPie(Dc &dc, const Box64 &box, POINT start, POINT end) {
    const Box64 window = paintWindow(dc);
    if (window.empty() || box.empty())
        return false;
    const PenInfo pen = penInfo(dc);
    const Brush *brush = dc.st.brush.get();
    std::vector<POINT> arcPixels;
    if (pen.null) {
        // The brush fills the polygon of the arc's pixels and the centre
        // pixel, as under a thin pen (its outline left unpainted).
        if (thinPieArc(box, start, end, arcPixels)) {
            std::vector<std::vector<POINT>> figure(1, std::move(arcPixels));
            figure[0].push_back(POINT{clampToInt(floorDiv(box.left + box.right, 2)),
                                      clampToInt(floorDiv(box.top + box.bottom, 2))});
            PixRegion area;
            return polygonArea(figure, ALTERNATE, window, INT64_MAX, area) &&
                   paintBrushArea(dc, area, brush);
        }
        return paintBrushArea(dc, sectorArea(box, start, end, nullPenEllipse(box, window), window),
                              brush);
    }
    if (!pen.thin() && !pen.insideFrame && pen.width <= kChainPenLimit)
        return drawWidePie(dc, pen, window, box, start, end);
    PixRegion arc, interior;
    StrokeAccumulator acc;
    const Box64 pathBox = pen.insideFrame ? box.inset(pen.width / 2, pen.width / 2) : box;
    const POINT centre = centrePixel(pathBox);
    const POINT startEnd = arcPixel(pathBox, start), endEnd = arcPixel(pathBox, end);
    if (pen.thin() && thinPieArc(box, start, end, arcPixels)) {
        // The outline is the closed polyline of the arc's pixels and the
        // centre pixel: each pixel painted once, the dashes running along the
        // arc from its first pixel, down the end radius (from the arc's last
        // pixel) and up the start radius; the brush fills that polygon.
        const POINT c{clampToInt(floorDiv(box.left + box.right, 2)),
                      clampToInt(floorDiv(box.top + box.bottom, 2))};
        std::vector<pixman_box32_t> arcBoxes;
        for (size_t i = 0; i + 1 < arcPixels.size(); ++i) {
            const POINT p = arcPixels[i];
            if (p.x < window.left || p.x >= window.right || p.y < window.top ||
                p.y >= window.bottom)
                continue;
            const pixman_box32_t b{p.x, p.y, p.x + 1, p.y + 1};
            if (pen.dashes)
                acc.addRun(b, pen.dashOn(acc.index + int64_t(i)));
            else
                arcBoxes.push_back(b);
        }
        acc.index += int64_t(arcPixels.size()) - 1;
        arc = boxesToRegion(arcBoxes);
        strokeThinLine(pen, arcPixels.back(), c, false, window, acc);
        strokeThinLine(pen, c, arcPixels.front(), false, window, acc);
        std::vector<std::vector<POINT>> figure(1, std::move(arcPixels));
        figure[0].push_back(c);
        if (!polygonArea(figure, ALTERNATE, window, INT64_MAX, interior))
            interior = PixRegion();
    } else if (pen.thin()) {
        PixRegion full = thinEllipseArea(box, window.inset(-1, -1));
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
        on.intersect(pen.thin() ? thinEllipseArea(box, window) : ellipseArea(box, window));
    interior.subtract(on);
    interior.subtract(off);
    bool painted = paintBrushArea(dc, interior, brush);
    return paintStrokeRegions(dc, pen, on, off) || painted;
}

// Polygons painted without building regions: when the pen is solid and
// thin, or null, the fill's row spans come straight from the edge walk, the
// outline's pixels are taken out of them row by row, and both are painted as
// row rectangles, cut to the clip region where it has more than one
// rectangle (otherwise the paint window is exactly what is visible). The
// pixels are the region path's: the same walk, the same stroke, clipped
// alike, painted with the same brush and pen colour (the two sets are
// disjoint, so their order is free).
bool polygonDirectApplies(const PenInfo &pen) {
    if (useGenericPaths())
        return false;
    return pen.null || (pen.thin() && !pen.dashes);
}

// Row rectangles (one row each, rows ascending, left to right within a row)
// cut to a clip region of more than one rectangle; with one rectangle or
// none, the paint window has cut them already.
void clipRowRects(const Dc &dc, std::vector<RECT> &rects, std::vector<RECT> &scratch) {
    if (!dc.st.clip || dc.st.clip->rectCount() <= 1 || rects.empty())
        return;
    int n = 0;
    const pixman_box32_t *boxes = dc.st.clip->rects(&n);
    scratch.clear();
    // The first box of the band that holds the first row, by bisection.
    int band = 0;
    for (int hi = n; band < hi;) {
        const int mid = band + (hi - band) / 2;
        if (boxes[mid].y2 <= rects.front().top)
            band = mid + 1;
        else
            hi = mid;
    }
    for (const RECT &r : rects) {
        while (band < n && boxes[band].y2 <= r.top)
            ++band; // the region's bands run top to bottom
        for (int i = band; i < n && boxes[i].y1 <= r.top; ++i) {
            if (boxes[i].x2 <= r.left)
                continue;
            if (boxes[i].x1 >= r.right)
                break;
            scratch.push_back(RECT{std::max<LONG>(r.left, boxes[i].x1), r.top,
                                   std::min<LONG>(r.right, boxes[i].x2), r.bottom});
        }
    }
    rects.swap(scratch);
}

// The stroke's boxes within the window as merged spans row by row, rows
// ascending: the boxes are counted into their rows first, so no sort runs
// over the whole outline.
struct PolygonLists {
    std::vector<FillSpan> fill, outline, rows;
    std::vector<size_t> start;
    std::vector<RECT> fillRects, outlineRects, clipped;
    std::vector<pixman_box32_t> boxes;
    std::vector<size_t> ends;
};
// The calling thread's lists, looked up once per polygon (not inlined, so
// the thread-local address is not recomputed inside the loops).
[[gnu::noinline]] PolygonLists &polygonLists() {
    thread_local PolygonLists lists;
    return lists;
}

void strokeRowSpans(const std::vector<pixman_box32_t> &boxes, const Box64 &window,
                    PolygonLists &lists, std::vector<FillSpan> &out) {
    out.clear();
    std::vector<size_t> &start = lists.start;
    std::vector<FillSpan> &rows = lists.rows;
    int64_t top = INT64_MAX, bottom = INT64_MIN;
    for (const pixman_box32_t &b : boxes) {
        if (b.x2 <= window.left || b.x1 >= window.right)
            continue;
        top = std::min(top, std::max<int64_t>(b.y1, window.top));
        bottom = std::max(bottom, std::min<int64_t>(b.y2, window.bottom));
    }
    if (bottom <= top)
        return;
    auto rowsOf = [&](const pixman_box32_t &b, int64_t &y0, int64_t &y1) {
        if (b.x2 <= window.left || b.x1 >= window.right)
            return false;
        y0 = std::max<int64_t>(b.y1, window.top);
        y1 = std::min<int64_t>(b.y2, window.bottom);
        return y1 > y0;
    };
    const size_t height = size_t(bottom - top);
    start.assign(height + 1, 0);
    size_t total = 0;
    int64_t y0 = 0, y1 = 0;
    for (const pixman_box32_t &b : boxes)
        if (rowsOf(b, y0, y1))
            for (int64_t y = y0; y < y1; ++y)
                ++start[size_t(y - top) + 1], ++total;
    for (size_t i = 1; i <= height; ++i)
        start[i] += start[i - 1];
    rows.resize(total);
    for (const pixman_box32_t &b : boxes)
        if (rowsOf(b, y0, y1)) {
            const int64_t x0 = std::max<int64_t>(b.x1, window.left);
            const int64_t x1 = std::min<int64_t>(b.x2, window.right);
            for (int64_t y = y0; y < y1; ++y)
                rows[start[size_t(y - top)]++] = FillSpan{y, x0, x1};
        }
    // start[i] now ends row i; each row's few runs are sorted and merged.
    size_t from = 0;
    for (size_t i = 0; i < height; ++i) {
        const size_t to = start[i];
        for (size_t a = from + 1; a < to; ++a)
            for (size_t k = a; k > from && rows[k].x0 < rows[k - 1].x0; --k)
                std::swap(rows[k], rows[k - 1]);
        for (size_t k = from; k < to; ++k) {
            if (k > from && rows[k].x0 <= out.back().x1)
                out.back().x1 = std::max(out.back().x1, rows[k].x1);
            else
                out.push_back(rows[k]);
        }
        from = to;
    }
}

// Both span lists merged into one (rows ascending, spans merged).
void uniteRowSpans(const std::vector<FillSpan> &a, const std::vector<FillSpan> &b,
                   std::vector<RECT> &out) {
    size_t i = 0, j = 0;
    bool open = false;
    FillSpan run{};
    auto flush = [&] {
        if (open)
            out.push_back(RECT{LONG(run.x0), LONG(run.y), LONG(run.x1), LONG(run.y + 1)});
    };
    while (i < a.size() || j < b.size()) {
        const bool takeA =
            j == b.size() ||
            (i < a.size() && (a[i].y < b[j].y || (a[i].y == b[j].y && a[i].x0 <= b[j].x0)));
        const FillSpan &s = takeA ? a[i++] : b[j++];
        if (open && s.y == run.y && s.x0 <= run.x1) {
            run.x1 = std::max(run.x1, s.x1);
            continue;
        }
        flush();
        run = s;
        open = true;
    }
    flush();
}

// The pixels strokeThinLine collects for a solid thin segment a - b (b's
// pixel left out) within `window`, found row by row instead of pixel by
// pixel: one box per row. The line walk puts step k (0..n along the major
// axis from the end p with the lower major coordinate) at minor coordinate
// pMinor + ceil((2 k dMinor - n) / 2n). False when the coordinates are too
// large for that in 64 bits; the caller walks the segment then. The boxes
// come in ascending rows.
bool thinSegmentRows(POINT a, POINT b, const Box64 &window, std::vector<pixman_box32_t> &out) {
    constexpr int64_t kLimit = int64_t(1) << 28;
    auto small = [](POINT p) {
        return p.x >= -kLimit && p.x <= kLimit && p.y >= -kLimit && p.y <= kLimit;
    };
    if (!small(a) || !small(b) || window.left < -kLimit || window.top < -kLimit ||
        window.right > kLimit || window.bottom > kLimit)
        return false;
    const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
    const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const bool xMajor = adx >= ady;
    const int64_t n = xMajor ? adx : ady;
    if (n == 0)
        return true; // the one pixel is the left-out last one
    const bool aFirst = xMajor ? a.x < b.x : a.y < b.y;
    const POINT p = aFirst ? a : b, q = aFirst ? b : a;
    const int64_t pMajor = xMajor ? p.x : p.y, pMinor = xMajor ? p.y : p.x;
    const int64_t dMinor = xMajor ? int64_t(q.y) - p.y : int64_t(q.x) - p.x;
    int64_t k0 = std::max<int64_t>(0, (xMajor ? window.left : window.top) - pMajor);
    int64_t k1 = std::min<int64_t>(n, (xMajor ? window.right : window.bottom) - 1 - pMajor);
    if (aFirst)
        k1 = std::min(k1, n - 1);
    else
        k0 = std::max<int64_t>(k0, 1);
    if (k0 > k1)
        return true;
    const int64_t twoN = 2 * n;
    auto minorAt = [&](int64_t k) { return pMinor - floorDiv(n - 2 * k * dMinor, twoN); };
    if (!xMajor) {
        // One pixel per row: the walk's own increments.
        int64_t x = minorAt(k0);
        int64_t rem = 2 * k0 * dMinor - n - (x - pMinor) * twoN; // in (-2n, 0]
        const int64_t step = 2 * dMinor;
        for (int64_t k = k0; k <= k1; ++k) {
            if (x >= window.left && x < window.right) {
                const auto y = int32_t(pMajor + k);
                out.push_back(pixman_box32_t{int32_t(x), y, int32_t(x + 1), y + 1});
            }
            rem += step;
            while (rem > 0)
                ++x, rem -= twoN;
            while (rem <= -twoN)
                --x, rem += twoN;
        }
        return true;
    }
    // A run per row: the steps k whose minor coordinate is pMinor + j are
    // those with 2n (j - 1) < 2 k dMinor - n <= 2n j.
    const size_t first = out.size();
    int64_t k = k0, y = 0;
    bool onNextRow = false; // k is the first step of the row after the last one
    while (k <= k1) {
        // The step after a row's last lies on the next row (the minor
        // coordinate moves by at most one a step).
        y = onNextRow ? y + (dMinor > 0 ? 1 : -1) : minorAt(k);
        onNextRow = false;
        // The last step on row y: the largest k' >= k with minorAt(k') == y.
        int64_t last;
        const int64_t j = y - pMinor;
        if (dMinor > 0) {
            last = floorDiv(twoN * j + n, 2 * dMinor);
            if (y >= window.bottom)
                break;
            if (y < window.top) {
                // Jump to the first step on the window's top row.
                const int64_t jt = window.top - pMinor;
                k = std::max(k, floorDiv(twoN * (jt - 1) + n, 2 * dMinor) + 1);
                continue;
            }
        } else if (dMinor < 0) {
            // minorAt(k') >= y while 2 k' dMinor - n > 2n (j - 1), i.e.
            // k' (-2 dMinor) < -(2n (j - 1) + n).
            const int64_t e = -2 * dMinor, bound = -(twoN * (j - 1) + n);
            last = -floorDiv(-bound, e) - 1; // ceil(bound / e) - 1
            if (y < window.top)
                break;
            if (y >= window.bottom) {
                // Jump to the first step on the window's bottom row: the
                // first k' with 2 k' dMinor - n <= 2n (bottom - 1 - pMinor).
                const int64_t jb = window.bottom - 1 - pMinor;
                k = std::max(k, -floorDiv(twoN * jb + n, e)); // ceil(-(2n jb + n) / e)
                continue;
            }
        } else {
            last = k1;
            if (y < window.top || y >= window.bottom)
                break;
        }
        last = std::min(last, k1);
        if (last < k) {
            last = k; // never stall (the formulas give last >= k)
        } else {
            onNextRow = true;
        }
        const int64_t x0 = std::max(pMajor + k, window.left);
        const int64_t x1 = std::min(pMajor + last + 1, window.right);
        if (x1 > x0)
            out.push_back(pixman_box32_t{int32_t(x0), int32_t(y), int32_t(x1), int32_t(y + 1)});
        k = last + 1;
    }
    if (dMinor < 0)
        std::reverse(out.begin() + std::ptrdiff_t(first), out.end()); // rows ascending
    return true;
}

// The outline of a closed polyline with a solid thin pen: every segment's
// pixels but its last, as strokePolyline collects them. `ends` receives
// where each segment's boxes end; true when every segment came row by row
// (boxes in ascending rows, one per row), false when one had to be walked.
bool thinOutline(const PenInfo &pen, const POINT *points, int count, const Box64 &window,
                 std::vector<pixman_box32_t> &out, std::vector<size_t> &ends) {
    out.clear();
    ends.clear();
    bool byRows = true;
    for (int i = 0; i < count; ++i) {
        const POINT a = points[i], b = points[(i + 1) % count];
        if (!thinSegmentRows(a, b, window, out)) {
            StrokeAccumulator acc;
            strokeThinLine(pen, a, b, false, window, acc);
            out.insert(out.end(), acc.on.begin(), acc.on.end());
            byRows = false;
        }
        ends.push_back(out.size());
    }
    return byRows;
}

// The segments' row-ordered boxes merged into spans row by row: each row
// takes the head box of every segment that reaches it (a few, sorted in
// place and merged).
void mergeSegmentRows(const std::vector<pixman_box32_t> &boxes, const std::vector<size_t> &ends,
                      std::vector<size_t> &heads, std::vector<FillSpan> &out) {
    out.clear();
    out.reserve(boxes.size());
    const size_t segments = ends.size();
    // The list heads and ends live in locals (on the stack for a few
    // segments), so the stores into `out` cannot make them reload.
    constexpr size_t kLocal = 8;
    size_t localHeads[kLocal], localEnds[kLocal];
    size_t *head = localHeads, *end = localEnds;
    if (segments > kLocal) {
        heads.resize(2 * segments);
        head = heads.data();
        end = heads.data() + segments;
    }
    for (size_t s = 0; s < segments; ++s) {
        head[s] = s == 0 ? 0 : ends[s - 1];
        end[s] = ends[s];
    }
    const pixman_box32_t *box = boxes.data();
    for (;;) {
        int64_t y = INT64_MAX;
        for (size_t s = 0; s < segments; ++s)
            if (head[s] < end[s])
                y = std::min<int64_t>(y, box[head[s]].y1);
        if (y == INT64_MAX)
            return;
        const size_t row = out.size();
        for (size_t s = 0; s < segments; ++s)
            for (; head[s] < end[s] && box[head[s]].y1 == y; ++head[s])
                out.push_back(FillSpan{y, box[head[s]].x1, box[head[s]].x2});
        for (size_t a = row + 1; a < out.size(); ++a)
            for (size_t k = a; k > row && out[k].x0 < out[k - 1].x0; --k)
                std::swap(out[k], out[k - 1]);
        size_t kept = row;
        for (size_t k = row + 1; k < out.size(); ++k) {
            if (out[k].x0 <= out[kept].x1)
                out[kept].x1 = std::max(out[kept].x1, out[k].x1);
            else
                out[++kept] = out[k];
        }
        out.resize(kept + 1);
    }
}

bool drawPolygonDirect(Dc &dc, const PenInfo &pen, const Box64 &window, const POINT *points,
                       int count) {
    PolygonLists &lists = polygonLists();
    std::vector<FillSpan> &fill = lists.fill, &outline = lists.outline;
    std::vector<RECT> &fillRects = lists.fillRects, &outlineRects = lists.outlineRects;
    const int mode = dc.st.polyFillMode == WINDING ? WINDING : ALTERNATE;
    polygonSpans(points, count, mode, window, INT64_MAX, fill);
    outline.clear();
    lists.boxes.clear();
    const bool byRows =
        !pen.null && thinOutline(pen, points, count, window, lists.boxes, lists.ends);
    const Brush *brush = dc.st.brush.get();
    const bool brushPaints = brush && brush->style != BS_NULL;
    PatternInfo penPattern;
    penPattern.kind = PatternInfo::Solid;
    penPattern.solid = dcRawOfColor(dc, pen.color);
    fillRects.clear();
    outlineRects.clear();
    if (brushPaints && !fill.empty() && !lists.boxes.empty()) {
        // A solid brush of the pen's raw value paints what the pen paints:
        // the fill and the outline go as one set of spans (the fill merged
        // in as one more row-ordered list where the outline came by rows).
        const PatternInfo pat = preparePattern(dc, brush);
        if (pat.kind == PatternInfo::Solid && pat.solid == penPattern.solid) {
            if (byRows) {
                for (const FillSpan &f : fill)
                    lists.boxes.push_back(pixman_box32_t{int32_t(f.x0), int32_t(f.y), int32_t(f.x1),
                                                         int32_t(f.y + 1)});
                lists.ends.push_back(lists.boxes.size());
                mergeSegmentRows(lists.boxes, lists.ends, lists.start, outline);
                for (const FillSpan &r : outline)
                    fillRects.push_back(RECT{LONG(r.x0), LONG(r.y), LONG(r.x1), LONG(r.y + 1)});
            } else {
                strokeRowSpans(lists.boxes, window, lists, outline);
                uniteRowSpans(fill, outline, fillRects);
            }
            clipRowRects(dc, fillRects, lists.clipped);
            runRop(dc, fillRects.data(), int(fillRects.size()), ropByte(PATCOPY), pat, nullptr);
            return !fillRects.empty();
        }
    }
    if (byRows)
        mergeSegmentRows(lists.boxes, lists.ends, lists.start, outline);
    else
        strokeRowSpans(lists.boxes, window, lists, outline);
    // The fill minus the outline, row by row.
    size_t o = 0;
    for (const FillSpan &f : fill) {
        while (o < outline.size() &&
               (outline[o].y < f.y || (outline[o].y == f.y && outline[o].x1 <= f.x0)))
            ++o;
        int64_t x = f.x0;
        for (size_t k = o; k < outline.size() && outline[k].y == f.y && outline[k].x0 < f.x1; ++k) {
            if (outline[k].x0 > x)
                fillRects.push_back(RECT{LONG(x), LONG(f.y), LONG(outline[k].x0), LONG(f.y + 1)});
            x = std::max(x, outline[k].x1);
        }
        if (x < f.x1)
            fillRects.push_back(RECT{LONG(x), LONG(f.y), LONG(f.x1), LONG(f.y + 1)});
    }
    for (const FillSpan &r : outline)
        outlineRects.push_back(RECT{LONG(r.x0), LONG(r.y), LONG(r.x1), LONG(r.y + 1)});
    clipRowRects(dc, fillRects, lists.clipped);
    clipRowRects(dc, outlineRects, lists.clipped);
    bool painted = false;
    if (brushPaints && !fillRects.empty()) {
        const PatternInfo pat = preparePattern(dc, brush);
        runRop(dc, fillRects.data(), int(fillRects.size()), ropByte(PATCOPY), pat, nullptr);
        painted = true;
    }
    if (!outlineRects.empty()) {
        runRop(dc, outlineRects.data(), int(outlineRects.size()), ropByte(PATCOPY), penPattern,
               nullptr);
        painted = true;
    }
    return painted;
}

// The surface cut to the clip region's extents: exactly what is visible
// when the clip is one rectangle or none, and a box holding it otherwise
// (the direct path cuts its rows to the region then), found without
// copying the region.
Box64 directWindow(const Dc &dc) {
    if (!dc.st.bitmap)
        return Box64{};
    Box64 window{0, 0, dc.surface().width, dc.surface().height};
    if (dc.st.clip) {
        if (dc.st.clip->empty())
            return Box64{};
        const RECT e = dc.st.clip->box();
        window = window.intersect(Box64{e.left, e.top, e.right, e.bottom});
    }
    return window;
}

bool drawPolygon(Dc &dc, const POINT *points, int count) {
    const PenInfo pen = penInfo(dc);
    if (polygonDirectApplies(pen)) {
        const Box64 window = directWindow(dc);
        return !window.empty() && drawPolygonDirect(dc, pen, window, points, count);
    }
    const Box64 window = paintWindow(dc);
    if (window.empty())
        return false;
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
