// K_EfxDraw3dShape through the export: each layer on a small shape, the
// worked examples, the argument checks and every creation failure.
#include "shape_args.h"

#include <efx/display.h>
#include <efx/kernel.h>

#include <vector>

using namespace efxtest;
using namespace shapetest;

namespace {

class Shape3d : public EfxTest {};

// The pixels of `s` equal to `p` inside [x0, x1) x [y0, y1).
int countOf(const Surface &s, Pixel p, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += s.at(x, y) == p;
    return n;
}

TEST_F(Shape3d, SquareIsCentredInItsBox) {
    // 1000 in a 100 x 60 box draws the square (20, 0)-(80, 60); without a
    // pen GDI leaves its last row and column open.
    Surface &d = surface(100, 60);
    d.fillCoded(1);
    ShapeArgs a = ShapeArgs::over(d, EFX_SHAPE_SQUARE);
    ASSERT_EQ(a.run(), 1);
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 100; ++x) {
            const bool inside = x >= 20 && x < 79 && y < 59;
            if (inside)
                ASSERT_EQ(d.at(x, y), px(kFill)) << x << "," << y;
            else
                ASSERT_EQ(d.at(x, y), codedPixel(1, x, y)) << x << "," << y;
        }
    }
}

TEST_F(Shape3d, EquilateralTriangleUsesTheLyingBox) {
    // 5002 in 100 x 100: the box is 100 x 86 at (0, 7); the apex is at
    // (50, 7) and the base on row 92.
    Surface &d = surface(100, 100);
    d.fill(0);
    ShapeArgs a = ShapeArgs::over(d, EFX_SHAPE_EQUILATERAL_UP);
    ASSERT_EQ(a.run(), 1);
    EXPECT_EQ(countOf(d, px(kFill), 0, 0, 100, 7), 0);
    EXPECT_EQ(countOf(d, px(kFill), 0, 93, 100, 100), 0);
    EXPECT_GT(countOf(d, px(kFill), 45, 7, 55, 9), 0);
    EXPECT_GT(countOf(d, px(kFill), 0, 91, 100, 92), 90);
}

TEST_F(Shape3d, BorderIsDrawnInsideTheBox) {
    Surface &d = surface(40, 30);
    d.fill(0);
    ShapeArgs a = ShapeArgs::over(d, EFX_SHAPE_RECTANGLE);
    a.borderStyle = EFX_BORDER_SOLID;
    a.borderWidth = 3;
    ASSERT_EQ(a.run(), 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(d.at(20, i), px(kBorder)) << i;
        EXPECT_EQ(d.at(20, 29 - i), px(kBorder)) << i;
        EXPECT_EQ(d.at(i, 15), px(kBorder)) << i;
        EXPECT_EQ(d.at(39 - i, 15), px(kBorder)) << i;
    }
    EXPECT_EQ(countOf(d, px(kFill), 3, 3, 37, 27), 34 * 24);
}

TEST_F(Shape3d, DropShadowOfTheRectangleIsTheWholeBoxOffset) {
    // Shadow (4, 3): the rectangle keeps (0, 0)-(36, 27) (no pen: 35 x 26
    // filled) and its shadow is the same box moved by (4, 3).
    Surface &d = surface(40, 30);
    d.fill(0);
    ShapeArgs a = ShapeArgs::over(d, EFX_SHAPE_RECTANGLE);
    a.shadowX = 4;
    a.shadowY = 3;
    ASSERT_EQ(a.run(), 1);
    EXPECT_EQ(countOf(d, px(kFill), 0, 0, 40, 30), 35 * 26);
    EXPECT_EQ(d.at(34, 25), px(kFill));
    EXPECT_EQ(d.at(38, 28), px(kShadow));
    EXPECT_EQ(d.at(35, 3), px(kShadow));
    EXPECT_EQ(d.at(3, 27), 0u);  // left of the shadow
    EXPECT_EQ(d.at(39, 29), 0u); // the shadow's open last column and row
}

