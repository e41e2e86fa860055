// Helpers of the cell-walking families (random orders, checkerboards,
// snakes and spirals, repeated strips, line blinds): a progress stepper for
// step totals beyond 32 bits, runs of grain-sized cells along a line with
// the part of them a DC can show, and the skipping of hidden cells.
//
// A rectangle may be up to 2^31 - 1 pixels on a side with a grain of 1, so
// cell counts reach 2^62 and every count here is 64-bit. Cells the
// destination cannot show change no pixel; where nothing (no report, no
// delay) separates them they are skipped in bulk, so the cost follows what
// can be seen while the steps, reports and delays stay those of the full
// walk.
#pragma once

#include "paint.h"

namespace efx {

// The stepper of the transitions, for step totals of any 64-bit size: the
// same quotient-and-carry reports, so for totals up to 2^32 - 1 the
// percents are exactly those of ProgressStepper, and above it they still
// rise by one at a time to exactly 100.
class WideProgress {
  public:
    // Fetches the callback and reports 0. `total` must not be 0.
    int32_t start(uint64_t total) {
        ProgressStepper p;
        const int32_t r = progressStart(p, total);
        callback_ = p.callback;
        user_ = p.userData;
        total_ = total;
        quotient_ = 100 / total;
        remainder_ = 100 % total;
        return r;
    }
    // One step; reports when due. Returns 1 or the callback's stop value.
    int32_t step() {
        if (!callback_)
            return EFX_OK;
        percent_ += uint32_t(quotient_);
        carry_ += remainder_;
        if (carry_ < total_) {
            if (quotient_ == 0)
                return EFX_OK;
        } else {
            percent_ += 1;
            carry_ -= total_;
        }
        return callback_(int32_t(percent_), user_);
    }
    // `count` steps with nothing painted or waited between them: the same
    // reports as `count` calls of step(), in time proportional to the
    // reports made (at most 100 over a run).
    int32_t advance(uint64_t count) {
        if (!callback_)
            return EFX_OK;
        if (quotient_ != 0) { // a total of at most 100: one report per step
            for (; count > 0; --count) {
                const int32_t r = step();
                if (r != EFX_OK)
                    return r;
            }
            return EFX_OK;
        }
        // Above 100 steps a report falls due where the carry of remainders
        // reaches the total.
        while (count > 0) {
            const uint64_t due = (total_ - carry_ + remainder_ - 1) / remainder_;
            if (due > count) {
                carry_ += count * remainder_;
                return EFX_OK;
            }
            count -= due;
            carry_ += due * remainder_ - total_;
            percent_ += 1;
            const int32_t r = callback_(int32_t(percent_), user_);
            if (r != EFX_OK)
                return r;
        }
        return EFX_OK;
    }
    // The common tail of one step: the report, then the delay unless the
    // callback stopped the run.
    int32_t stepThenWait(uint32_t delayMs) {
        const int32_t r = step();
        if (r == EFX_OK)
            busyWait(delayMs);
        return r;
    }
    // `count` steps over cells that paint nothing, each followed by the
    // delay: in bulk when there is no delay to wait.
    int32_t hiddenSteps(uint64_t count, uint32_t delayMs) {
        if (delayMs == 0)
            return advance(count);
        for (; count > 0; --count) {
            const int32_t r = stepThenWait(delayMs);
            if (r != EFX_OK)
                return r;
        }
        return EFX_OK;
    }

  private:
    EfxStatusCallback callback_ = nullptr;
    LPARAM user_ = 0;
    uint64_t total_ = 1, quotient_ = 0, remainder_ = 0, carry_ = 0;
    uint32_t percent_ = 0;
};

// The delays of `count` cells that paint nothing: none at all without a
// delay, otherwise one wait per cell (the caller's pacing, kept as asked).
inline void hiddenWaits(uint64_t count, uint32_t delayMs) {
    if (delayMs == 0)
        return;
    for (; count > 0; --count)
        busyWait(delayMs);
}

constexpr int64_t floorDiv64(int64_t v, int64_t g) {
    return v >= 0 ? v / g : -((-v + g - 1) / g);
}
constexpr int64_t least64(int64_t a, int64_t b) {
    return a < b ? a : b;
}
constexpr int64_t most64(int64_t a, int64_t b) {
    return a > b ? a : b;
}

// Cells of `g` laid along a line from `from` towards `to` (backwards when
// `to` < `from`), each g long but the last, which takes what is left.
struct Run {
    int64_t from, to, g;

