// The 24 arguments of K_EfxDraw3dShape with plain defaults: a solid red
// square-cornered shape without border, bevels or shadow over what was
// behind it.
#pragma once

#include <support/leak_check.h>

#include <efx/efx.h>

namespace shapetest {

// Keeps one argument set for the shape call as named fields, so a test changes only what it is
// about. The set is first aimed at a whole surface, may then be given a picture, and is passed on
// as it stands; running it alters no field, so it can be edited and run again.
constexpr COLORREF kFill = RGB(200, 30, 30);
constexpr COLORREF kBorder = RGB(20, 20, 220);
constexpr COLORREF kShadow = RGB(90, 90, 90);
constexpr COLORREF kBack = RGB(250, 240, 20);

// COLORREF has red in its low byte, a Pixel in bits 16 to 23: RGB(200, 30, 30) becomes 0xC81E1E.
inline efxtest::Pixel px(COLORREF c) {
    return (efxtest::Pixel(GetRValue(c)) << 16) | (efxtest::Pixel(GetGValue(c)) << 8) |
           GetBValue(c);
}

struct ShapeArgs {
    HDC dc = nullptr;
    int code = EFX_SHAPE_RECTANGLE;
    RECT rect{0, 0, 0, 0};
    // Separate from rect so that a test can pass null here.
    const RECT *rectPtr = &rect;
    COLORREF background = kBack;
    HDC picture = nullptr;
    RECT pictureRect{0, 0, 0, 0};
    const RECT *pictureRectPtr = nullptr;
    int interior = EFX_INTERIOR_NONE;
    COLORREF fill = kFill;
    int fillStyle = EFX_FILL_SOLID;
    COLORREF border = kBorder;
    int borderStyle = EFX_BORDER_NONE;
    int borderWidth = 0;
    COLORREF inner1 = RGB(255, 255, 255), inner2 = RGB(0, 0, 0);
    int innerStyle = EFX_BEVEL_NONE, innerWidth = 0;
    COLORREF outer1 = RGB(240, 240, 240), outer2 = RGB(10, 10, 10);
    int outerStyle = EFX_BEVEL_NONE, outerWidth = 0;
    int shadowX = 0, shadowY = 0;
    COLORREF shadow = kShadow;
    const void *data = nullptr;

    static ShapeArgs over(const efxtest::Surface &s, int code) {
        ShapeArgs a;
        a.dc = s.dc();
        a.code = code;
        a.rect = {0, 0, s.width(), s.height()};
        return a;
    }
    // Stores the surface's DC without owning it, so the surface must outlive the run. The interior
    // is left alone; the caller must also choose one that uses a picture.
    void withPicture(const efxtest::Surface &p) {
        picture = p.dc();
        pictureRect = {0, 0, p.width(), p.height()};
        pictureRectPtr = &pictureRect;
    }
    int run() const {
        return K_EfxDraw3dShape(dc, code, rectPtr, background, picture, pictureRectPtr, interior,
                                fill, fillStyle, border, borderStyle, borderWidth, inner1, inner2,
                                innerStyle, innerWidth, outer1, outer2, outerStyle, outerWidth,
                                shadowX, shadowY, shadow, data);
    }
};

} // namespace shapetest
