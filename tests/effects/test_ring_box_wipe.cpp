// Alternate-ring box wipes: every other ring first, the rings between after.
#include "transition_log.h"

using namespace efxtest;

namespace {

class RingBoxWipe : public TransitionTest {};

struct Case {
    UINT code;
    int w, h;
    UINT g;
    std::vector<Pieces> steps;
};

TEST_F(RingBoxWipe, WorkedExamples) {
    const Case cases[] = {
        // 10 x 10, g = 2: the outer ring, then the centre 2 x 2 block as the
        // top strip of (4, 4, 6, 6); the second pass paints the ring at 2.
        {3002,
         10,
         10,
         2,
         {{{0, 0, 10, 2}, {0, 8, 10, 2}, {0, 2, 2, 6}, {8, 2, 2, 6}},
          {{4, 4, 2, 2}},
          {{2, 2, 6, 2}, {2, 6, 6, 2}, {2, 4, 2, 2}, {6, 4, 2, 2}}}},
        // 6 x 6, g = 3: the first pass paints only the empty centre ring, the
        // second the two halves as the top and bottom strips of (0, 0, 6, 6).
        {3003, 6, 6, 3, {{}, {{0, 0, 6, 3}, {0, 3, 6, 3}}}},
        // The same first pass; the return pass paints the whole rectangle in
        // one closing ring from (0, 0, 6, 6).
        {3005, 6, 6, 3, {{}, {{0, 0, 6, 3}, {0, 3, 6, 3}}}},
        // 10 x 10, g = 4: the first pass's second ring is (-3, -3, 13, 13);
        // only its parts inside the rectangle are painted.
        {3003,
         10,
         10,
         4,
         {{},
          {{0, 0, 10, 1}, {0, 9, 10, 1}, {0, 1, 1, 8}, {9, 1, 1, 8}},
          {{1, 1, 8, 4}, {1, 5, 8, 4}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "code " << c.code << " " << c.w << "x" << c.h << " g " << c.g);
        BltArgs a = scene(c.code, c.w, c.h, c.g);
        const auto old = dest().pixels();
        StepRecorder rec(&dest());
        ASSERT_EQ(a.run(), 1);
        EXPECT_EQ(rec.percents(), expectedReports(unsigned(c.steps.size())));
        ASSERT_EQ(rec.snapshots().size(), c.steps.size() + 1);
        expectStepPieces(rec, dest(), old, c.steps);
    }
}

// The return passes of 3004 and 3005 take one step more than
// ceil(min(W, H) / 2g) for some sizes; the step total counts that step, so
// the reports still rise to exactly 100 and every ring is followed by its
// report and wait.
TEST_F(RingBoxWipe, StepTotalIsTheRealNumberOfSteps) {
    for (UINT code : {3004u, 3005u}) {
        for (int size = 1; size <= 24; ++size) {
            for (UINT g : {1u, 2u, 3u, 5u}) {
                SCOPED_TRACE(testing::Message()
                             << "code " << code << " size " << size << " g " << g);
                BltArgs a = scene(code, size, size + 3, g);
                StepRecorder rec(&dest());
                ASSERT_EQ(a.run(), 1);
                ASSERT_FALSE(rec.percents().empty());
                EXPECT_EQ(rec.percents().back(), 100);
                // Every report after the first follows a step that painted or
                // could have painted: the count of reports is the count of steps.
                EXPECT_EQ(rec.percents(), expectedReports(unsigned(rec.percents().size() - 1)));
            }
        }
    }
}

} // namespace
