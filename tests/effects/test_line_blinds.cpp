// Line blinds: the lines of each pass or staircase step, the clamped grain
// of the staircase, and huge rectangles.
#include "transition_log.h"

#include <climits>

using namespace efxtest;

namespace {

class LineBlinds : public TransitionTest {};

Pieces columns(std::initializer_list<int> xs, int h) {
    Pieces out;
    for (int x : xs)
        out.push_back({x, 0, 1, h});
    return out;
}
Pieces rows(std::initializer_list<int> ys, int w) {
    Pieces out;
    for (int y : ys)
        out.push_back({0, y, w, 1});
    return out;
}

struct Case {
    UINT code;
    int w, h;
    UINT g;
    unsigned steps;
    std::vector<Pieces> leading;
};

TEST_F(LineBlinds, WorkedExamples) {
    const Case cases[] = {
        // H = 7, g = 3: rows 0, 3, 6; then 1, 4; then 2, 5.
        {11000, 4, 7, 3, 3, {rows({0, 3, 6}, 4), rows({1, 4}, 4), rows({2, 5}, 4)}},
        {11001, 5, 2, 2, 2, {columns({0, 2, 4}, 2), columns({1, 3}, 2)}},
        // Rows, then columns, in each pass.
        {11006,
         3,
         2,
         2,
         2,
         {{{0, 0, 3, 1}, {0, 0, 1, 2}, {2, 0, 1, 2}}, {{0, 1, 3, 1}, {1, 0, 1, 2}}}},
        // The staircase from the left, W = 8, g = 3: T = 14, five steps.
        {11002,
         8,
         2,
         3,
         5,
         {columns({0}, 2), columns({3, 1}, 2), columns({6, 4, 2}, 2), columns({7, 5}, 2), {}}},
        {11003,
         8,
         2,
         3,
         5,
         {columns({7}, 2), columns({4, 6}, 2), columns({1, 3, 5}, 2), columns({0, 2}, 2), {}}},
        {11004, 2, 5, 2, 4, {rows({0}, 2), rows({2, 1}, 2), rows({4, 3}, 2), {}}},
        {11005, 2, 5, 2, 4, {rows({4}, 2), rows({2, 3}, 2), rows({0, 1}, 2), {}}},
        // g = 1: a plain wipe, one column per step.
        {11002, 3, 2, 1, 3, {columns({0}, 2), columns({1}, 2), columns({2}, 2)}},
        // A grain above the extent: the same line per step, without the
        // g - E empty steps after it.
        {11004, 2, 3, 1000, 3, {rows({0}, 2), rows({1}, 2), rows({2}, 2)}},
        // The interleaved passes keep their g steps.
        {11000, 2, 2, 5, 5, {rows({0}, 2), rows({1}, 2), {}, {}, {}}},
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

TEST_F(LineBlinds, StaircaseGrainsWhoseStepSpanOverflows32Bits) {
    // (g - 1) g + E overflows 32 bits from g = 46342: the staircase runs with
    // g clamped to the extent, one line per step, and ends as the copy.
    for (UINT g : {46342u, 65536u, 2147483647u}) {
        for (UINT code : {11002u, 11005u}) {
            SCOPED_TRACE(testing::Message() << code << " g " << g);
            BltArgs a = scene(code, 40, 30, g);
            StepRecorder rec(&dest());
            ASSERT_EQ(a.run(), 1);
            EXPECT_EQ(rec.percents(), expectedReports(code == 11002 ? 40 : 30));
            Expected want(dest().width(), rec.snapshots()[0]);
            want.copy(0, 0, 40, 30, 0, 0);
            EXPECT_TRUE(samePicture(dest().pixels(), want.pixels, want.width));
        }
    }
}

#ifndef _WIN32
TEST_F(LineBlinds, PassesWaitAfterEveryLineStaircaseAfterEveryStep) {
    BltArgs a = scene(11000, 2, 3, 2);
    a.delay = 1;
    {
        TransitionLog log(dest());
        ASSERT_EQ(a.run(), 1);
        EXPECT_EQ(log.order(), "RPWPWRPWR");
    }
    // W = 3, g = 2: steps {0}, {2, 1}, {}.
    a = scene(11002, 3, 2, 2);
    a.delay = 1;
    TransitionLog log(dest());
    ASSERT_EQ(a.run(), 1);
    EXPECT_EQ(log.order(), "RPRWPPRWRW");
}
#endif

TEST_F(LineBlinds, HugeRectangles) {
    // W = 2^31 - 1, g = 65536: 98303 steps; the first report after 0 comes
    // after step 983, when the visible columns 0 to 5 (line u of slat 0 in
    // step u) are all painted.
    Surface &dest = surface(6, 6);
    Surface &src = surface(6, 6);
    src.fillCoded(2);
    dest.fillCoded(1);
    std::vector<int> reports;
    SetStatusCallback(stopAtSecondReport, reinterpret_cast<LPARAM>(&reports));
    BltArgs a = BltArgs::whole(dest, src, 11002, 65536);
    a.width = a.height = INT_MAX;
    EXPECT_EQ(a.run(), -3);
    SetStatusCallback(nullptr, 0);
    EXPECT_EQ(reports, (std::vector<int>{0, 1}));
    EXPECT_EQ(dest.pixels(), src.pixels());
    // Interleaved passes over 2^31 - 1 rows, and a grain of 2^31 - 1 whose
    // passes beyond the six rows paint nothing.
    for (UINT g : {1u << 20, 2147483647u}) {
        dest.fillCoded(1);
        BltArgs b = BltArgs::whole(dest, src, 11006, g);
        if (g == 1u << 20)
            b.width = b.height = INT_MAX;
        EXPECT_EQ(b.run(), 1) << g;
        EXPECT_EQ(dest.pixels(), src.pixels()) << g;
    }
}

} // namespace
