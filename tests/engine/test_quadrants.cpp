// Digit split of the generated codes and the quadrant record.
#include <engine/dispatch.h>

#include <gtest/gtest.h>

using namespace efx;

namespace {

TEST(Quadrants, DigitSplit) {
    struct Case {
        int32_t code;
        int32_t digits[4];
    };
    // A code's offset is read as four base-4 digits, highest first: 5035 - 5008 = 27 = 0 * 64 + 1
    // * 16 + 2 * 4 + 3 gives 0, 1, 2, 3. The codes from 6270 to 6525 add 4 to each digit, so 6297
    // gives 4, 5, 6, 7.
    const Case cases[] = {
        {5008, {0, 0, 0, 0}}, {5263, {3, 3, 3, 3}}, {5035, {0, 1, 2, 3}}, {5093, {1, 1, 1, 1}},
        {6270, {4, 4, 4, 4}}, {6525, {7, 7, 7, 7}}, {6297, {4, 5, 6, 7}}, {2043, {0, 0, 0, 0}},
        {2128, {1, 1, 1, 1}}, {2554, {7, 7, 7, 7}}, {7008, {0, 0, 0, 0}}, {8259, {3, 3, 3, 3}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        const EffectRange *range = findEffectRange(c.code);
        ASSERT_NE(range, nullptr);
        int32_t d[4];
        splitQuadrantDigits(*range, c.code, d);
        EXPECT_EQ(std::vector<int32_t>(d, d + 4), std::vector<int32_t>(c.digits, c.digits + 4));
    }
}

TEST(Quadrants, RecordTakesTheOddPixelRightAndBottom) {
    EffectContext c{};
    c.Width = 7;
    c.Height = 5;
    QuadrantRecord q;
    const int32_t digits[4] = {0, 1, 2, 3};
    fillQuadrantRecord(c, digits, q);
    // Each row is left, top, width and height, in the order top left, top right, bottom left,
    // bottom right. A width of 7 splits into 3 and 4, a height of 5 into 2 and 3.
    const int32_t expected[4][4] = {{0, 0, 3, 2}, {3, 0, 4, 2}, {0, 2, 3, 3}, {3, 2, 4, 3}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(q.Left[i], expected[i][0]);
        EXPECT_EQ(q.Top[i], expected[i][1]);
        EXPECT_EQ(q.Width[i], expected[i][2]);
        EXPECT_EQ(q.Height[i], expected[i][3]);
        EXPECT_EQ(q.Digit[i], i);
    }
    c.Width = 1;
    const int32_t zeros[4] = {0, 0, 0, 0};
    fillQuadrantRecord(c, zeros, q);
    // A width of 1 leaves the left half empty and gives the single column to the right.
    EXPECT_EQ(q.Width[0], 0);
    EXPECT_EQ(q.Width[1], 1);
}

// The code map is ordered and disjoint, so that the binary search finds
// every range; codes outside it fall back to the plain copy.
TEST(Quadrants, CodeMapIsOrderedAndDisjoint) {
    size_t n = 0;
    const EffectRange *ranges = effectRanges(&n);
    for (size_t i = 0; i < n; ++i) {
        EXPECT_LE(ranges[i].first, ranges[i].last);
        if (i > 0) {
            EXPECT_LT(ranges[i - 1].last, ranges[i].first);
        }
        // Comparing addresses shows that the search returns the table's own entry, and trying both
        // ends catches a bound that is off by one.
        EXPECT_EQ(findEffectRange(ranges[i].first), &ranges[i]);
        EXPECT_EQ(findEffectRange(ranges[i].last), &ranges[i]);
    }
    for (int32_t code : {0, 999, 1002, 2555, 4999, 17002, 23000, 24003, -5, INT32_MIN, INT32_MAX})
        EXPECT_EQ(findEffectRange(code), nullptr) << code;
}

} // namespace
