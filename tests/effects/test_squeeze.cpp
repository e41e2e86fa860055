// Squeeze and zoom: every step compared with a picture drawn here step by
// step from the documented rectangles, with the stretches made between two
// separate surfaces, so that the squeeze's stretch within one destination
// must give what a stretch from a copy gives.
#include "transition_log.h"

#include <algorithm>

using namespace efxtest;

namespace {

struct Rect {
    int l, t, r, b; // offsets, right and bottom excluded
    int w() const { return r - l; }
    int h() const { return b - t; }
};

class Squeeze : public TransitionTest {
  protected:
    // One squeeze step on `pic`: the old picture inside `from` stretched
    // (COLORONCOLOR, through a copy) into `to`, the rest of `from` from the
    // source.
    void squeezeStep(Surface &pic, Rect from, Rect to) {
        Surface &copy = surface(pic.width(), pic.height());
        copy.setPixels(pic.pixels());
        Expected e(pic.width(), pic.pixels());
        for (int y = from.t; y < from.b; ++y)
            for (int x = from.l; x < from.r; ++x)
                if (x < to.l || x >= to.r || y < to.t || y >= to.b)
                    e.copy(x, y, 1, 1, x, y);
        pic.setPixels(e.pixels);
        if (to.w() > 0 && to.h() > 0) {
            SetStretchBltMode(pic.dc(), COLORONCOLOR);
            StretchBlt(pic.dc(), kDestX + to.l, kDestY + to.t, to.w(), to.h(), copy.dc(),
                       kDestX + from.l, kDestY + from.t, from.w(), from.h(), SRCCOPY);
        }
    }
};

// 10 x 10, g = 2: (2,2)-(8,8), (4,4)-(6,6), then the empty rectangle at
// (6,6), whose step paints the central 2 x 2 block from the source. 11 x 7,
// g = 2: the height runs out first (7, 3, 0). 7 x 9, g = 3: the last step
// moves the left edge by the remaining 1 column and the right edge by 0.
TEST_F(Squeeze, EachStepShrinksTheOldPictureAndFillsTheFrame) {
    struct Case {
        int w, h;
        UINT g;
        std::vector<Rect> inner;
    };
    const Case cases[] = {
        {10, 10, 2, {{2, 2, 8, 8}, {4, 4, 6, 6}, {6, 6, 6, 6}}},
        {11, 7, 2, {{2, 2, 9, 5}, {4, 4, 7, 4}}},
        {7, 9, 3, {{3, 3, 4, 6}, {4, 6, 4, 6}}},
        {5, 5, 64, {{5, 5, 5, 5}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " g " << c.g);
        const BltArgs a = scene(EFX_EFFECT_SQUEEZE_FIRST, c.w, c.h, c.g);
        Surface &pic = surface(dest().width(), dest().height());
        pic.setPixels(dest().pixels());
        StepRecorder rec(&dest());
        ASSERT_EQ(a.run(), 1);
        EXPECT_EQ(rec.percents(), expectedReports(unsigned(c.inner.size())));
        ASSERT_EQ(rec.snapshots().size(), c.inner.size() + 1);
        Rect from{0, 0, c.w, c.h};
        for (size_t k = 0; k < c.inner.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "step " << k + 1);
            squeezeStep(pic, from, c.inner[k]);
            EXPECT_TRUE(samePicture(rec.snapshots()[k + 1], pic.pixels(), pic.width()));
            from = c.inner[k];
        }
        // The last step leaves exactly the plain copy.
        Expected copy(dest().width(), rec.snapshots()[0]);
        copy.copy(0, 0, c.w, c.h, 0, 0);
        EXPECT_TRUE(samePicture(dest().pixels(), copy.pixels, dest().width()));
    }
}

// With the default BLACKONWHITE, shrinking would AND the dropped pixels
// into the old picture on every step; the squeeze stretches with
// COLORONCOLOR and gives the caller's mode back.
TEST_F(Squeeze, StretchesWithColorOnColorAndRestoresTheMode) {
    for (int mode : {BLACKONWHITE, WHITEONBLACK, HALFTONE}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        const BltArgs a = scene(EFX_EFFECT_SQUEEZE_FIRST, 12, 12, 2);
        SetStretchBltMode(dest().dc(), mode);
        Surface &pic = surface(dest().width(), dest().height());
        pic.setPixels(dest().pixels());
        StepRecorder rec(&dest());
        ASSERT_EQ(a.run(), 1);
        ASSERT_EQ(rec.snapshots().size(), 4u);
        squeezeStep(pic, Rect{0, 0, 12, 12}, Rect{2, 2, 10, 10});
        squeezeStep(pic, Rect{2, 2, 10, 10}, Rect{4, 4, 8, 8});
        EXPECT_TRUE(samePicture(rec.snapshots()[2], pic.pixels(), pic.width()));
        EXPECT_EQ(GetStretchBltMode(dest().dc()), mode);
    }
}

// A larger, odd-sized squeeze: every step's stretch within the destination
// equals the stretch from a copy, with the inner rectangle moved by the
// documented edge steps (left, right, top, bottom, each by at most g).
TEST_F(Squeeze, StretchWithinTheDestinationEqualsAStretchFromACopy) {
    const int w = 61, h = 47, g = 4;
    const BltArgs a = scene(EFX_EFFECT_SQUEEZE_FIRST, w, h, g);
    Surface &pic = surface(dest().width(), dest().height());
    pic.setPixels(dest().pixels());
    StepRecorder rec(&dest());
    ASSERT_EQ(a.run(), 1);
    Rect from{0, 0, w, h};
    size_t k = 0;
    while (from.l < from.r && from.t < from.b) {
        Rect to = from;
        to.l += std::min(to.r - to.l, g);
        to.r -= std::min(to.r - to.l, g);
        to.t += std::min(to.b - to.t, g);
        to.b -= std::min(to.b - to.t, g);
        squeezeStep(pic, from, to);
        ++k;
        ASSERT_LT(k, rec.snapshots().size());
        ASSERT_TRUE(samePicture(rec.snapshots()[k], pic.pixels(), pic.width())) << "step " << k;
        from = to;
    }
    EXPECT_EQ(k, 6u); // (ceil(47 / 4) + 1) / 2
    EXPECT_EQ(rec.percents(), expectedReports(6));
}

// The zoom stretches the whole source into a rectangle growing by g on
// every side from min(W, H) / 2, the last pass clipped to the rectangle.
TEST_F(Squeeze, ZoomGrowsTheWholeSourceFromTheCentre) {
    struct Case {
        int w, h;
        UINT g;
        std::vector<Rect> passes;
    };
    const Case cases[] = {
        // m = 5, N = 4; the first pass is empty, the last has l = -1.
        {10, 10, 2, {{5, 5, 5, 5}, {3, 3, 7, 7}, {1, 1, 9, 9}, {0, 0, 10, 10}}},
        // m = 2: a line through the middle, then the whole rectangle.
        {11, 5, 2, {{2, 2, 9, 3}, {0, 0, 11, 5}}},
        // m = 0: one pass over the whole rectangle.
        {1, 7, 3, {{0, 0, 1, 7}}},
        {9, 6, 2, {{3, 3, 6, 3}, {1, 1, 8, 5}, {0, 0, 9, 6}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " g " << c.g);
        const BltArgs a = scene(EFX_EFFECT_SQUEEZE_FIRST + 1, c.w, c.h, c.g);
        SetStretchBltMode(dest().dc(), COLORONCOLOR);
        Surface &pic = surface(dest().width(), dest().height());
        pic.setPixels(dest().pixels());
        SetStretchBltMode(pic.dc(), COLORONCOLOR);
        StepRecorder rec(&dest());
        ASSERT_EQ(a.run(), 1);
        EXPECT_EQ(rec.percents(), expectedReports(unsigned(c.passes.size())));
        ASSERT_EQ(rec.snapshots().size(), c.passes.size() + 1);
        for (size_t k = 0; k < c.passes.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "step " << k + 1);
            const Rect p = c.passes[k];
            if (p.w() > 0 && p.h() > 0)
                StretchBlt(pic.dc(), kDestX + p.l, kDestY + p.t, p.w(), p.h(), src().dc(), kSrcX,
                           kSrcY, c.w, c.h, SRCCOPY);
            EXPECT_TRUE(samePicture(rec.snapshots()[k + 1], pic.pixels(), pic.width()));
        }
        Expected copy(dest().width(), rec.snapshots()[0]);
        copy.copy(0, 0, c.w, c.h, 0, 0);
        EXPECT_TRUE(samePicture(dest().pixels(), copy.pixels, dest().width()));
    }
}

// An empty rectangle: the squeeze has no steps and makes no report; the
// zoom makes its one step into an empty rectangle.
TEST_F(Squeeze, EmptyRectangles) {
    for (int variant : {0, 1}) {
        for (const auto &size : {std::pair{0, 6}, std::pair{6, 0}}) {
            SCOPED_TRACE(testing::Message()
                         << "variant " << variant << " " << size.first << "x" << size.second);
            const BltArgs a = scene(EFX_EFFECT_SQUEEZE_FIRST + variant, size.first, size.second, 2);
            const auto old = dest().pixels();
            StepRecorder rec(&dest());
            ASSERT_EQ(a.run(), 1);
            EXPECT_EQ(rec.percents(), variant == 0 ? std::vector<int>{} : expectedReports(1));
            EXPECT_TRUE(samePicture(dest().pixels(), old, dest().width()));
        }
    }
}

} // namespace
