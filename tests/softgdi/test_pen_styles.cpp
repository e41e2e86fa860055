// Styled cosmetic pens on figures: where the dash pattern runs round a
// rectangle, and which colour a pixel takes that two segments of one call
// share when the gaps are painted (OPAQUE).
#include "softgdi_test_support.h"

#include <vector>

using namespace sgtest;

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0), kGreen = RGB(0, 200, 0);

struct Style {
    int style;
    std::vector<int> runs; // alternately dash and gap
};

const Style kStyles[] = {
    {PS_DASH, {18, 6}},
    {PS_DOT, {3, 3}},
    {PS_DASHDOT, {9, 6, 3, 6}},
    {PS_DASHDOTDOT, {9, 3, 3, 3, 3, 3}},
};

bool dashAt(const Style &s, int index) {
    int period = 0;
    for (int r : s.runs)
        period += r;
    int pos = index % period;
    for (size_t i = 0; i < s.runs.size(); ++i) {
        if (pos < s.runs[i])
            return i % 2 == 0;
        pos -= s.runs[i];
    }
    return true;
}

class PenStyles : public SoftgdiTest {
  protected:
    Canvas canvas{48, 48, 32, {.fill = kWhite}};
};

// The pattern starts at the top-right pixel and runs once round the outline
// counter-clockwise: along the top to the left, down the left side, along
// the bottom and up the right side; gaps take the background colour only in
// OPAQUE mode.
TEST_F(PenStyles, RectanglePatternRunsCounterClockwiseFromTopRight) {
    const int l = 3, t = 4, r = 44, b = 40; // Rectangle(3, 4, 45, 41)
    std::vector<POINT> walk;
    for (int x = r; x > l; --x)
        walk.push_back({x, t});
    for (int y = t; y < b; ++y)
        walk.push_back({l, y});
    for (int x = l; x < r; ++x)
        walk.push_back({x, b});
    for (int y = b; y > t; --y)
        walk.push_back({r, y});
    for (const Style &s : kStyles)
        for (int mode : {TRANSPARENT, OPAQUE}) {
            canvas.clear(kWhite);
            SetBkMode(canvas.dc(), mode);
            SetBkColor(canvas.dc(), kGreen);
            {
                Selected p(canvas.dc(), CreatePen(s.style, 1, kBlack));
                Selected br(canvas.dc(), GetStockObject(NULL_BRUSH), false);
                ASSERT_TRUE(Rectangle(canvas.dc(), l, t, r + 1, b + 1));
            }
            for (size_t k = 0; k < walk.size(); ++k) {
                const COLORREF want = dashAt(s, int(k)) ? kBlack : mode == OPAQUE ? kGreen : kWhite;
                ASSERT_EQ(canvas.color(walk[k].x, walk[k].y), want)
                    << "style " << s.style << " mode " << mode << " step " << k;
            }
            EXPECT_EQ(canvas.color(l + 1, t + 1), kWhite);
        }
    SetBkMode(canvas.dc(), OPAQUE);
}

// A rounded rectangle's pattern starts where the top-right corner's arc meets
// the right edge and runs counter-clockwise, so the right edge below that
// point holds the last steps of the outline, read upwards.
TEST_F(PenStyles, RoundRectPatternStartsAtTheTopOfTheRightEdge) {
    for (const Style &s : kStyles) {
        canvas.clear(kWhite);
        SetBkMode(canvas.dc(), OPAQUE);
        SetBkColor(canvas.dc(), kGreen);
        {
            Selected p(canvas.dc(), CreatePen(s.style, 1, kBlack));
            Selected br(canvas.dc(), GetStockObject(NULL_BRUSH), false);
            ASSERT_TRUE(RoundRect(canvas.dc(), 3, 4, 45, 41, 12, 9)); // arc ends at y = 4 + 9/2
        }
        int n = 0; // outline pixels, every one painted (dash or gap)
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x)
                n += canvas.color(x, y) != kWhite;
        ASSERT_GT(n, 100);
        EXPECT_EQ(canvas.color(44, 8), kBlack) << "step 0";
        for (int y = 9; y <= 36; ++y)
            ASSERT_EQ(canvas.color(44, y), dashAt(s, n - 1 - (y - 9)) ? kBlack : kGreen)
                << "style " << s.style << " y " << y;
    }
}

// A polyline that turns back over itself: each shared pixel takes what the
// later segment paints there (a gap over a dash in OPAQUE mode), while in
// TRANSPARENT mode a dash of either segment stays.
TEST_F(PenStyles, LaterSegmentWinsWhereSegmentsOverlap) {
    const POINT pts[] = {{3, 10}, {40, 10}, {3, 10}};
    for (const Style &s : kStyles)
        for (int mode : {TRANSPARENT, OPAQUE}) {
            canvas.clear(kWhite);
            SetBkMode(canvas.dc(), mode);
            SetBkColor(canvas.dc(), kGreen);
            {
                Selected p(canvas.dc(), CreatePen(s.style, 1, kBlack));
                ASSERT_TRUE(Polyline(canvas.dc(), pts, 3));
            }
            for (int x = 3; x <= 40; ++x) {
                // First segment: x = 3..39 at steps 0..36; second: x = 40..4 at
                // steps 37..73, so x (4..40) last at step 77 - x.
                const bool first = x < 40 && dashAt(s, x - 3);
                const bool last = x == 3 ? first : dashAt(s, 77 - x);
                const COLORREF want =
                    mode == OPAQUE ? (last ? kBlack : kGreen) : (first || last ? kBlack : kWhite);
                ASSERT_EQ(canvas.color(x, 10), want)
                    << "style " << s.style << " mode " << mode << " x " << x;
            }
        }
    SetBkMode(canvas.dc(), OPAQUE);
}

} // namespace
