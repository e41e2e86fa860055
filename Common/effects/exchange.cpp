// Two-phase exchanges 21000-21003: the old and the new picture change places
// along one axis in two phases. In the first half the old picture is pushed
// towards one edge while a window of the new picture enters at the other; in
// the second half the new picture enters like a push and the rest of the
// old picture leaves. Each step is composed in a work image B from the
// capture A and the source, then shown whole. These transitions make no
// progress reports: they wait the delay after every step and cannot be
// stopped from outside.
//
// Past the phase change the two pieces of a step overlap; the part of the
// old piece that the new one covers is not copied first. Where only the
// transition paints the surfaces and every piece paints all it covers, a
// step is a window of one wide work image in which the larger piece keeps
// its place from step to step: only the smaller one is copied per step
// (Slide), and the window shown is the same picture B would hold.
#include "../engine/step_surfaces.h"
#include "effects.h"
#include "paint.h"

namespace efx {
namespace {

// One piece of a step, along the motion: `len` pixels placed at `at` in B,
// read at `from` (of A, or of the new picture from the source point), all as
// offsets in the rectangle. B and A hold the part of the rectangle from `o`
// to `o + e` along the motion; the piece is cut to it (for A also where it
// reads), so no copy is handed a negative or out-of-range extent.
struct Piece {
    int64_t at, len, from;
};

struct Images {
    HDC b, a;
    Held held;
    bool horizontal;
};

// A piece cut to the images: `len` pixels at `at` in B, read at `src` of A
// (offsets in A) or at `src` of the rectangle from the source point.
struct Cut {
    int64_t at, len, src;
};

Cut cutPiece(const Images &im, bool fromCapture, Piece p) {
    const int64_t o = im.horizontal ? im.held.x0 : im.held.y0;
    const int64_t e = im.horizontal ? im.held.w : im.held.h;
    int64_t at = p.at - o, src = p.from - (fromCapture ? o : 0), len = p.len;
    auto cutFront = [&](int64_t by) {
        if (by > 0) {
            at += by;
            src += by;
            len -= by;
        }
    };
    cutFront(-at);
    if (fromCapture)
        cutFront(-src);
    if (at + len > e)
        len = e - at;
    if (fromCapture && src + len > e)
        len = e - src;
    return Cut{at, len > 0 ? len : 0, src};
}

void layCut(const EffectContext &c, const Images &im, bool fromCapture, Cut p) {
    if (p.len <= 0)
        return;
    const int hw = int(im.held.w), hh = int(im.held.h);
    const int64_t at = p.at, len = p.len, src = p.src;
    if (fromCapture) {
        if (im.horizontal)
            BitBlt(im.b, int(at), 0, int(len), hh, im.a, int(src), 0, c.RasterOp);
        else
            BitBlt(im.b, 0, int(at), hw, int(len), im.a, 0, int(src), c.RasterOp);
    } else if (im.horizontal) {
        BitBlt(im.b, int(at), 0, int(len), hh, c.SourceDC, addClamped(c.SourceX, src),
               addClamped(c.SourceY, im.held.y0), c.RasterOp);
    } else {
        BitBlt(im.b, 0, int(at), hw, int(len), c.SourceDC, addClamped(c.SourceX, im.held.x0),
               addClamped(c.SourceY, src), c.RasterOp);
    }
}

// The old piece, then the new one over it. Where the new piece is read
// wholly from inside the source it writes every pixel it covers, so the
// part of the old piece under it is not copied first.
void layStep(const EffectContext &c, const Images &im, const StepSurfaces &surfaces, Piece old,
             Piece fresh) {
    const Cut o = cutPiece(im, true, old), f = cutPiece(im, false, fresh);
    const int64_t sx = int64_t(c.SourceX) + (im.horizontal ? f.src : im.held.x0);
    const int64_t sy = int64_t(c.SourceY) + (im.horizontal ? im.held.y0 : f.src);
    const bool covered = surfaces.cut && f.len > 0 &&
                         surfaces.sourceCovers(sx, sy, im.horizontal ? f.len : im.held.w,
                                               im.horizontal ? im.held.h : f.len);
    if (covered && o.len > 0 && o.at < f.at + f.len && f.at < o.at + o.len) {
        // The parts of the old piece before and after the new one.
        if (o.at < f.at)
            layCut(c, im, true, Cut{o.at, f.at - o.at, o.src});
        const int64_t end = o.at + o.len, after = f.at + f.len;
        if (end > after)
            layCut(c, im, true, Cut{after, end - after, o.src + (after - o.at)});
    } else {
        layCut(c, im, true, o);
    }
    layCut(c, im, false, f);
}

// The steps of a run whose images hold the whole extent along the motion
// and whose source holds every pixel a new piece reads (so every piece
// paints all it covers): each step shows an extent-long window of one wide
// work image. The larger part of a step keeps its place in the wide image
// from step to step and the window slides over it; only the smaller part is
// copied in beside it. Before the phase change the old picture stays put
// (copied in once) and the new piece is copied next to it; after it the new
// picture stays put (each column copied in once, as it comes into view) and
// the visible old piece is copied next to it. Offsets are along the motion,
// in the rectangle; the wide image is e + ceil(e / 2) long.
class Slide {
  public:
    Slide(const EffectContext &c, const Images &im, HDC wide, int64_t e)
        : c_(c), im_(im), wide_(wide), e_(e), lead_(e / 2), mid_((e + 1) / 2), low_(e) {}

