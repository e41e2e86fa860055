// The arc of a pie drawn with a thin pen, as the reference GDI draws it.
//
// The arc runs counter-clockwise (on the screen) along the stepped outline
// (ellipse_steps.h) from the first pixel past the start ray to the last pixel
// before the end ray; the radii are thin lines from the arc's last pixel to
// the centre pixel and from the centre pixel to the arc's first pixel (the
// outline is that closed polyline, each pixel once, dashes running along it
// in that order), and the brush fills the polygon of the arc's pixels and
// the centre pixel, with or without a pen.
//
// Which pixels lie past a ray is decided on pixel positions relative to the
// centre pixel C = (floor((left + right) / 2), floor((top + bottom) / 2)),
// the ray's direction being the given point less C:
// - a pixel's position is its offset from C, moved one pixel towards C on an
//   axis of even extent when it lies left of (above) C: the outline's halves
//   about the middle of an even extent sit as mirror images about C, so that
//   the two middle columns (rows) share the offset 0;
// - positions are compared by their angle, counted counter-clockwise from
//   the +x axis; the position of a pixel below C on the +x axis counts as a
//   full turn (the outline ends there);
// - a position on the ray lies past it when the ray points into the upper
//   half (or along -x) and before it when the ray points into the lower half;
//   on the +x axis the arc starts at the outline's first pixel and ends at
//   the last pixel on that axis (a whole turn when both rays lie there).
// A sector holding no pixel position between its rays thus runs the whole
// way round but for a pixel, as the reference's does.
#pragma once

#include "geom.h"

#include <vector>

namespace sg {

// Boxes wider or taller than this keep the ray rule (the arc's ends are
// found by walking the whole outline, which costs its length).
inline constexpr int64_t kPieArcLimit = int64_t(1) << 13;

// The arc's pixels in order from its first to its last, for a box at least 3
// pixels wide and high and within kPieArcLimit. False (arc empty) otherwise.
bool thinPieArc(const Box64 &box, POINT start, POINT end, std::vector<POINT> &arc);

} // namespace sg
