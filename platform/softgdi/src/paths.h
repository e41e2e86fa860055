// Path recording: while a path is open (BeginPath .. EndPath) the line and
// shape calls add figures to the DC's path instead of drawing.
#pragma once

#include "dc.h"

namespace sg {

inline bool pathOpen(const Dc &dc) {
    return dc.st.path.mode == PathState::Open;
}
// MoveToEx: starts a new figure at p.
void pathMoveTo(Dc &dc, POINT p);
// LineTo: extends the open figure (one is started at the current position
// when there is none) to p.
void pathLineTo(Dc &dc, POINT p);
// Polyline and Polygon: a new figure of the points, closed for a polygon.
void pathAddFigure(Dc &dc, const POINT *points, int count, bool closed);

// Rectangle: the closed figure of the corners, right and bottom edge left
// out as the drawn rectangle leaves them out.
void pathAddRectangle(Dc &dc, int left, int top, int right, int bottom);
// Ellipse: the ellipse inscribed in the box less its right and bottom edge,
// recorded as four cubic Bezier arcs (counter-clockwise from the right end
// of the horizontal axis) flattened to a closed figure.
void pathAddEllipse(Dc &dc, int left, int top, int right, int bottom);

} // namespace sg
