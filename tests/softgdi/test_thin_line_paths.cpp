// LineTo's fast path for thin solid pens against the generic path (the
// stroke's pixels as a region, filled through the generic raster loop) on
// seeded lines: every direction and slope, exact diagonals, lines far beyond
// the surface, under no clip, a rectangle, and complex clips of many bands
// (a diagonal band, an ellipse, scattered rectangles), at every depth.
#include "softgdi_test_support.h"

#include <sstream>

using namespace sgtest;

namespace {

class ThinLinePaths : public SoftgdiTest {};

// The clip of a case: kind 0 none, 1 a rectangle, 2 a diagonal band, 3 an
// ellipse with scattered rectangles added and a hole cut out.
HRGN makeClip(int kind, int w, int h, std::mt19937 &rng) {
    std::uniform_int_distribution<int> xs(-4, w + 4), ys(-4, h + 4);
    switch (kind) {
    case 1:
        return CreateRectRgn(xs(rng), ys(rng), xs(rng), ys(rng));
    case 2: {
        const int a = xs(rng) / 2, b = a + 3 + xs(rng) / 3;
        const POINT band[4] = {{a, 0}, {b, 0}, {0, b}, {0, a}};
        return CreatePolygonRgn(band, 4, WINDING);
    }
    case 3: {
        HRGN r = CreateEllipticRgn(xs(rng), ys(rng), xs(rng), ys(rng));
        for (int i = 0; i < 6; ++i) {
            HRGN part = CreateRectRgn(xs(rng), ys(rng), xs(rng), ys(rng));
            CombineRgn(r, r, part, i == 5 ? RGN_DIFF : RGN_OR);
            DeleteObject(part);
        }
        return r;
    }
    default:
        return nullptr;
    }
}

// Draws the case's lines on a fresh canvas with the fast or the generic
// paths and returns the pixels.
std::vector<uint32_t> drawCase(uint32_t seed, bool generic, std::string *what) {
    std::mt19937 rng{seed};
    const int bpps[] = {1, 8, 16, 24, 32};
    const int bpp = bpps[rng() % 5];
    const int w = 8 + int(rng() % 90), h = 8 + int(rng() % 90);
    const bool device = rng() % 4 == 0;
    Paper paper;
    paper.deviceBitmap = device && bpp != 16;
    paper.bottomUp = rng() % 2 == 0;
    Canvas canvas(w, h, bpp, paper);
    EXPECT_TRUE(canvas.ok());
    canvas.randomize(rng);
    const int clipKind = int(rng() % 4);
    HRGN clip = makeClip(clipKind, w, h, rng);
    SelectClipRgn(canvas.dc(), clip);
    if (clip)
        DeleteObject(clip);
    const COLORREF color = RGB(rng() & 255, rng() & 255, rng() & 255);
    HPEN pen = CreatePen(rng() % 3 == 0 ? PS_INSIDEFRAME : PS_SOLID, int(rng() % 2), color);
    Selected selected(canvas.dc(), pen, true);
    std::ostringstream log;
    log << "seed " << seed << ": " << w << "x" << h << " at " << bpp << " bpp"
        << (paper.deviceBitmap ? " (device)" : "") << ", clip " << clipKind;
    sg_use_generic_paths(generic ? TRUE : FALSE);
    std::uniform_int_distribution<int> near(-30, 130), far(-100000, 100000);
    for (int i = 0; i < 12; ++i) {
        POINT a{near(rng), near(rng)}, b{near(rng), near(rng)};
        switch (rng() % 4) {
        case 0: { // an exact diagonal
            const int d = near(rng);
            b = POINT{a.x + d, a.y + (rng() % 2 ? d : -d)};
            break;
        }
        case 1: // far beyond the surface
            a = POINT{far(rng), far(rng)};
            break;
        default:
            break;
        }
        MoveToEx(canvas.dc(), a.x, a.y, nullptr);
        EXPECT_TRUE(LineTo(canvas.dc(), b.x, b.y));
        log << " (" << a.x << "," << a.y << ")-(" << b.x << "," << b.y << ")";
    }
    sg_use_generic_paths(FALSE);
    if (what)
        *what = log.str();
    return canvas.pixels();
}

TEST_F(ThinLinePaths, FastPathPaintsWhatTheGenericPathPaints) {
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        std::string what;
        const std::vector<uint32_t> fast = drawCase(seed, false, &what);
        const std::vector<uint32_t> generic = drawCase(seed, true, nullptr);
        ASSERT_EQ(fast, generic) << what;
    }
}

// A line along a one-pixel clip strip paints exactly the strip's pixel of
// each row, and a null clip region paints nothing.
TEST_F(ThinLinePaths, NarrowAndEmptyClips) {
    Canvas canvas(20, 20, 32, {.fill = kWhite});
    Selected pen(canvas.dc(), CreatePen(PS_SOLID, 1, RGB(0, 0, 0)), true);
    HRGN strip = CreateRectRgn(5, 0, 6, 20);
    SelectClipRgn(canvas.dc(), strip);
    MoveToEx(canvas.dc(), 0, 0, nullptr);
    LineTo(canvas.dc(), 20, 20);
    const Mask painted = canvas.painted();
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(painted.get(x, y), x == 5 && y == 5) << x << "," << y;
    DeleteObject(strip);
    SelectClipRgn(canvas.dc(), nullptr);
    canvas.clear(kWhite);
    HRGN none = CreateRectRgn(0, 0, 0, 0);
    ExtSelectClipRgn(canvas.dc(), none, RGN_AND);
    DeleteObject(none);
    MoveToEx(canvas.dc(), 0, 3, nullptr);
    LineTo(canvas.dc(), 19, 3);
    EXPECT_EQ(canvas.painted().count(), 0);
}

} // namespace
