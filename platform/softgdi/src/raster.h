// softgdi's internal painting entry points. Every drawing call reduces to
// them: they clip to the DC's surface and clip region before any pixel loop
// and evaluate the ternary raster operation from its byte.
#pragma once

#include "dc.h"

namespace sg {

// The part of a device rectangle that a DC may paint: the rectangle
// intersected with the surface bounds and the clip region.
PixRegion visibleArea(const Dc &dc, const RECT &rc);
// The same for an arbitrary region (device coordinates).
PixRegion visibleArea(const Dc &dc, const PixRegion &area);

// Paints an area (device coordinates, not yet clipped) with a brush and the
// ROP3 byte of `rop` (PatBlt semantics: the source operand is unused). A null
// brush paints as BS_NULL does (nothing for ROPs that read the pattern).
void paintArea(Dc &dc, const PixRegion &area, const Brush *brush, DWORD rop);

// Solid colour fill of an area with a plain copy, used by pens and text.
void fillAreaSolid(Dc &dc, const PixRegion &area, COLORREF color);

// Notifies the thread's paint observer that a DC's pixels changed.
void notifyPainted(const Dc &dc);

} // namespace sg
