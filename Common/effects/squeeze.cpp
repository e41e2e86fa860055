// Squeeze and zoom 9000-9001, about the centre of the rectangle.
//
// 9000 squeezes the old picture towards the centre: every step stretches
// the inner rectangle that still holds it into one up to a grain smaller on
// every side, within the destination, and paints the frame it uncovers from
// the source. Repeated shrinking with a stretch mode that ANDs or ORs the
// pixels it drops (BLACKONWHITE, the default, or WHITEONBLACK) would darken
// or lighten the old picture step after step, so the squeeze stretches with
// COLORONCOLOR and puts the caller's mode back afterwards.
//
// 9001 grows the whole new picture out of the centre: every step stretches
// the source into a rectangle a grain larger on every side, the last one at
// full size. It paints with the destination's stretch mode, as the
// stretch-ins do: each step is drawn afresh from the source.
//
// Each is one walk; its step total is computed (squeezeSteps), so a huge
// rectangle reaches its first report at once, and a dry walk of the same
// code (squeezeWalkedSteps) is the reference the tests hold it to.
#include "effects.h"
#include "paint.h"
#include "step_totals.h"

namespace efx {
namespace {

int64_t least(int64_t a, int64_t b) {
    return a < b ? a : b;
}
int64_t most(int64_t a, int64_t b) {
    return a > b ? a : b;
}

// A piece of the rectangle (offsets) that the destination can show.
bool shows(const Visible &v, int64_t x, int64_t y, int64_t w, int64_t h) {
    return w > 0 && h > 0 && x < v.x1 && x + w > v.x0 && y < v.y1 && y + h > v.y0;
}

// Stretches the destination's own piece (sx, sy, sw, sh) into (x, y, w, h),
// offsets from the rectangle's corner.
void stretchWithin(const EffectContext &c, int64_t x, int64_t y, int64_t w, int64_t h, int64_t sx,
                   int64_t sy, int64_t sw, int64_t sh) {
    StretchBlt(c.DestDC, addClamped(c.X, x), addClamped(c.Y, y), clamp32(w), clamp32(h), c.DestDC,
               addClamped(c.X, sx), addClamped(c.Y, sy), clamp32(sw), clamp32(sh), c.RasterOp);
}

// The squeeze's walk: every step takes up to a grain off every side of the
// inner rectangle until it is empty. `c` is null when only counting.
template <class Step>
void squeezeWalk(const EffectContext *cp, int64_t w, int64_t h, int64_t g, Step &step) {
    const Visible view = cp ? visibleArea(*cp) : Visible{};
    int64_t l = 0, t = 0, r = w, b = h;
    while (l < r && t < b) {
        const int64_t a = least(r - l, g);
        l += a;
        const int64_t bb = least(r - l, g);
        r -= bb;
        const int64_t cc = least(b - t, g);
        t += cc;
        const int64_t d = least(b - t, g);
        b -= d;
        if (cp) {
            const EffectContext &c = *cp;
            const int64_t ow = r - l + a + bb; // the previous inner width
            if (shows(view, l, t, r - l, b - t))
                stretchWithin(c, l, t, r - l, b - t, l - a, t - cc, ow, b - t + cc + d);
            if (shows(view, l - a, t - cc, ow, cc))
                blitSame(c, l - a, t - cc, ow, cc);
            if (shows(view, l - a, b, ow, d))
                blitSame(c, l - a, b, ow, d);
            if (shows(view, l - a, t, a, b - t))
                blitSame(c, l - a, t, a, b - t);
            if (shows(view, r, t, bb, b - t))
                blitSame(c, r, t, bb, b - t);
        }
        if (!step())
            return;
    }
}

// The zoom's walk: rectangles a grain larger on every side each step, from
// the centre until the whole rectangle is covered.
template <class Step>
void zoomWalk(const EffectContext *cp, int64_t w, int64_t h, int64_t g, Step &step) {
    const int64_t m = least(w, h) / 2;
    int64_t l = m, t = m, r = w - m, b = h - m;
    while (l > -g) {
        if (cp) {
            const int64_t x0 = most(l, 0), y0 = most(t, 0);
            const int64_t x1 = least(r, w), y1 = least(b, h);
            if (x1 > x0 && y1 > y0)
                stretchPiece(*cp, x0, y0, x1 - x0, y1 - y0, 0, 0, w, h);
        }
        l -= g;
        t -= g;
        r += g;
        b += g;
        if (!step())
            return;
    }
}

template <class Step>
void walk(int32_t variant, const EffectContext *c, int64_t w, int64_t h, int64_t g, Step &step) {
    if (variant == 0)
        squeezeWalk(c, w, h, g, step);
    else
        zoomWalk(c, w, h, g, step);
}

} // namespace

// The squeeze's inner rectangle loses up to 2g of width and of height a
// step (max(W - 2gk, 0) after k steps) and the walk ends when either is
// empty. The zoom's left edge goes from min(W, H) / 2 down by g while it is
// above -g.
uint64_t squeezeSteps(int32_t variant, int64_t w, int64_t h, int64_t g) {
    if (g < 1)
        return 0;
    if (variant == 0) {
        if (w <= 0 || h <= 0)
            return 0;
        return uint64_t(least(ceilDiv64(w, 2 * g), ceilDiv64(h, 2 * g)));
    }
    const int64_t m = least(w, h) / 2;
    return m > -g ? uint64_t(ceilDiv64(m + g, g)) : 0;
}

uint64_t squeezeWalkedSteps(int32_t variant, int64_t w, int64_t h, int64_t g) {
    if (g < 1)
        return 0;
    return countWalkSteps([&](bool, auto &step) { walk(variant, nullptr, w, h, g, step); });
}

int32_t effectSqueeze(const EffectCall &call) {
    const EffectContext &c = call.context;
    if (c.Grain < 1)
        return EFX_ERR_BAD_ARGUMENT;
    const int64_t w = c.Width, h = c.Height, g = c.Grain;
    const int32_t variant = call.variant != 0 ? 1 : 0;
    auto run = [&] {
        return runWalk(c, squeezeSteps(variant, w, h, g), [&](bool painting, auto &step) {
            walk(variant, painting ? &c : nullptr, w, h, g, step);
        });
    };
    if (variant != 0)
        return run();
    const int previous = SetStretchBltMode(c.DestDC, COLORONCOLOR);
    const int32_t status = run();
    if (previous)
        SetStretchBltMode(c.DestDC, previous);
    return status;
}

} // namespace efx
