// Checkerboards: which squares each line of each sweep paints, the return
// sweeps, and huge rectangles.
#include "transition_log.h"

#include <climits>

using namespace efxtest;

namespace {

class Checkerboard : public TransitionTest {};

struct Case {
    UINT code;
    int w, h;
    UINT g;
    std::vector<Pieces> steps;
};

TEST_F(Checkerboard, WorkedExamples) {
    const Case cases[] = {
        // Rows of 10, 10 and 5; cells of 10, 10 and 5: rows 0 and 2 get cells
        // 0 and 2 first, row 1 cell 1; the second sweep the others.
        {13000,
         25,
         25,
         10,
         {{{0, 0, 10, 10}, {20, 0, 5, 10}},
          {{10, 10, 10, 10}},
          {{0, 20, 10, 5}, {20, 20, 5, 5}},
          {{10, 0, 10, 10}},
          {{0, 10, 10, 10}, {20, 10, 5, 10}},
          {{10, 20, 10, 5}}}},
        // Down and back up: the second sweep starts with the 5-pixel row.
        {13004,
         25,
         25,
         10,
         {{{0, 0, 10, 10}, {20, 0, 5, 10}},
          {{10, 10, 10, 10}},
          {{0, 20, 10, 5}, {20, 20, 5, 5}},
          {{10, 20, 10, 5}},
          {{0, 10, 10, 10}, {20, 10, 5, 10}},
          {{10, 0, 10, 10}}}},
        // From the bottom: rows 15-24, 5-14, 0-4; cells still from the left.
        {13001,
         20,
         25,
         10,
         {{{0, 15, 10, 10}},
          {{10, 5, 10, 10}},
          {{0, 0, 10, 5}},
          {{10, 15, 10, 10}},
          {{0, 5, 10, 10}},
          {{10, 0, 10, 5}}}},
        // Columns from the right and back, one cell per column: odd lines
        // have no cell in the first sweep, even ones none in the second,
        // and each still takes its step.
        {13007, 25, 10, 10, {{{15, 0, 10, 10}}, {}, {{0, 0, 5, 10}}, {}, {{5, 0, 10, 10}}, {}}},
        // Columns from the left, cells counted from the top.
        {13002,
         4,
         5,
         2,
         {{{0, 0, 2, 2}, {0, 4, 2, 1}},
          {{2, 2, 2, 2}},
          {{0, 2, 2, 2}},
          {{2, 0, 2, 2}, {2, 4, 2, 1}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "code " << c.code << " " << c.w << "x" << c.h << " g " << c.g);
        BltArgs a = scene(c.code, c.w, c.h, c.g);
        const auto old = dest().pixels();
        StepRecorder rec(&dest());
        ASSERT_EQ(a.run(), 1);
        EXPECT_EQ(rec.percents(), expectedReports(unsigned(c.steps.size())));
        expectStepPieces(rec, dest(), old, c.steps);
    }
}

// 2^31 - 1 lines: 2^32 - 2 steps, beyond a signed 32-bit count. The first
// report after 0 falls in the first sweep, past the visible rows; without a
// callback the run ends as the plain copy of what can be seen.
TEST_F(Checkerboard, HugeRectangles) {
    Surface &dest = surface(6, 6);
    Surface &src = surface(6, 6);
    src.fillCoded(2);
    dest.fillCoded(1);
    std::vector<int> reports;
    SetStatusCallback(stopAtSecondReport, reinterpret_cast<LPARAM>(&reports));
    BltArgs a = BltArgs::whole(dest, src, 13000, 1);
    a.width = a.height = INT_MAX;
    EXPECT_EQ(a.run(), -3);
    SetStatusCallback(nullptr, 0);
    EXPECT_EQ(reports, (std::vector<int>{0, 1}));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(dest.at(x, y), (x + y) % 2 == 0 ? codedPixel(2, x, y) : codedPixel(1, x, y))
                << x << "," << y;
    for (UINT code : {13001u, 13004u, 13007u}) {
        dest.fillCoded(1);
        BltArgs b = BltArgs::whole(dest, src, code, 1);
        b.width = b.height = INT_MAX;
        EXPECT_EQ(b.run(), 1) << code;
        EXPECT_EQ(dest.pixels(), src.pixels()) << code;
    }
}

} // namespace
