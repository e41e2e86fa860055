// The visible rectangle of the bitmap painting exports and its rounding.
#include <engine/bitmap_paint.h>

#include <gtest/gtest.h>

#include <cstdint>

using efx::ceilMulDiv;
using efx::visibleDestination;

namespace {

// Checks two pure functions from tables of cases. ceilMulDiv must return a * b / c rounded up, and
// visibleDestination must carry a clip from source to destination coordinates and cut it to a
// limiting rectangle. Each row holds the inputs and a hand-worked result, and no surface or DC is
// involved. The rectangle rows go through expectRect, which reports every edge that differs.
TEST(CeilMulDiv, IsTheTrueCeilingForEverySign) {
    struct Case {
        int64_t a, b, c, want;
    } cases[] = {
        {-20, 80, 80, -20}, // (a b + c - 1) / c would give -19
        {-19, 80, 81, -18}, // -18.77...: the 32-bit form gives -17
        {19, 80, 81, 19},   // 18.77...
        {0, 80, 81, 0},
        {81, 80, 81, 80},
        {-1, 1, 3, 0},
        // Products beyond 63 bits: (2^32 - 1)^2.
        {4294967295LL, 4294967295LL, 4294967295LL, 4294967295LL},
        {4294967294LL, 4294967295LL, 4294967295LL, 4294967294LL},
        {-4294967295LL, 4294967295LL, 4294967295LL, -4294967295LL},
        {1, 4294967295LL, 4294967295LL, 1},
        {1, 1, 4294967295LL, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ceilMulDiv(c.a, c.b, c.c), c.want) << c.a << " * " << c.b << " / " << c.c;
}

void expectRect(const RECT &got, const RECT &want) {
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.right, want.right);
    EXPECT_EQ(got.bottom, want.bottom);
}

// kAll is 4294967295 wide and high, more than a LONG can hold, so the cases using it also show
// that extents are not computed in 32 bits.
constexpr LONG kMin = INT32_MIN, kMax = INT32_MAX;
const RECT kAll{kMin, kMin, kMax, kMax};

TEST(VisibleDestination, MapsTheSourceClipIntoTheDestination) {
    // In the 3 to 10 scaling case the columns give ceil(1 * 10 / 3) = 4 and ceil(2 * 10 / 3) = 7.
    // Rows are measured from the bottom edge: top is 10 - ceil(2 * 10 / 3) = 3 and bottom is 10 -
    // ceil(1 * 10 / 3) = 6. The mirrored case still expects left below right: source columns 0 to
    // 4 land on 10 down to 6.
    struct Case {
        const char *what;
        RECT s, q, r, d, want;
    } cases[] = {
        {"the clip's own corner: nothing outside R",
         {20, 20, 100, 100},
         {20, 20, 100, 100},
         {100, 100, 180, 180},
         kAll,
         {100, 100, 180, 180}},
        {"clip (10, 10, 50, 50), equal sizes",
         {0, 0, 100, 100},
         {10, 10, 50, 50},
         {0, 0, 100, 100},
         kAll,
         {10, 10, 50, 50}},
        {"clip (10, 10, 50, 50), twice as wide",
         {0, 0, 100, 100},
         {10, 10, 50, 50},
         {0, 0, 200, 100},
         kAll,
         {20, 10, 100, 50}},
        {"columns round up, rows from the bottom",
         {0, 0, 3, 3},
         {1, 1, 2, 2},
         {0, 0, 10, 10},
         kAll,
         {4, 3, 7, 6}},
        {"narrowed by D",
         {0, 0, 100, 100},
         {0, 0, 100, 100},
         {0, 0, 100, 100},
         {30, 40, 60, 200},
         {30, 40, 60, 100}},
        {"D apart from R",
         {0, 0, 10, 10},
         {0, 0, 10, 10},
         {0, 0, 10, 10},
         {20, 0, 30, 10},
         {0, 0, 0, 0}},
        {"mirrored destination",
         {0, 0, 10, 10},
         {0, 0, 4, 10},
         {10, 0, 0, 10},
         kAll,
         {6, 0, 10, 10}},
        {"empty source", {5, 5, 5, 9}, {5, 5, 5, 9}, {0, 0, 10, 10}, kAll, {0, 0, 0, 0}},
        {"empty destination", {0, 0, 10, 10}, {0, 0, 10, 10}, {3, 0, 3, 10}, kAll, {0, 0, 0, 0}},
        {"extreme coordinates",
         {kMin, kMin, kMax, kMax},
         {0, 0, kMax, kMax},
         {kMin, kMin, kMax, kMax},
         kAll,
         {0, 0, kMax, kMax}},
        {"extreme scale",
         {0, 0, 1, 1},
         {0, 0, 1, 1},
         {kMin, kMin, kMax, kMax},
         {-5, -5, 5, 5},
         {-5, -5, 5, 5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        expectRect(visibleDestination(c.s, c.q, c.r, c.d), c.want);
    }
}

} // namespace
