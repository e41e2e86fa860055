// Pens: what a DC's pen paints and how lines and outlines are stroked.
//
// Thin pens (width 0 or 1, and every styled pen of width <= 1) paint one
// pixel per step of a line walk; styled pens of width <= 1 are cosmetic and
// dashed, their gaps painted in the background colour when the background
// mode is OPAQUE and left alone when it is TRANSPARENT. Pens wider than one
// pixel are solid whatever their style (the dash styles only exist for thin
// pens), with round ends and joins: each segment paints a body of whole-pixel
// offsets and every end point and vertex a round dot of the pen's width
// (lines.cpp gives the rules). PS_INSIDEFRAME only changes the box shapes
// (their outline keeps inside the box); lines and polygons draw it as
// PS_SOLID. The dash pattern starts afresh with every drawing call and runs
// on across the segments of one figure; in OPAQUE mode a pixel that two
// segments share takes the colour of the one drawn last.
#pragma once

#include "geom.h"

#include <cstdint>
#include <vector>

namespace sg {

struct PenInfo {
    bool null = true;                // PS_NULL, or no pen: nothing is drawn
    bool insideFrame = false;        // PS_INSIDEFRAME wider than one pixel
    int64_t width = 1;               // >= 1
    COLORREF color = 0;              // as given (the DC maps it when painting)
    const uint8_t *dashes = nullptr; // alternating on/off run lengths, or null (solid)
    int dashCount = 0;
    int dashPeriod = 0;
    bool thin() const { return width <= 1; }
    // Whether the pixel at position `index` along a styled stroke is a dash pixel.
    bool dashOn(int64_t index) const;
};

// The pen selected in a DC, resolved for drawing.
PenInfo penInfo(const Dc &dc);

// The pixels a stroke paints: dash pixels and gap pixels, and the position
// along the stroke that the next thin pixel takes (it carries the dash
// pattern from one segment of a figure to the next).
// Thin strokes also number their runs in drawing order (onSeq / offSeq, one
// per box of `on` / `off`): where a later pixel of the same call covers an
// earlier one, the later wins, as GDI paints a styled line pixel by pixel.
struct StrokeAccumulator {
    std::vector<pixman_box32_t> on, off;
    std::vector<uint64_t> onSeq, offSeq;
    uint64_t nextSeq = 0;
    int64_t index = 0;
    void addRun(const pixman_box32_t &box, bool dash) {
        (dash ? on : off).push_back(box);
        (dash ? onSeq : offSeq).push_back(nextSeq++);
    }
};

// Takes out of `on` the pixels whose last painting in the stroke was a gap
// (they are gap pixels of `off` then). A no-op when nothing was numbered.
void resolveStrokeOrder(const StrokeAccumulator &acc, PixRegion &on, const PixRegion &off);

// A thin line from a to b by the line walk: the pixel set does not depend on
// the direction; a's pixel is at stroke position acc.index, and b's pixel is
// painted only when includeLast. Only pixels inside `window` are collected,
// found without walking the hidden part.
void strokeThinLine(const PenInfo &pen, POINT a, POINT b, bool includeLast, const Box64 &window,
                    StrokeAccumulator &acc);
// LineTo's fast path for a thin solid pen: the pixels of strokeThinLine
// (without the last) inside the surface and the clip region, painted in the
// pen colour straight into the surface. True when a pixel was painted.
bool paintThinSolidLine(Dc &dc, const PenInfo &pen, POINT a, POINT b);
// A wide line: the body of the segment a-b and the dots of both ends.
void strokeWideLine(const PenInfo &pen, POINT a, POINT b, const Box64 &window,
                    StrokeAccumulator &acc);
// A wide pen along a chain of pixels (an outline's boundary pixels in order):
// the body between consecutive pixels that are 8-neighbours (the chain
// closed when `closed`; a chain cut by a window is not joined across the
// cut) and a dot at every pixel.
void strokeWideChain(const PenInfo &pen, const std::vector<POINT> &chain, bool closed,
                     const Box64 &window, StrokeAccumulator &acc);
// A polyline with the pen: thin segments exclude their last pixel, so a
// closed figure paints every vertex once; a wide pen paints each segment's
// body and a dot at every point (round joins).
void strokePolyline(const PenInfo &pen, const POINT *points, int64_t count, bool closed,
                    const Box64 &window, StrokeAccumulator &acc);
// The pixels of a region in counter-clockwise order (on the screen) about
// the centre (cx2/2, cy2/2), starting from the direction (dirX, dirY).
std::vector<POINT> orderedPixels(const PixRegion &pixels, int64_t cx2, int64_t cy2, int64_t dirX,
                                 int64_t dirY);
// Dash positions for the pixels of a closed thin outline that is not a
// polyline (ellipse and rounded-rectangle arcs): the pixels are taken in
// counter-clockwise order (on the screen) around the centre (cx2/2, cy2/2),
// starting from the direction (dirX, dirY).
void strokeOrderedOutline(const PenInfo &pen, const PixRegion &outline, int64_t cx2, int64_t cy2,
                          int64_t dirX, int64_t dirY, StrokeAccumulator &acc);

PixRegion boxesToRegion(std::vector<pixman_box32_t> &boxes);

// Paints a stroke's pixels in the pen colour and its gaps (those that are
// not also dash pixels) in the background colour, in OPAQUE mode only. True
// when a pixel was painted.
bool paintStroke(Dc &dc, const PenInfo &pen, StrokeAccumulator &acc);
bool paintStrokeRegions(Dc &dc, const PenInfo &pen, const PixRegion &on, const PixRegion &off);

} // namespace sg
