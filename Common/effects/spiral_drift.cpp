// Spiral drifts 17000-17001: the old picture moves away along a widening
// spiral, its offset turning by 20 degrees and growing by one grain per
// step, and uncovers the new picture underneath; 17001 mirrors the
// horizontal part of the motion.
//
// Each step shows the new picture with the old one (the capture C) over it
// at the step's offset. The offsets are fixed by the grain and the size
// alone, so the steps are counted first, by walking the offsets from the
// first one long enough to end the run, and progress rises to exactly 100.
//
// Between two steps only the old picture's rectangles, where it lay and
// where it lies now, change: elsewhere the new picture stays. So a step
// lays the new picture only where the old one has just left and the old
// one where it now lies, straight into the destination when the surfaces
// share one plain format, else into the work image K, which is then shown
// where it changed. Where the surfaces do not allow that (see
// step_surfaces.h), every step composes K whole and shows it whole.
#include "../engine/step_surfaces.h"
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

// A rectangle of the w x h images, [x0, x1) x [y0, y1).
struct Box {
    int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// Where the old picture lies at offset (ox, oy): only the part that lands
// inside the w x h images and is read inside C, so an offset that carries
// the picture wholly off them (the last one always does) gives an empty box.
Box oldBox(int64_t w, int64_t h, int64_t ox, int64_t oy) {
    const int64_t cw = w - (ox < 0 ? -ox : ox), ch = h - (oy < 0 ? -oy : oy);
    if (cw <= 0 || ch <= 0)
        return Box{};
    const int64_t x0 = ox > 0 ? ox : 0, y0 = oy > 0 ? oy : 0;
    return Box{x0, y0, x0 + cw, y0 + ch};
}

// The old picture laid into K at offset (ox, oy), the part of oldBox.
void layOld(HDC k, HDC capture, int64_t w, int64_t h, int64_t ox, int64_t oy) {
    const Box b = oldBox(w, h, ox, oy);
    if (b.empty())
        return;
    BitBlt(k, int(b.x0), int(b.y0), int(b.x1 - b.x0), int(b.y1 - b.y0), capture, int(b.x0 - ox),
           int(b.y0 - oy), SRCCOPY);
}

// The parts of `p` outside `q`: up to four boxes (the rows above and below
// q, then the columns left and right of it in q's rows), handed to `out`.
template <class Out> void boxesOutside(const Box &p, const Box &q, Out out) {
    if (p.empty())
        return;
    if (q.empty() || q.x1 <= p.x0 || q.x0 >= p.x1 || q.y1 <= p.y0 || q.y0 >= p.y1) {
        out(p);
        return;
    }
    const int64_t my0 = q.y0 > p.y0 ? q.y0 : p.y0, my1 = q.y1 < p.y1 ? q.y1 : p.y1;
    if (q.y0 > p.y0)
        out(Box{p.x0, p.y0, p.x1, q.y0});
    if (q.y1 < p.y1)
        out(Box{p.x0, q.y1, p.x1, p.y1});
    if (q.x0 > p.x0)
        out(Box{p.x0, my0, q.x0, my1});
    if (q.x1 < p.x1)
        out(Box{q.x1, my0, p.x1, my1});
}

Box boundsOf(const Box &a, const Box &b) {
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    return Box{a.x0 < b.x0 ? a.x0 : b.x0, a.y0 < b.y0 ? a.y0 : b.y0, a.x1 > b.x1 ? a.x1 : b.x1,
               a.y1 > b.y1 ? a.y1 : b.y1};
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
    // shown there, and the old picture drifts within it. When the steps go
    // straight into the destination K is not made.
    const Held held = heldArea(c);
    const StepSurfaces surfaces = probeStepSurfaces(c);
    WorkSurface capture, work;
    if (held.w > 0) {
        const int hw = int(held.w), hh = int(held.h);
        if (capture.createCompatible(c.DestDC, hw, hh) != EFX_OK ||
            (!surfaces.inPlace && work.createCompatible(c.DestDC, hw, hh) != EFX_OK))
            return EFX_ERR_RESOURCE; // both released by their destructors, nothing painted
        BitBlt(capture.dc(), 0, 0, hw, hh, c.DestDC, addClamped(c.X, held.x0),
               addClamped(c.Y, held.y0), SRCCOPY);
    }

    if (!surfaces.cut) {
        return runSteps(c, stepCount(w, h, g), [&](uint64_t i, Pacer &) {
            if (held.w == 0)
                return; // nothing of the rectangle can be shown
            const Offset o = offsetAt(int64_t(i), g);
            const int hw = int(held.w), hh = int(held.h);
            BitBlt(work.dc(), 0, 0, hw, hh, c.SourceDC, addClamped(c.SourceX, held.x0),
                   addClamped(c.SourceY, held.y0), c.RasterOp);
            layOld(work.dc(), capture.dc(), held.w, held.h, mirrored ? -o.dx : o.dx, o.dy);
            BitBlt(c.DestDC, addClamped(c.X, held.x0), addClamped(c.Y, held.y0), hw, hh, work.dc(),
                   0, 0, c.RasterOp);
        });
    }

    // Where the steps paint: the destination itself, or K, which is then
    // shown. Before step 0 the whole of it counts as changed.
    HDC into = surfaces.inPlace ? c.DestDC : work.dc();
    const int64_t ix = surfaces.inPlace ? int64_t(c.X) + held.x0 : 0;
    const int64_t iy = surfaces.inPlace ? int64_t(c.Y) + held.y0 : 0;
    Box last{0, 0, held.w, held.h};
    return runSteps(c, stepCount(w, h, g), [&](uint64_t i, Pacer &) {
        if (held.w == 0)
            return; // nothing of the rectangle can be shown
        const Offset o = offsetAt(int64_t(i), g);
        const int64_t ox = mirrored ? -o.dx : o.dx, oy = o.dy;
        const Box now = oldBox(held.w, held.h, ox, oy);
        // The new picture where the old one has left, then the old one.
        boxesOutside(last, now, [&](const Box &b) {
            BitBlt(into, clamp32(ix + b.x0), clamp32(iy + b.y0), int(b.x1 - b.x0), int(b.y1 - b.y0),
                   c.SourceDC, clamp32(int64_t(c.SourceX) + held.x0 + b.x0),
                   clamp32(int64_t(c.SourceY) + held.y0 + b.y0), SRCCOPY);
        });
        if (!now.empty())
            BitBlt(into, clamp32(ix + now.x0), clamp32(iy + now.y0), int(now.x1 - now.x0),
                   int(now.y1 - now.y0), capture.dc(), int(now.x0 - ox), int(now.y0 - oy), SRCCOPY);
        const Box shown = boundsOf(last, now);
        if (!surfaces.inPlace && !shown.empty())
            BitBlt(c.DestDC, clamp32(int64_t(c.X) + held.x0 + shown.x0),
                   clamp32(int64_t(c.Y) + held.y0 + shown.y0), int(shown.x1 - shown.x0),
                   int(shown.y1 - shown.y0), work.dc(), int(shown.x0), int(shown.y0), SRCCOPY);
        last = now;
    });
}

} // namespace efx
