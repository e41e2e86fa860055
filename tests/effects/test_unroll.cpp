// Unrolls 7000-7263: the folded band (single lines of the picture mirrored
// ahead of the flat edge), the flat blocks, and the order of fold, delay,
// flat block and report.
#include "transition_log.h"

#include <utility>

using namespace efxtest;

namespace {

class Unroll : public TransitionTest {};

#ifndef _WIN32
// Fold lines: destination line `to` shows source line `from`, both as
// offsets in the rectangle; a column `length` high, or a row `length` long.
Op column(int to, int from, int length) {
    return paintOp(to, 0, 1, length, from, 0);
}
Op row(int to, int from, int length) {
    return paintOp(0, to, length, 1, 0, from);
}
// A fold of n columns painted at once: destination columns to .. to + n - 1
// show source columns from, from - 1, ... (rows y .. y + height - 1).
Op columns(int to, int n, int from, int y, int height) {
    return mirroredOp(to, y, n, height, from, y, true, false);
}

// Whole runs, or their first steps, event by event: the fold (one mirrored
// transfer per region), the wait, the flat block, the report.
TEST_F(Unroll, FoldThenWaitThenFlatBlock) {
    struct Run {
        UINT code;
        int w, h;
        UINT band, g;
        unsigned steps;
        bool whole; // the script is the whole run, not its beginning
    };
    struct Case {
        const char *what;
        Run run;
        std::vector<std::vector<Op>> script; // after the start report, one group per step
    };
    // 100 x 50, no band width, grain 4: B = 20, so the first step folds
    // source columns 10 to 19 onto destination columns 9 down to 0, waits,
    // and lays columns 0 to 3 flat; N = 25.
    std::vector<Op> first{columns(0, 10, 19, 0, 50)};
    first.push_back(waitOp());
    first.push_back(paintOp(0, 0, 4, 50, 0, 0));
    first.push_back(reportOp(4));
    const Case cases[] = {
        {"first step of 100 x 50",
         {7000, 100, 50, 0, 4, 25, false},
         {first, {columns(4, 10, 23, 0, 50)}}}, // the second step's fold: p = 4, m = 14
        {"near the far edge: E - p = 3 gives piece 3, half 1",
         {7000, 7, 2, 2 /* B = 4 */, 4, 2, true},
         {{columns(0, 2, 3, 0, 2), waitOp(), paintOp(0, 0, 4, 2, 0, 0), reportOp(50)},
          {column(4, 5, 2), waitOp(), paintOp(4, 0, 3, 2, 4, 0), reportOp(100)}}},
        {"band width 1: one folded row per step, none when one row is left",
         {7002, 3, 4, 1, 1, 4, true},
         {{row(0, 1, 3), waitOp(), row(0, 0, 3), reportOp(25)},
          {row(1, 2, 3), waitOp(), row(1, 1, 3), reportOp(50)},
          {row(2, 3, 3), waitOp(), row(2, 2, 3), reportOp(75)},
          {waitOp(), row(3, 3, 3), reportOp(100)}}},
        {"right to left",
         {7001, 10, 3, 0 /* B = 2 */, 3, 4, false},
         {{column(9, 8, 3), waitOp(), paintOp(7, 0, 3, 3, 7, 0), reportOp(25)}}},
        {"bottom to top",
         {7003, 3, 10, 0, 3, 4, false},
         {{row(9, 8, 3), waitOp(), paintOp(0, 7, 3, 3, 0, 7), reportOp(25)}}},
        // Band width 2 (B = 4): folds of two lines in every direction.
        {"right to left, two fold lines",
         {7001, 10, 3, 2, 3, 4, false},
         {{columns(8, 2, 7, 0, 3), waitOp(), paintOp(7, 0, 3, 3, 7, 0), reportOp(25)}}},
        {"top to bottom, two fold lines",
         {7002, 3, 10, 2, 3, 4, false},
         {{mirroredOp(0, 0, 3, 2, 0, 3, false, true), waitOp(), paintOp(0, 0, 3, 3, 0, 0),
           reportOp(25)}}},
        {"bottom to top, two fold lines",
         {7003, 3, 10, 2, 3, 4, false},
         {{mirroredOp(0, 8, 3, 2, 0, 7, false, true), waitOp(), paintOp(0, 7, 3, 3, 0, 7),
           reportOp(25)}}},
        // 7004 with H = 7: the top half (3 rows) unrolls to the left, the
        // bottom half (4 rows) to the right; B = 2. The top half's fold
        // comes first, then the bottom half's.
        {"split, odd height",
         {7004, 12, 7, 0, 5, 3, true},
         {{paintOp(11, 0, 1, 3, 10, 0), paintOp(0, 3, 1, 4, 1, 3), waitOp(),
           paintOp(7, 0, 5, 3, 7, 0), paintOp(0, 3, 5, 4, 0, 3), reportOp(33)},
          {paintOp(6, 0, 1, 3, 5, 0), paintOp(5, 3, 1, 4, 6, 3), waitOp(),
           paintOp(2, 0, 5, 3, 2, 0), paintOp(5, 3, 5, 4, 5, 3), reportOp(66)},
          {paintOp(1, 0, 1, 3, 0, 0), paintOp(10, 3, 1, 4, 11, 3), waitOp(),
           paintOp(0, 0, 2, 3, 0, 0), paintOp(10, 3, 2, 4, 10, 3), reportOp(100)}}},
        // The same with band width 2 (B = 4): two fold lines per half, the
        // top half's columns 10, 11 showing 9, 8, then the bottom half's
        // columns 0, 1 showing 3, 2.
        {"split, two fold lines per half",
         {7004, 12, 7, 2, 5, 3, false},
         {{columns(10, 2, 9, 0, 3), columns(0, 2, 3, 3, 4), waitOp(), paintOp(7, 0, 5, 3, 7, 0),
           paintOp(0, 3, 5, 4, 0, 3), reportOp(33)}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        BltArgs a = scene(c.run.code, c.run.w, c.run.h, c.run.g);
        a.band = c.run.band;
        a.delay = 1;
        const auto old = dest().pixels();
        std::vector<Op> script{reportOp(0)};
        for (const auto &step : c.script)
            script.insert(script.end(), step.begin(), step.end());
        std::vector<int> percents;
        {
            TransitionLog log(dest());
            EXPECT_EQ(a.run(), 1);
            expectScript(log, dest(), old, script, c.run.whole);
            percents = log.percents();
        }
        EXPECT_EQ(percents, expectedReports(c.run.steps));
        Expected end(dest().width(), old);
        end.copy(0, 0, c.run.w, c.run.h, 0, 0);
        EXPECT_TRUE(samePicture(dest().pixels(), end.pixels, end.width));
    }
}

// A quadrant step reports between its fold and its flat block.
TEST_F(Unroll, QuadrantStepReportsBeforeItsFlatBlock) {
    // 10 x 10, band width 1 (B = 2), grain 3: four 5 x 5 quadrants unrolling
    // right to left in two steps each, every step with one folded line.
    BltArgs a = scene(7008, 10, 10, 3);
    a.band = 1;
    a.delay = 1;
    TransitionLog log(dest());
    EXPECT_EQ(a.run(), 1);
    EXPECT_EQ(log.order(), repeatedOrder("PWRP", 8));
    EXPECT_EQ(log.percents(), expectedReports(8));
}
#endif

// The picture after the first step in every direction, whole and split: the
// fold's lines mirrored, then the flat block over its first lines. 40 x 40,
// no band width: B = 8, half 4; grain 2. Line j of the fold's destination
// (from the starting edge) shows line 7 - j for j < 4; lines 0, 1 are flat.
TEST_F(Unroll, FirstStepShowsTheFoldMirroredInEveryDirection) {
    for (UINT code : {7000u, 7001u, 7002u, 7003u, 7004u, 7006u}) {
        SCOPED_TRACE(code);
        const BltArgs a = scene(code, 40, 40, 2);
        const auto old = dest().pixels();
        StepRecorder rec(&dest());
        rec.stopAt(1, 5);
        EXPECT_EQ(a.run(), 5);
        Expected e(dest().width(), old);
        // A region's line i from its starting edge, as an offset, and the
        // region's span across the motion.
        struct Region {
            bool columns, forward;
            int across0, across1;
        };
        std::vector<Region> regions;
        if (code <= 7003)
            regions.push_back({code <= 7001, code % 2 == 0, 0, 40});
        else if (code == 7004)
            regions = {{true, false, 0, 20}, {true, true, 20, 40}};
        else
            regions = {{false, false, 0, 20}, {false, true, 20, 40}};
        for (const Region &r : regions) {
            auto at = [&](int i) { return r.forward ? i : 39 - i; };
            auto lay = [&](int to, int from) {
                const int n = r.across1 - r.across0;
                if (r.columns)
                    e.copy(at(to), r.across0, 1, n, at(from), r.across0);
                else
                    e.copy(r.across0, at(to), n, 1, r.across0, at(from));
            };
            for (int j = 0; j < 4; ++j)
                lay(j, 7 - j);
            for (int j = 0; j < 2; ++j)
                lay(j, j);
        }
        EXPECT_TRUE(samePicture(dest().pixels(), e.pixels, e.width));
    }
}

// A stop in the quadrant routine returns before that step's flat block, so
// the fold of the step stays visible.
TEST_F(Unroll, QuadrantStopLeavesTheFoldOfItsStep) {
    // 7072: digits 1 0 0 0, the top-left quadrant left to right, the others
    // right to left. 40 x 20, no band width: B = 8, each fold 4 lines; g = 2.
    struct Case {
        size_t stopAt;
        std::vector<std::pair<int, int>> columns; // destination column, source column
    };
    const Case cases[] = {
        // Top-left step: columns 3..0 show source 4..7.
        {1, {{0, 7}, {1, 6}, {2, 5}, {3, 4}}},
        // Then its flat block (columns 0, 1), then the top-right step's fold:
        // columns 36..39 show source 35..32.
        {2, {{0, 0}, {1, 1}, {2, 5}, {3, 4}, {36, 35}, {37, 34}, {38, 33}, {39, 32}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "stop at report " << c.stopAt);
        const BltArgs a = scene(7072, 40, 20, 2);
        const auto old = dest().pixels();
        StepRecorder rec(&dest());
        rec.stopAt(c.stopAt, 5);
        EXPECT_EQ(a.run(), 5);
        EXPECT_EQ(rec.calls(), c.stopAt + 1);
        Expected e(dest().width(), old);
        for (auto [to, from] : c.columns)
            e.copy(to, 0, 1, 10, from, 0);
        EXPECT_TRUE(samePicture(dest().pixels(), e.pixels, e.width));
    }
}

} // namespace