TEST_F(Shape3d, SilhouetteShadowLandsAtTheOffsetPlusTheBevel) {
    // Shadow (5, 5) and an outer bevel of 3 on a right triangle whose
    // corner is at the top left: the shape box loses 5 at right and bottom
    // and 3 on every side, G = (3, 3)-(32, 22); the silhouette shadow is
    // painted at G moved by 5 + 3, with its corner at (11, 11).
    Surface &d = surface(40, 30);
    d.fill(0);
    ShapeArgs a = ShapeArgs::over(d, EFX_SHAPE_RIGHT_TRIANGLE_TOP_LEFT);
    a.shadowX = a.shadowY = 5;
    a.outerStyle = EFX_BEVEL_NORMAL;
    a.outerWidth = 3;
    const COLORREF c1 = RGB(0, 200, 0), c2 = RGB(0, 0, 200);
    a.outer1 = c1;
    a.outer2 = c2;
    ASSERT_EQ(a.run(), 1);
    EXPECT_EQ(d.at(3, 3), px(kFill));
    EXPECT_EQ(d.at(29, 3), px(kFill));
    EXPECT_EQ(d.at(31, 3), 0u);
    // The shadow's top edge runs along row 11 to x = 38, its left edge down
    // column 11 to row 28; nothing of it left of column 11 or above row 11.
    EXPECT_EQ(d.at(37, 11), px(kShadow));
    EXPECT_EQ(d.at(11, 28), px(kShadow));
    EXPECT_EQ(countOf(d, px(kShadow), 0, 0, 11, 30), 0);
    EXPECT_EQ(countOf(d, px(kShadow), 0, 0, 40, 11), 0);
    // The bevel: colour 1 up and left of the shape, colour 2 down and right.
    EXPECT_EQ(d.at(1, 1), px(c1));
    EXPECT_EQ(d.at(20, 0), px(c1));
    EXPECT_EQ(d.at(6, 22), px(c2));
    EXPECT_EQ(d.at(25, 7), px(c2));
}

TEST_F(Shape3d, OuterBevelOfTheRectangleIsMitred) {
    Surface &d = surface(40, 30);
    d.fill(0);
    ShapeArgs a = ShapeArgs::over(d, EFX_SHAPE_RECTANGLE);
    a.borderStyle = EFX_BORDER_SOLID;
    a.borderWidth = 1;
    a.border = kFill;
    a.outerStyle = EFX_BEVEL_NORMAL;
    a.outerWidth = 4;
    const COLORREF c1 = RGB(0, 200, 0), c2 = RGB(0, 0, 200);
    a.outer1 = c1;
    a.outer2 = c2;
    ASSERT_EQ(a.run(), 1);
    // G = (4, 4)-(36, 26): the bands of 4 around it.
    EXPECT_EQ(d.at(20, 0), px(c1));
    EXPECT_EQ(d.at(0, 15), px(c1));
    EXPECT_EQ(d.at(20, 29), px(c2));
    EXPECT_EQ(d.at(39, 15), px(c2));
    EXPECT_EQ(countOf(d, px(kFill), 4, 4, 36, 26), 32 * 22);
    // At the top-right corner the colours meet on the diagonal: colour 1
    // above it, colour 2 below, nothing of the background left.
    EXPECT_EQ(d.at(36, 0), px(c1));
    EXPECT_EQ(d.at(39, 3), px(c2));
    EXPECT_EQ(countOf(d, 0, 32, 0, 40, 8), 0);
    EXPECT_EQ(countOf(d, 0, 0, 22, 8, 30), 0);
    // The swapped style exchanges the colours.
    d.fill(0);
    a.outerStyle = EFX_BEVEL_SWAPPED;
    ASSERT_EQ(a.run(), 1);
    EXPECT_EQ(d.at(20, 0), px(c2));
    EXPECT_EQ(d.at(20, 29), px(c1));
}

TEST_F(Shape3d, InnerBevelLiesInsideTheBorder) {
    Surface &d = surface(40, 30);
    d.fill(0);
    ShapeArgs a = ShapeArgs::over(d, EFX_SHAPE_RECTANGLE);
    a.borderStyle = EFX_BORDER_SOLID;
    a.borderWidth = 2;
    a.innerStyle = EFX_BEVEL_NORMAL;
    a.innerWidth = 3;
    const COLORREF c1 = RGB(0, 200, 0), c2 = RGB(0, 0, 200);
    a.inner1 = c1;
    a.inner2 = c2;
    ASSERT_EQ(a.run(), 1);
    EXPECT_EQ(d.at(20, 0), px(kBorder));
    EXPECT_EQ(d.at(20, 1), px(kBorder));
    for (int y = 2; y < 5; ++y) {
        EXPECT_EQ(d.at(20, y), px(c1)) << y;
        EXPECT_EQ(d.at(20, 29 - y), px(c2)) << y;
    }
    EXPECT_EQ(d.at(2, 15), px(c1));
    EXPECT_EQ(d.at(37, 15), px(c2));
    EXPECT_EQ(d.at(20, 5), px(kFill));
    EXPECT_EQ(d.at(20, 15), px(kFill));
}

