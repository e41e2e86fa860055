// Painting a bitmap record with a transition: the visible part of the
// destination rectangle, the record painted into a memory DC of that size
// through the display library, and the effect frame run from it.
#pragma once

#include "../base/services.h"

#include <cstdint>

namespace efx {

// ceil(a * b / c), the true ceiling also for negative a, for b and c in
// [1, 2^32) and |a| < 2^32: the product is formed in unsigned 64 bits, where
// it cannot overflow.
int64_t ceilMulDiv(int64_t a, int64_t b, int64_t c);

// The visible destination rectangle V of an image of `imageWidth` x
// `imageHeight` whose source rectangle S (`srcRect`, or the whole image),
// narrowed by `srcClipRect` (Q = S ∩ clip, its true edges), lands on the
// destination rectangle R: Q mapped into R, intersected with the destination
// clip D. Rectangles whose right (bottom) edge lies before the left (top)
// one mirror the mapping, as in the display library's painting. V always
// lies inside R (normalised) and D; it is empty (all zero) when nothing can
// be seen. The source rectangles are in top-row-first terms.
RECT visibleDestination(const RECT &s, const RECT &q, const RECT &r, const RECT &d);

// The destination clip D: the DC's clip box narrowed by `destClipRect`, or
// `destClipRect` (R when null) when the DC has no clip box (GetClipBox
// reports an error). False when the DC's clip region is empty: nothing can
// be seen.
bool destinationClip(HDC hdc, const RECT *destClipRect, const RECT &destRect, RECT *d);

// The twelve transition arguments of the painting exports, in order.
struct TransitionArgs {
    UINT effectCode, grain, delayMs;
    int waveAmplitude, waveCycles;
    UINT passIndex, passCount;
    BOOL useKeyColor;
    COLORREF keyColor;
    UINT bandWidth;
    COLORREF bandColor;
    DWORD dwRop;
};

// The whole of K_EfxPaintBitmap after its argument checks.
int32_t paintBitmapRecord(HDC hdc, const EfxImage &rec, const RECT *srcRect,
                          const RECT *srcClipRect, const RECT &destRect, const RECT *destClipRect,
                          const TransitionArgs &t);

} // namespace efx