    // Shows the step of offset p.
    void step(int64_t p, bool towardsStart) {
        const bool second = p > e_ / 2;
        int64_t window;
        if (!second && towardsStart) {
            if (p == 0)
                fromCapture(0, 0, e_);
            fromSource(e_, e_ - 2 * p, p); // the new piece after the old picture
            window = p;
        } else if (!second) {
            if (p == 0)
                fromCapture(lead_, 0, e_);
            fromSource(lead_ - p, p, p); // the new piece before the old picture
            window = lead_ - p;
        } else if (towardsStart) {
            // The new picture from mid_ on, its columns [0, p) in view.
            fromSource(mid_ + high_, high_, p - high_);
            high_ = p;
            window = mid_ - (e_ - p);
            fromCapture(window, e_ - p, e_ - p);
        } else {
            // The new picture from 0 on, its columns [e - p, e) in view.
            fromSource(e_ - p, e_ - p, low_ - (e_ - p));
            low_ = e_ - p;
            window = e_ - p;
            fromCapture(e_, 2 * p - e_, e_ - p);
        }
        const int hw = int(im_.held.w), hh = int(im_.held.h);
        if (im_.horizontal)
            BitBlt(c_.DestDC, addClamped(c_.X, im_.held.x0), addClamped(c_.Y, im_.held.y0), hw, hh,
                   wide_, int(window), 0, SRCCOPY);
        else
            BitBlt(c_.DestDC, addClamped(c_.X, im_.held.x0), addClamped(c_.Y, im_.held.y0), hw, hh,
                   wide_, 0, int(window), SRCCOPY);
    }

  private:
    // len lines of the capture from `from` to `at` in the wide image.
    void fromCapture(int64_t at, int64_t from, int64_t len) const {
        if (len <= 0)
            return;
        if (im_.horizontal)
            BitBlt(wide_, int(at), 0, int(len), int(im_.held.h), im_.a, int(from), 0, SRCCOPY);
        else
            BitBlt(wide_, 0, int(at), int(im_.held.w), int(len), im_.a, 0, int(from), SRCCOPY);
    }
    // len lines of the new picture from `from` to `at` in the wide image.
    void fromSource(int64_t at, int64_t from, int64_t len) const {
        if (len <= 0)
            return;
        if (im_.horizontal)
            BitBlt(wide_, int(at), 0, int(len), int(im_.held.h), c_.SourceDC,
                   addClamped(c_.SourceX, from), addClamped(c_.SourceY, im_.held.y0), SRCCOPY);
        else
            BitBlt(wide_, 0, int(at), int(im_.held.w), int(len), c_.SourceDC,
                   addClamped(c_.SourceX, im_.held.x0), addClamped(c_.SourceY, from), SRCCOPY);
    }

