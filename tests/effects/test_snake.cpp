// Snakes and spirals: the cells of each step or turn, the per-cell delays
// of the spirals, the mirrored spirals, and huge rectangles.
#include "transition_log.h"

#include <climits>

using namespace efxtest;

namespace {

class Snake : public TransitionTest {};

struct Case {
    UINT code;
    int w, h;
    UINT g;
    unsigned steps;              // the step total
    std::vector<Pieces> leading; // what the first steps paint
};

TEST_F(Snake, WorkedExamples) {
    const Case cases[] = {
        // Row 0 forward with the short cell at the right, row 1 backward with
        // it at the left.
        {14000,
         25,
         20,
         10,
         6,
         {{{0, 0, 10, 10}},
          {{10, 0, 10, 10}},
          {{20, 0, 5, 10}},
          {{15, 10, 10, 10}},
          {{5, 10, 10, 10}},
          {{0, 10, 5, 10}}}},
        // Rows from the bottom.
        {14001,
         15,
         15,
         10,
         4,
         {{{0, 5, 10, 10}}, {{10, 5, 5, 10}}, {{5, 0, 10, 5}}, {{0, 0, 5, 5}}}},
        // Columns from the right: down the right column, up the left one.
        {14003,
         20,
         25,
         10,
         6,
         {{{10, 0, 10, 10}},
          {{10, 10, 10, 10}},
          {{10, 20, 10, 5}},
          {{0, 15, 10, 10}},
          {{0, 5, 10, 10}},
          {{0, 0, 10, 5}}}},
        // Inward spiral: the top row, the right column, the bottom row back;
        // the second turn finds the box closed and paints nothing.
        {14004,
         30,
         20,
         10,
         2,
         {{{0, 0, 10, 10},
           {10, 0, 10, 10},
           {20, 0, 10, 10},
           {20, 10, 10, 10},
           {10, 10, 10, 10},
           {0, 10, 10, 10}},
          {}}},
        // Five turns close a tall box; the first paints the outer ring, its
        // long columns in g-high cells.
        {14004,
         100,
         1000,
         10,
         5,
         {{{0, 0, 100, 10}, {90, 10, 10, 980}, {0, 990, 100, 10}, {0, 10, 10, 980}}}},
        // Outward from the 10 x 10 square at (45, 45): six turns; the first
        // adds the right column, the bottom row and the left column.
        {14005, 100, 100, 10, 6, {{{35, 45, 30, 20}}}},
        // A tall rectangle: the strip at rows 45 to 54, fifteen turns.
        {14005, 100, 200, 10, 15, {{{35, 45, 30, 20}}}},
        // Mirrored top to bottom: the strip at rows 145 to 154.
        {14007, 100, 200, 10, 15, {{{35, 135, 30, 20}}}},
        // A grain larger than both sides: one cell, one turn.
        {14005, 7, 5, 20, 1, {{{0, 0, 7, 5}}}},
        {14006, 7, 5, 20, 1, {{{0, 0, 7, 5}}}},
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
        Expected whole(dest().width(), old);
        whole.copy(0, 0, c.w, c.h, 0, 0);
        EXPECT_TRUE(samePicture(dest().pixels(), whole.pixels, whole.width));
    }
}

// The spirals' step totals are their turn counts for every shape: the
// reports rise one step per turn to exactly 100.
TEST_F(Snake, SpiralStepTotalsAreTheTurnCounts) {
    Surface &dest = surface(30, 30);
    Surface &src = surface(30, 30);
    for (UINT code : {14004u, 14005u}) {
        for (int w = 1; w <= 24; ++w)
            for (int h = 1; h <= 24; ++h)
                for (UINT g = 1; g <= 5; ++g) {
                    BltArgs a = BltArgs::whole(dest, src, code, g);
                    a.width = w, a.height = h;
                    StepRecorder rec;
                    ASSERT_EQ(a.run(), 1);
                    ASSERT_EQ(rec.percents(), expectedReports(unsigned(rec.calls() - 1)))
                        << code << " " << w << "x" << h << " g " << g;
                    ASSERT_EQ(rec.percents().back(), 100);
                }
    }
}

TEST_F(Snake, TallOutwardSpiralReachesTheTopInTheSixthTurn) {
    BltArgs a = scene(14005, 100, 200, 10);
    const auto old = dest().pixels();
    StepRecorder rec(&dest());
    ASSERT_EQ(a.run(), 1);
    ASSERT_EQ(rec.snapshots().size(), 16u);
    const size_t topLeft = size_t(kDestY) * size_t(dest().width()) + size_t(kDestX + 50);
    EXPECT_EQ(rec.snapshots()[5][topLeft], old[topLeft]);
    EXPECT_EQ(rec.snapshots()[6][topLeft], codedPixel(2, kSrcX + 50, kSrcY));
}

#ifndef _WIN32
TEST_F(Snake, SpiralsWaitAfterEveryCellAndReportPerTurn) {
    // 14006 is 14004 mirrored left to right: the same order, the first cell
    // at the top-right corner.
    for (UINT code : {14004u, 14006u}) {
        SCOPED_TRACE(code);
        BltArgs a = scene(code, 30, 20, 10);
        a.delay = 1;
        const auto old = dest().pixels();
        TransitionLog log(dest());
        ASSERT_EQ(a.run(), 1);
        const int xs[6] = {0, 10, 20, 20, 10, 0}, ys[6] = {0, 0, 0, 10, 10, 10};
        std::vector<Op> script{reportOp(0)};
        for (int i = 0; i < 6; ++i) {
            const int x = code == 14006 ? 20 - xs[i] : xs[i];
            script.push_back(paintOp(x, ys[i], 10, 10, x, ys[i]));
            script.push_back(waitOp());
        }
        script.push_back(reportOp(50));
        script.push_back(reportOp(100));
        expectScript(log, dest(), old, script, true);
    }
}
#endif

// 65536 x 65536 cells make 2^32 snake steps (0 in 32 bits). The first
// report after 0 comes after 656 rows; huge spirals end as the plain copy
// of what can be seen.
TEST_F(Snake, HugeRectangles) {
    Surface &dest = surface(6, 6);
    Surface &src = surface(6, 6);
    src.fillCoded(2);
    dest.fillCoded(1);
    std::vector<int> reports;
    SetStatusCallback(stopAtSecondReport, reinterpret_cast<LPARAM>(&reports));
    BltArgs a = BltArgs::whole(dest, src, 14000, 1);
    a.width = a.height = 65536;
    EXPECT_EQ(a.run(), -3);
    SetStatusCallback(nullptr, 0);
    EXPECT_EQ(reports, (std::vector<int>{0, 1}));
    EXPECT_EQ(dest.pixels(), src.pixels());
    for (UINT code : {14001u, 14002u, 14004u, 14005u, 14006u, 14007u}) {
        for (int size : {INT_MAX, 100000}) {
            dest.fillCoded(1);
            BltArgs b = BltArgs::whole(dest, src, code, size == INT_MAX ? 1024 : 1);
            b.width = b.height = size;
            EXPECT_EQ(b.run(), 1) << code;
            EXPECT_EQ(dest.pixels(), src.pixels()) << code;
        }
    }
}

} // namespace
