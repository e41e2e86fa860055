// Alternate-ring box wipes 3002-3005: the rectangle as nested rings of grain
// thickness; a first pass paints every other ring, a second the rings in
// between, in the same direction (3002, 3003) or back the other way (3004,
// 3005).
//
// Each routine is one walk over its rings, run through runCountedSteps so the
// step total is the real number of steps (the return passes of 3004 and
// 3005 take one step more than ceil(min(W, H) / 2g) for some sizes).
#include "effects.h"
#include "paint.h"
#include "step_totals.h"

namespace efx {
namespace {

struct Box {
    int64_t l, t, r, b; // left and top inclusive, right and bottom exclusive
};

// Paints one strip clipped to the rectangle; nothing when `c` is null (the
// counting walk) or when nothing of it is inside.
void strip(const EffectContext *c, int64_t x, int64_t y, int64_t w, int64_t h) {
    if (!c)
        return;
    const int64_t x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
    const int64_t x1 = x + w > c->Width ? c->Width : x + w;
    const int64_t y1 = y + h > c->Height ? c->Height : y + h;
    if (x1 > x0 && y1 > y0)
        blitSame(*c, x0, y0, x1 - x0, y1 - y0);
}

int64_t least(int64_t a, int64_t b) {
    return a < b ? a : b;
}

// One step of the closing box wipe: top, bottom, left, right strips, each
// moving its edge inwards by its thickness.
void closingRing(const EffectContext *c, Box &x, int64_t g) {
    int64_t s = least(x.b - x.t, g);
    strip(c, x.l, x.t, x.r - x.l, s);
    x.t += s;
    s = least(x.b - x.t, g);
    x.b -= s;
    strip(c, x.l, x.b, x.r - x.l, s);
    s = least(x.r - x.l, g);
    strip(c, x.l, x.t, s, x.b - x.t);
    x.l += s;
    s = least(x.r - x.l, g);
    x.r -= s;
    strip(c, x.r, x.t, s, x.b - x.t);
}

// The same moves without painting.
void skipRing(Box &x, int64_t g) {
    x.t += least(x.b - x.t, g);
    x.b -= least(x.b - x.t, g);
    x.l += least(x.r - x.l, g);
    x.r -= least(x.r - x.l, g);
}

// The painting of one step of the opening box wipe.
void openingRing(const EffectContext *c, const Box &x, int64_t g) {
    const int64_t s = least(x.b - x.t, g);
    strip(c, x.l, x.t, x.r - x.l, s);
    strip(c, x.l, x.b - s, x.r - x.l, s);
    const int64_t innerTop = x.t + s, innerHeight = (x.b - s) - innerTop;
    const int64_t s2 = least(x.r - x.l, g);
    strip(c, x.l, innerTop, s2, innerHeight);
    strip(c, x.r - s2, innerTop, s2, innerHeight);
}

void grow(Box &x, int64_t g) {
    x.l -= g;
    x.t -= g;
    x.r += g;
    x.b += g;
}

bool open(const Box &x) {
    return x.l < x.r && x.t < x.b;
}

// Closing pass from `x`: closing ring, skip a ring, one step.
template <class Step>
bool closingPass(const EffectContext *c, Box x, int64_t g, Step &step, Box *last = nullptr) {
    while (open(x)) {
        closingRing(c, x, g);
        if (last)
            *last = x;
        skipRing(x, g);
        if (!step())
            return false;
    }
    return true;
}

// Opening pass from `x`: opening ring, grow past the next ring, one step.
template <class Step>
bool openingPass(const EffectContext *c, Box x, int64_t g, Step &step, Box *last = nullptr) {
    while (x.l > -g) {
        openingRing(c, x, g);
        if (last)
            *last = x;
        grow(x, g);
        if (x.l > -g)
            grow(x, g);
        if (!step())
            return false;
    }
    return true;
}

// The whole walk of one code. `c` null: count only.
template <class Step>
void walk(int32_t variant, const EffectContext *c, int64_t w, int64_t h, int64_t g, Step &step) {
    const int64_t m = least(w, h) / 2;
    const Box whole{0, 0, w, h};
    Box second = whole; // the first skipped ring of the closing codes
    skipRing(second, g);
    const Box centre{m, m, w - m, h - m};
    Box centreOut = centre;
    grow(centreOut, g);
    switch (variant) {
    case 0: // closing
        if (closingPass(c, whole, g, step))
            closingPass(c, second, g, step);
        break;
    case 1: // opening
        if (openingPass(c, centre, g, step))
            openingPass(c, centreOut, g, step);
        break;
    case 2: { // closing, then opening back out
        Box last = whole;
        if (!closingPass(c, whole, g, step, &last))
            return;
        // The innermost ring of the second set, found without painting.
        for (Box x = second; open(x);) {
            last = x;
            skipRing(x, g);
            skipRing(x, g);
        }
        openingPass(c, last, g, step);
        break;
    }
    default: { // opening, then closing back in
        Box last = centre;
        if (!openingPass(c, centre, g, step, &last))
            return;
        grow(last, g);
        closingPass(c, last, g, step);
        break;
    }
    }
}

// Step counts of the passes, and the boxes they end on, without walking:
// every step of a closing pass moves each edge in by 2g (a painted and a
// skipped ring) and only the last one can meet the far edge, so the pass
// takes ceil(min(W, H) / 4g) steps; an opening pass moves the left edge out
// by 2g per step while it is above -g.
uint64_t closingSteps(const Box &x, int64_t g) {
    if (!open(x))
        return 0;
    const int64_t w = x.r - x.l, h = x.b - x.t;
    return uint64_t(least(ceilDiv64(w, 4 * g), ceilDiv64(h, 4 * g)));
}
uint64_t openingSteps(const Box &x, int64_t g) {
    return x.l > -g ? uint64_t(ceilDiv64(x.l + g, 2 * g)) : 0;
}
// The box moved in (or out, for negative k) by k g on every side.
Box inset(const Box &x, int64_t k) {
    return Box{x.l + k, x.t + k, x.r - k, x.b - k};
}
// The box a closing pass of n >= 1 steps leaves after its last ring.
Box closingLast(const Box &x, int64_t g, uint64_t n) {
    Box last = inset(x, 2 * g * int64_t(n - 1));
    closingRing(nullptr, last, g);
    return last;
}

} // namespace

uint64_t ringBoxWipeSteps(int32_t variant, int64_t w, int64_t h, int64_t g) {
    const int64_t m = least(w, h) / 2;
    const Box whole{0, 0, w, h};
    Box second = whole;
    skipRing(second, g);
    const Box centre{m, m, w - m, h - m};
    switch (variant) {
    case 0:
        return w <= 0 || h <= 0 ? 0 : closingSteps(whole, g) + closingSteps(second, g);
    case 1:
        return openingSteps(centre, g) + openingSteps(inset(centre, -g), g);
    case 2: {
        if (w <= 0 || h <= 0)
            return 0;
        const uint64_t closing = closingSteps(whole, g);
        // The innermost ring of the second set, or the closing pass's last.
        Box last = closing ? closingLast(whole, g, closing) : whole;
        if (const uint64_t n = closingSteps(second, g))
            last = inset(second, 2 * g * int64_t(n - 1));
        return closing + openingSteps(last, g);
    }
    default: {
        const uint64_t opening = openingSteps(centre, g);
        const Box last = opening ? inset(centre, -2 * g * int64_t(opening - 1)) : centre;
        return opening + closingSteps(inset(last, -g), g);
    }
    }
}

uint64_t ringBoxWipeWalkedSteps(int32_t variant, int64_t w, int64_t h, int64_t g) {
    if ((variant == 0 || variant == 2) && (w <= 0 || h <= 0))
        return 0;
    return countWalkSteps([&](bool, auto &step) { walk(variant, nullptr, w, h, g, step); });
}

int32_t effectRingBoxWipe(const EffectCall &call) {
    EffectContext &c = call.context;
    const int64_t w = c.Width, h = c.Height, g = c.Grain;
    // The closing codes have nothing to do on an empty rectangle; the opening
    // ones run their steps of empty strips.
    if ((call.variant == 0 || call.variant == 2) && (w <= 0 || h <= 0))
        return EFX_OK;
    return runWalk(c, ringBoxWipeSteps(call.variant, w, h, g), [&](bool painting, auto &step) {
        walk(call.variant, painting ? &c : nullptr, w, h, g, step);
    });
}

} // namespace efx
