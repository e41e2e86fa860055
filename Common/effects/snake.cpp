// Snake and spiral transitions 14000-14007: the picture painted cell by
// cell along one continuous path.
//
//   variant 0-3  snakes: rows from the top (0) or the bottom (1), columns
//                from the left (2) or the right (3); even lines run forward
//                (left to right, top to bottom), odd lines back, each line's
//                cells laid from where it starts, so the short cell of an
//                even line is at its far end and that of an odd line at its
//                near end. One step per cell: rows x cols steps, in 64 bits.
//   variant 4    spiral inward clockwise from the top-left corner;
//   variant 5    spiral outward clockwise from a centre strip;
//   variant 6    variant 4 mirrored left to right;
//   variant 7    variant 5 mirrored top to bottom.
//
// The spirals wait the delay after every cell but report once per turn.
// Mirroring changes where a cell lands, never the order. Cells the
// destination cannot show are not painted; where no delay separates them
// they are skipped in bulk (whole runs of a side, or of snake steps).
#include "cells.h"
#include "effects.h"

namespace efx {
namespace {

int32_t snake(const EffectContext &c, int32_t variant) {
    const bool rows = variant <= 1, fromFar = variant == 1 || variant == 3;
    const int64_t g = c.Grain;
    const int64_t across = rows ? c.Height : c.Width, along = rows ? c.Width : c.Height;
    const Run lines = fromFar ? Run{across, 0, g} : Run{0, across, g};
    const Run forward{0, along, g}, backward{along, 0, g};
    const uint64_t perLine = forward.count();
    const Visible vis = visibleArea(c);
    const int64_t a0 = rows ? vis.y0 : vis.x0, a1 = rows ? vis.y1 : vis.x1;
    const int64_t b0 = rows ? vis.x0 : vis.y0, b1 = rows ? vis.x1 : vis.y1;

    WideProgress progress;
    int32_t r = progress.start(lines.count() * perLine);
    if (r != EFX_OK)
        return r;
    auto hiddenCells = [&](uint64_t count) {
        r = progress.hiddenSteps(count, c.Delay);
        return r == EFX_OK;
    };
    eachCell(
        lines, a0, a1, false,
        [&](uint64_t i, int64_t lo, int64_t hi) {
            return eachCell(
                i % 2 == 0 ? forward : backward, b0, b1, false,
                [&](uint64_t, int64_t cl, int64_t ch) {
                    if (rows)
                        blitSame(c, cl, lo, ch - cl, hi - lo);
                    else
                        blitSame(c, lo, cl, hi - lo, ch - cl);
                    r = progress.stepThenWait(c.Delay);
                    return r == EFX_OK;
                },
                hiddenCells);
        },
        [&](uint64_t count) { return hiddenCells(count * perLine); });
    return r;
}

// Paints the cells of one side of a spiral turn: a row [y0, y1) whose
// cells run along x (`row`), or a column [x0, x1) whose cells run along y,
// each followed by the delay. Cells land mirrored when asked.
// Without a delay a side is one step's run of disjoint cells and is painted
// as the one piece they tile (stepCellsMerge).
struct SpiralPainter {
    const EffectContext &c;
    bool mirrorX, mirrorY;
    Visible vis; // in unmirrored offsets
    bool merge = stepCellsMerge(c);

    // The cells of `run` meeting [a, b) as the span they tile, [lo, hi);
    // false when there are none.
    static bool shownSpan(const Run &run, int64_t a, int64_t b, int64_t &lo, int64_t &hi) {
        uint64_t first = 0, last = 0;
        run.meeting(a, b, first, last);
        if (first >= last)
            return false;
        int64_t l0, h0, l1, h1;
        run.cell(first, l0, h0);
        run.cell(last - 1, l1, h1);
        lo = least64(l0, l1);
        hi = most64(h0, h1);
        return true;
    }

