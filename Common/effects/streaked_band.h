// The geometry of the streaked bands, in single precision.
#pragma once

#include "paint.h"

namespace efx {

struct StreakPoint {
    float x, y;
};

// Slopes closer than this give no usable meeting point.
constexpr float kStreakParallel = 1e-4f;

// The band of step t on W x H (fx, fy the stretch factors): the first band
// edge runs from (x1, y1) on the top (rising diagonal) or bottom side to
// (0, y2) on the left side; `band` is the hexagon between the two edges.
struct StreakEdge {
    int32_t x1, y1, y2;
    POINT band[6];
};
StreakEdge streakEdge(int32_t W, int32_t H, float fx, float fy, bool rising, int32_t t);

// Where the line from the centre (cx, cy) through p meets the band edge
// from (x1, y1) to (0, y2), every value rounded to single precision. False
// when the line is vertical, the edge ends at x = 0, or the two are
// (nearly) parallel: there is no meeting point then.
bool streakMeet(int32_t cx, int32_t cy, int32_t x1, int32_t y1, int32_t y2, StreakPoint p,
                StreakPoint &s);

// The pixel of a W x H picture nearest to s: a meeting point far outside the
// rectangle takes the colour at its edge.
POINT streakSamplePixel(StreakPoint s, int32_t W, int32_t H);

// frame[i] = (frame[i] + old[i]) >> 1 for every one of `count` bytes.
void streakAverage(BYTE *frame, const BYTE *old, size_t count);

// A run of one wedge-map row: the columns from the previous run's end (0
// for the first) to `end`, all with map entry `id`.
struct StreakRun {
    uint32_t end, id;
};

// Pixels [x0, x1) of a 32-bit row `line` blended with the old picture's row
// `old` (fourth bytes zero), by the row's runs [runs, last) (they cover
// [x0, x1)): a pixel whose entry k is in 1..count takes colours[k], any
// other keeps its own value; then each byte is averaged with the old one,
// rounded down, the fourth byte cleared, and the pixel written to `out`
// (which may be `line`; where it is not, a pixel without a colour is
// written to `line` as well). `tint` holds at least x1 + 32 entries and is
// scratch. `wide`: with the widest vector unit the processor has (the
// portable code where it has none); the pixels are the same either way.
void streakComposeSpan(uint32_t *out, uint32_t *line, const uint32_t *old, uint32_t *tint,
                       const StreakRun *runs, const StreakRun *last, uint32_t x0, uint32_t x1,
                       const uint32_t *colours, uint32_t count, bool wide);

// Whether streakComposeSpan has a wider vector unit than the portable
// code on this processor.
bool streakWideCompose();

} // namespace efx
