// K_EfxDraw3dShape: the argument checks, then the composition.
#include "../shapes/shape_3d.h"

using namespace efx;

EFX_API int WINAPI K_EfxDraw3dShape(HDC hdc, int shapeCode, const RECT *rect,
                                    COLORREF backgroundColor, HDC hdcPicture,
                                    const RECT *pictureRect, int interiorStyle, COLORREF fillColor,
                                    int fillStyle, COLORREF borderColor, int borderStyle,
                                    int borderWidth, COLORREF innerColor1, COLORREF innerColor2,
                                    int innerStyle, int innerWidth, COLORREF outerColor1,
                                    COLORREF outerColor2, int outerStyle, int outerWidth,
                                    int shadowX, int shadowY, COLORREF shadowColor,
                                    const void *shapeData) {
    if (!rect || !isDeviceContext(hdc))
        return EFX_ERR_BAD_ARGUMENT;
    // A border style outside the table would leave the DC's own pen to draw
    // the border, a fill style outside it the DC's own brush to fill.
    if (borderStyle < EFX_BORDER_NONE || borderStyle > EFX_BORDER_DASH_DOT_DOT ||
        fillStyle < EFX_FILL_SOLID || fillStyle > EFX_FILL_DIAGONAL_CROSS)
        return EFX_ERR_BAD_ARGUMENT;
    // The tiled interiors read the picture DC over its rectangle.
    if ((interiorStyle == EFX_INTERIOR_PICTURE || interiorStyle == EFX_INTERIOR_PICTURE_HALFTONE) &&
        (!pictureRect || !isDeviceContext(hdcPicture) || IsRectEmpty(pictureRect)))
        return EFX_ERR_BAD_ARGUMENT;
    // The bitmap shape reads the shape data as a bitmap record.
    if (shapeCode == EFX_SHAPE_BITMAP &&
        CheckImageRecord(static_cast<const EfxImage *>(shapeData)) != EFXK_OK)
        return EFX_ERR_BAD_ARGUMENT;

    Shape3dArgs a{hdc,           shapeCode,   *rect,      backgroundColor, hdcPicture,  {},
                  interiorStyle, fillColor,   fillStyle,  borderColor,     borderStyle, borderWidth,
                  innerColor1,   innerColor2, innerStyle, innerWidth,      outerColor1, outerColor2,
                  outerStyle,    outerWidth,  shadowX,    shadowY,         shadowColor, shapeData};
    if (pictureRect)
        a.pictureRect = *pictureRect;
    // Negative sizes, and offsets or widths that leave no room for the shape.
    Shape3dBoxes boxes;
    if (!shape3dBoxes(a, &boxes))
        return EFX_ERR_BAD_ARGUMENT;
    return draw3dShape(a, boxes);
}