    void cellAt(int64_t x, int64_t y, int64_t w, int64_t h) const {
        if (mirrorX)
            x = int64_t(c.Width) - x - w;
        if (mirrorY)
            y = int64_t(c.Height) - y - h;
        blitSame(c, x, y, w, h);
        busyWait(c.Delay);
    }
    void row(int64_t y0, int64_t y1, const Run &run) const {
        const bool shown = y0 < vis.y1 && y1 > vis.y0;
        if (merge) {
            int64_t lo, hi;
            if (shown && shownSpan(run, vis.x0, vis.x1, lo, hi))
                cellAt(lo, y0, hi - lo, y1 - y0);
            return;
        }
        eachCell(
            run, shown ? vis.x0 : 0, shown ? vis.x1 : 0, false,
            [&](uint64_t, int64_t lo, int64_t hi) {
                cellAt(lo, y0, hi - lo, y1 - y0);
                return true;
            },
            [&](uint64_t count) {
                hiddenWaits(count, c.Delay);
                return true;
            });
    }
    void column(int64_t x0, int64_t x1, const Run &run) const {
        const bool shown = x0 < vis.x1 && x1 > vis.x0;
        if (merge) {
            int64_t lo, hi;
            if (shown && shownSpan(run, vis.y0, vis.y1, lo, hi))
                cellAt(x0, lo, x1 - x0, hi - lo);
            return;
        }
        eachCell(
            run, shown ? vis.y0 : 0, shown ? vis.y1 : 0, false,
            [&](uint64_t, int64_t lo, int64_t hi) {
                cellAt(x0, lo, x1 - x0, hi - lo);
                return true;
            },
            [&](uint64_t count) {
                hiddenWaits(count, c.Delay);
                return true;
            });
    }
};

// Clockwise from the top-left corner: top row, right column down, bottom
// row back, left column up, the unpainted box shrinking by a ring per
// turn; (ceil(W / g) + 1) / 2 turns.
int32_t spiralInward(const EffectContext &c, bool mirror) {
    const int64_t g = c.Grain, w = c.Width, h = c.Height;
    const SpiralPainter paint{c, mirror, false, mirroredVisible(c, mirror, false)};
    WideProgress progress;
    int32_t r = progress.start(uint64_t((ceilDiv64(w, g) + 1) / 2));
    if (r != EFX_OK)
        return r;
    int64_t left = 0, right = w, top = 0, bottom = h;
    while (left < right) {
        int64_t t = least64(g, bottom - top);
        if (t > 0) {
            paint.row(top, top + t, Run{left, right, g});
            top += t;
        }
        t = least64(g, right - left);
        if (t > 0) {
            right -= t;
            paint.column(right, right + t, Run{top, bottom, g});
        }
        t = least64(g, bottom - top);
        if (t > 0) {
            bottom -= t;
            paint.row(bottom, bottom + t, Run{right, left, g});
        }
        t = least64(g, right - left);
        if (t > 0) {
            paint.column(left, left + t, Run{bottom, top, g});
            left += t;
        }
        r = progress.step();
        if (r != EFX_OK)
            return r;
    }
    return r;
}

// Clockwise outward from a strip g high, centred horizontally and m below
// the top edge: each turn repaints the box's top row and adds a column at
// the right, a row at the bottom and a column at the left, then the box
// rises by g, until it covers the rectangle. The turn count is
// max(1 + ceil(m / g), ceil((H - b) / g)) with b the strip's bottom.
int32_t spiralOutward(const EffectContext &c, bool mirror) {
    const int64_t g = c.Grain, w = c.Width, h = c.Height;
    const SpiralPainter paint{c, false, mirror, mirroredVisible(c, false, mirror)};
    const int64_t m = most64(least64(w, h) - g, 0) / 2;
    int64_t left = m, right = w - m, top = m, bottom = least64(m + g, h);
    const int64_t turns = most64(1 + ceilDiv64(m, g), ceilDiv64(h - bottom, g));
    WideProgress progress;
    int32_t r = progress.start(uint64_t(turns));
    if (r != EFX_OK)
        return r;
    for (;;) {
        int64_t t = least64(g, bottom - top);
        if (t > 0)
            paint.row(top, top + t, Run{left, right, g});
        t = least64(g, w - right);
        if (t > 0) {
            right += t;
            paint.column(right - t, right, Run{top, bottom, g});
        }
        t = least64(g, h - bottom);
        if (t > 0) {
            bottom += t;
            paint.row(bottom - t, bottom, Run{right, left, g});
        }
        t = least64(left, g);
        if (t > 0) {
            left -= t;
            paint.column(left, left + t, Run{bottom, top, g});
        }
        r = progress.step();
        if (r != EFX_OK)
            return r;
        if (top == 0 && bottom == h && left == 0 && right == w)
            return r;
        top -= least64(top, g);
    }
}

} // namespace

int32_t effectSnake(const EffectCall &call) {
    const EffectContext &c = call.context;
    if (c.Width <= 0 || c.Height <= 0)
        return EFX_OK;
    switch (call.variant) {
    case 4:
        return spiralInward(c, false);
    case 5:
        return spiralOutward(c, false);
    case 6:
        return spiralInward(c, true);
    case 7:
        return spiralOutward(c, true);
    default:
        return snake(c, call.variant);
    }
}

} // namespace efx
