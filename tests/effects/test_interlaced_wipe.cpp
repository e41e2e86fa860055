// Interlaced, alternate-strip and comb wipes: which pieces each step paints.
#include "transition_log.h"

using namespace efxtest;

namespace {

class InterlacedWipe : public TransitionTest {};

struct Case {
    UINT code;
    int w, h;
    UINT g;
    std::vector<Pieces> steps;
};

TEST_F(InterlacedWipe, WorkedExamples) {
    const Case cases[] = {
        // Strips [0,3) [3,6) [6,9) [9,10): even ones first, then the odd ones.
        {2012, 10, 2, 3, {{{0, 0, 3, 2}}, {{6, 0, 3, 2}}, {{3, 0, 3, 2}}, {{9, 0, 1, 2}}}},
        // Coming back: the odd strips highest first, the narrow one too.
        {2016, 10, 2, 3, {{{0, 0, 3, 2}}, {{6, 0, 3, 2}}, {{9, 0, 1, 2}}, {{3, 0, 3, 2}}}},
        // Cut from the right: [7,10) [4,7) [1,4) [0,1).
        {2013, 10, 2, 3, {{{7, 0, 3, 2}}, {{1, 0, 3, 2}}, {{4, 0, 3, 2}}, {{0, 0, 1, 2}}}},
        {2017, 10, 2, 3, {{{7, 0, 3, 2}}, {{1, 0, 3, 2}}, {{0, 0, 1, 2}}, {{4, 0, 3, 2}}}},
        // Rows: 2019 from the bottom and back, H = 7, g = 3: [4,7) [1,4) [0,1).
        {2019, 2, 7, 3, {{{0, 4, 2, 3}}, {{0, 0, 2, 1}}, {{0, 1, 2, 3}}}},
        // 2010, W = 10, H = 8, g = 4: rows [0,4) in strips [0,4) [4,8) [8,10);
        // then rows [4,8) back in strips [6,10) [2,6) [0,2).
        {2010,
         10,
         8,
         4,
         {{{0, 0, 4, 4}},
          {{4, 0, 4, 4}},
          {{8, 0, 2, 4}},
          {{6, 4, 4, 4}},
          {{2, 4, 4, 4}},
          {{0, 4, 2, 4}}}},
        // 2009: row strips from the top, cells by columns from the left.
        {2009,
         5,
         4,
         2,
         {{{0, 0, 2, 2}, {4, 0, 1, 2}},
          {{0, 2, 2, 2}, {4, 2, 1, 2}},
          {{2, 0, 2, 2}},
          {{2, 2, 2, 2}}}},
        // g >= H: the second sweep paints nothing but still takes its steps.
        {2008, 4, 3, 5, {{{0, 0, 4, 3}}, {}}},
        // 2020, W = 10, H = 12, g = 4: the even row bands at [p, p + s), the odd
        // ones at [W - p - s, W - p).
        {2020,
         10,
         12,
         4,
         {{{0, 0, 4, 4}, {6, 4, 4, 4}, {0, 8, 4, 4}},
          {{4, 0, 4, 4}, {2, 4, 4, 4}, {4, 8, 4, 4}},
          {{8, 0, 2, 4}, {0, 4, 2, 4}, {8, 8, 2, 4}}}},
        {2021,
         5,
         4,
         2,
         {{{0, 0, 2, 2}, {2, 2, 2, 2}, {4, 0, 1, 2}}, {{0, 2, 2, 2}, {2, 0, 2, 2}, {4, 2, 1, 2}}}},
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

} // namespace
