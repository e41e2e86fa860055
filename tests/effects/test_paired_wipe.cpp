// Paired diagonal, split and cross wipes: which pieces each step paints.
#include "transition_log.h"

using namespace efxtest;

namespace {

class PairedWipe : public TransitionTest {};

struct Case {
    UINT code;
    int w, h;
    UINT g;
    unsigned steps;              // the real number of steps
    std::vector<Pieces> leading; // what the first steps paint
};

TEST_F(PairedWipe, WorkedExamples) {
    const Case cases[] = {
        // Two fronts from opposite corners, point mirrors of each other.
        {2030, 4, 4, 2, 2, {{{0, 0, 2, 2}, {2, 2, 2, 2}}, {{2, 0, 2, 2}, {0, 2, 2, 2}}}},
        // Backwards from the meeting line: d = 6, 2, -2.
        {2032,
         10,
         10,
         4,
         3,
         {{{6, 0, 4, 4}, {0, 6, 4, 4}, {2, 4, 4, 4}, {4, 2, 4, 4}, {0, 8, 2, 2}, {8, 0, 2, 2}}}},
        // The first backward front starts far right of a narrow rectangle:
        // painting begins at column 2, row 18.
        {2032, 4, 40, 2, 11, {{{2, 18, 2, 2}, {0, 20, 2, 2}, {0, 20, 2, 2}, {2, 18, 2, 2}}}},
        // Split: the left part is 2 columns wide, the right part 3.
        {2038, 5, 4, 2, 2, {{{0, 0, 2, 2}, {2, 2, 3, 2}}, {{0, 2, 2, 2}, {2, 0, 3, 2}}}},
        // Cross: the column strip [4, 6) over the full height, the row strip
        // [2, 4) at both sides.
        {2040, 10, 6, 2, 3, {{{4, 0, 2, 6}, {0, 2, 4, 2}, {6, 2, 4, 2}}}},
        // One step more than (ceil(max / g) + 1) / 2, counted.
        {2040, 8, 8, 2, 3, {}},
        // The middle band is rows [2, 7); W = 4, g = 2: two steps across,
        // then it grows by 2 up and down (the last row alone): four steps.
        {2041,
         4,
         10,
         2,
         4,
         {{{1, 2, 2, 5}}, {{0, 2, 1, 5}, {3, 2, 1, 5}}, {{0, 0, 4, 2}, {0, 7, 4, 2}}}},
        // H = 2: row 1 first, then row 0 closes from both sides; H = 1: one step.
        {2042, 4, 2, 2, 2, {{{0, 1, 4, 1}}, {{0, 0, 2, 1}, {2, 0, 2, 1}}}},
        {2042, 4, 1, 2, 1, {{{0, 0, 4, 1}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "code " << c.code << " " << c.w << "x" << c.h << " g " << c.g);
        BltArgs a = scene(c.code, c.w, c.h, c.g);
        const auto old = dest().pixels();
        StepRecorder rec(&dest());
        ASSERT_EQ(a.run(), 1);
        EXPECT_EQ(rec.percents(), expectedReports(c.steps));
        expectStepPieces(rec, dest(), old, c.leading);
    }
}

} // namespace