TEST_F(Shape3d, InnerBevelIsIgnoredForATriangle) {
    Surface &d = surface(40, 30);
    Surface &e = surface(40, 30);
    d.fillCoded(1);
    e.fillCoded(1);
    ShapeArgs a = ShapeArgs::over(d, EFX_SHAPE_TRIANGLE_UP);
    a.borderStyle = EFX_BORDER_SOLID;
    a.borderWidth = 2;
    ShapeArgs plain = a;
    plain.dc = e.dc();
    a.innerStyle = EFX_BEVEL_NORMAL;
    a.innerWidth = 4;
    ASSERT_EQ(a.run(), 1);
    ASSERT_EQ(plain.run(), 1);
    EXPECT_EQ(d.pixels(), e.pixels());
}

TEST_F(Shape3d, InteriorBehindShowsWhatWasBehindNotTheShadow) {
    Surface &d = surface(40, 30);
    d.fillCoded(1);
    ShapeArgs a = ShapeArgs::over(d, EFX_SHAPE_ELLIPSE);
    a.interior = EFX_INTERIOR_BEHIND;
    a.fillStyle = EFX_FILL_OPEN;
    a.shadowX = a.shadowY = 3;
    ASSERT_EQ(a.run(), 1);
    // The ellipse's box is (0, 0)-(37, 27); its middle shows the picture as
    // it was, the shadow beyond it.
    for (int y = 8; y < 20; ++y)
        for (int x = 10; x < 27; ++x)
            ASSERT_EQ(d.at(x, y), codedPixel(1, x, y)) << x << "," << y;
    EXPECT_EQ(d.at(37, 16), px(kShadow));
}

TEST_F(Shape3d, SolidFillHidesThePicture) {
    Surface &d = surface(24, 16);
    Surface &p = surface(5, 4);
    p.fillCoded(3);
    d.fill(0);
    ShapeArgs a = ShapeArgs::over(d, EFX_SHAPE_RECTANGLE);
    a.interior = EFX_INTERIOR_PICTURE;
    a.withPicture(p);
    ASSERT_EQ(a.run(), 1);
    EXPECT_EQ(countOf(d, px(kFill), 0, 0, 24, 16), 23 * 15);
}

TEST_F(Shape3d, PictureIsTiledFromTheShapeCorner) {
    // Open fill over a tiled picture: every pixel of the shape shows the
    // picture pixel of its offset from E's corner, modulo the picture's size.
    Surface &d = surface(30, 20);
    Surface &p = surface(7, 5);
    p.fillCoded(3);
    d.fill(0);
    ShapeArgs a = ShapeArgs::over(d, EFX_SHAPE_RECTANGLE);
    a.interior = EFX_INTERIOR_PICTURE;
    a.fillStyle = EFX_FILL_OPEN;
    a.borderStyle = EFX_BORDER_SOLID;
    a.borderWidth = 2;
    a.withPicture(p);
    ASSERT_EQ(a.run(), 1);
    // E starts at the border width: (2, 2).
    for (int y = 2; y < 18; ++y)
        for (int x = 2; x < 28; ++x)
            ASSERT_EQ(d.at(x, y), codedPixel(3, (x - 2) % 7, (y - 2) % 5)) << x << "," << y;
    EXPECT_EQ(d.at(0, 0), px(kBorder));
    EXPECT_EQ(d.at(29, 19), px(kBorder));
}

TEST_F(Shape3d, HatchedFillShowsThePictureBetweenTheLines) {
    Surface &d = surface(32, 24);
    Surface &p = surface(6, 6);
    p.fillCoded(3);
    d.fill(0);
    ShapeArgs a = ShapeArgs::over(d, EFX_SHAPE_RECTANGLE);
    a.interior = EFX_INTERIOR_PICTURE;
    a.fillStyle = EFX_FILL_HORIZONTAL;
    a.withPicture(p);
    ASSERT_EQ(a.run(), 1);
    // Rows of hatch lines in the fill colour, the rows between them the
    // picture.
    int lines = 0, picture = 0;
    for (int y = 0; y < 23; ++y) {
        const bool line = d.at(10, y) == px(kFill);
        lines += line;
        for (int x = 0; x < 31; ++x) {
            if (line)
                ASSERT_EQ(d.at(x, y), px(kFill)) << x << "," << y;
            else
                ASSERT_EQ(d.at(x, y), codedPixel(3, x % 6, y % 6)) << x << "," << y;
        }
        picture += !line;
    }
    EXPECT_GT(lines, 0);
    EXPECT_GT(picture, lines);
}

