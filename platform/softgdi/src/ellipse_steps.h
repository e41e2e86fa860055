// The pixels of an ellipse drawn with a thin pen: the outline is stepped
// pixel by pixel round the ellipse through the centres of the box's extreme
// pixels (see ellipse_steps.cpp), as the reference GDI draws it; the area is
// what that outline encloses, the outline the area's boundary pixels. An
// elliptic region is the area of its box less the right and bottom edge.
#pragma once

#include "geom.h"

#include <cstdint>
#include <vector>

namespace sg {

// The row half-widths of the stepped ellipse of a box `width` x `height`
// (both > 0), in doubled units about the box centre: entry j belongs to the
// rows 2j + (height - 1) % 2 half-pixels above and below the centre and is
// the largest |2x + 1 - (left + right)| of the row's pixels, or -1 when the
// row has none. False (rows empty) when the box is too large to step (its
// width or height exceeds kEllipseStepLimit).
bool steppedEllipseRows(int64_t width, int64_t height, std::vector<int64_t> &rows);

// Boxes wider or taller than this are not stepped: their thin ellipses take
// the elliptic area (ellipseArea), which differs from the stepped one by at
// most a pixel on some rows, so that the cost stays bounded by the window.
inline constexpr int64_t kEllipseStepLimit = int64_t(1) << 16;

// The area of the thin-pen ellipse of `box` within `window`: the stepped
// ellipse's rows, or ellipseArea for boxes beyond kEllipseStepLimit.
// (Ellipses drawn with wider pens keep ellipseArea for their bands.)
PixRegion thinEllipseArea(const Box64 &box, const Box64 &window);

} // namespace sg
