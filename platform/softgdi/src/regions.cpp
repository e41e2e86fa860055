// Region objects (HRGN) and the scan conversion behind them: rectangles,
// ellipses and polygons become row spans, the spans a pixman region; the
// region algebra is pixman's.
#include "core.h"
#include "ellipse_steps.h"
#include "geom.h"
#include "raster.h"

#include <softgdi/api.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace sg {

using i128 = __int128;
using u128 = unsigned __int128;

// ---- Boxes and region helpers ----------------------------------------------

Box64 Box64::intersect(const Box64 &o) const {
    return Box64{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                 std::min(bottom, o.bottom)};
}

Box64 orderedBox(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    return Box64{std::min(left, right), std::min(top, bottom), std::max(left, right),
                 std::max(top, bottom)};
}

void setBoxRegion(PixRegion &region, const Box64 &box) {
    pixman_region32_fini(region.raw());
    if (box.empty()) {
        pixman_region32_init(region.raw());
        return;
    }
    pixman_box32_t b{clampToInt(box.left), clampToInt(box.top), clampToInt(box.right),
                     clampToInt(box.bottom)};
    if (b.x2 <= b.x1 || b.y2 <= b.y1)
        pixman_region32_init(region.raw());
    else
        pixman_region32_init_with_extents(region.raw(), &b);
}

PixRegion boxRegion(const Box64 &box) {
    PixRegion r;
    setBoxRegion(r, box);
    return r;
}

PixRegion boxesToRegion(std::vector<pixman_box32_t> &boxes) {
    PixRegion r;
    if (!boxes.empty()) {
        pixman_region32_fini(r.raw());
        if (!pixman_region32_init_rects(r.raw(), boxes.data(), int(boxes.size()))) {
            pixman_region32_fini(r.raw());
            pixman_region32_init(r.raw());
        }
    }
    return r;
}

void translateClipped(PixRegion &region, int64_t dx, int64_t dy) {
    if (region.empty() || (dx == 0 && dy == 0))
        return;
    RECT e = region.box();
    if (dx >= INT32_MIN && dx <= INT32_MAX && dy >= INT32_MIN && dy <= INT32_MAX &&
        e.left + dx >= INT32_MIN && e.right + dx <= INT32_MAX && e.top + dy >= INT32_MIN &&
        e.bottom + dy <= INT32_MAX) {
        region.translate(int(dx), int(dy));
        return;
    }
    int n = 0;
    const pixman_box32_t *rects = region.rects(&n);
    std::vector<pixman_box32_t> moved;
    moved.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        pixman_box32_t b{clampToInt(rects[i].x1 + dx), clampToInt(rects[i].y1 + dy),
                         clampToInt(rects[i].x2 + dx), clampToInt(rects[i].y2 + dy)};
        if (b.x2 > b.x1 && b.y2 > b.y1)
            moved.push_back(b);
    }
    region = boxesToRegion(moved);
}

PixRegion xorRegions(const PixRegion &a, const PixRegion &b) {
    PixRegion ab = a, ba = b;
    ab.subtract(b);
    ba.subtract(a);
    ab.unite(ba);
    return ab;
}

PixRegion erode4(const PixRegion &region) {
    PixRegion out = region;
    const int64_t shifts[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto &s : shifts) {
        PixRegion moved = region;
        translateClipped(moved, s[0], s[1]);
        out.intersect(moved);
    }
    return out;
}

namespace {

// {p : p + k*(ux, uy) in R for every k in [0, n]}, by doubling: the run for
// 2m+1 is the run for m intersected with itself moved back by m+1.
PixRegion runAlong(const PixRegion &region, int64_t n, int64_t ux, int64_t uy) {
    if (n == 0 || region.empty())
        return region;
    int64_t m = (n - 1) / 2;
    PixRegion run = runAlong(region, m, ux, uy);
    PixRegion moved = run;
    translateClipped(moved, -(m + 1) * ux, -(m + 1) * uy);
    run.intersect(moved);
    if (n == 2 * m + 2) {
        PixRegion last = region;
        translateClipped(last, -n * ux, -n * uy);
        run.intersect(last);
    }
    return run;
}

PixRegion erodeAlong(const PixRegion &region, int64_t w, int64_t ux, int64_t uy) {
    if (w <= 0 || region.empty())
        return region;
    RECT e = region.box();
    int64_t extent = ux ? int64_t(e.right) - e.left : int64_t(e.bottom) - e.top;
    if (2 * w + 1 > extent)
        return PixRegion();
    PixRegion run = runAlong(region, 2 * w, ux, uy);
    translateClipped(run, w * ux, w * uy);
    return run;
}

} // namespace

// FrameRgn leaves this interior unpainted: only the horizontal and vertical
// runs count, so a diagonal boundary is framed as thinly as a straight one.
PixRegion erodeCross(const PixRegion &region, int64_t w, int64_t h) {
    PixRegion inside = erodeAlong(region, w, 1, 0);
    inside.intersect(erodeAlong(region, h, 0, 1));
    return inside;
}

// ---- Span builder --------------------------------------------------------------

void SpanRegionBuilder::addSpan(int64_t y, int64_t x0, int64_t x1) {
    if (x1 <= x0)
        return;
    if (y != rowY_) {
        flushRow();
        rowY_ = y;
    }
    row_.emplace_back(x0, x1);
}

