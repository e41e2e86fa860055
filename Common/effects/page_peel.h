// The geometry and the piece step shared by the page peels and the
// mirrored page peels.
#pragma once

#include "paint.h"

namespace efx {

// Corners, numbered as the whole and split peels number them.
enum PeelCorner : int {
    PeelTopLeft = 0,
    PeelBottomLeft = 1,
    PeelTopRight = 2,
    PeelBottomRight = 3
};

// The quadrant digits name corners clockwise from the top-left.
constexpr int kDigitCorner[4] = {PeelTopLeft, PeelTopRight, PeelBottomRight, PeelBottomLeft};

struct PeelPiece {
    int64_t x, y, w, h; // in the work image
    int64_t sx, sy;     // source offsets of its top-left point
    int corner;
    bool flipU() const { return corner == PeelTopRight || corner == PeelBottomRight; }
    bool flipV() const { return corner == PeelBottomLeft || corner == PeelBottomRight; }
    // The work-image grid point of corner-local grid point (u, v).
    POINT grid(int64_t u, int64_t v) const {
        return POINT{clamp32(flipU() ? x + w - u : x + u), clamp32(flipV() ? y + h - v : y + v)};
    }
    // The work-image pixel of corner-local pixel (u, v): grid cell [u, u+1].
    POINT pixel(int64_t u, int64_t v) const {
        return POINT{clamp32(flipU() ? x + w - 1 - u : x + u),
                     clamp32(flipV() ? y + h - 1 - v : y + v)};
    }
    int64_t full() const { return w + h; }
};

struct PeelPieces {
    PeelPiece piece[4];
    int count = 0;
    int64_t limit = 0; // the step limit: t runs while below it
    void add(int64_t x, int64_t y, int64_t w, int64_t h, int corner) {
        piece[count++] = PeelPiece{x, y, w, h, x, y, corner};
    }
};

// The pieces of page peel `variant` (its offset in 19000-19275) on W x H:
// the whole rectangle, its halves or its quadrants, each with its corner.
PeelPieces peelPieces(int32_t variant, int64_t W, int64_t H);

// One piece at peel distance t (at most its full distance) in the work
// image: the corner box of the new picture, then the flap over the fold,
// blank and shaded, or with `flapPicture` (the old picture reflected across
// the piece's diagonal, h wide and w high) the mirrored flap. 1; -1 when the
// flap region, or a brush or pen of the blank flap, cannot be made.
int32_t peelPieceStep(const EffectContext &c, HDC work, const PeelPiece &p, int64_t t,
                      HDC flapPicture);

// A work image's pixels, for a blank flap written straight into them: its
// top row, the bytes from one row to the next (negative for rows stored
// bottom-up), its extent and bytes per pixel (3 or 4: plain 24- or 32-bit
// rows). Only its maker knows the rows' order for sure: GDI does not say
// which way a DIB section's rows run.
struct WorkBits {
    BYTE *top;
    ptrdiff_t stride;
    int64_t width, height;
    int pixelBytes;
};

// What a step needs to repaint only what changed since the piece's last
// step at distance `before` (below t): two plain regions to work in.
// `limited` tells whether the step painted only those pixels.
struct PeelChange {
    HRGN dirty, scratch;
    int64_t before;
    bool limited;
};

// The piece step after a step of the same piece at change->before, in a
// work image that holds that step's result: the same pixels as
// peelPieceStep, painting only those that can differ. Valid when the raster
// operation ignores the destination and the source does not change between
// the steps. A null change is peelPieceStep. With `bits`, a blank flap is
// written straight into the work image's rows (the same pixels).
int32_t peelPieceStepFrom(const EffectContext &c, HDC work, const PeelPiece &p, int64_t t,
                          PeelChange *change, HDC flapPicture, const WorkBits *bits = nullptr);

// Shows in the destination the work pixels of the piece that a limited step
// from distance `before` to t may have changed (the work image at (0, 0) is
// shown at the context's x, y), each with the context's raster operation.
void showPieceChanges(const EffectContext &c, HDC work, const PeelPiece &p, int64_t before,
                      int64_t t, bool mirrored);

// Whether a raster operation's result is the same for every destination
// pixel (it reads only the source and the pattern).
bool ignoresDestination(DWORD rop);

// Turns an image record holding the old picture into the flap picture of a
// mirrored peel from `corner`: a quarter turn and a mirror that reflect it
// across the anti-diagonal (top-left and bottom-right corners) or the main
// diagonal (the other two). False when either fails.
bool turnIntoFlap(EfxImage &record, int corner);

} // namespace efx
