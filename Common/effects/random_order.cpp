// Random-order transitions 12000-12009: cells, bars or the growth of lines
// come in the order of a maximal-length shift register (shift_register.h),
// the same order for the same W, H and grain on every call.
//
//   variant 0-3  random streaks: rows grow from the right (0) or the left
//                (1), columns from the bottom (2) or the top (3), one cell
//                per unit, the line of each unit chosen by the register;
//   variant 4    random bars: full-height column bars and full-width row bars;
//   variant 5    random dissolve, cell by cell;
//   variant 6-9  band dissolve: bands of 4 x g dissolved one after the other,
//                from the right (6), left (7), bottom (8) or top (9) edge.
//
// Cell counts are 64-bit (rows x cols reaches 2^62); a range beyond 2^32
// units is walked in full-period spans of the 32-bit register. A random
// order cannot skip hidden cells by geometry, so every unit is still
// visited with its step and delay, but only cells the destination can show
// are painted. A band makes no report until its end, so when no delay is
// asked a band dissolve paints the cells of a band as one piece (the band's
// cells are disjoint and tile it, so its end picture is the same; see
// stepCellsMerge for when that holds) and skips a band it cannot show, and
// a step costs what it can show.
#include "cells.h"
#include "effects.h"
#include "shift_register.h"

