// Converging and diverging strip wipes 2022-2029: strips of grain width
// between the edges and the centre line, in two passes that each paint every
// other strip. 2022-2025 run two fronts (edges inward or centre outward) and
// fill the gaps on a second sweep the same way; 2026-2029 paint each strip
// with its mirror image and fill the gaps on the way back. The row codes are
// the column codes with the axes exchanged.
//
// Each code is one walk over its strips, run through runCountedSteps so the
// step total is the real number of steps (2027 and 2029 take one step more
// than (ceil(W / g) + 1) / 2 for some sizes).
#include "effects.h"
#include "paint.h"
#include "step_totals.h"

namespace efx {
namespace {

int64_t least(int64_t a, int64_t b) {
    return a < b ? a : b;
}

// Pieces along the wipe's axis: [a, a + s) of columns (full height) or rows
// (full width), clipped to the rectangle, at the same place in the source.
// With no context (the counting walk) nothing is painted.
struct Strips {
    const EffectContext *c;
    bool rows;
    int64_t extent; // W for the column codes, H for the row codes

    void piece(int64_t a, int64_t s) const {
        const int64_t lo = a < 0 ? 0 : a, hi = a + s > extent ? extent : a + s;
        if (!c || hi <= lo)
            return;
        if (rows)
            blitSame(*c, 0, lo, c->Width, hi - lo);
        else
            blitSame(*c, lo, 0, hi - lo, c->Height);
    }
    void mirrored(int64_t a, int64_t s) const {
        piece(a, s);
        piece(extent - a - s, s);
    }
};

// 2022/2024: a left (top) front l and a right (bottom) front r close in,
// each painting a strip and skipping the next.
template <class Step> bool sidesToCentre(const Strips &x, int64_t g, Step &step) {
    auto pass = [&](int64_t l, int64_t r) {
        while (l < r) {
            int64_t s = least(r - l, g);
            x.piece(l, s);
            l += s;
            s = least(r - l, g);
            if (s > 0) {
                r -= s;
                x.piece(r, s);
            }
            if (l < r) {
                l += least(r - l, g);
                r -= least(r - l, g);
            }
            if (!step())
                return false;
        }
        return true;
    };
    const int64_t w = x.extent;
    return pass(0, w) && pass(g, w - g);
}

// 2023/2025: fronts L and R open out from the centre strip
// [m, min(m + g, W)), m = max(W - g, 0) / 2, which the first step paints once.
template <class Step> bool centreToSides(const Strips &x, int64_t g, Step &step) {
    const int64_t w = x.extent;
    auto pass = [&](int64_t left, int64_t right) {
        while (left > 0 || right < w) {
            int64_t s = least(g, left);
            if (s > 0) {
                left -= s;
                x.piece(left, s);
            }
            s = least(g, w - right);
            if (s > 0) {
                if (left < right)
                    x.piece(right, s);
                right += s;
            }
            left -= least(g, left);
            right += least(g, w - right);
            if (!step())
                return false;
        }
        return true;
    };
    const int64_t m = (w - g > 0 ? w - g : 0) / 2;
    const int64_t a = least(m + g, w);
    return pass(a, m) && pass(a - least(g, a), m + least(g, w - m));
}

// 2026/2028: mirrored strips from the edges to the centre, then the gaps
// from the centre back to the edges. h = (W + 1) / 2: for an odd extent the
// middle line belongs to both halves.
template <class Step> bool mirroredInAndBack(const Strips &x, int64_t g, Step &step) {
    const int64_t h = (x.extent + 1) / 2;
    int64_t p = 0, lastPainted = 0, lastSkipped = 0;
    while (p < h) {
        const int64_t s = least(h - p, g);
        x.mirrored(p, s);
        if (!step())
            return false;
        p += s;
        lastPainted = s;
        lastSkipped = 0;
        if (p < h) {
            lastSkipped = least(h - p, g);
            p += lastSkipped;
        }
    }
    // A first pass that ended with a skip of k starts back with a strip g
    // wide from h - k (it may overlap its own mirror in the middle).
    int64_t e = lastSkipped ? h - lastSkipped + g : h - lastPainted;
    while (e > 0) {
        const int64_t s = least(e, g);
        e -= s;
        x.mirrored(e, s);
        if (!step())
            return false;
        if (e > 0)
            e -= least(e, g);
    }
    return true;
}

// 2027/2029: mirrored strips from the centre out (the first one half as
// wide, so that it and its mirror together are about g), then the gaps from
// the edges back in. A first pass that ended with a skip of k starts back
// at k - g: its first strips are the edge strips [0, k) and their mirrors.
template <class Step> bool mirroredOutAndBack(const Strips &x, int64_t g, Step &step) {
    const int64_t h = (x.extent + 1) / 2;
    int64_t e = h, lastPainted = 0, lastSkipped = 0;
    bool first = true;
    while (e > 0) {
        const int64_t s = least(e, first ? (g + 1) / 2 : g);
        first = false;
        e -= s;
        x.mirrored(e, s);
        if (!step())
            return false;
        lastPainted = s;
        lastSkipped = 0;
        if (e > 0) {
            lastSkipped = least(e, g);
            e -= lastSkipped;
        }
    }
    int64_t p = lastSkipped ? lastSkipped - g : lastPainted;
    while (p < h) {
        const int64_t s = least(h - p, g);
        x.mirrored(p, s);
        if (!step())
            return false;
        p += s;
        if (p < h)
            p += least(h - p, g);
    }
    return true;
}

// Variants 0-3 single sweeps, 4-7 there and back; odd variants start at the
// centre, variants 2, 3, 6 and 7 run over rows.
template <class Step> void walk(int32_t variant, const Strips &x, int64_t g, Step &step) {
    const bool back = variant >= 4, outward = variant % 2 == 1;
    if (!back)
        outward ? centreToSides(x, g, step) : sidesToCentre(x, g, step);
    else
        outward ? mirroredOutAndBack(x, g, step) : mirroredInAndBack(x, g, step);
}

// Steps of one pass that moves a front pair by up to `perStep` (painted and
// skipped strips together) per step over `span` pixels.
uint64_t passSteps(int64_t span, int64_t perStep) {
    return span > 0 ? uint64_t(ceilDiv64(span, perStep)) : 0;
}

// The walks' last strips of a first pass, from which the second pass starts:
// the painted and the skipped width of its last step.
struct PassEnd {
    int64_t painted, skipped;
};
// A pass of painted-then-skipped strips g wide over h pixels, the first
// strip `first` wide: where its last step ends.
PassEnd firstPassEnd(int64_t h, int64_t first, int64_t g, uint64_t steps) {
    // Every step before the last moves by first (then g) plus a skipped g.
    const int64_t done =
        steps > 1 ? least(h, first) + least(h - least(h, first), g) + 2 * g * int64_t(steps - 2)
                  : 0;
    const int64_t rest = h - done;
    const int64_t painted = least(rest, steps > 1 ? g : first);
    return {painted, least(rest - painted, g)};
}

} // namespace

uint64_t convergingWipeSteps(int32_t variant, int64_t w, int64_t g) {
    if (w <= 0)
        return 0;
    const bool back = variant >= 4, outward = variant % 2 == 1;
    if (!back && !outward) // two passes closing by 4g per step
        return passSteps(w, 4 * g) + passSteps(w - 2 * g, 4 * g);
    if (!back) { // two passes opening by 2g per step on each side
        const int64_t m = (w - g > 0 ? w - g : 0) / 2;
        const int64_t a = least(m + g, w);
        auto pass = [&](int64_t left, int64_t right) {
            const uint64_t l = passSteps(left, 2 * g), r = passSteps(w - right, 2 * g);
            return l > r ? l : r;
        };
        return pass(a, m) + pass(a - least(g, a), m + least(g, w - m));
    }
    const int64_t h = (w + 1) / 2;
    if (!outward) {
        const uint64_t first = passSteps(h, 2 * g);
        const PassEnd end = firstPassEnd(h, g, g, first);
        const int64_t e = end.skipped ? h - end.skipped + g : h - end.painted;
        return first + passSteps(e, 2 * g);
    }
    const int64_t half = (g + 1) / 2;
    const int64_t afterFirst = h - least(h, half) - least(h - least(h, half), g);
    const uint64_t first = 1 + passSteps(afterFirst, 2 * g);
    const PassEnd end = firstPassEnd(h, half, g, first);
    const int64_t p = end.skipped ? end.skipped - g : end.painted;
    return first + passSteps(h - p, 2 * g);
}

uint64_t convergingWipeWalkedSteps(int32_t variant, int64_t w, int64_t g) {
    if (w <= 0)
        return 0;
    return countWalkSteps([&](bool, auto &step) {
        walk(variant, Strips{nullptr, false, w}, g, step);
    });
}

int32_t effectConvergingWipe(const EffectCall &call) {
    EffectContext &c = call.context;
    const int32_t variant = call.variant;
    const bool rows = variant % 4 >= 2;
    const int64_t extent = rows ? c.Height : c.Width, g = c.Grain;
    if (extent <= 0)
        return EFX_OK; // a step total of 0: nothing to paint, no report
    return runWalk(c, convergingWipeSteps(variant, extent, g), [&](bool painting, auto &step) {
        walk(variant, Strips{painting ? &c : nullptr, rows, extent}, g, step);
    });
}

} // namespace efx
