// A three-dimensional shape: the outline of a catalogue shape composed off
// screen with a drop shadow, an outer bevel, a border, a fill, an interior
// picture and an inner bevel, then copied into the caller's rectangle.
#pragma once

#include "catalogue.h"

namespace efx {

struct Shape3dArgs {
    HDC dc;
    int32_t code;
    RECT rect;
    COLORREF background;
    HDC pictureDC;
    RECT pictureRect;
    int32_t interiorStyle;
    COLORREF fillColor;
    int32_t fillStyle;
    COLORREF borderColor;
    int32_t borderStyle;
    int32_t borderWidth;
    COLORREF innerColor1, innerColor2;
    int32_t innerStyle, innerWidth;
    COLORREF outerColor1, outerColor2;
    int32_t outerStyle, outerWidth;
    int32_t shadowX, shadowY;
    COLORREF shadowColor;
    const void *shapeData;
};

// The boxes of one shape, in work-image coordinates (origin at the
// rectangle's top-left corner).
struct Shape3dBoxes {
    int64_t width, height;    // W0, H0
    int32_t outer, inner;     // the bevel widths in effect
    int32_t shadowX, shadowY; // the offsets after the outer width is added
    RECT G;                   // the outer-bevel box: the shadow's and bevels' silhouettes
    RECT F;                   // the shape's own box
    RECT I;                   // the inner-bevel box
    RECT E;                   // where tiling of the picture starts
};

// The boxes of `a`. False when one of them would be inverted: a shadow
// offset, bevel or border wider than the rectangle leaves no room for the
// shape.
bool shape3dBoxes(const Shape3dArgs &a, Shape3dBoxes *out);

// Composes and copies the shape. The arguments are already checked. EFX_OK;
// EFX_ERR_RESOURCE when any working image, pen, brush or region cannot be
// made (the destination is then untouched and nothing is left allocated).
int32_t draw3dShape(const Shape3dArgs &a, const Shape3dBoxes &boxes);

} // namespace efx