void SpanRegionBuilder::flushRow() {
    if (row_.empty())
        return;
    if (rowY_ < INT32_MIN || rowY_ >= INT32_MAX) { // row not representable
        row_.clear();
        return;
    }
    std::sort(row_.begin(), row_.end());
    size_t merged = 0;
    for (size_t i = 1; i < row_.size(); ++i) {
        if (row_[i].first <= row_[merged].second)
            row_[merged].second = std::max(row_[merged].second, row_[i].second);
        else
            row_[++merged] = row_[i];
    }
    row_.resize(merged + 1);
    auto y = int32_t(rowY_);
    bool extend =
        bandEnd_ - bandStart_ == row_.size() && bandEnd_ > bandStart_ && boxes_[bandStart_].y2 == y;
    for (size_t i = 0; extend && i < row_.size(); ++i) {
        const pixman_box32_t &b = boxes_[bandStart_ + i];
        extend = b.x1 == clampToInt(row_[i].first) && b.x2 == clampToInt(row_[i].second);
    }
    if (extend) {
        for (size_t i = bandStart_; i < bandEnd_; ++i)
            boxes_[i].y2 = y + 1;
    } else {
        bandStart_ = boxes_.size();
        for (const auto &s : row_) {
            pixman_box32_t b{clampToInt(s.first), y, clampToInt(s.second), y + 1};
            if (b.x2 > b.x1)
                boxes_.push_back(b);
        }
        bandEnd_ = boxes_.size();
    }
    row_.clear();
}

PixRegion SpanRegionBuilder::finish() {
    flushRow();
    PixRegion r = boxesToRegion(boxes_);
    boxes_.clear();
    bandStart_ = bandEnd_ = 0;
    rowY_ = INT64_MIN;
    return r;
}

// ---- Ellipses ------------------------------------------------------------------

// In doubled coordinates about the centre, with A and H the box's width and
// height, a pixel centre is X = 2x + 1 - (left + right), Y = 2y + 1 - (top +
// bottom), and it lies inside the ellipse when X^2 H^2 + Y^2 A^2 <= A^2 H^2,
// i.e. X^2 H^2 <= A^2 (H^2 - Y^2). |Y| = H cannot occur (parity), so a row
// either misses the ellipse or meets it in a span symmetric about the centre.
// Boxes grown by a wide pen can exceed 32 bits a side, so both products are
// formed in 256 bits.
namespace {

struct U256 {
    u128 hi, lo;
};

U256 mulWide(u128 a, u128 b) {
    const uint64_t a0 = uint64_t(a), a1 = uint64_t(a >> 64), b0 = uint64_t(b),
                   b1 = uint64_t(b >> 64);
    const u128 p00 = u128(a0) * b0, p01 = u128(a0) * b1, p10 = u128(a1) * b0, p11 = u128(a1) * b1;
    const u128 mid = (p00 >> 64) + uint64_t(p01) + uint64_t(p10);
    return U256{p11 + (p01 >> 64) + (p10 >> 64) + (mid >> 64), (mid << 64) | uint64_t(p00)};
}

bool lessEqual(const U256 &x, const U256 &y) {
    return x.hi < y.hi || (x.hi == y.hi && x.lo <= y.lo);
}

} // namespace

bool ellipseRowSpan(const Box64 &box, int64_t y, int64_t &x0, int64_t &x1) {
    if (box.empty() || y < box.top || y >= box.bottom)
        return false;
    const auto a = uint64_t(box.width()), h = uint64_t(box.height());
    const int64_t yy = 2 * y + 1 - (box.top + box.bottom);
    const uint64_t absY = uint64_t(yy < 0 ? -yy : yy);
    if (absY >= h)
        return false;
    const u128 h2 = u128(h) * h, s = h2 - u128(absY) * absY;
    const U256 rhs = mulWide(u128(a) * a, s);
    auto fits = [&](uint64_t xx) { return lessEqual(mulWide(u128(xx) * xx, h2), rhs); };
    long double estimate = (long double)a * std::sqrt((long double)s) / (long double)h;
    uint64_t xmax = estimate <= 0 ? 0 : estimate >= (long double)a ? a : uint64_t(estimate);
    while (xmax < a && fits(xmax + 1))
        ++xmax;
    while (xmax > 0 && !fits(xmax))
        --xmax;
    // Pixels with |2x + 1 - (left + right)| <= xmax.
    const int64_t sum = box.left + box.right - 1;
    const auto xm = int64_t(xmax);
    x0 = -floorDiv(-(sum - xm), 2); // ceil((sum - xmax) / 2)
    x1 = floorDiv(sum + xm, 2) + 1;
    return x1 > x0;
}

PixRegion ellipseArea(const Box64 &box, const Box64 &window) {
    SpanRegionBuilder builder;
    const Box64 rows = box.intersect(window);
    for (int64_t y = rows.top; y < rows.bottom; ++y) {
        int64_t x0, x1;
        if (ellipseRowSpan(box, y, x0, x1))
            builder.addSpan(y, std::max(x0, window.left), std::min(x1, window.right));
    }
    return builder.finish();
}