    const EffectContext &c_;
    const Images &im_;
    HDC wide_;
    int64_t e_, lead_, mid_;
    int64_t high_ = 0; // after the phase change: new lines [0, high_) in place (to the left, up)
    int64_t low_;      // or [low_, e) (to the right, down)
};

} // namespace

int32_t effectExchange(const EffectCall &call) {
    EffectContext &c = call.context;
    if (c.Width <= 0 || c.Height <= 0)
        return EFX_OK;
    const int32_t v = call.variant;
    const bool horizontal = v < 2;        // 21000, 21001 along the width
    const bool towardsStart = v % 2 == 0; // to the left or upwards
    const int64_t e = horizontal ? c.Width : c.Height, g = c.Grain;
    const int64_t decrement = towardsStart ? 2 * g : g;

    // The images hold the part of the rectangle the destination's surface
    // holds (all of it for a rectangle on the surface).
    const Held held = heldArea(c);
    const StepSurfaces surfaces = probeStepSurfaces(c);
    // Before the phase change the old piece of a step is the previous one
    // moved by a grain. When the images hold the whole extent along the
    // motion no piece is cut, so B holds all of the previous old piece.
    const bool shiftable =
        surfaces.cut && (horizontal ? held.x0 == 0 && held.w == e : held.y0 == 0 && held.h == e);
    // When, besides, the source holds every pixel the new pieces read, the
    // steps slide a window over a wide work image (Slide).
    const int64_t wide = e + (e + 1) / 2;
    const bool sliding =
        shiftable && held.w > 0 && wide <= INT32_MAX &&
        (horizontal ? surfaces.sourceCovers(c.SourceX, int64_t(c.SourceY) + held.y0, e, held.h)
                    : surfaces.sourceCovers(int64_t(c.SourceX) + held.x0, c.SourceY, held.w, e));
    WorkSurface capture, work;
    if (held.w > 0) {
        const int ww = int(sliding && horizontal ? wide : held.w);
        const int wh = int(sliding && !horizontal ? wide : held.h);
        if (capture.createCompatible(c.DestDC, int(held.w), int(held.h)) != EFX_OK ||
            work.createCompatible(c.DestDC, ww, wh) != EFX_OK)
            return EFX_ERR_RESOURCE; // both released by their destructors, nothing painted
        BitBlt(capture.dc(), 0, 0, int(held.w), int(held.h), c.DestDC, addClamped(c.X, held.x0),
               addClamped(c.Y, held.y0), SRCCOPY);
    }
    const Images im{work.dc(), capture.dc(), held, horizontal};
    if (sliding) {
        Slide slide(c, im, work.dc(), e);
        for (int64_t p = 0; p < e; p += g) {
            slide.step(p, towardsStart);
            busyWait(c.Delay);
        }
        BitBlt(c.DestDC, c.X, c.Y, c.Width, c.Height, c.SourceDC, c.SourceX, c.SourceY, c.RasterOp);
        return EFX_OK;
    }

    int64_t q = e;
    for (int64_t p = 0; p < e; p += g) {
        const bool second = p > e / 2;
        Piece old, fresh;
        if (towardsStart) {
            old = second ? Piece{0, p, e - p} : Piece{0, e - p, p};
            fresh = second ? Piece{e - p, p, 0} : Piece{e - p, p, q};
        } else {
            old = second ? Piece{p, e - p, p - q} : Piece{p, e - p, 0};
            fresh = second ? Piece{0, p, e - p} : Piece{0, p, e - q};
        }
        if (held.w > 0 && shiftable && p > 0 && !second) {
            // B already holds the old picture one grain back: moved by g it
            // is this step's old piece, read from B instead of A.
            const int64_t from = towardsStart ? g : p - g, at = towardsStart ? 0 : p;
            layCut(c, Images{im.b, im.b, held, horizontal}, true, Cut{at, e - p, from});
            layCut(c, im, false, cutPiece(im, false, fresh));
            BitBlt(c.DestDC, addClamped(c.X, held.x0), addClamped(c.Y, held.y0), int(held.w),
                   int(held.h), work.dc(), 0, 0, c.RasterOp);
        } else if (held.w > 0) {
            layStep(c, im, surfaces, old, fresh);
            BitBlt(c.DestDC, addClamped(c.X, held.x0), addClamped(c.Y, held.y0), int(held.w),
                   int(held.h), work.dc(), 0, 0, c.RasterOp);
        }
        q -= decrement;
        busyWait(c.Delay);
    }
    BitBlt(c.DestDC, c.X, c.Y, c.Width, c.Height, c.SourceDC, c.SourceX, c.SourceY, c.RasterOp);
    return EFX_OK;
}

} // namespace efx
