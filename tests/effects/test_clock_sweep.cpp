// Clock and fan sweeps: which cells each step paints, the real step totals,
// the rectangle within one grain cell, and cells the destination cannot
// show skipped without changing a picture.
#include "transition_log.h"

using namespace efxtest;

namespace {

class ClockSweep : public TransitionTest {};

// Grain cells of 4 x 4 at these corners.
Pieces cells(std::initializer_list<std::array<int, 2>> corners) {
    Pieces out;
    for (const auto &c : corners)
        out.push_back({c[0], c[1], 4, 4});
    return out;
}

struct Case {
    UINT code;
    int w, h;
    UINT g;
    unsigned steps;              // the real number of steps
    std::vector<Pieces> leading; // what the first steps paint
};

// 12 x 12 with g = 4: the centre pivot is (4, 4) in the box (0, 0)-(12, 12);
// the right-edge pivot is (8, 4).
TEST_F(ClockSweep, WorkedExamples) {
    const Case cases[] = {
        // The end point visits (0,4), (0,0), (4,0), (8,0), (8,4), (8,8),
        // (4,8), (0,8) and stops before the start.
        {4000,
         12,
         12,
         4,
         8,
         {cells({{0, 4}, {4, 4}}), cells({{0, 0}}), cells({{4, 0}}), cells({{8, 0}}),
          cells({{8, 4}}), cells({{8, 8}}), cells({{4, 8}}), cells({{0, 8}})}},
        // 4000 mirrored: x becomes 8 - x.
        {4003,
         12,
         12,
         4,
         8,
         {cells({{8, 4}, {4, 4}}), cells({{8, 0}}), cells({{4, 0}}), cells({{0, 0}}),
          cells({{0, 4}}), cells({{0, 8}}), cells({{4, 8}}), cells({{8, 8}})}},
        // (8,8), (4,8), (0,8), (0,4), (0,0), (4,0), (8,0); the segments to
        // (0,8) and (0,0) step their rows by the slope: cells (4,6), (4,2).
        {4010,
         12,
         12,
         4,
         7,
         {cells({{8, 4}, {8, 8}}), cells({{4, 8}}), cells({{0, 8}, {4, 6}}),
          cells({{0, 4}, {4, 4}}), cells({{0, 0}, {4, 2}}), cells({{4, 0}}), cells({{8, 0}})}},
        // A to (0, 4) and B to (8, 4): the two halves through the centre.
        {4017, 12, 12, 4, 4, {cells({{0, 4}, {4, 4}, {8, 4}})}},
        // Straight up and down from the pivot (8, 4).
        {4022, 12, 12, 4, 4, {cells({{8, 0}, {8, 4}, {8, 8}})}},
        // The lines to (0, 4) and (8, 4), painted twice (see below).
        {4028, 12, 12, 4, 3, {cells({{0, 4}, {4, 4}, {8, 4}})}},
        // Within one grain cell: one step paints the whole rectangle.
        {4000, 3, 3, 4, 1, {{{0, 0, 3, 3}}}},
        {4027, 2, 4, 4, 1, {{{0, 0, 2, 4}}}},
        {4029, 5, 5, 5, 1, {{{0, 0, 5, 5}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "code " << c.code << " " << c.w << "x" << c.h << " g " << c.g);
        const BltArgs a = scene(c.code, c.w, c.h, c.g);
        const auto old = dest().pixels();
        StepRecorder rec(&dest());
        ASSERT_EQ(a.run(), 1);
        EXPECT_EQ(rec.percents(), expectedReports(c.steps));
        expectStepPieces(rec, dest(), old, c.leading);
    }
}

// The step total is the number of steps the walk makes, so the reports end
// at exactly 100 where the sum of the legs' extents is one more: the clock
// sweeps from the left and right whose first leg runs up, those from the
// top and bottom counter-clockwise, the opening two-hand fans.
TEST_F(ClockSweep, StepTotalsAreTheStepsMade) {
    const Case cases[] = {
        {4000, 2, 2, 1, 4, {}}, {4003, 2, 2, 1, 4, {}}, {4005, 2, 2, 1, 4, {}},
        {4006, 2, 3, 1, 6, {}}, {4021, 2, 2, 1, 2, {}}, {4023, 2, 2, 1, 2, {}},
        {4025, 2, 2, 1, 2, {}}, {4027, 2, 2, 1, 2, {}}, {4001, 2, 2, 1, 5, {}},
        {4010, 2, 2, 1, 4, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "code " << c.code << " " << c.w << "x" << c.h << " g " << c.g);
        const BltArgs a = scene(c.code, c.w, c.h, c.g);
        StepRecorder rec(&dest());
        ASSERT_EQ(a.run(), 1);
        EXPECT_EQ(rec.percents(), expectedReports(c.steps));
        Expected copy(dest().width(), rec.snapshots()[0]);
        copy.copy(0, 0, c.w, c.h, 0, 0);
        EXPECT_TRUE(samePicture(dest().pixels(), copy.pixels, dest().width()));
    }
}

// A rectangle partly outside the destination: the pictures at every step
// equal those of a run where all of it is visible.
TEST_F(ClockSweep, PartlyHiddenRectangleGivesTheSamePictures) {
    for (UINT code : {4000u, 4002u, 4005u, 4009u, 4014u, 4016u, 4019u, 4020u, 4025u, 4028u}) {
        SCOPED_TRACE(testing::Message() << "code " << code);
        BltArgs a;
        a.code = code, a.grain = 3;
        expectHiddenRunMatches(a);
    }
}

// A 100000 x 100000 rectangle with g = 1 of which a 20 x 16 corner can be
// seen: about 400000 steps of up to 50000 cells each, of which only the
// visible ones are walked. The corner ends as the plain copy.
TEST_F(ClockSweep, HugeRectangleWalksOnlyTheVisibleCells) {
    constexpr int kSide = 100000;
    Surface corner(20, 16), source(20, 16);
    source.fillCoded(2);
    corner.fillCoded(1);
    for (UINT code : {4000u, 4019u, 4026u}) {
        SCOPED_TRACE(testing::Message() << "code " << code);
        BltArgs a = BltArgs::whole(corner, source, code, 1);
        a.x = a.sx = -(kSide - 20);
        a.y = a.sy = -(kSide - 16);
        a.width = a.height = kSide;
        ASSERT_EQ(a.run(), 1);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(corner.at(x, y), codedPixel(2, x, y)) << "pixel " << x << "," << y;
    }
}

#ifndef _WIN32
// 4028's first step paints the lines to (0, 4) and (8, 4) for the upward
// mover and again for the downward one: eight cells, then the report and
// the wait; 4029 does the same with the vertical lines.
TEST_F(ClockSweep, FourHandFansPaintTheirFirstLinesTwice) {
    for (UINT code : {4028u, 4029u}) {
        SCOPED_TRACE(testing::Message() << "code " << code);
        BltArgs a = scene(code, 12, 12, 4);
        a.delay = 1;
        const auto old = dest().pixels();
        TransitionLog log(dest());
        ASSERT_EQ(a.run(), 1);
        EXPECT_EQ(log.order().substr(0, 12), "RPPPPPPPPRWP");
        std::vector<Op> script = {reportOp(0)};
        const std::array<int, 2> first[4][2] = {
            {{0, 4}, {4, 4}}, {{4, 4}, {8, 4}}, {{0, 4}, {4, 4}}, {{4, 4}, {8, 4}}};
        for (const auto &line : first)
            for (const auto &cell : line) {
                const int x = code == 4028u ? cell[0] : cell[1],
                          y = code == 4028u ? cell[1] : cell[0];
                script.push_back(paintOp(x, y, 4, 4, x, y));
            }
        script.push_back(reportOp(33));
        expectScript(log, dest(), old, script, false);
    }
}

// A stop ends the sweep at once: nothing more is painted and no wait
// follows (4010's second step paints the cells (4, 8) and (8, 4)).
TEST_F(ClockSweep, StopEndsAtOnce) {
    BltArgs a = scene(4010, 12, 12, 4);
    a.delay = 1;
    TransitionLog log(dest());
    log.stopAt(2, 7);
    EXPECT_EQ(a.run(), 7);
    EXPECT_EQ(log.order(), "RPPRWPPR");
}
#endif

} // namespace
