// Box wipes: rings of grain thickness closing to or opening from the centre.
#include "transition_log.h"

using namespace efxtest;

namespace {

class BoxWipe : public TransitionTest {};

TEST_F(BoxWipe, ClosingFrameEndsWithTheCentralBlock) {
    // W = H = 10, g = 2: three rings, the last painting the central 2 x 2
    // block as its top strip.
    BltArgs a = scene(3000, 10, 10, 2);
    const auto old = dest().pixels();
    StepRecorder rec(&dest());
    ASSERT_EQ(a.run(), 1);
    EXPECT_EQ(rec.percents(), (std::vector<int>{0, 33, 66, 100}));
    expectStepPieces(rec, dest(), old,
                     {{{0, 0, 10, 2}, {0, 8, 10, 2}, {0, 2, 2, 6}, {8, 2, 2, 6}},
                      {{2, 2, 6, 2}, {2, 6, 6, 2}, {2, 4, 2, 2}, {6, 4, 2, 2}},
                      {{4, 4, 2, 2}}});
}

TEST_F(BoxWipe, OpeningBoxIsClippedAtTheEdges) {
    // W = 20, H = 10, g = 2: m = 5, the box starts as the line (5, 5)-(15, 5)
    // and grows by 2 on every side; the last strips are clipped. N = 4.
    BltArgs a = scene(3001, 20, 10, 2);
    const auto old = dest().pixels();
    StepRecorder rec(&dest());
    ASSERT_EQ(a.run(), 1);
    EXPECT_EQ(rec.percents(), (std::vector<int>{0, 25, 50, 75, 100}));
    expectStepPieces(rec, dest(), old,
                     {{},
                      {{3, 3, 14, 2}, {3, 5, 14, 2}},
                      {{1, 1, 18, 2}, {1, 7, 18, 2}, {1, 3, 2, 4}, {17, 3, 2, 4}},
                      {{0, 0, 20, 1}, {0, 9, 20, 1}, {0, 1, 1, 8}, {19, 1, 1, 8}}});
}

TEST_F(BoxWipe, EmptyRectangles) {
    // 3000 has nothing to do; 3001 runs its one step of empty strips.
    for (const auto &[code, reports] :
         {std::pair<UINT, std::vector<int>>{3000, {}}, {3001, {0, 100}}}) {
        SCOPED_TRACE(code);
        BltArgs a = scene(code, 0, 6, 3);
        const auto old = dest().pixels();
        StepRecorder rec;
        EXPECT_EQ(a.run(), 1);
        EXPECT_EQ(rec.percents(), reports);
        EXPECT_EQ(dest().pixels(), old);
    }
}

} // namespace