// A row of a rounded rectangle above the centres of its top corner ellipses
// spans from the left corner ellipse's first pixel to the right one's last;
// the straight edge between the corners covers the centres between the two
// ellipse centres. Rows between the corner centres span the whole box.
PixRegion roundRectArea(const Box64 &box, int64_t cornerW, int64_t cornerH, const Box64 &window) {
    if (box.empty())
        return PixRegion();
    cornerW = std::min(cornerW < 0 ? -cornerW : cornerW, box.width());
    cornerH = std::min(cornerH < 0 ? -cornerH : cornerH, box.height());
    if (cornerW < 1 || cornerH < 1)
        return boxRegion(box.intersect(window));
    const Box64 topLeft{box.left, box.top, box.left + cornerW, box.top + cornerH};
    const Box64 topRight{box.right - cornerW, box.top, box.right, box.top + cornerH};
    const Box64 bottomLeft{box.left, box.bottom - cornerH, box.left + cornerW, box.bottom};
    const Box64 bottomRight{box.right - cornerW, box.bottom - cornerH, box.right, box.bottom};
    const int64_t straightFrom = -floorDiv(-(2 * box.left + cornerW - 1), 2);
    const int64_t straightTo = floorDiv(2 * box.right - cornerW - 1, 2) + 1;
    SpanRegionBuilder builder;
    const Box64 rows = box.intersect(window);
    for (int64_t y = rows.top; y < rows.bottom; ++y) {
        const int64_t c2 = 2 * y + 1;
        int64_t from = box.left, to = box.right;
        const Box64 *left = nullptr, *right = nullptr;
        if (c2 < 2 * box.top + cornerH) {
            left = &topLeft;
            right = &topRight;
        } else if (c2 > 2 * box.bottom - cornerH) {
            left = &bottomLeft;
            right = &bottomRight;
        }
        if (left) {
            from = straightFrom;
            to = straightTo;
            int64_t a0, a1;
            if (ellipseRowSpan(*left, y, a0, a1))
                from = std::min(from, a0);
            if (ellipseRowSpan(*right, y, a0, a1))
                to = std::max(to, a1);
        }
        builder.addSpan(y, std::max(from, window.left), std::min(to, window.right));
    }
    return builder.finish();
}

// ---- Polygons ------------------------------------------------------------------

namespace {

// An edge crosses the rows top..bottom-1 (the row's y lies at or below its
// upper end point and above its lower one). A pixel stands for the point at
// its top-left corner, as GDI samples polygons: at row y the edge's crossing
// pixel is the first pixel at or right of the edge,
//   c = ceil(xi), xi = x0 + (y - y0) dx / dy,
// so with D = dy: c = ceil(N / D), N = dy x0 + (y - y0) dx. N is kept as
// c D - r with 0 <= r < D and advanced by dx per row.
struct ScanEdge {
    int64_t x0, y0, dx, dy;
    int64_t first, end; // rows [first, end) after clipping to the window
    int dir;            // +1 downwards in the figure's order, -1 upwards
    int64_t c = 0, r = 0, stepQ = 0, stepR = 0, d = 0;

