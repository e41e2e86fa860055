// Geometry shared by regions, pens, shapes and paths: 64-bit boxes, a
// builder that turns row spans into a pixman region, the scan conversion of
// ellipses, rounded rectangles and polygons, and painting helpers.
//
// Pixel model. Pixel (x, y) covers the unit square [x, x+1) x [y, y+1) and is
// sampled at its centre (x + 0.5, y + 0.5). A filled figure covers the pixels
// whose centres lie inside it; a centre exactly on a left edge belongs to the
// figure and one on a right edge does not (the top-left rule), so figures that
// share an edge neither overlap nor leave a gap. Figures with integer
// vertices never have a centre on a horizontal edge or a vertex.
#pragma once

#include "dc.h"

#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

namespace sg {

// A box with 64-bit edges, so that arithmetic on any int coordinates (widths,
// pen offsets, insets) cannot overflow. Right and bottom are exclusive.
struct Box64 {
    int64_t left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    int64_t width() const { return right - left; }
    int64_t height() const { return bottom - top; }
    Box64 inset(int64_t dx, int64_t dy) const {
        return Box64{left + dx, top + dy, right - dx, bottom - dy};
    }
    Box64 intersect(const Box64 &o) const;
};

// The box with its corners put in order (left <= right, top <= bottom).
Box64 orderedBox(int64_t left, int64_t top, int64_t right, int64_t bottom);
inline int32_t clampToInt(int64_t v) {
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : int32_t(v);
}
inline int64_t floorDiv(int64_t a, int64_t b) { // b > 0
    int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// A region holding exactly a box (clamped to the int range); empty boxes give
// an empty region. Does no arithmetic on the coordinates.
PixRegion boxRegion(const Box64 &box);
// Replaces a region's contents by a box.
void setBoxRegion(PixRegion &region, const Box64 &box);
// Moves a region by (dx, dy); the parts that leave the int range are dropped.
void translateClipped(PixRegion &region, int64_t dx, int64_t dy);
// The pixels of `region` whose four 4-neighbours are all in `region`.
PixRegion erode4(const PixRegion &region);
// The pixels p of `region` with p + (i, 0) in `region` for every |i| <= w and
// p + (0, j) for every |j| <= h (erosion by a cross of those arms).
PixRegion erodeCross(const PixRegion &region, int64_t w, int64_t h);
// XOR of two regions.
PixRegion xorRegions(const PixRegion &a, const PixRegion &b);

// Collects horizontal spans row by row (rows in increasing order, each row's
// spans in any order, overlapping allowed) and makes a region. Consecutive
// rows with identical spans share one band of rectangles.
class SpanRegionBuilder {
  public:
    void addSpan(int64_t y, int64_t x0, int64_t x1); // [x0, x1) on row y
    PixRegion finish();

  private:
    void flushRow();
    std::vector<pixman_box32_t> boxes_;
    std::vector<std::pair<int64_t, int64_t>> row_;
    int64_t rowY_ = INT64_MIN;
    size_t bandStart_ = 0, bandEnd_ = 0; // boxes of the last band
};

// Rows and pixels of a figure may be limited to a window (the drawable part
// of a DC) so that the cost follows the visible area, not the figure's size.
inline constexpr Box64 kNoWindow{INT32_MIN, INT32_MIN, int64_t(INT32_MAX) + 1,
                                 int64_t(INT32_MAX) + 1};

// Pixels of row y inside the ellipse inscribed in `box`: [x0, x1). False
// when the row has none. Exact integer arithmetic for any int box.
bool ellipseRowSpan(const Box64 &box, int64_t y, int64_t &x0, int64_t &x1);
// The ellipse inscribed in `box` (centre test), within `window`.
PixRegion ellipseArea(const Box64 &box, const Box64 &window);
// A rectangle with rounded corners: the corners are quarters of the ellipse
// of size cornerW x cornerH (clamped to the box). Within `window`.
PixRegion roundRectArea(const Box64 &box, int64_t cornerW, int64_t cornerH, const Box64 &window);

// One edge list from closed figures, filled by the centre rule with
// ALTERNATE (odd crossings) or WINDING (nonzero winding) within `window`.
// `maxCrossings` bounds the work (row crossings summed over edges); false
// when it would be exceeded (nothing is produced then).
bool polygonArea(const std::vector<std::vector<POINT>> &figures, int fillMode, const Box64 &window,
                 int64_t maxCrossings, PixRegion &out);
// polygonArea of the one closed figure `points` (count < 1: nothing).
bool figureArea(const POINT *points, int count, int fillMode, const Box64 &window,
                int64_t maxCrossings, PixRegion &out);

// The pixels polygonArea gives for the one closed figure `points`, as spans
// of rows instead of a region: [x0, x1) on row y, rows ascending, each row's
// spans ascending, disjoint and not touching, every one inside `window`.
// Replaces `out`; false (out empty) when the work exceeds `maxCrossings`.
struct FillSpan {
    int64_t y, x0, x1;
};
bool polygonSpans(const POINT *points, int count, int fillMode, const Box64 &window,
                  int64_t maxCrossings, std::vector<FillSpan> &out);

// The ellipse sector of `box` swept counter-clockwise on the screen from the
// ray towards `start` to the ray towards `end` (both from the box centre),
// within `window`, restricted to the pixels of `within`. Start and end in
// the same direction give the whole ellipse. Angles are half-open (the
// start ray belongs to the sector, the end ray does not) and a pixel centred
// on the box centre counts as lying in the direction +x, so sectors that
// split the turn split the ellipse exactly.
PixRegion sectorArea(const Box64 &box, POINT start, POINT end, const PixRegion &within,
                     const Box64 &window);

// Drawing support for a DC.
// The box of the pixels a DC may paint (surface bounds and clip), empty when
// nothing is paintable.
Box64 paintWindow(const Dc &dc);
// Paints `area` with a brush (PATCOPY) or a solid colour (as the DC maps
// colours, PALETTEINDEX included), clipped to the DC; reports whether any
// pixel was painted.
bool paintBrushArea(Dc &dc, const PixRegion &area, const Brush *brush);
bool paintSolidArea(Dc &dc, const PixRegion &area, COLORREF color);

// Region objects: registers a new HRGN holding `area` (null when the handle
// table is full).
HRGN registerRegion(const PixRegion &area);
// The same for a region built for it: its rectangles move into the object
// without a copy and `area` is left empty.
HRGN registerRegion(PixRegion &&area);
// Work bound for polygon regions made without a window (CreatePolygonRgn,
// PathToRegion): the number of row crossings summed over the edges.
inline constexpr int64_t kMaxRegionCrossings = int64_t(1) << 23;

// Runs f at the C API boundary: an exception (memory exhaustion in a
// container) becomes the call's failure value instead of crossing into C.
// Every entry point that may allocate runs its body through guarded() or,
// where the whole body is concerned, is a function-try-block with the same
// failure value (the same guard without re-nesting the body). Entry points
// that never allocate (attribute setters and getters, path state, region
// queries) and those that allocate only with std::nothrow and check (palette,
// module, global block and handle-table creation) need neither.
template <class F> auto guarded(decltype(std::declval<F>()()) failure, F f) {
    try {
        return f();
    } catch (...) {
        return failure;
    }
}

} // namespace sg
