// K_EfxDrawFrame: every flag and band width against a model of the nested
// rings (the dark colour owning three corners of each), widths larger than
// the rectangle, the inner rectangle handed back, and the argument checks.
#include "fill_test.h"

#include <climits>

using namespace efxtest;

namespace {

class Frame : public EfxTest {};

struct Colours {
    COLORREF middle = RGB(200, 180, 40);
    COLORREF innerLight = RGB(250, 250, 250), innerDark = RGB(60, 60, 60);
    COLORREF outerLight = RGB(220, 230, 255), outerDark = RGB(10, 20, 90);
};

int frame(HDC dc, RECT *r, UINT flags, int outer, int middle, int inner, const Colours &c = {}) {
    return K_EfxDrawFrame(dc, r, flags, middle, c.middle, inner, c.innerLight, c.innerDark, outer,
                          c.outerLight, c.outerDark);
}

// The colour at (x, y) of a frame on `r`: the ring at depth d from the edge
// belongs to the outer bevel, the middle band or the inner bevel by the
// widths; on each ring the right column and bottom row take the dark colour,
// the rest of the top row and left column the light one. -1: untouched.
int64_t modelFrame(const RECT &r, UINT flags, int outer, int middle, int inner, int x, int y,
                   const Colours &c) {
    if (x < r.left || x >= r.right || y < r.top || y >= r.bottom)
        return -1;
    const int d = std::min({x - r.left, y - r.top, r.right - 1 - x, r.bottom - 1 - y});
    const bool dark = x == r.right - 1 - d || y == r.bottom - 1 - d;
    outer = std::max(outer, 0), middle = std::max(middle, 0), inner = std::max(inner, 0);
    COLORREF light, shade;
    if (d < outer) {
        light = c.outerLight, shade = c.outerDark;
        if (flags & 0x10)
            std::swap(light, shade);
    } else if (d < outer + middle) {
        light = shade = c.middle;
    } else if (d < outer + middle + inner) {
        light = c.innerLight, shade = c.innerDark;
        if (flags & 0x1)
            std::swap(light, shade);
    } else {
        return -1;
    }
    return int64_t(pixelOf(dark ? shade : light));
}

TEST_F(Frame, EveryFlagAndWidthMatchesTheRings) {
    const UINT flagSets[] = {0x000, 0x001, 0x010, 0x011, 0x100, 0x111};
    const struct {
        int outer, middle, inner;
    } widths[] = {{1, 1, 1}, {2, 3, 1}, {0, 2, 0}, {3, 0, 2}, {20, 20, 20}, {-4, 1, -1}, {1, 5, 9}};
    const RECT rects[] = {{2, 3, 21, 16}, {1, 1, 10, 8}, {4, 4, 5, 5}, {3, 2, 5, 14}};
    const Colours colours;
    Surface &s = surface(24, 18);
    for (UINT flags : flagSets)
        for (auto w : widths)
            for (const RECT &r : rects) {
                SCOPED_TRACE(testing::Message() << "flags " << flags << ", widths " << w.outer
                                                << "/" << w.middle << "/" << w.inner << ", rect "
                                                << r.right - r.left << "x" << r.bottom - r.top);
                s.fillCoded(1);
                const auto before = s.pixels();
                RECT given = r;
                ASSERT_EQ(frame(s.dc(), &given, flags, w.outer, w.middle, w.inner), EFX_OK);
                for (int y = 0; y < 18; ++y)
                    for (int x = 0; x < 24; ++x) {
                        const int64_t want =
                            modelFrame(r, flags, w.outer, w.middle, w.inner, x, y, colours);
                        ASSERT_EQ(s.at(x, y),
                                  want < 0 ? before[size_t(y) * 24 + size_t(x)] : Pixel(want))
                            << x << "," << y;
                    }
                const int shrink =
                    std::max(w.outer, 0) + std::max(w.middle, 0) + std::max(w.inner, 0);
                const RECT inside{r.left + shrink, r.top + shrink, r.right - shrink,
                                  r.bottom - shrink};
                const RECT &want = (flags & FRAME_ADJUST_RECT) ? inside : r;
                EXPECT_EQ(given.left, want.left);
                EXPECT_EQ(given.top, want.top);
                EXPECT_EQ(given.right, want.right);
                EXPECT_EQ(given.bottom, want.bottom);
            }
}

TEST_F(Frame, NullDcDrawsNothingButHandsBackTheRectangle) {
    RECT r{0, 0, 10, 10};
    EXPECT_EQ(frame(nullptr, &r, FRAME_ADJUST_RECT, 1, 2, 3), EFX_OK);
    EXPECT_EQ(r.left, 6);
    EXPECT_EQ(r.bottom, 4); // inverted: the widths add up to more than half
    RECT kept{0, 0, 10, 10};
    EXPECT_EQ(frame(nullptr, &kept, 0x11, 1, 2, 3), EFX_OK);
    EXPECT_EQ(kept.right, 10);
}

// Widths at the limits end at once: the outlines stop when they vanish, the
// rectangle shrinks by the whole width with its edges clamped to 32 bits.
TEST_F(Frame, HugeAndNegativeWidths) {
    Surface &s = surface(12, 12);
    s.fillCoded(1);
    RECT r{1, 1, 11, 11};
    ASSERT_EQ(frame(s.dc(), &r, FRAME_ADJUST_RECT, INT_MAX, INT_MAX, INT_MIN), EFX_OK);
    EXPECT_EQ(r.left, INT_MAX);
    EXPECT_EQ(r.top, INT_MAX);
    EXPECT_EQ(r.right, INT_MIN);
    EXPECT_EQ(r.bottom, INT_MIN);
    const Colours c;
    EXPECT_EQ(s.at(1, 1), pixelOf(c.outerLight));
    EXPECT_EQ(s.at(10, 10), pixelOf(c.outerDark));
    EXPECT_EQ(s.at(5, 5), pixelOf(c.outerLight));
    EXPECT_EQ(s.at(0, 0), codedPixel(1, 0, 0));

    RECT wide{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    ASSERT_EQ(frame(s.dc(), &wide, FRAME_ADJUST_RECT, 3, 0, 0), EFX_OK);
    EXPECT_EQ(wide.left, INT_MIN + 3);
    EXPECT_EQ(wide.right, INT_MAX - 3);
}

TEST_F(Frame, ChecksComeBeforeAnyDrawing) {
    Surface &s = surface(8, 8);
    s.fillCoded(1);
    const auto before = s.pixels();
    EXPECT_EQ(frame(s.dc(), nullptr, 0, 1, 1, 1), EFX_ERR_BAD_ARGUMENT);
    for (UINT flags : {0x2u, 0x20u, 0x3u, 0x30u, 0x1Fu, 0x1F1u, 0xF0u}) {
        RECT r{0, 0, 8, 8};
        EXPECT_EQ(frame(s.dc(), &r, flags | FRAME_ADJUST_RECT, 1, 1, 1), EFX_ERR_BAD_ARGUMENT)
            << flags;
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.right, 8);
    }
    // Rectangles given bottom-up or right-to-left are empty: nothing drawn.
    for (RECT r : {RECT{0, 8, 8, 0}, RECT{8, 0, 0, 8}})
        EXPECT_EQ(frame(s.dc(), &r, 0, 1, 1, 1), EFX_OK);
    EXPECT_EQ(s.pixels(), before);
}

TEST_F(Frame, CallersClipAndState) {
    Surface &s = surface(20, 20);
    s.fillCoded(1);
    const auto before = s.pixels();
    HRGN clip = CreateRectRgn(0, 0, 10, 20);
    SelectClipRgn(s.dc(), clip);
    const DcState state(s.dc());
    RECT r{0, 0, 20, 20};
    ASSERT_EQ(frame(s.dc(), &r, 0x11, 2, 2, 2), EFX_OK);
    EXPECT_EQ(state.differences(s.dc()), "");
    EXPECT_EQ(outsideUnchanged(s, before, RECT{0, 0, 10, 20}), "");
    EXPECT_NE(s.at(0, 0), before[0]);
    SelectClipRgn(s.dc(), nullptr);
    DeleteObject(clip);
}

} // namespace