    void start(int64_t y) {
        d = dy;
        i128 n = i128(dy) * x0 + i128(y - y0) * dx;
        i128 q = n / d;
        if (q * d < n)
            ++q; // ceil for either sign
        c = int64_t(q);
        r = int64_t(q * d - n);
        stepQ = floorDiv(dx, d);
        stepR = dx - stepQ * d;
    }
    void advance() {
        c += stepQ;
        r -= stepR;
        if (r < 0) {
            c += 1;
            r += d;
        }
    }
};

// Appends the edges of one closed figure that meet the window's rows.
// False when the walk would exceed `maxCrossings` crossings in all (`work`
// counts them across figures).
bool addFigureEdges(const POINT *points, size_t n, const Box64 &window, int64_t maxCrossings,
                    int64_t &work, std::vector<ScanEdge> &edges) {
    if (n < 2)
        return true;
    for (size_t i = 0; i < n; ++i) {
        POINT p = points[i], q = points[(i + 1) % n];
        if (p.y == q.y)
            continue;
        int dir = 1;
        if (p.y > q.y) {
            std::swap(p, q);
            dir = -1;
        }
        ScanEdge e{p.x, p.y, int64_t(q.x) - p.x, int64_t(q.y) - p.y, 0, 0, dir};
        e.first = std::max<int64_t>(p.y, window.top);
        e.end = std::min<int64_t>(q.y, window.bottom);
        if (e.end <= e.first)
            continue;
        work += e.end - e.first;
        if (work > maxCrossings)
            return false;
        edges.push_back(e);
    }
    return true;
}

// The row walk of polygon regions and direct fills: row(y, active) gets
// every row any edge crosses with the edges crossing it in ascending order
// of crossing. The active list keeps its order from row to row and is put
// right by an insertion sort: straight edges pass each other at most once
// per pair, so the whole walk costs its crossings plus the pairs that cross,
// where sorting every row afresh costs k log k a row. Edges crossing at one
// point may stand in either order; the spans between them are empty and the
// winding number past them is the same, so the pixels do not depend on it.
template <class Row>
void walkPolygonRows(std::vector<ScanEdge> &edges, std::vector<ScanEdge *> &active, Row &&row) {
    std::sort(edges.begin(), edges.end(),
              [](const ScanEdge &a, const ScanEdge &b) { return a.first < b.first; });
    active.clear();
    size_t next = 0;
    int64_t y = edges.empty() ? 0 : edges[0].first;
    while (next < edges.size() || !active.empty()) {
        if (active.empty() && edges[next].first > y)
            y = edges[next].first; // skip rows without edges
        while (next < edges.size() && edges[next].first == y) {
            edges[next].start(y);
            active.push_back(&edges[next++]);
        }
        for (size_t i = 1; i < active.size(); ++i) {
            ScanEdge *e = active[i];
            size_t j = i;
            for (; j > 0 && active[j - 1]->c > e->c; --j)
                active[j] = active[j - 1];
            active[j] = e;
        }
        row(y, active);
        ++y; // on to the next row: the edges that reach it advance, the others end
        size_t kept = 0;
        for (ScanEdge *e : active) {
            if (e->end > y) {
                e->advance();
                active[kept++] = e;
            }
        }
        active.resize(kept);
    }
}

// Calls span(x0, x1) for each run of a row inside the polygon under the
// fill mode, cut to the window, left to right (runs may touch).
template <class Span>
void rowSpans(const std::vector<ScanEdge *> &active, int fillMode, const Box64 &window,
              Span &&span) {
    int winding = 0;
    for (size_t i = 0; i + 1 < active.size(); ++i) {
        winding += fillMode == WINDING ? active[i]->dir : 1;
        const bool inside = fillMode == WINDING ? winding != 0 : (winding & 1) != 0;
        if (!inside)
            continue;
        const int64_t x0 = std::max(active[i]->c, window.left);
        const int64_t x1 = std::min(active[i + 1]->c, window.right);
        if (x1 > x0)
            span(x0, x1);
    }
}

// Work lists kept per thread, looked up once per call (not inlined, so the
// thread-local address is not recomputed inside the loops).
struct PolygonWalk {
    std::vector<ScanEdge> edges;
    std::vector<ScanEdge *> active;
};
[[gnu::noinline]] PolygonWalk &polygonWalk() {
    thread_local PolygonWalk walk;
    return walk;
}

// ---- Figures of two edges a row -------------------------------------------
//
// A figure whose vertices, taken round it with its horizontal edges left
// out, go down in one run and up in one run (every convex figure: the
// triangles and quads the transitions clip with) has exactly two edges
// crossing each of its rows: every row [first, end) of the figure lies in
// exactly one edge of each run. Between the two crossings the winding number
// is +1 or -1, so under either fill mode the row holds the one span from the
// smaller crossing to the larger, and the rows go straight into bands of one
// rectangle: no active list to sort, no spans to collect and merge. The
// crossings are the same ScanEdge steps as the general walk's, started on
// the same rows, so the rectangles are the same.

struct TwoEdgeWork {
    std::vector<ScanEdge> down, up; // each run's edges from the top row down
};
// A figure of very many points does not keep its edge lists for the
// thread's life.
constexpr size_t kKeptEdges = 4096;
struct TrimTwoEdgeWork {
    TwoEdgeWork &work;
    ~TrimTwoEdgeWork() {
        if (work.down.capacity() + work.up.capacity() > kKeptEdges) {
            std::vector<ScanEdge>().swap(work.down);
            std::vector<ScanEdge>().swap(work.up);
        }
    }
};
[[gnu::noinline]] TwoEdgeWork &twoEdgeWork() {
    thread_local TwoEdgeWork work;
    return work;
}

enum class TwoEdge { Done, TooMuchWork, NotTwoEdge };

// The edge p -> q as addFigureEdges makes it; false when it meets no row of
// the window.
bool scanEdge(POINT p, POINT q, const Box64 &window, ScanEdge &e) {
    int dir = 1;
    if (p.y > q.y) {
        std::swap(p, q);
        dir = -1;
    }
    e = ScanEdge{p.x, p.y, int64_t(q.x) - p.x, int64_t(q.y) - p.y, 0, 0, dir};
    e.first = std::max<int64_t>(p.y, window.top);
    e.end = std::min<int64_t>(q.y, window.bottom);
    return e.end > e.first;
}

// Banded rectangles (y-x sorted, no two touching in a band, no two bands
// alike and adjacent: the form pixman keeps) written straight into the block
// a pixman region keeps them in, which becomes the region as it stands: no
// intermediate buffer, none of pixman_region32_init_rects's re-sorting and
// re-banding. A pixman region of several rectangles holds them after a
// header of its capacity and count (pixman_region32_data) in one malloc'd
// block that pixman frees and grows with free and realloc; one rectangle is
// its extents alone, none the shared empty data.
class BandWriter {
  public:
    explicit BandWriter(size_t most) : most_(most) {}
    BandWriter(const BandWriter &) = delete;
    BandWriter &operator=(const BandWriter &) = delete;
    ~BandWriter() { std::free(data_); }

    // A band of rows [y0, y1) holding [x0, x1), below the last band.
    void add(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        if (n_ == capacity_)
            grow();
        boxes()[n_++] = pixman_box32_t{x0, y0, x1, y1};
        left_ = std::min(left_, x0);
        right_ = std::max(right_, x1);
    }
    void finish(PixRegion &out) {
        PixRegion r;
        if (n_ == 1) {
            pixman_region32_fini(r.raw());
            pixman_region32_init_with_extents(r.raw(), &boxes()[0]);
        } else if (n_ > 1) {
            data_->size = long(capacity_);
            data_->numRects = long(n_);
            pixman_region32_fini(r.raw());
            r.raw()->extents = pixman_box32_t{left_, boxes()[0].y1, right_, boxes()[n_ - 1].y2};
            r.raw()->data = data_;
            data_ = nullptr;
        }
        out.swap(r);
    }