namespace efx {
namespace {

struct Grid {
    int64_t w, h, g, cols, rows;
    explicit Grid(const EffectContext &c)
        : w(c.Width), h(c.Height), g(c.Grain), cols(ceilDiv64(w, g)), rows(ceilDiv64(h, g)) {}
};

// Paints the piece when the destination can show any of it.
void paintCell(const EffectContext &c, const Visible &vis, int64_t x, int64_t y, int64_t w,
               int64_t h) {
    if (meets(vis, x, y, w, h))
        blitSame(c, x, y, w, h);
}

// Frees the counter array on every path after its allocation.
struct Counters {
    uint32_t *at = nullptr;
    ~Counters() {
        if (at)
            FreeTrackedArray(at, EFX_AT);
    }
};

// 12000-12003: every row (column) grows from its edge one cell at a time;
// the register picks which line grows next. Unit u belongs to line
// u / (cells per line); the final unit 0 grows line 0.
int32_t streaks(const EffectContext &c, int32_t variant) {
    const Grid grid(c);
    const bool rows = variant <= 1, fromFar = variant == 0 || variant == 2;
    const int64_t lines = rows ? grid.rows : grid.cols, perLine = rows ? grid.cols : grid.rows;
    const int64_t along = rows ? grid.w : grid.h, across = rows ? grid.h : grid.w, g = grid.g;

    // One 32-bit counter per line the destination can show (the others
    // paint nothing, so their counts are never needed): lines [first, end)
    // meet the visible band across the motion. The byte size is a checked
    // 64-bit product, and a size the allocator cannot hold is refused up
    // front.
    const Visible vis = visibleArea(c);
    const int64_t v0 = rows ? vis.y0 : vis.x0, v1 = rows ? vis.y1 : vis.x1;
    const int64_t first = most64(floorDiv(v0, g), 0), end = least64(ceilDiv(v1, g), lines);
    const int64_t shown = end > first ? end - first : 0;
    const uint64_t bytes = uint64_t(shown) * sizeof(uint32_t);
    if (bytes > UINT32_MAX)
        return EFX_ERR_RESOURCE;
    Counters counters;
    if (shown > 0) {
        counters.at =
            static_cast<uint32_t *>(AllocTrackedArray(UINT(shown), UINT(sizeof(uint32_t)), EFX_AT));
        if (!counters.at)
            return EFX_ERR_RESOURCE;
    }

    const uint64_t n = uint64_t(lines) * uint64_t(perLine);
    WideProgress progress;
    int32_t r = progress.start(n);
    if (r != EFX_OK)
        return r;
    visitRange(n, [&](uint64_t u) {
        const uint64_t line = u / uint64_t(perLine);
        if (int64_t(line) < first || int64_t(line) >= end) {
            r = u == 0 ? progress.step() : progress.stepThenWait(c.Delay);
            return r == EFX_OK;
        }
        const int64_t t = counters.at[line - uint64_t(first)]++;
        const int64_t a0 = int64_t(line) * g, a1 = least64(a0 + g, across);
        int64_t lo = t * g, hi = least64(lo + g, along);
        if (fromFar) {
            hi = along - t * g;
            lo = hi - least64(g, hi);
        }
        if (rows)
            paintCell(c, vis, lo, a0, hi - lo, a1 - a0);
        else
            paintCell(c, vis, a0, lo, a1 - a0, hi - lo);
        r = u == 0 ? progress.step() : progress.stepThenWait(c.Delay);
        return r == EFX_OK;
    });
    return r;
}

// 12004: units below cols are full-height column bars, the others
// full-width row bars; the final unit is column bar 0.
int32_t bars(const EffectContext &c) {
    const Grid grid(c);
    const Visible vis = visibleArea(c);
    const uint64_t n = uint64_t(grid.cols + grid.rows);
    WideProgress progress;
    int32_t r = progress.start(n);
    if (r != EFX_OK)
        return r;
    visitRange(n, [&](uint64_t u) {
        const int64_t v = int64_t(u);
        if (v < grid.cols) {
            const int64_t x = v * grid.g;
            paintCell(c, vis, x, 0, least64(grid.g, grid.w - x), grid.h);
        } else {
            const int64_t y = (v - grid.cols) * grid.g;
            paintCell(c, vis, 0, y, grid.w, least64(grid.g, grid.h - y));
        }
        r = u == 0 ? progress.step() : progress.stepThenWait(c.Delay);
        return r == EFX_OK;
    });
    return r;
}

// 12005: unit u is the cell in column u mod cols and row u / cols; the
// final unit is the top-left cell.
int32_t dissolve(const EffectContext &c) {
    const Grid grid(c);
    const Visible vis = visibleArea(c);
    const uint64_t n = uint64_t(grid.cols) * uint64_t(grid.rows);
    WideProgress progress;
    int32_t r = progress.start(n);
    if (r != EFX_OK)
        return r;
    CellsAhead cells(c, vis, [&](bool final) {
        r = final ? progress.step() : progress.stepThenWait(c.Delay);
        return r == EFX_OK;
    });
    const bool walked = visitRange(n, [&](uint64_t u) {
        const int64_t x = int64_t(u % uint64_t(grid.cols)) * grid.g;
        const int64_t y = int64_t(u / uint64_t(grid.cols)) * grid.g;
        return cells.next(x, y, least64(grid.g, grid.w - x), least64(grid.g, grid.h - y), u == 0);
    });
    if (walked)
        cells.finish();
    return r;
}

// 12006-12009: bands 4 x g thick along the motion from the starting edge,
// the last (far) one taking what is left. The thickness is formed in 64
// bits and clamped to the extent, so a grain of 2^30 or more makes one band
// of the whole rectangle. Inside a band the cells come in the register's
// order, each followed by a delay and no report; the band's final unit (its
// top-left cell) is followed by the band's one step and a delay. Cells are
// laid from the band's left (top) edge, g x g, clipped to the rectangle, so
// those of a narrow last band reach into the band before it.
int32_t bands(const EffectContext &c, int32_t variant) {
    const Grid grid(c);
    const bool columns = variant <= 7, fromFar = variant == 6 || variant == 8;
    const int64_t extent = columns ? grid.w : grid.h, g = grid.g;
    const int64_t thickness = least64(4 * g, extent);
    const uint64_t total = uint64_t(ceilDiv64(extent, thickness));
    const Visible vis = visibleArea(c);
    WideProgress progress;
    int32_t r = progress.start(total);
    if (r != EFX_OK)
        return r;
    for (uint64_t b = 0; b < total; ++b) {
        int64_t lo = int64_t(b) * thickness, hi = least64(lo + thickness, extent);
        if (fromFar) {
            hi = extent - int64_t(b) * thickness;
            lo = most64(hi - thickness, 0);
        }
        const int64_t bandCells = ceilDiv64(hi - lo, g);
        // The band's grid: columns (rows) of the band across the motion by
        // the rectangle's rows (columns).
        const int64_t bandCols = columns ? bandCells : grid.cols;
        const int64_t bandRows = columns ? grid.rows : bandCells;
        auto place = [&](uint64_t u, int64_t &x, int64_t &y) {
            x = int64_t(u % uint64_t(bandCols)) * g + (columns ? lo : 0);
            y = int64_t(u / uint64_t(bandCols)) * g + (columns ? 0 : lo);
        };
        const int64_t reach = lo + bandCells * g; // the cells' far edge
        const bool shown =
            columns ? meets(vis, lo, 0, reach - lo, grid.h) : meets(vis, 0, lo, grid.w, reach - lo);
        if (!shown && c.Delay == 0) {
            r = progress.step();
        } else if (stepCellsMerge(c)) {
            // No delay and no report inside the band: the band's cells,
            // which tile [lo, reach) across the rectangle (clipped to it),
            // as one piece, then the band's step.
            if (columns)
                paintCell(c, vis, lo, 0, least64(reach, grid.w) - lo, grid.h);
            else
                paintCell(c, vis, 0, lo, grid.w, least64(reach, grid.h) - lo);
            r = progress.step();
        } else {
            visitRange(uint64_t(bandCols) * uint64_t(bandRows), [&](uint64_t u) {
                int64_t x, y;
                place(u, x, y);
                paintCell(c, vis, x, y, least64(g, grid.w - x), least64(g, grid.h - y));
                if (u == 0) {
                    r = progress.step();
                    if (r != EFX_OK)
                        return false;
                }
                busyWait(c.Delay);
                return true;
            });
        }
        if (r != EFX_OK)
            return r;
    }
    return r;
}

} // namespace

int32_t effectRandomOrder(const EffectCall &call) {
    const EffectContext &c = call.context;
    if (c.Width <= 0 || c.Height <= 0)
        return EFX_OK;
    if (call.variant <= 3)
        return streaks(c, call.variant);
    if (call.variant == 4)
        return bars(c);
    if (call.variant == 5)
        return dissolve(c);
    return bands(c, call.variant);
}

} // namespace efx
