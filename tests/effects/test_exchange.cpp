// Two-phase exchanges 21000-21003: each step composed off screen and shown
// whole, the delay after every step, no reports, the new picture at the end.
#include "transition_log.h"

using namespace efxtest;

namespace {

class Exchange : public TransitionTest {};

// A column (or row) band of a step: `len` pixels at `at` show the old
// picture (tag 1) or the new one (tag 2) from `from` on.
struct Band {
    int at, len, tag, from;
};

// The destination with the bands laid along the motion (columns when
// `horizontal`, else rows) over the old picture.
std::vector<Pixel> banded(const Surface &dest, int w, int h, bool horizontal,
                          const std::vector<Band> &bands) {
    std::vector<Pixel> px = dest.pixels();
    for (const Band &b : bands)
        for (int i = 0; i < b.len; ++i)
            for (int j = 0; j < (horizontal ? h : w); ++j) {
                const int u = horizontal ? b.at + i : j, v = horizontal ? j : b.at + i;
                const int su = horizontal ? b.from + i : j, sv = horizontal ? j : b.from + i;
                px[size_t(kDestY + v) * size_t(dest.width()) + size_t(kDestX + u)] =
                    b.tag == 1 ? codedPixel(1, kDestX + su, kDestY + sv)
                               : codedPixel(2, kSrcX + su, kSrcY + sv);
            }
    return px;
}

#ifndef _WIN32
// The steps are seen through softgdi's paint log (there are no reports):
// every step is one paint of the whole work image followed by the delay,
// then one final copy.
TEST_F(Exchange, WorkedExamplesShowEachStepsComposition) {
    struct Shot {
        size_t step;
        std::vector<Band> bands;
    };
    struct Case {
        UINT code;
        std::vector<Shot> shots;
    };
    const Case cases[] = {
        // Old columns 10-99 at 0-89 and new 80-89 at 90-99; at p = 50 old
        // 50-99 and new 0-49; at p = 60, past the phase change, the old
        // picture turns back: old 40-79 at 0-39, new 0-59 at 40-99.
        {21000,
         {{0, {{0, 100, 1, 0}}},
          {1, {{0, 90, 1, 10}, {90, 10, 2, 80}}},
          {5, {{0, 50, 1, 50}, {50, 50, 2, 0}}},
          {6, {{0, 40, 1, 40}, {40, 60, 2, 0}}},
          {7, {{0, 30, 1, 30}, {30, 70, 2, 0}}}}},
        // To the right: q falls by g, so the window shows new p to 2p; past
        // the phase change the new picture pushes in from the left.
        {21001,
         {{1, {{0, 10, 2, 10}, {10, 90, 1, 0}}},
          {5, {{0, 50, 2, 50}, {50, 50, 1, 0}}},
          {6, {{0, 60, 2, 40}, {60, 40, 1, 20}}}}},
        {21002, {{1, {{0, 90, 1, 10}, {90, 10, 2, 80}}}, {6, {{0, 40, 1, 40}, {40, 60, 2, 0}}}}},
        {21003, {{1, {{0, 10, 2, 10}, {10, 90, 1, 0}}}, {6, {{0, 60, 2, 40}, {60, 40, 1, 20}}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        const bool horizontal = c.code < 21002;
        const int w = horizontal ? 100 : 3, h = horizontal ? 3 : 100;
        BltArgs a = scene(c.code, w, h, 10);
        a.delay = 1;
        TransitionLog log(dest());
        ASSERT_EQ(a.run(), 1);
        ASSERT_EQ(log.order(), "PWPWPWPWPWPWPWPWPWPWP");
        std::vector<const std::vector<Pixel> *> paints;
        for (const auto &e : log.events())
            if (e.kind == 'P')
                paints.push_back(&e.pixels);
        for (const Shot &s : c.shots)
            EXPECT_TRUE(samePicture(*paints[s.step], banded(dest(), w, h, horizontal, s.bands),
                                    dest().width()))
                << "step " << s.step;
        EXPECT_TRUE(samePicture(*paints.back(), banded(dest(), w, h, horizontal, {{0, 100, 2, 0}}),
                                dest().width()));
    }
}

// A grain at least as large as the extent runs the one step p = 0, which
// shows the old picture unchanged, then the final copy.
TEST_F(Exchange, ALargeGrainRunsOneStep) {
    for (UINT code = 21000; code <= 21003; ++code) {
        BltArgs a = scene(code, 9, 7, 9);
        a.delay = 1;
        const auto old = dest().pixels();
        TransitionLog log(dest());
        ASSERT_EQ(a.run(), 1);
        ASSERT_EQ(log.order(), "PWP") << code;
        EXPECT_TRUE(samePicture(log.events()[0].pixels, old, dest().width())) << code;
    }
}
#endif

// No status callback is queried: a callback that would stop the run is
// never called and the run ends with the new picture.
TEST_F(Exchange, MakesNoReports) {
    for (UINT code = 21000; code <= 21003; ++code) {
        BltArgs a = scene(code, 20, 12, 3);
        StepRecorder rec(&dest());
        rec.stopAt(0, 5);
        ASSERT_EQ(a.run(), 1) << code;
        EXPECT_TRUE(rec.percents().empty());
        EXPECT_TRUE(samePicture(dest().pixels(), banded(dest(), 20, 12, true, {{0, 20, 2, 0}}),
                                dest().width()));
    }
}

} // namespace