  private:
    pixman_box32_t *boxes() { return reinterpret_cast<pixman_box32_t *>(data_ + 1); }
    void grow() {
        // One row a band at most: the first block holds up to 1024 rows, a
        // taller figure's grows by doubling.
        const size_t capacity = std::min(most_, capacity_ ? 2 * capacity_ : size_t(1024));
        void *grown =
            std::realloc(data_, sizeof(pixman_region32_data_t) + capacity * sizeof(pixman_box32_t));
        if (!grown)
            throw std::bad_alloc();
        data_ = static_cast<pixman_region32_data_t *>(grown);
        capacity_ = capacity;
    }
    pixman_region32_data_t *data_ = nullptr;
    size_t n_ = 0, capacity_ = 0, most_;
    int32_t left_ = INT32_MAX, right_ = INT32_MIN;
};

TwoEdge twoEdgeArea(const POINT *points, size_t n, const Box64 &window, int64_t maxCrossings,
                    PixRegion &out) {
    // Rows and columns of the window must be int: then no row or crossing
    // needs the clamping the span builder applies.
    if (window.top < INT32_MIN || window.left < INT32_MIN ||
        window.bottom > int64_t(INT32_MAX) + 1 || window.right > int64_t(INT32_MAX) + 1)
        return TwoEdge::NotTwoEdge;
    if (n < 2) {
        out = PixRegion();
        return TwoEdge::Done;
    }
    // The runs of edges going the same way, round the figure.
    size_t turns = 0, firstDown = n;
    int last = 0, firstDir = 0;
    for (size_t i = 0; i < n; ++i) {
        const LONG y0 = points[i].y, y1 = points[(i + 1) % n].y;
        if (y0 == y1)
            continue;
        const int dir = y1 > y0 ? 1 : -1;
        if (!firstDir)
            firstDir = dir;
        else if (dir != last) {
            ++turns;
            if (dir == 1)
                firstDown = i;
        }
        last = dir;
    }
    if (!firstDir) { // all edges horizontal: no row
        out = PixRegion();
        return TwoEdge::Done;
    }
    if (last != firstDir)
        ++turns; // the turn where the figure closes
    if (turns != 2)
        return TwoEdge::NotTwoEdge;
    if (firstDown == n) // the downward run is the one the figure closes through
        for (size_t i = 0; i < n && firstDown == n; ++i)
            if (points[(i + 1) % n].y > points[i].y)
                firstDown = i;
    TwoEdgeWork &work = twoEdgeWork();
    const TrimTwoEdgeWork trim{work};
    work.down.clear();
    work.up.clear();
    int64_t crossings = 0;
    // Round the figure from the downward run's first edge: the downward
    // edges in row order, then the upward ones from the bottom up.
    for (size_t k = 0; k < n; ++k) {
        const size_t i = (firstDown + k) % n;
        const POINT p = points[i], q = points[(i + 1) % n];
        ScanEdge e;
        if (p.y == q.y || !scanEdge(p, q, window, e))
            continue;
        crossings += e.end - e.first;
        (e.dir > 0 ? work.down : work.up).push_back(e);
    }
    if (crossings > maxCrossings)
        return TwoEdge::TooMuchWork;
    std::reverse(work.up.begin(), work.up.end());
    if (work.down.empty()) {
        out = PixRegion();
        return TwoEdge::Done;
    }
    ScanEdge *d = work.down.data(), *u = work.up.data();
    int64_t y = d->first;
    const int64_t bottom = work.down.back().end;
    BandWriter bands(size_t(bottom - y));
    // The band being built: rows [by0, by1) holding [bx0, bx1) (none yet
    // while by1 is below every row).
    int64_t bx0 = 0, bx1 = 0, by0 = 0, by1 = INT64_MIN;
    d->start(y);
    u->start(y);
    for (;;) {
        // Rows [y, stop) cross the same two edges: their steps in registers.
        const int64_t stop = std::min(d->end, u->end);
        int64_t dc = d->c, dr = d->r, uc = u->c, ur = u->r;
        const int64_t dq = d->stepQ, ds = d->stepR, dd = d->d;
        const int64_t uq = u->stepQ, us = u->stepR, ud = u->d;
        for (;;) {
            const int64_t x0 = std::max(std::min(dc, uc), window.left);
            const int64_t x1 = std::min(std::max(dc, uc), window.right);
            if (x1 > x0) {
                if (by1 == y && x0 == bx0 && x1 == bx1) {
                    by1 = y + 1;
                } else {
                    if (by1 > by0)
                        bands.add(int32_t(bx0), int32_t(by0), int32_t(bx1), int32_t(by1));
                    bx0 = x0, bx1 = x1, by0 = y, by1 = y + 1;
                }
            }
            if (++y == stop)
                break;
            dc += dq;
            dr -= ds;
            if (dr < 0)
                dc += 1, dr += dd;
            uc += uq;
            ur -= us;
            if (ur < 0)
                uc += 1, ur += ud;
        }
        if (y == bottom)
            break;
        d->c = dc, d->r = dr, u->c = uc, u->r = ur;
        if (d->end == y)
            (++d)->start(y);
        else
            d->advance();
        if (u->end == y)
            (++u)->start(y);
        else
            u->advance();
    }
    if (by1 > by0)
        bands.add(int32_t(bx0), int32_t(by0), int32_t(bx1), int32_t(by1));
    bands.finish(out);
    return TwoEdge::Done;
}

} // namespace

bool figureArea(const POINT *points, int count, int fillMode, const Box64 &window,
                int64_t maxCrossings, PixRegion &out) {
    const size_t n = count > 0 ? size_t(count) : 0;
    if (!useGenericPaths()) {
        const TwoEdge done = twoEdgeArea(points, n, window, maxCrossings, out);
        if (done != TwoEdge::NotTwoEdge)
            return done == TwoEdge::Done;
    }
    const std::vector<std::vector<POINT>> figures(1, std::vector<POINT>(points, points + n));
    return polygonArea(figures, fillMode, window, maxCrossings, out);
}

bool polygonArea(const std::vector<std::vector<POINT>> &figures, int fillMode, const Box64 &window,
                 int64_t maxCrossings, PixRegion &out) {
    if (figures.size() == 1 && !useGenericPaths()) {
        const auto &fig = figures[0];
        const TwoEdge done = twoEdgeArea(fig.data(), fig.size(), window, maxCrossings, out);
        if (done != TwoEdge::NotTwoEdge)
            return done == TwoEdge::Done;
    }
    std::vector<ScanEdge> edges;
    std::vector<ScanEdge *> active;
    int64_t work = 0;
    for (const auto &fig : figures)
        if (!addFigureEdges(fig.data(), fig.size(), window, maxCrossings, work, edges))
            return false;
    SpanRegionBuilder builder;
    walkPolygonRows(edges, active, [&](int64_t y, const std::vector<ScanEdge *> &row) {
        rowSpans(row, fillMode, window,
                 [&](int64_t x0, int64_t x1) { builder.addSpan(y, x0, x1); });
    });
    out = builder.finish();
    return true;
}

