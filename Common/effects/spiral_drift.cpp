// Spiral drifts 17000-17001: the old picture moves away along a widening
// spiral, its offset turning by 20 degrees and growing by one grain per
// step, and uncovers the new picture underneath; 17001 mirrors the
// horizontal part of the motion.
//
// Each step is composed in a work image K: the new picture, then the old one
// (the capture C) at the step's offset, then K shown whole. The offsets are
// fixed by the grain and the size alone, so the steps are counted first, by
// walking the offsets from the first one long enough to end the run, and
// progress rises to exactly 100.
#include "effects.h"
#include "paint.h"

#include <cmath>

namespace efx {
namespace {

// The angle step: 20 degrees in radians, with the pi of the motion's tables.
constexpr double kPi = 3.1415926535;
constexpr double kAngleStep = (10 + 10) * kPi / 180;

struct Offset {
    int64_t dx, dy;
};

// Step i's offset: the truncations of g i cos and g i sin of i x 20 degrees,
// each product formed in double precision.
Offset offsetAt(int64_t i, int64_t g) {
    const double theta = double(i) * kAngleStep;
    return Offset{int64_t(std::cos(theta) * double(g) * double(i)),
                  int64_t(std::sin(theta) * double(g) * double(i))};
}

// The old picture laid into K at offset (ox, oy): only the part that lands
// inside K and is read inside C is copied, so a step whose offset carries
// the picture wholly off K (the last one always does) copies nothing and K
// shows exactly the new picture.
void layOld(HDC k, HDC capture, int64_t w, int64_t h, int64_t ox, int64_t oy) {
    const int64_t cw = w - (ox < 0 ? -ox : ox), ch = h - (oy < 0 ? -oy : oy);
    if (cw <= 0 || ch <= 0)
        return;
    BitBlt(k, int(ox > 0 ? ox : 0), int(oy > 0 ? oy : 0), int(cw), int(ch), capture,
           int(ox < 0 ? -ox : 0), int(oy < 0 ? -oy : 0), SRCCOPY);
}

// The number of steps: the walk ends with the first step whose offset
// exceeds the width or the height in the positive direction. No offset of
// length g i <= min(W, H) can, so the walk over the offsets starts past them.
uint64_t stepCount(int64_t w, int64_t h, int64_t g) {
    int64_t i = (w < h ? w : h) / g + 1;
    for (;; ++i) {
        const Offset o = offsetAt(i, g);
        if (o.dx > w || o.dy > h)
            return uint64_t(i) + 1;
    }
}

} // namespace

int32_t effectSpiralDrift(const EffectCall &call) {
    EffectContext &c = call.context;
    if (c.Width <= 0 || c.Height <= 0)
        return EFX_OK;
    const int64_t g = c.Grain < 1 ? 1 : c.Grain > 256 ? 256 : c.Grain;
    const int64_t w = c.Width, h = c.Height;
    const bool mirrored = call.variant == 1;

    // The images hold the part of the rectangle the destination's surface
    // holds (all of it for a rectangle on the surface): K is composed and
    // shown there, and the old picture drifts within it.
    const Held held = heldArea(c);
    WorkSurface capture, work;
    if (held.w > 0) {
        const int hw = int(held.w), hh = int(held.h);
        if (capture.createCompatible(c.DestDC, hw, hh) != EFX_OK ||
            work.createCompatible(c.DestDC, hw, hh) != EFX_OK)
            return EFX_ERR_RESOURCE; // both released by their destructors, nothing painted
        BitBlt(capture.dc(), 0, 0, hw, hh, c.DestDC, addClamped(c.X, held.x0),
               addClamped(c.Y, held.y0), SRCCOPY);
    }

    return runSteps(c, stepCount(w, h, g), [&](uint64_t i, Pacer &) {
        if (held.w == 0)
            return; // nothing of the rectangle can be shown
        const Offset o = offsetAt(int64_t(i), g);
        const int hw = int(held.w), hh = int(held.h);
        BitBlt(work.dc(), 0, 0, hw, hh, c.SourceDC, addClamped(c.SourceX, held.x0),
               addClamped(c.SourceY, held.y0), c.RasterOp);
        layOld(work.dc(), capture.dc(), held.w, held.h, mirrored ? -o.dx : o.dx, o.dy);
        BitBlt(c.DestDC, addClamped(c.X, held.x0), addClamped(c.Y, held.y0), hw, hh, work.dc(), 0,
               0, c.RasterOp);
    });
}

} // namespace efx
