// Painting helpers shared by the effect routines. Pieces are placed by
// offsets from the rectangle's corner (destination) and the source point;
// the sums are formed in 64 bits and clamped, so no argument a caller can
// pass overflows (a clamped coordinate lies outside every surface anyway).
#pragma once

#include "../base/arith.h"
#include "../base/progress.h"
#include "../engine/context.h"

#include <type_traits>

namespace efx {

inline int32_t clamp32(int64_t v) {
    return addClamped(v, 0);
}

// A piece at offset (dx, dy) of the rectangle, w x h: its corner in
// absolute coordinates and what of it lies in the known clip box,
// [left, right) x [top, bottom).
struct ClippedPiece {
    int64_t x0, y0, left, top, right, bottom;
    bool empty() const { return right <= left || bottom <= top; }
};
inline ClippedPiece clipPiece(const EffectContext &c, int64_t dx, int64_t dy, int64_t w,
                              int64_t h) {
    const int64_t x0 = int64_t(c.X) + dx, y0 = int64_t(c.Y) + dy;
    return {x0,
            y0,
            x0 > c.DestClip.left ? x0 : c.DestClip.left,
            y0 > c.DestClip.top ? y0 : c.DestClip.top,
            x0 + w < c.DestClip.right ? x0 + w : c.DestClip.right,
            y0 + h < c.DestClip.bottom ? y0 + h : c.DestClip.bottom};
}

// The arguments of the BitBlt that paints a w x h piece from source offset
// (sdx, sdy) to destination offset (dx, dy); false when the piece lies
// outside the known clip box (nothing to paint).
struct BlitArgs {
    int x, y, w, h, sx, sy;
};
inline bool pieceArgs(const EffectContext &c, int64_t dx, int64_t dy, int64_t w, int64_t h,
                      int64_t sdx, int64_t sdy, BlitArgs &out) {
    if (c.DestClipKnown && w > 0 && h > 0) {
        // Cut to the clip box, moving the source point with the
        // destination's: the pixels painted are the same.
        const ClippedPiece p = clipPiece(c, dx, dy, w, h);
        if (p.empty())
            return false;
        const int64_t x0 = p.x0, y0 = p.y0, cx0 = p.left, cy0 = p.top, cx1 = p.right,
                      cy1 = p.bottom;
        sdx += cx0 - x0, sdy += cy0 - y0;
        dx += cx0 - x0, dy += cy0 - y0;
        w = cx1 - cx0, h = cy1 - cy0;
    }
    out = BlitArgs{addClamped(c.X, dx), addClamped(c.Y, dy),        clamp32(w),
                   clamp32(h),          addClamped(c.SourceX, sdx), addClamped(c.SourceY, sdy)};
    return true;
}

// BitBlt of a w x h piece from source offset (sdx, sdy) to destination
// offset (dx, dy), with the context's raster operation.
inline void blitPiece(const EffectContext &c, int64_t dx, int64_t dy, int64_t w, int64_t h,
                      int64_t sdx, int64_t sdy) {
    BlitArgs a;
    if (pieceArgs(c, dx, dy, w, h, sdx, sdy, a))
        BitBlt(c.DestDC, a.x, a.y, a.w, a.h, c.SourceDC, a.sx, a.sy, c.RasterOp);
}

// Tells the GDI that the piece blitSame would paint is the next blit.
inline void expectSame(const EffectContext &c, int64_t dx, int64_t dy, int64_t w, int64_t h) {
    BlitArgs a;
    if (pieceArgs(c, dx, dy, w, h, dx, dy, a))
        efxExpectBlit(c.DestDC, a.x, a.y, a.w, a.h, c.SourceDC, a.sx, a.sy);
}

// The same piece at the same offset in destination and source.
inline void blitSame(const EffectContext &c, int64_t dx, int64_t dy, int64_t w, int64_t h) {
    blitPiece(c, dx, dy, w, h, dx, dy);
}

// StretchBlt of a source piece into a destination piece of another size.
//
// A piece wholly outside the clip box changes nothing and is skipped.
// On Windows a piece with an extent beyond 2^28 is first cut to the clip
// box, its source cut in proportion: Wine's StretchBlt corrupts its heap
// for extents near 2^31 (seen with 2147483647 x 6 on a 6 x 6 DIB), which
// documented GDI does not. The cut edges may fall a pixel from where the
// uncut stretch would put them; softgdi stretches any extent exactly.
inline void stretchPiece(const EffectContext &c, int64_t dx, int64_t dy, int64_t w, int64_t h,
                         int64_t sdx, int64_t sdy, int64_t sw, int64_t sh) {
    if (c.DestClipKnown && w > 0 && h > 0) {
        const ClippedPiece p = clipPiece(c, dx, dy, w, h);
        if (p.empty())
            return;
#ifdef _WIN32
        const int64_t x0 = p.x0, y0 = p.y0, cx0 = p.left, cy0 = p.top, cx1 = p.right,
                      cy1 = p.bottom;
        constexpr int64_t kHuge = int64_t(1) << 28;
        if (sw > 0 && sh > 0 && (w > kHuge || h > kHuge || sw > kHuge || sh > kHuge)) {
            // Source columns [s0, s1) behind destination columns [cx0, cx1).
            const int64_t s0 = sdx + (cx0 - x0) * sw / w;
            const int64_t s1 = sdx + ceilDiv((cx1 - x0) * sw, w);
            const int64_t t0 = sdy + (cy0 - y0) * sh / h;
            const int64_t t1 = sdy + ceilDiv((cy1 - y0) * sh, h);
            dx += cx0 - x0, dy += cy0 - y0, w = cx1 - cx0, h = cy1 - cy0;
            sdx = s0, sdy = t0, sw = s1 - s0, sh = t1 - t0;
        }
#endif
    }
    StretchBlt(c.DestDC, addClamped(c.X, dx), addClamped(c.Y, dy), clamp32(w), clamp32(h),
               c.SourceDC, addClamped(c.SourceX, sdx), addClamped(c.SourceY, sdy), clamp32(sw),
               clamp32(sh), c.RasterOp);
}

// The part of the destination the DC can paint, as offsets from the
// rectangle's corner. Pieces outside it change no pixel, so a routine that
// paints many pieces per step may skip them and keep its cost to what can
// be seen, whatever size a caller passes.
struct Visible {
    int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
inline Visible visibleArea(const EffectContext &c) {
    RECT box{};
    Visible v;
    if (GetClipBox(c.DestDC, &box) == ERROR)
        return v; // nothing can be painted
    v.x0 = int64_t(box.left) - c.X;
    v.x1 = int64_t(box.right) - c.X;
    v.y0 = int64_t(box.top) - c.Y;
    v.y1 = int64_t(box.bottom) - c.Y;
    return v;
}

// The window seen through columns and/or rows mirrored within a w x h area.
inline Visible mirroredWindow(const Visible &v, bool columns, int64_t w, bool rows, int64_t h) {
    Visible m = v;
    if (columns)
        m.x0 = w - v.x1, m.x1 = w - v.x0;
    if (rows)
        m.y0 = h - v.y1, m.y1 = h - v.y0;
    return m;
}

// A staircase front of g x g cells: cell k lies at column u0 - k g and row
// r0 + k g. Only the cells k in [first, end) can meet the window; a front
// walks those alone, so a step costs what it can show whatever the size.
// Cell k meets columns [x0, x1) when u0 - k g < x1 and u0 - k g + g > x0,
// and rows [y0, y1) when r0 + k g < y1 and r0 + k g + g > y0.
struct CellRange {
    int64_t first, end;
};
inline CellRange staircaseCells(int64_t u0, int64_t r0, int64_t g, const Visible &v) {
    const int64_t firstRow = floorDiv(v.y0 - r0, g), endRow = ceilDiv(v.y1 - r0, g);
    const int64_t firstColumn = floorDiv(u0 - v.x1, g) + 1, endColumn = ceilDiv(u0 + g - v.x0, g);
    const int64_t first = firstRow > firstColumn ? firstRow : firstColumn;
    const int64_t end = endRow < endColumn ? endRow : endColumn;
    return CellRange{first > 0 ? first : 0, end};
}

// The part of the rectangle the destination's surface holds, whatever clip
// is selected, as offsets from the rectangle's corner (x0, y0) and a size
// (both 0 when none of it is held). Work images of the transitions that
// compose every step off screen need only this part: pixels beyond the
// surface can neither be captured nor shown.
struct Held {
    int64_t x0 = 0, y0 = 0, w = 0, h = 0;
};
inline Held heldArea(const EffectContext &c) {
    RECT box{};
    const int saved = SaveDC(c.DestDC);
    if (saved)
        SelectClipRgn(c.DestDC, nullptr); // the surface, not the caller's clip
    const int kind = GetClipBox(c.DestDC, &box);
    if (saved)
        RestoreDC(c.DestDC, saved);
    Held held;
    if (kind == ERROR)
        return held;
    const int64_t x0 = int64_t(box.left) - c.X, y0 = int64_t(box.top) - c.Y;
    const int64_t x1 = int64_t(box.right) - c.X, y1 = int64_t(box.bottom) - c.Y;
    held.x0 = x0 > 0 ? x0 : 0;
    held.y0 = y0 > 0 ? y0 : 0;
    const int64_t right = x1 < c.Width ? x1 : c.Width, bottom = y1 < c.Height ? y1 : c.Height;
    if (right > held.x0 && bottom > held.y0) {
        held.w = right - held.x0;
        held.h = bottom - held.y0;
    } else {
        held.x0 = held.y0 = 0;
    }
    return held;
}

// The pacing of one run: its progress stepper and its delay. Most steps end
// with their report and then the delay; a family whose steps order them
// otherwise paces itself through these.
struct Pacer {
    ProgressStepper progress;
    uint32_t delay = 0;
    int32_t report() { return progressStep(progress); }
    void wait() { busyWait(delay); }
    int32_t reportThenWait() { return stepThenWait(progress, delay); }
    int32_t waitThenReport() {
        wait();
        return report();
    }
};

// Calls one step and paces it: a step returning nothing is followed by its
// report and the delay; a step returning a status has paced itself.
template <class Step, class... Args> int32_t pacedStep(Pacer &pacer, Step &step, Args... args) {
    if constexpr (std::is_void_v<std::invoke_result_t<Step &, Args..., Pacer &>>) {
        step(args..., pacer);
        return pacer.reportThenWait();
    } else {
        return step(args..., pacer);
    }
}

// Runs `total` steps, step(i, pacer) painting step i; a total of 0 makes no
// report. Returns 1 or the callback's stop value, which ends the run.
template <class Step> int32_t runSteps(const EffectContext &c, uint64_t total, Step step) {
    if (total == 0)
        return EFX_OK;
    Pacer pacer;
    pacer.delay = c.Delay;
    int32_t r = progressStart(pacer.progress, total);
    for (uint64_t i = 0; r == EFX_OK && i < total; ++i)
        r = pacedStep(pacer, step, i);
    return r;
}

// Routines written as one walk over their steps: `walk(painting, step)`
// paints (when `painting`) and calls `step()` where each step ends, stopping
// when it returns false.
//
// The steps of a walk, counted by running it without painting. Routines
// compute their totals without walking, so that a huge rectangle reaches its
// first report at once; this count is the reference the tests hold those
// totals to.
template <class Walk> uint64_t countWalkSteps(Walk walk) {
    uint64_t total = 0;
    auto count = [&] {
        ++total;
        return true;
    };
    walk(false, count);
    return total;
}

// Runs a walk of `total` steps, each followed by its report and delay.
template <class Walk> int32_t runWalk(const EffectContext &c, uint64_t total, Walk walk) {
    if (total == 0)
        return EFX_OK;
    Pacer pacer;
    pacer.delay = c.Delay;
    int32_t r = progressStart(pacer.progress, total);
    if (r != EFX_OK)
        return r;
    auto paintStep = [&] {
        r = pacer.reportThenWait();
        return r == EFX_OK;
    };
    walk(true, paintStep);
    return r;
}

// A walk whose total is found by a dry walk first, for walks whose steps
// are few whatever the rectangle (so counting them costs nothing).
template <class Walk> int32_t runCountedSteps(const EffectContext &c, Walk walk) {
    return runWalk(c, countWalkSteps(walk), walk);
}

// The quadrants of the generated codes advance in turn: cycles visit them in
// index order until none is active. A quadrant found finished becomes
// inactive without painting, reporting or waiting; any other performs one
// step (`step` paints, reports and waits in its family's order and returns 1
// or the callback's stop value, which ends the run).
template <class Finished, class Step> int32_t runQuadrantCycles(Finished finished, Step step) {
    bool active[4] = {true, true, true, true};
    for (int stepped = 1; stepped > 0;) {
        stepped = 0;
        for (int i = 0; i < 4; ++i) {
            if (!active[i])
                continue;
            if (finished(i)) {
                active[i] = false;
                continue;
            }
            ++stepped;
            const int32_t r = step(i);
            if (r != EFX_OK)
                return r;
        }
    }
    return EFX_OK;
}

// The generated codes' runs: `total` steps over the four quadrants in turn
// (runQuadrantCycles), step(i, pacer) painting one step of quadrant i.
template <class Finished, class Step>
int32_t runQuadrantSteps(const EffectContext &c, uint64_t total, Finished finished, Step step) {
    if (total == 0)
        return EFX_OK;
    Pacer pacer;
    pacer.delay = c.Delay;
    const int32_t r = progressStart(pacer.progress, total);
    if (r != EFX_OK)
        return r;
    return runQuadrantCycles(finished, [&](int i) { return pacedStep(pacer, step, i); });
}

} // namespace efx