// The same edge walk as polygonArea for one figure, each row's crossings
// turned straight into merged spans: no region is built, so a caller that
// paints the spans at once pays nothing per row beyond the walk itself.
bool polygonSpans(const POINT *points, int count, int fillMode, const Box64 &window,
                  int64_t maxCrossings, std::vector<FillSpan> &out) {
    out.clear();
    PolygonWalk &walk = polygonWalk();
    walk.edges.clear();
    int64_t work = 0;
    if (!addFigureEdges(points, count > 0 ? size_t(count) : 0, window, maxCrossings, work,
                        walk.edges)) {
        walk.edges.clear();
        return false;
    }
    walkPolygonRows(walk.edges, walk.active, [&](int64_t y, const std::vector<ScanEdge *> &row) {
        const size_t rowStart = out.size();
        rowSpans(row, fillMode, window, [&](int64_t x0, int64_t x1) {
            // Runs ascend, so a run can only touch or overlap the last.
            if (out.size() > rowStart && x0 <= out.back().x1)
                out.back().x1 = std::max(out.back().x1, x1);
            else
                out.push_back(FillSpan{y, x0, x1});
        });
    });
    return true;
}

// ---- Sectors -------------------------------------------------------------------

namespace {

struct Vec {
    int64_t x, y;
};
// Screen coordinates grow downwards, so a counter-clockwise turn on the
// screen has a negative screen cross product.
i128 ccwCross(Vec a, Vec b) {
    return -(i128(a.x) * b.y - i128(a.y) * b.x);
}
i128 dot(Vec a, Vec b) {
    return i128(a.x) * b.x + i128(a.y) * b.y;
}

// Angle order counter-clockwise from the start ray s: half 0 holds the
// angles [0, pi), half 1 the rest; within a half a counter-clockwise cross
// product decides.
struct AngleOrder {
    Vec s;
    int half(Vec v) const {
        i128 c = ccwCross(s, v);
        return (c > 0 || (c == 0 && dot(s, v) > 0)) ? 0 : 1;
    }
    bool before(Vec v, Vec e) const {
        int hv = half(v), he = half(e);
        if (hv != he)
            return hv < he;
        return ccwCross(v, e) > 0;
    }
};

} // namespace

PixRegion sectorArea(const Box64 &box, POINT start, POINT end, const PixRegion &within,
                     const Box64 &window) {
    const int64_t cx2 = box.left + box.right, cy2 = box.top + box.bottom;
    Vec s{2 * int64_t(start.x) - cx2, 2 * int64_t(start.y) - cy2};
    Vec e{2 * int64_t(end.x) - cx2, 2 * int64_t(end.y) - cy2};
    if (s.x == 0 && s.y == 0)
        s = Vec{1, 0};
    if (e.x == 0 && e.y == 0)
        e = Vec{1, 0};
    PixRegion area = within;
    area.intersect(boxRegion(window));
    if (ccwCross(s, e) == 0 && dot(s, e) > 0)
        return area; // the whole ellipse
    const AngleOrder order{s};
    auto inside = [&](int64_t x, int64_t vy) {
        Vec v{2 * x + 1 - cx2, vy};
        if (v.x == 0 && v.y == 0)
            v.x = 1; // the centre pixel goes with the direction +x
        return order.before(v, e);
    };
    // Along a row, X = 2x + 1 - cx2 varies and both cross products are linear
    // in X, so membership can only change at the pixel where one of them is
    // zero (and at the centre pixel): cut the row there, evaluate one pixel
    // per piece.
    auto rootPixel = [&](i128 alpha, i128 beta, int64_t lo, int64_t hi, int64_t *cut) {
        // alpha X + beta = 0 at x = (-beta / alpha + cx2 - 1) / 2.
        if (alpha == 0)
            return 0;
        i128 num = -beta + i128(cx2 - 1) * alpha, den = 2 * alpha;
        if (den < 0) {
            num = -num;
            den = -den;
        }
        i128 q = num / den;
        if (q * den > num)
            --q;
        if (q < lo || q >= hi)
            return 0;
        cut[0] = int64_t(q);
        cut[1] = int64_t(q) + 1;
        return 2;
    };
    SpanRegionBuilder builder;
    int n = 0;
    const pixman_box32_t *rects = area.rects(&n);
    for (int band = 0; band < n;) {
        int bandEnd = band;
        while (bandEnd < n && rects[bandEnd].y1 == rects[band].y1)
            ++bandEnd;
        for (int64_t y = rects[band].y1; y < rects[band].y2; ++y) {
            const int64_t vy = 2 * y + 1 - cy2;
            for (int i = band; i < bandEnd; ++i) {
                const int64_t lo = rects[i].x1, hi = rects[i].x2;
                int64_t cuts[8] = {lo, hi};
                int count = 2;
                // ccwCross(s, v) = s.y X - s.x vy; ccwCross(v, e) = vy e.x - e.y X.
                count += rootPixel(s.y, -i128(s.x) * vy, lo, hi, cuts + count);
                count += rootPixel(-i128(e.y), i128(vy) * e.x, lo, hi, cuts + count);
                if (vy == 0 && (cx2 & 1) != 0)
                    count += rootPixel(1, 0, lo, hi, cuts + count); // the centre pixel
                // At most five cuts: an insertion sort (std::sort of so small an
                // array trips a false array-bounds warning of GCC 12 at -O3).
                for (int a = 1; a < count; ++a)
                    for (int b = a; b > 0 && cuts[b] < cuts[b - 1]; --b)
                        std::swap(cuts[b], cuts[b - 1]);
                for (int c = 0; c + 1 < count; ++c)
                    if (cuts[c + 1] > cuts[c] && cuts[c + 1] <= hi && inside(cuts[c], vy))
                        builder.addSpan(y, cuts[c], cuts[c + 1]);
            }
        }
        band = bandEnd;
    }
    return builder.finish();
}

