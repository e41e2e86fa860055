// The streaked bands' geometry: band edges per step, the skipped step whose
// edge meets the top side at the centre's column, meeting points of the fan's
// directions with the edge, parallel directions and far-away meeting points.
#include <effects/streaked_band.h>

#include <gtest/gtest.h>

using namespace efx;

namespace {

float factorX(int W, int H) {
    return H < W ? float(W) / float(H) : 1.0f;
}
float factorY(int W, int H) {
    return H < W ? 1.0f : float(H) / float(W);
}

TEST(StreakedBand, BandEdgesOfTheWorkedExamples) {
    struct Case {
        int W, H;
        bool rising;
        int t;
        int x1, y1, y2;
    };
    const Case cases[] = {
        {200, 100, true, 0, 200, 0, 100},
        {200, 100, true, 50, 100, 0, 50}, // meets the top side at cx: skipped
        {200, 100, true, 90, 20, 0, 10},  // corner triangles with legs 20 and 10
        {40, 20, true, 10, 20, 0, 10},    // skipped, as 40 / 2 = 20
        {100, 100, true, 20, 80, 0, 80},  // a square: x + y = W - t
        {200, 100, false, 30, 140, 100, 30},
        {100, 200, false, 40, 60, 200, 80},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.W << "x" << k.H << " t " << k.t);
        const StreakEdge e =
            streakEdge(k.W, k.H, factorX(k.W, k.H), factorY(k.W, k.H), k.rising, k.t);
        EXPECT_EQ(e.x1, k.x1);
        EXPECT_EQ(e.y1, k.y1);
        EXPECT_EQ(e.y2, k.y2);
    }
    // The hexagon of 22000 at t = 90 on 200 x 100.
    const StreakEdge e = streakEdge(200, 100, 2.0f, 1.0f, true, 90);
    const POINT want[6] = {{0, 100}, {0, 10}, {20, 0}, {200, 0}, {200, 90}, {180, 100}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(e.band[i].x, want[i].x) << i;
        EXPECT_EQ(e.band[i].y, want[i].y) << i;
    }
}

TEST(StreakedBand, MeetingPoints) {
    StreakPoint s{};
    // 200 x 100 at t = 20: the edge from (160, 0) to (0, 80); the horizontal
    // direction from the centre meets it at (60, 50).
    ASSERT_TRUE(streakMeet(100, 50, 160, 0, 80, StreakPoint{0.0f, 50.0f}, s));
    EXPECT_NEAR(s.x, 60.0f, 1e-3f);
    EXPECT_NEAR(s.y, 50.0f, 1e-3f);
    // A vertical direction, and an edge ending at x = 0, have none.
    EXPECT_FALSE(streakMeet(100, 50, 160, 0, 80, StreakPoint{100.0f, 0.0f}, s));
    EXPECT_FALSE(streakMeet(100, 50, 0, 0, 80, StreakPoint{0.0f, 50.0f}, s));
    // A square at t = 0: the direction of 135 degrees runs along the edge
    // (both slopes -1): no meeting point, no division by zero.
    EXPECT_FALSE(streakMeet(50, 50, 100, 0, 100, StreakPoint{0.0f, 100.0f}, s));
    EXPECT_FALSE(streakMeet(32, 32, 64, 0, 64, StreakPoint{10.0f, 54.0f}, s));
}

TEST(StreakedBand, SamplePointsAreMovedIntoThePicture) {
    struct Case {
        StreakPoint s;
        LONG x, y;
    };
    const Case cases[] = {
        {{2200.0f, -1020.0f}, 199, 0}, {{-5.5f, 40.2f}, 0, 40}, {{120.7f, 99.9f}, 120, 99},
        {{150.0f, 1e30f}, 150, 99},    {{-1e30f, -3.0f}, 0, 0},
    };
    for (const Case &k : cases) {
        const POINT p = streakSamplePixel(k.s, 200, 100);
        EXPECT_EQ(p.x, k.x);
        EXPECT_EQ(p.y, k.y);
    }
}

} // namespace
