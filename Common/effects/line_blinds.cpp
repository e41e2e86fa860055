// Line blinds 11000-11006: the picture painted one pixel line at a time in
// an order set by the grain.
//
//   variant 0, 1, 6  interleaved passes: pass k paints the rows (0), the
//                    columns (1) or the rows then the columns (6) k, k + g,
//                    k + 2g, ...; g passes, a delay after every line;
//   variant 2-5      staircase: slat j (lines j g to j g + g - 1) starts one
//                    step after slat j - 1 and fills one line per step, from
//                    the left (2), right (3), top (4) or bottom (5) edge.
//
// The staircase reaches line p = j g + u in step j + u: positions
// s - i (g - 1) for s a multiple of g are exactly the lines whose slat plus
// offset is s / g, because -(g - 1) is 1 modulo g. Its last line comes in
// step T / g with T = (g - 1) g + E, formed in 64 bits. A grain above the
// extent E only adds empty steps at the end (each slat beyond the first is
// empty) and makes every step scan g positions, so the staircase runs with
// g clamped to max(E, 1): the same lines in the same steps, without the
// empty tail. Lines the destination cannot show are not painted; without a
// delay they are not visited at all.
#include "cells.h"
#include "effects.h"

namespace efx {
namespace {

// The span of positions [lo, hi) of lines 0 to extent - 1 that the
// destination can show, where line p lies at v0..v1 offsets as is, or at
// extent - 1 - p when the lines are counted from the far edge.
void shownLines(int64_t v0, int64_t v1, int64_t extent, bool fromFar, int64_t &lo, int64_t &hi) {
    lo = fromFar ? extent - v1 : v0;
    hi = fromFar ? extent - v0 : v1;
    lo = most64(lo, 0);
    hi = least64(hi, extent);
    if (hi < lo)
        hi = lo;
}

// One pass of the interleaved blinds over lines k, k + g, ... below
// `extent`; every line is followed by the delay.
template <class Paint>
void pass(int64_t k, int64_t g, int64_t extent, int64_t lo, int64_t hi, uint32_t delay,
          Paint paint) {
    if (k >= extent)
        return;
    const int64_t lines = ceilDiv64(extent - k, g);
    // The lines of this pass inside [lo, hi): indices first..last - 1.
    const int64_t first = lo > k ? ceilDiv64(lo - k, g) : 0;
    const int64_t last = hi > k ? least64(ceilDiv64(hi - k, g), lines) : 0;
    hiddenWaits(uint64_t(least64(first, lines)), delay);
    for (int64_t i = first; i < last; ++i) {
        paint(k + i * g);
        busyWait(delay);
    }
    hiddenWaits(uint64_t(lines - most64(last, least64(first, lines))), delay);
}

int32_t interleaved(const EffectContext &c, bool rows, bool columns) {
    const int64_t g = c.Grain, w = c.Width, h = c.Height;
    const Visible vis = visibleArea(c);
    int64_t rowLo, rowHi, colLo, colHi;
    shownLines(vis.y0, vis.y1, h, false, rowLo, rowHi);
    shownLines(vis.x0, vis.x1, w, false, colLo, colHi);
    if (vis.x0 >= w || vis.x1 <= 0)
        rowHi = rowLo; // rows are W wide: hidden when no column shows
    if (vis.y0 >= h || vis.y1 <= 0)
        colHi = colLo;
    // Passes at or beyond every extent paint nothing and wait nothing.
    const int64_t painted = most64(rows ? h : 0, columns ? w : 0);
    WideProgress progress;
    int32_t r = progress.start(uint64_t(g));
    if (r != EFX_OK)
        return r;
    for (int64_t k = 0; k < g; ++k) {
        if (k >= painted)
            return progress.advance(uint64_t(g - k));
        if (rows)
            pass(k, g, h, rowLo, rowHi, c.Delay, [&](int64_t y) { blitSame(c, 0, y, w, 1); });
        if (columns)
            pass(k, g, w, colLo, colHi, c.Delay, [&](int64_t x) { blitSame(c, x, 0, 1, h); });
        r = progress.step();
        if (r != EFX_OK)
            return r;
    }
    return r;
}

int32_t staircase(const EffectContext &c, bool columns, bool fromFar) {
    const int64_t extent = columns ? c.Width : c.Height;
    const int64_t g = least64(c.Grain, most64(extent, 1));
    const int64_t t = (g - 1) * g + extent;
    const uint64_t total = uint64_t(ceilDiv64(t, g));
    if (total == 0)
        return EFX_OK;
    const Visible vis = visibleArea(c);
    int64_t lo, hi;
    if (columns)
        shownLines(vis.x0, vis.x1, extent, fromFar, lo, hi);
    else
        shownLines(vis.y0, vis.y1, extent, fromFar, lo, hi);
    if (columns ? vis.y0 >= c.Height || vis.y1 <= 0 : vis.x0 >= c.Width || vis.x1 <= 0)
        hi = lo;
    WideProgress progress;
    int32_t r = progress.start(total);
    if (r != EFX_OK)
        return r;
    const int64_t d = g - 1;
    for (int64_t s = 0; s < t; s += g) {
        // Positions p = s - i d for i = 0 .. g - 1, in that order, inside
        // [lo, hi): i from ceil((s - hi + 1) / d) to floor((s - lo) / d).
        if (hi > lo && s >= lo) {
            int64_t i0 = 0, i1 = 0;
            if (d == 0) {
                i1 = s < hi ? 1 : 0;
            } else {
                i0 = s - hi + 1 > 0 ? ceilDiv64(s - hi + 1, d) : 0;
                i1 = least64((s - lo) / d + 1, g);
            }
            for (int64_t i = i0; i < i1; ++i) {
                const int64_t p = s - i * d, line = fromFar ? extent - 1 - p : p;
                if (columns)
                    blitSame(c, line, 0, 1, c.Height);
                else
                    blitSame(c, 0, line, c.Width, 1);
            }
        }
        r = progress.stepThenWait(c.Delay);
        if (r != EFX_OK)
            return r;
    }
    return r;
}

} // namespace

int32_t effectLineBlinds(const EffectCall &call) {
    const EffectContext &c = call.context;
    switch (call.variant) {
    case 0:
        return interleaved(c, true, false);
    case 1:
        return interleaved(c, false, true);
    case 6:
        return interleaved(c, true, true);
    default:
        return staircase(c, call.variant <= 3, call.variant == 3 || call.variant == 5);
    }
}

} // namespace efx