// ---- Painting helpers ----------------------------------------------------------

Box64 paintWindow(const Dc &dc) {
    if (!dc.st.bitmap)
        return Box64{};
    const Bitmap &bm = dc.surface();
    RECT all{0, 0, bm.width, bm.height};
    RECT vis = visibleArea(dc, all).box();
    return Box64{vis.left, vis.top, vis.right, vis.bottom};
}

bool paintBrushArea(Dc &dc, const PixRegion &area, const Brush *brush) {
    if (!brush || brush->style == BS_NULL || area.empty())
        return false;
    PixRegion vis = visibleArea(dc, area);
    if (vis.empty())
        return false;
    paintArea(dc, vis, brush, PATCOPY);
    return true;
}

bool paintSolidArea(Dc &dc, const PixRegion &area, COLORREF color) {
    if (area.empty())
        return false;
    PixRegion vis = visibleArea(dc, area);
    if (vis.empty())
        return false;
    fillAreaSolid(dc, vis, color);
    return true;
}

HRGN registerRegion(const PixRegion &area) {
    auto *r = new Region;
    r->area = area;
    return static_cast<HRGN>(registerObject(r));
}

HRGN registerRegion(PixRegion &&area) {
    auto *r = new Region;
    r->area.swap(area);
    return static_cast<HRGN>(registerObject(r));
}

} // namespace sg

// ---- The region API ----------------------------------------------------------

using namespace sg;

namespace {

// An ellipse region costs one scan per row; polygon regions one step per
// edge and row. Beyond these bounds creation fails instead of exhausting
// memory (no surface is anywhere near them).
constexpr int64_t kMaxRegionRows = int64_t(1) << 20;
constexpr DWORD kErrorInvalidParameter = 87;
constexpr DWORD kErrorNotEnoughMemory = 8;

Ref<Region> regionOf(HRGN h) {
    return lookupAs<Region>(h);
}

} // namespace

SG_API HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom) {
    return guarded(HRGN(nullptr),
                   [&] { return registerRegion(boxRegion(orderedBox(left, top, right, bottom))); });
}

SG_API HRGN WINAPI CreateRectRgnIndirect(const RECT *rect) {
    if (!rect) {
        SetLastError(kErrorInvalidParameter);
        return nullptr;
    }
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

// Like every region made from a shape, an elliptic region holds the shape's
// interior and leaves its right and bottom boundary out: it is the stepped
// ellipse (ellipse_steps.h) of the box one pixel narrower and shorter, the
// area Ellipse covers with a thin pen for that smaller box, as the reference
// GDI makes it. Concentric boxes more than three pixels wide give nested
// regions, so growing ellipses leave no gap between successive steps (a box
// one pixel wide is its whole column, which the stepped ellipse of a box
// three wide need not reach).
SG_API HRGN WINAPI CreateEllipticRgn(int left, int top, int right, int bottom) {
    Box64 box = orderedBox(left, top, right, bottom);
    box.right -= 1;
    box.bottom -= 1;
    if (box.height() > kMaxRegionRows) {
        SetLastError(kErrorNotEnoughMemory);
        return nullptr;
    }
    return guarded(HRGN(nullptr), [&] { return registerRegion(thinEllipseArea(box, kNoWindow)); });
}

SG_API HRGN WINAPI CreateEllipticRgnIndirect(const RECT *rect) {
    if (!rect) {
        SetLastError(kErrorInvalidParameter);
        return nullptr;
    }
    return CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom);
}

SG_API HRGN WINAPI CreatePolygonRgn(const POINT *points, int count, int fillMode) {
    if (!points || count < 1 || (fillMode != ALTERNATE && fillMode != WINDING)) {
        SetLastError(kErrorInvalidParameter);
        return nullptr;
    }
    return guarded(HRGN(nullptr), [&]() -> HRGN {
        PixRegion area;
        if (!figureArea(points, count, fillMode, kNoWindow, kMaxRegionCrossings, area)) {
            SetLastError(kErrorNotEnoughMemory);
            return nullptr;
        }
        return registerRegion(std::move(area));
    });
}

SG_API int WINAPI CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
    Ref<Region> d = regionOf(dest), a = regionOf(src1);
    if (!d || !a || mode < RGN_AND || mode > RGN_COPY)
        return ERROR;
    Ref<Region> b;
    if (mode != RGN_COPY && !(b = regionOf(src2)))
        return ERROR;
    return guarded(int(ERROR), [&] {
        // The operands are read under their own locks (both at once, in an
        // order std::lock makes safe) into a fresh result, so any of
        // them may be the destination or change on another thread meanwhile.
        PixRegion result;
        if (!b) {
            result = a->copy();
        } else {
            std::unique_lock<std::mutex> lockA(a->lock, std::defer_lock),
                lockB(b->lock, std::defer_lock);
            if (a.get() == b.get())
                lockA.lock();
            else
                std::lock(lockA, lockB);
            combineAreas(result.raw(), a->area.mut(), b->area.mut(), mode);
        }
        return d->take(result);
    });
}