TEST_F(Shape3d, HalftoneInteriorCoversHalfThePixels) {
    // The background colour lands on the pixels of the first of two dither
    // passes (thresholds 0 to 31), what was behind stays on the others.
    static const int kBayer[8][8] = {
        {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
        {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
        {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
        {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
    };
    Surface &d = surface(24, 16);
    d.fillCoded(1);
    ShapeArgs a = ShapeArgs::over(d, EFX_SHAPE_RECTANGLE);
    a.interior = EFX_INTERIOR_HALFTONE;
    a.fillStyle = EFX_FILL_OPEN;
    ASSERT_EQ(a.run(), 1);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 23; ++x) {
            const Pixel behind = codedPixel(1, x, y);
            const Pixel want = kBayer[y & 7][x & 7] < 32 ? px(kBack) : behind;
            ASSERT_EQ(d.at(x, y), want) << x << "," << y;
        }
}

TEST_F(Shape3d, BitmapShapeIsTheRecordsDarkPixels) {
    // A 4 x 4 record with a dark 2 x 2 block at (1, 1), scaled over a
    // 20 x 20 box: the block's 10 x 10 pixels at (5, 5) are the shape.
    EfxImage rec;
    ASSERT_EQ(CreateImage(&rec, EFX_IMAGE_RECORD_SIZE, 0, 4, 4, 24, EFX_IMAGE_ORDER_BGR,
                          EFX_IMAGE_BOTTOM_UP),
              1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            SetImagePixel(&rec, x, y, RGB(255, 255, 255));
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 3; ++x)
            SetImagePixel(&rec, x, y, RGB(0, 0, 0));
    Surface &d = surface(20, 20);
    d.fill(0);
    ShapeArgs a = ShapeArgs::over(d, EFX_SHAPE_BITMAP);
    a.data = &rec;
    ASSERT_EQ(a.run(), 1);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool in = x >= 5 && x < 15 && y >= 5 && y < 15;
            ASSERT_EQ(d.at(x, y), in ? px(kFill) : 0u) << x << "," << y;
        }
    // With a border, the region's outline is framed in the border colour;
    // the box grows by the border width on every side first.
    d.fill(0);
    a.borderStyle = EFX_BORDER_SOLID;
    a.borderWidth = 2;
    ASSERT_EQ(a.run(), 1);
    EXPECT_EQ(d.at(10, 4), px(kBorder)); // 22 x 22 over (-1, -1): the block at (4.5, 4.5)
    EXPECT_EQ(d.at(10, 10), px(kFill));
    EXPECT_EQ(d.at(10, 2), 0u);
    FreeImage(&rec);
}

TEST_F(Shape3d, LineDrawsOnlyTheDiagonalWithAPen) {
    Surface &d = surface(20, 20);
    d.fill(0);
    ShapeArgs a = ShapeArgs::over(d, EFX_SHAPE_LINE);
    ASSERT_EQ(a.run(), 1);
    EXPECT_EQ(countOf(d, 0, 0, 0, 20, 20), 400); // no pen: nothing visible
    a.borderStyle = EFX_BORDER_SOLID;
    a.borderWidth = 1;
    ASSERT_EQ(a.run(), 1);
    EXPECT_EQ(d.at(5, 5), px(kBorder));
    EXPECT_EQ(d.at(5, 6), 0u);
    EXPECT_EQ(countOf(d, px(kFill), 0, 0, 20, 20), 0);
}

TEST_F(Shape3d, UnknownShapeCodeDrawsNothing) {
    Surface &d = surface(20, 20);
    d.fillCoded(1);
    const std::vector<Pixel> before = d.pixels();
    ShapeArgs a = ShapeArgs::over(d, 4242);
    ASSERT_EQ(a.run(), 1);
    EXPECT_EQ(d.pixels(), before);
}

// Invalid arguments: -13 and the destination untouched.
TEST_F(Shape3d, InvalidArgumentsChangeNothing) {
    Surface &d = surface(20, 20);
    Surface &p = surface(4, 4);
    EfxImage freed;
    ASSERT_EQ(CreateImage(&freed, EFX_IMAGE_RECORD_SIZE, 0, 2, 2, 8, EFX_IMAGE_ORDER_BGR,
                          EFX_IMAGE_TOP_DOWN),
              1);
    FreeImage(&freed);
    static const RECT kEmpty{3, 3, 3, 9};
    struct Case {
        const char *what;
        void (*change)(ShapeArgs &, const Surface &, const EfxImage *);
    };
    const Case cases[] = {
        {"null rectangle",
         [](ShapeArgs &a, const Surface &, const EfxImage *) { a.rectPtr = nullptr; }},
        {"null DC", [](ShapeArgs &a, const Surface &, const EfxImage *) { a.dc = nullptr; }},
        {"border style 6",
         [](ShapeArgs &a, const Surface &, const EfxImage *) { a.borderStyle = 6; }},
        {"border style -1",
         [](ShapeArgs &a, const Surface &, const EfxImage *) { a.borderStyle = -1; }},
        {"fill style 8", [](ShapeArgs &a, const Surface &, const EfxImage *) { a.fillStyle = 8; }},
        {"picture without rectangle",
         [](ShapeArgs &a, const Surface &p, const EfxImage *) {
             a.withPicture(p);
             a.pictureRectPtr = nullptr;
             a.interior = EFX_INTERIOR_PICTURE;
         }},
        {"picture with empty rectangle",
         [](ShapeArgs &a, const Surface &p, const EfxImage *) {
             a.withPicture(p);
             a.pictureRectPtr = &kEmpty;
             a.interior = EFX_INTERIOR_PICTURE_HALFTONE;
         }},
        {"picture without DC",
         [](ShapeArgs &a, const Surface &p, const EfxImage *) {
             a.withPicture(p);
             a.picture = nullptr;
             a.interior = EFX_INTERIOR_PICTURE_HALFTONE;
         }},
        {"bitmap shape without record",
         [](ShapeArgs &a, const Surface &, const EfxImage *) { a.code = EFX_SHAPE_BITMAP; }},
        {"bitmap shape with a freed record",
         [](ShapeArgs &a, const Surface &, const EfxImage *freed) {
             a.code = EFX_SHAPE_BITMAP;
             a.data = freed;
         }},
        {"negative border width",
         [](ShapeArgs &a, const Surface &, const EfxImage *) {
             a.borderStyle = EFX_BORDER_SOLID;
             a.borderWidth = -2;
         }},
        {"negative outer width",
         [](ShapeArgs &a, const Surface &, const EfxImage *) {
             a.outerStyle = EFX_BEVEL_NORMAL;
             a.outerWidth = -1;
         }},
        {"negative rectangle width",
         [](ShapeArgs &a, const Surface &, const EfxImage *) {
             a.rect = {20, 0, 0, 20};
         }},
        {"shadow wider than the rectangle",
         [](ShapeArgs &a, const Surface &, const EfxImage *) { a.shadowX = 21; }},
        {"most negative shadow",
         [](ShapeArgs &a, const Surface &, const EfxImage *) { a.shadowY = INT32_MIN; }},
        {"outer bevel wider than half the rectangle",
         [](ShapeArgs &a, const Surface &, const EfxImage *) {
             a.outerStyle = EFX_BEVEL_NORMAL;
             a.outerWidth = 11;
         }},
        {"border wider than the rectangle",
         [](ShapeArgs &a, const Surface &, const EfxImage *) {
             a.code = EFX_SHAPE_DIAMOND;
             a.borderStyle = EFX_BORDER_SOLID;
             a.borderWidth = INT32_MAX;
         }},
        {"inner bevel wider than the shape",
         [](ShapeArgs &a, const Surface &, const EfxImage *) {
             a.borderStyle = EFX_BORDER_SOLID;
             a.borderWidth = 4;
             a.innerStyle = EFX_BEVEL_NORMAL;
             a.innerWidth = 7;
         }},
    };
    for (const Case &c : cases) {
        d.fillCoded(1);
        const std::vector<Pixel> before = d.pixels();
        ShapeArgs a = ShapeArgs::over(d, EFX_SHAPE_RECTANGLE);
        c.change(a, p, &freed);
        EXPECT_EQ(a.run(), EFX_ERR_BAD_ARGUMENT) << c.what;
        EXPECT_EQ(d.pixels(), before) << c.what;
    }
}

// Every tracked creation of a fully layered shape, failed in turn: -1, the
// destination untouched, nothing left (the fixture checks).
TEST_F(Shape3d, EveryCreationFailureIsReported) {
    Surface &d = surface(36, 28);
    Surface &p = surface(5, 5);
    p.fillCoded(3);
    EfxImage rec;
    ASSERT_EQ(CreateImage(&rec, EFX_IMAGE_RECORD_SIZE, 0, 3, 3, 8, EFX_IMAGE_ORDER_BGR,
                          EFX_IMAGE_TOP_DOWN),
              1);
    SetImagePixel(&rec, 1, 1, RGB(255, 255, 255));
    struct Config {
        int code, interior, fillStyle, borderStyle;
    };
    const Config configs[] = {
        {EFX_SHAPE_RECTANGLE, EFX_INTERIOR_PICTURE_HALFTONE, EFX_FILL_CROSS, EFX_BORDER_SOLID},
        {EFX_SHAPE_SQUARE, EFX_INTERIOR_HALFTONE, EFX_FILL_OPEN, EFX_BORDER_NONE},
        {EFX_SHAPE_STAR_5, EFX_INTERIOR_PICTURE, EFX_FILL_OPEN, EFX_BORDER_DASH},
        {EFX_SHAPE_CIRCLE, EFX_INTERIOR_NONE, EFX_FILL_OPEN, EFX_BORDER_SOLID},
        {EFX_SHAPE_BITMAP, EFX_INTERIOR_BEHIND, EFX_FILL_SOLID, EFX_BORDER_SOLID},
    };
    for (const Config &cfg : configs) {
        ShapeArgs a = ShapeArgs::over(d, cfg.code);
        a.interior = cfg.interior;
        a.fillStyle = cfg.fillStyle;
        a.borderStyle = cfg.borderStyle;
        a.borderWidth = 2;
        a.innerStyle = a.outerStyle = EFX_BEVEL_NORMAL;
        a.innerWidth = 2;
        a.outerWidth = 2;
        a.shadowX = 3;
        a.shadowY = -2;
        a.withPicture(p);
        a.data = &rec;
        d.fillCoded(1);
        const UINT before = KernelCreationCount();
        ASSERT_EQ(a.run(), 1) << cfg.code;
        const UINT creations = KernelCreationCount() - before;
        ASSERT_GT(creations, 8u) << cfg.code;
        for (UINT n = 1; n <= creations; ++n) {
            SCOPED_TRACE(testing::Message()
                         << "shape " << cfg.code << ", creation " << n << " of " << creations);
            d.fillCoded(1);
            const std::vector<Pixel> untouched = d.pixels();
            KernelFailNthCreation(int(n));
            EXPECT_EQ(a.run(), EFX_ERR_RESOURCE);
            KernelClearFaults();
            EXPECT_EQ(d.pixels(), untouched);
            ASSERT_EQ(KernelTrackedCount(), 1) << "only the test's record is alive";
        }
    }
    FreeImage(&rec);
}

// The work image's bitmap refused while its DC is made: the DC's own 1 x 1
// bitmap must not be copied onto the destination.
TEST_F(Shape3d, RefusedCaptureBitmapLeavesTheDestination) {
    Surface &d = surface(16, 16);
    d.fillCoded(1);
    const std::vector<Pixel> before = d.pixels();
    ShapeArgs a = ShapeArgs::over(d, EFX_SHAPE_RECTANGLE);
    KernelFailNextOfKind(EFX_TRACK_BITMAP);
    EXPECT_EQ(a.run(), EFX_ERR_RESOURCE);
    EXPECT_EQ(d.pixels(), before);
}

TEST_F(Shape3d, EmptyRectangleDrawsNothing) {
    Surface &d = surface(16, 16);
    d.fillCoded(1);
    const std::vector<Pixel> before = d.pixels();
    ShapeArgs a = ShapeArgs::over(d, EFX_SHAPE_RECTANGLE);
    a.rect = {4, 4, 4, 12};
    EXPECT_EQ(a.run(), 1);
    EXPECT_EQ(d.pixels(), before);
}

TEST_F(Shape3d, CallersSelectionIsKept) {
    // A pen and brush selected into the caller's DC stay selected; the
    // fixture checks the surface's own objects after the call.
    Surface &d = surface(30, 30);
    d.fill(0);
    ShapeArgs a = ShapeArgs::over(d, EFX_SHAPE_ARROW_FOUR_WAY);
    a.borderStyle = EFX_BORDER_DOT;
    a.borderWidth = 1;
    a.outerStyle = EFX_BEVEL_NORMAL;
    a.outerWidth = 2;
    a.shadowX = 2;
    a.shadowY = 2;
    EXPECT_EQ(a.run(), 1);
    EXPECT_GT(countOf(d, px(kFill), 0, 0, 30, 30), 100);
}

} // namespace
