// Converging and diverging strip wipes: which strips each step paints.
#include "transition_log.h"

using namespace efxtest;

namespace {

class ConvergingWipe : public TransitionTest {};

// Column ranges [a, b) painted by each step (full height), or row ranges for
// the row codes (full width).
struct Case {
    UINT code;
    int extent;
    UINT g;
    std::vector<std::vector<std::pair<int, int>>> steps;
};

TEST_F(ConvergingWipe, WorkedExamples) {
    const Case cases[] = {
        {2022, 10, 2, {{{0, 2}, {8, 10}}, {{4, 6}}, {{2, 4}, {6, 8}}}},
        {2023, 10, 2, {{{4, 6}}, {{0, 2}, {8, 10}}, {{2, 4}, {6, 8}}}},
        {2026, 10, 3, {{{0, 3}, {7, 10}}, {{3, 6}, {4, 7}}}},
        {2027, 10, 4, {{{3, 5}, {5, 7}}, {{0, 3}, {7, 10}}}},
        // One step more than (ceil(W / g) + 1) / 2: counted, so the reports
        // still end at exactly 100.
        {2027, 4, 2, {{{1, 2}, {2, 3}}, {{0, 1}, {3, 4}}}},
        {2022, 7, 9, {{{0, 7}}}},
        {2024, 10, 2, {{{0, 2}, {8, 10}}, {{4, 6}}, {{2, 4}, {6, 8}}}},
        {2029, 10, 4, {{{3, 5}, {5, 7}}, {{0, 3}, {7, 10}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "code " << c.code << " extent " << c.extent << " g " << c.g);
        const bool rows = c.code == 2024 || c.code == 2025 || c.code == 2028 || c.code == 2029;
        const int across = 3;
        BltArgs a =
            rows ? scene(c.code, across, c.extent, c.g) : scene(c.code, c.extent, across, c.g);
        const auto old = dest().pixels();
        StepRecorder rec(&dest());
        ASSERT_EQ(a.run(), 1);
        EXPECT_EQ(rec.percents(), expectedReports(unsigned(c.steps.size())));
        ASSERT_EQ(rec.snapshots().size(), c.steps.size() + 1);
        Expected want(dest().width(), old);
        for (size_t k = 0; k < c.steps.size(); ++k) {
            for (const auto &[lo, hi] : c.steps[k]) {
                if (rows)
                    want.copy(0, lo, across, hi - lo, 0, lo);
                else
                    want.copy(lo, 0, hi - lo, across, lo, 0);
            }
            EXPECT_TRUE(samePicture(rec.snapshots()[k + 1], want.pixels, dest().width()))
                << "step " << k + 1;
        }
    }
}

TEST_F(ConvergingWipe, EmptyExtentsAndCrossings) {
    // No extent along the wipe: nothing at all. No extent across it: every
    // step runs with empty pieces and reports.
    BltArgs a = scene(2022, 0, 5, 2);
    StepRecorder none;
    EXPECT_EQ(a.run(), 1);
    EXPECT_TRUE(none.percents().empty());
    BltArgs b = scene(2022, 10, 0, 2);
    StepRecorder empty;
    EXPECT_EQ(b.run(), 1);
    EXPECT_EQ(empty.percents(), expectedReports(3));
}

} // namespace