// Moving a region out of the int range fails with ERROR and leaves it as it was.
SG_API int WINAPI OffsetRgn(HRGN region, int dx, int dy) {
    Ref<Region> r = regionOf(region);
    if (!r)
        return ERROR;
    std::lock_guard<std::mutex> guard(r->lock);
    if (r->area.empty())
        return NULLREGION;
    RECT e = r->area.box();
    if (int64_t(e.left) + dx < INT32_MIN || int64_t(e.right) + dx > INT32_MAX ||
        int64_t(e.top) + dy < INT32_MIN || int64_t(e.bottom) + dy > INT32_MAX)
        return ERROR;
    r->area.translate(dx, dy);
    return r->area.type();
}

SG_API int WINAPI GetRgnBox(HRGN region, LPRECT out) {
    Ref<Region> r = regionOf(region);
    if (!r || !out)
        return ERROR;
    std::lock_guard<std::mutex> guard(r->lock);
    *out = r->area.empty() ? RECT{0, 0, 0, 0} : r->area.box();
    return r->area.type();
}

// With no buffer, the bytes the region's data takes; with a buffer of at
// least that many, the data and `bytes`; otherwise 0.
SG_API DWORD WINAPI GetRegionData(HRGN region, DWORD bytes, LPRGNDATA out) {
    Ref<Region> r = regionOf(region);
    if (!r)
        return 0;
    return guarded(DWORD(0), [&] {
        // Read in place under the region's lock: no copy of the rectangles.
        std::lock_guard<std::mutex> guard(r->lock);
        const PixRegion &area = r->area;
        int count = 0;
        const pixman_box32_t *boxes = area.rects(&count);
        const uint64_t needed = sizeof(RGNDATAHEADER) + uint64_t(count) * sizeof(RECT);
        if (needed > UINT32_MAX)
            return DWORD(0);
        if (!out)
            return DWORD(needed);
        if (bytes < needed)
            return DWORD(0);
        RGNDATAHEADER header{};
        header.dwSize = sizeof(RGNDATAHEADER);
        header.iType = RDH_RECTANGLES;
        header.nCount = DWORD(count);
        header.nRgnSize = DWORD(uint64_t(count) * sizeof(RECT));
        header.rcBound = area.empty() ? RECT{0, 0, 0, 0} : area.box();
        std::memcpy(&out->rdh, &header, sizeof header);
        char *at = out->Buffer;
        for (int i = 0; i < count; ++i, at += sizeof(RECT)) {
            const RECT rc{boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2};
            std::memcpy(at, &rc, sizeof rc);
        }
        return bytes;
    });
}

SG_API BOOL WINAPI PtInRegion(HRGN region, int x, int y) {
    Ref<Region> r = regionOf(region);
    if (!r)
        return FALSE;
    std::lock_guard<std::mutex> guard(r->lock);
    return r->area.contains(x, y) ? TRUE : FALSE;
}

SG_API BOOL WINAPI EqualRgn(HRGN a, HRGN b) {
    Ref<Region> ra = regionOf(a), rb = regionOf(b);
    if (!ra || !rb)
        return ERROR;
    return guarded(BOOL(ERROR), [&] {
        PixRegion first = ra->copy(), second = rb->copy();
        return pixman_region32_equal(first.mut(), second.mut()) ? TRUE : FALSE;
    });
}

SG_API BOOL WINAPI SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
    Ref<Region> r = regionOf(region);
    if (!r)
        return FALSE;
    std::lock_guard<std::mutex> guard(r->lock);
    setBoxRegion(r->area, orderedBox(left, top, right, bottom));
    return TRUE;
}

SG_API BOOL WINAPI FillRgn(HDC hdc, HRGN region, HBRUSH hbrush) {
    DcLock dc(hdc);
    Ref<Region> r = regionOf(region);
    Ref<Brush> brush = lookupAs<Brush>(hbrush);
    if (!dc || !r || !brush)
        return FALSE;
    return guarded(BOOL(FALSE), [&] {
        if (paintBrushArea(*dc, r->copy(), brush))
            notifyPainted(*dc);
        return TRUE;
    });
}

SG_API BOOL WINAPI PaintRgn(HDC hdc, HRGN region) {
    DcLock dc(hdc);
    Ref<Region> r = regionOf(region);
    if (!dc || !r)
        return FALSE;
    return guarded(BOOL(FALSE), [&] {
        if (paintBrushArea(*dc, r->copy(), dc->st.brush.get()))
            notifyPainted(*dc);
        return TRUE;
    });
}

// The frame is the part of the region within `width` pixels (horizontally)
// or `height` pixels (vertically) of its outside: the region minus its
// erosion by a (2 width + 1) x (2 height + 1) box. Only the part of the region
// near the paintable window can matter, so it is cut down to the window grown
// by the frame size first.
SG_API BOOL WINAPI FrameRgn(HDC hdc, HRGN region, HBRUSH hbrush, int width, int height) {
    DcLock dc(hdc);
    Ref<Region> r = regionOf(region);
    Ref<Brush> brush = lookupAs<Brush>(hbrush);
    if (!dc || !r || !brush || width < 0 || height < 0)
        return FALSE;
    return guarded(BOOL(FALSE), [&] {
        Box64 window = paintWindow(*dc);
        PixRegion near = r->copy();
        if (window.empty() || near.empty())
            return TRUE;
        near.intersect(boxRegion(window.inset(-int64_t(width) - 1, -int64_t(height) - 1)));
        PixRegion frame = near;
        frame.subtract(erodeCross(near, width, height));
        if (paintBrushArea(*dc, frame, brush))
            notifyPainted(*dc);
        return TRUE;
    });
}