    uint64_t count() const {
        const int64_t length = to >= from ? to - from : from - to;
        return length > 0 ? uint64_t(ceilDiv64(length, g)) : 0;
    }
    // Cell k as the span [lo, hi).
    void cell(uint64_t k, int64_t &lo, int64_t &hi) const {
        const int64_t o = int64_t(k) * g;
        if (to >= from) {
            lo = from + o;
            hi = least64(lo + g, to);
        } else {
            hi = from - o;
            lo = most64(hi - g, to);
        }
    }
    // The cells meeting the span [a, b), as the index range [first, last).
    void meeting(int64_t a, int64_t b, uint64_t &first, uint64_t &last) const {
        const int64_t n = int64_t(count());
        int64_t f, l;
        if (to >= from) {
            f = a > from ? floorDiv64(a - from, g) : 0;
            l = b > from ? ceilDiv64(b - from, g) : 0;
        } else {
            f = from > b ? floorDiv64(from - b, g) : 0;
            l = from > a ? ceilDiv64(from - a, g) : 0;
        }
        f = least64(most64(f, 0), n);
        l = least64(most64(l, f), n);
        first = uint64_t(f);
        last = uint64_t(l);
    }
};

// Walks the cells of `run` in order (from the last to the first when
// `reversed`): `shown(k, lo, hi)` for each cell meeting [a, b) and
// `hidden(count)` for each stretch of the others before and after them.
// Either returns false to stop; the walk then returns false.
template <class Shown, class Hidden>
bool eachCell(const Run &run, int64_t a, int64_t b, bool reversed, Shown shown, Hidden hidden) {
    const uint64_t n = run.count();
    uint64_t first = 0, last = 0;
    run.meeting(a, b, first, last);
    const uint64_t before = reversed ? n - last : first, after = reversed ? first : n - last;
    if (before > 0 && !hidden(before))
        return false;
    for (uint64_t i = first; i < last; ++i) {
        const uint64_t k = reversed ? last - 1 - (i - first) : i;
        int64_t lo, hi;
        run.cell(k, lo, hi);
        if (!shown(k, lo, hi))
            return false;
    }
    return after == 0 || hidden(after);
}

// The part of the destination the DC can show as offsets from the
// rectangle's corner, mirrored when the routine places its cells mirrored.
inline Visible mirroredVisible(const EffectContext &c, bool mirrorX, bool mirrorY) {
    Visible v = visibleArea(c);
    if (mirrorX) {
        const int64_t x0 = int64_t(c.Width) - v.x1, x1 = int64_t(c.Width) - v.x0;
        v.x0 = x0;
        v.x1 = x1;
    }
    if (mirrorY) {
        const int64_t y0 = int64_t(c.Height) - v.y1, y1 = int64_t(c.Height) - v.y0;
        v.y0 = y0;
        v.y1 = y1;
    }
    return v;
}

// Whether the cells of one step may be painted as the rectangles they form
// together, fewer and larger blits. The cells of a step never overlap, so
// each pixel is still painted once from the same source and destination
// values, whatever the raster operation, unless a cell's source is a pixel
// an earlier cell of the step painted: a destination that is its own
// source at another point keeps the cells one by one, as do two DCs that
// may share one surface (two screen DCs; a memory DC's bitmap is its own).
// A delay keeps every cell with its own wait.
inline bool stepCellsMerge(const EffectContext &c) {
    if (c.Delay != 0)
        return false;
    if (c.SourceDC == c.DestDC)
        return c.SourceX == c.X && c.SourceY == c.Y;
    return GetObjectType(c.SourceDC) == OBJ_MEMDC || GetObjectType(c.DestDC) == OBJ_MEMDC;
}

inline bool meets(const Visible &v, int64_t x, int64_t y, int64_t w, int64_t h) {
    return x < v.x1 && x + w > v.x0 && y < v.y1 && y + h > v.y0;
}

// Paints the cells of a walk one behind the walk that names them, each
// with the step that follows it: a named cell is first told to the GDI as
// the next blit, then the cell named before it is painted and its step
// taken, so the rows of each cell are on their way while the call before
// it runs. Walks in a random order gain most: no guess of the GDI's finds
// their next cell. The pixels, steps, reports and delays come in the
// walk's order; a step that stops the run leaves the cell named after it
// unpainted, as the walk would. `step(final)` takes one unit's step and
// returns false to stop.
template <class Step> class CellsAhead {
  public:
    CellsAhead(const EffectContext &c, const Visible &vis, Step step)
        : c_(c), vis_(vis), step_(step) {}
    // The walk's next unit: its cell (none when w or h is 0) and whether
    // its step is the final one. False when an earlier unit's step stopped
    // the run.
    bool next(int64_t x, int64_t y, int64_t w, int64_t h, bool final) {
        const bool shown = w > 0 && h > 0 && meets(vis_, x, y, w, h);
        if (shown)
            expectSame(c_, x, y, w, h);
        if (pending_ && !flush())
            return false;
        pending_ = true;
        cell_ = Cell{x, y, w, h, shown, final};
        return true;
    }
    // Paints the last cell named and takes its step.
    bool finish() { return !pending_ || flush(); }

  private:
    struct Cell {
        int64_t x, y, w, h;
        bool shown, final;
    };
    bool flush() {
        pending_ = false;
        if (cell_.shown)
            blitSame(c_, cell_.x, cell_.y, cell_.w, cell_.h);
        return step_(cell_.final);
    }

    const EffectContext &c_;
    const Visible vis_;
    Step step_;
    bool pending_ = false;
    Cell cell_{};
};

} // namespace efx
