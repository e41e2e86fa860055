// The cell line of the clock and fan sweeps: the grain cells a segment
// crosses, painted from the source at the same offsets.
#pragma once

#include "../engine/context.h"

namespace efx {

// Paints the cells of the segment from (x1, y1) to (x2, y2), offsets from
// the rectangle's corner: squares of grain size one grain apart along the
// longer axis from the segment's first point, the shorter axis advanced by
// a whole-number slope with its remainder carried. Each cell is clamped to
// the rectangle; cells the destination cannot show are skipped. A segment
// of length zero paints nothing. The two points may lie up to 2^33 apart
// on each axis (the sweeps' boxes reach past 32 bits) without overflow.
void paintCellLine(const EffectContext &c, int64_t x1, int64_t y1, int64_t x2, int64_t y2);

} // namespace efx
