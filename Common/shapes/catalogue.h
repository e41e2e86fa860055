// The shape catalogue: every shape code with its outline, as data (one row
// per shape), and the operation that draws a shape into a box with the pen
// and brush selected in a DC.
#pragma once

#include "../base/services.h"

#include <cstdint>

namespace efx {

// How a row is drawn.
enum class ShapeDraw : uint8_t {
    Rectangle, // Rectangle(l, t, r, b) of the fitted box
    RoundRect, // RoundRect(l, t, r, b) with a corner ellipse of (W / 4, H / 4)
    Ellipse,   // Ellipse(l, t, r, b)
    Pie,       // Pie(l, t, r1, b1) counter-clockwise from points[0] to points[1]
    Polygon,   // Polygon of the points
    Star,      // Polygon of a star's vertices on the fitted box
    Bitmap,    // the region of a bitmap record's dark pixels
};

// The box a row is drawn in, fitted into the box it is given.
enum class ShapeFit : uint8_t {
    Whole,    // the box itself
    Square,   // the centred square of side min(W, H)
    Lying,    // the largest centred box of width H / k (k = 28377 / 32767)
    Standing, // the largest centred box of width H * k
    Pentagon, // as Lying with 31163 / 32767 in place of k
};

// A quantity of one axis of the fitted box, of its size S (W for x, H for
// y): the terms the outline's coordinates are made of.
enum class ShapeQty : uint8_t {
    None,
    Quarter,       // S / 4
    Eighth,        // S / 8
    Half,          // S / 2
    ThreeEighths,  // 3 S / 8
    PieHalf,       // S / 2 - 1
    OctagonCut,    // S * 10113 / 32767
    PentagonInset, // S * 6579 / 32767 (along x)
    PentagonDrop,  // S * 12515 / 32767 (along y)
};

// The edge a coordinate is measured from: l, r - 1, r (x) or t, b - 1, b (y).
enum class ShapeEdge : uint8_t { Low, HighInner, High };

struct ShapeTerm {
    int8_t factor;
    ShapeQty qty;
};

// edge + sum of factor * quantity.
struct ShapeCoord {
    ShapeEdge edge;
    ShapeTerm terms[3];
};

struct ShapePoint {
    ShapeCoord x, y;
};

constexpr int kMaxShapePoints = 24;

struct ShapeRow {
    int32_t code;
    const char *name;
    ShapeDraw draw;
    ShapeFit fit;
    int count; // points (Polygon, Pie) or star vertices (Star)
    ShapePoint points[kMaxShapePoints];
    int32_t innerRatio; // Star: inner radii are S * innerRatio / 32767
};

// Every shape, in code order.
const ShapeRow *shapeCatalogue(int *count);
// The row of a code, or null when the code is outside the catalogue.
const ShapeRow *findShape(int32_t code);

// The shapes that take an inner bevel: the square, the rectangle, their
// rounded forms, the circle and the ellipse.
bool shapeTakesInnerBevel(int32_t code);

// The fitted box of a row inside `box`. Products are formed in 64 bits.
RECT fitShapeBox(ShapeFit fit, const RECT &box);

// One shape's outline as the drawing functions take it.
struct ShapeOutline {
    ShapeDraw draw;
    RECT box;     // the fitted box (l, t, r, b)
    POINT corner; // RoundRect: the corner ellipse
    int count;    // points used
    POINT points[64];
};

// The outline of `code` in `box`; false for a code outside the catalogue.
// The bitmap shape gives only its box.
bool shapeOutline(int32_t code, const RECT &box, ShapeOutline *out);

// Draws `code` into `box` of `dc` with the DC's pen, brush and fill mode. The
// bitmap shape reads `shapeData` as a bitmap record and draws its region;
// the border arguments frame it. EFX_OK (also for a code outside the
// catalogue, which draws nothing); -1 when a working image, region or brush
// of the bitmap shape cannot be made; -13 when the bitmap shape is given no
// valid record.
int32_t drawShape(HDC dc, int32_t code, const RECT &box, const void *shapeData,
                  COLORREF borderColor, int32_t borderStyle, int32_t borderWidth);

} // namespace efx
