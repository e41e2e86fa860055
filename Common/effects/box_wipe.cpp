// Box wipes 3000-3001: the new picture as a frame closing to the centre, or
// a box opening from it, one ring of grain thickness per step.
#include "effects.h"
#include "paint.h"

namespace efx {
namespace {

// 3000. Each step paints the top, bottom, left and right strips of the open
// box, in that order, each shrinking the box on its side. The box's height
// and width shrink by up to 2g per step, so the loop runs
// ceil(min(W, H) / 2g) = (ceil(min(W, H) / g) + 1) / 2 times: the step total.
int32_t boxClosing(EffectContext &c) {
    int64_t left = 0, top = 0, right = c.Width, bottom = c.Height;
    const int64_t g = c.Grain;
    const int64_t shorter = c.Width < c.Height ? c.Width : c.Height;
    const uint32_t total = shorter > 0 ? uint32_t((int64_t(stepsFor(shorter, g)) + 1) / 2) : 0;
    return runSteps(c, total, [&](uint64_t, Pacer &) {
        int64_t s = bottom - top < g ? bottom - top : g;
        blitSame(c, left, top, right - left, s);
        top += s;
        s = bottom - top < g ? bottom - top : g;
        bottom -= s;
        blitSame(c, left, bottom, right - left, s);
        s = right - left < g ? right - left : g;
        blitSame(c, left, top, s, bottom - top);
        left += s;
        s = right - left < g ? right - left : g;
        right -= s;
        blitSame(c, right, top, s, bottom - top);
    });
}

// A strip of the opening box, clipped to the rectangle; one that lies
// wholly outside it is skipped.
void clippedStrip(const EffectContext &c, int64_t x, int64_t y, int64_t w, int64_t h) {
    int64_t x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
    int64_t x1 = x + w > c.Width ? c.Width : x + w, y1 = y + h > c.Height ? c.Height : y + h;
    if (x1 > x0 && y1 > y0)
        blitSame(c, x0, y0, x1 - x0, y1 - y0);
}

// 3001. The box starts as the centre line (or point) m = min(W, H) / 2 in
// from every side and grows by g on every side per step while its left edge
// is above -g: (m - 1 + 2g) / g steps, so an empty rectangle still runs its
// one step of empty strips.
int32_t boxOpening(EffectContext &c) {
    const int64_t g = c.Grain;
    const int64_t m = (c.Width < c.Height ? c.Width : c.Height) / 2;
    int64_t left = m, top = m, right = int64_t(c.Width) - m, bottom = int64_t(c.Height) - m;
    const int64_t steps = (m - 1 + 2 * g) / g;
    const uint32_t total = steps > 0 ? uint32_t(steps > INT32_MAX ? INT32_MAX : steps) : 0;
    return runSteps(c, total, [&](uint64_t, Pacer &) {
        const int64_t s = bottom - top < g ? bottom - top : g;
        clippedStrip(c, left, top, right - left, s);
        clippedStrip(c, left, bottom - s, right - left, s);
        const int64_t innerTop = top + s, innerHeight = (bottom - s) - innerTop;
        const int64_t s2 = right - left < g ? right - left : g;
        clippedStrip(c, left, innerTop, s2, innerHeight);
        clippedStrip(c, right - s2, innerTop, s2, innerHeight);
        left -= g;
        top -= g;
        right += g;
        bottom += g;
    });
}

} // namespace

int32_t effectBoxWipe(const EffectCall &call) {
    return call.variant == 0 ? boxClosing(call.context) : boxOpening(call.context);
}

} // namespace efx
