// What a transition that composes every step off screen and shows it whole
// may do instead, without changing a pixel the caller sees.
//
// Such a step repaints the whole rectangle, yet most of it often shows what
// the previous step showed. Repainting only what changed gives the same
// pixels when nothing but the transition paints the surfaces between steps
// (memory DCs: a window may be painted over at any time, a screen source
// may change), every copy lands pixel for pixel (no scaling mapping mode),
// and the source is not the destination itself (then the source changes as
// the transition paints, and every step must read all of it again). A
// status callback that paints into the rectangle between steps sees its
// pixels kept where the transition does not move.
#pragma once

#include "context.h"

namespace efx {

struct StepSurfaces {
    // The steps may be cut to what changed: a plain copy (SRCCOPY) between
    // memory DCs of two bitmaps (or from no source), both painted 1:1.
    bool cut = false;
    // The pieces of a step may be copied straight into the destination
    // instead of through a work image compatible with it: both are memory
    // DCs holding DIB sections of one plain format (24 or 32 bits per pixel,
    // no colour masks), so every copy between them, the work image and the
    // capture is an exact copy of the pixel values.
    bool inPlace = false;
    // The box of source coordinates every read lands in, when known (the
    // source's clip box, a plain rectangle, in its own coordinates): a piece
    // read wholly inside it writes every pixel it covers.
    bool sourceBoxKnown = false;
    RECT sourceBox{};

    // True when the w x h piece read at (sx, sy) of the source lies inside
    // the source's box (the sums in 64 bits).
    bool sourceCovers(int64_t sx, int64_t sy, int64_t w, int64_t h) const {
        return sourceBoxKnown && w > 0 && h > 0 && sx >= sourceBox.left && sy >= sourceBox.top &&
               sx + w <= sourceBox.right && sy + h <= sourceBox.bottom;
    }
};

StepSurfaces probeStepSurfaces(const EffectContext &c);

// The bits per pixel of the plain DIB section selected in a memory DC: 24
// or 32 with no colour masks, else 0. A DIB section of that depth made by
// the transition copies to and from it value for value.
int plainDibDepth(HDC dc);

// Whether the bitmap selected into `dc` holds every pixel of the w x h
// rectangle at (x, y): a copy from there reads no pixel beyond it (a copy
// does not paint where its source lies outside the source's bitmap).
bool bitmapHolds(HDC dc, int32_t x, int32_t y, int32_t w, int32_t h);

// The header of a top-down DIB section of `bits` per pixel, no colour
// masks: rows in memory from the top, DWORD-aligned.
inline BITMAPINFO topDownDibInfo(int32_t width, int32_t height, int bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = WORD(bits);
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// Makes batched drawing reach a DIB section's memory before it is read
// directly (softgdi paints at once).
inline void flushGdi() {
#ifdef _WIN32
    GdiFlush();
#endif
}

} // namespace efx
