// Pens and lines: the line walk, dash patterns, wide lines, clipping of far
// lines, and the current position.
#include "softgdi_test_support.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

using namespace sgtest;

namespace {

// Draws lines and polylines on a 64 by 64 white canvas and compares the pixels with ones worked
// out in the tests. The line helper clears, draws and returns a mask for the tests that care about
// shape, while the dash tests draw directly and read colours back. The canvas belongs to the
// fixture, which googletest builds afresh for each test. Within a test the drawings share it, so
// it has to be cleared between cases that count pixels.
constexpr COLORREF kBlack = RGB(0, 0, 0), kGreen = RGB(0, 255, 0);

class Lines : public SoftgdiTest {
  protected:
    Canvas canvas{64, 64, 32, {.fill = kWhite}};
    // Clearing first makes the mask show this line alone. Callers pass a freshly created pen and
    // keep no handle to it, leaving its release to Selected.
    Mask line(HPEN pen, POINT a, POINT b) {
        canvas.clear(kWhite);
        Selected p(canvas.dc(), pen, true);
        MoveToEx(canvas.dc(), a.x, a.y, nullptr);
        EXPECT_TRUE(LineTo(canvas.dc(), b.x, b.y));
        return canvas.painted();
    }
};

// A line has the same pixels in both directions (apart from the end point,
// which LineTo leaves out): one per step along the longer axis, each the
// nearest to the exact line.
TEST_F(Lines, SamePixelsBothWaysNearestToTheLine) {
    // The fixed seed repeats the same cases from run to run. Coordinates reach 20 beyond the
    // canvas on either side, so many lines are clipped at one or both ends.
    std::mt19937 rng{7};
    std::uniform_int_distribution<int> coord(-20, 84);
    for (int i = 0; i < 300; ++i) {
        const POINT a{coord(rng), coord(rng)}, b{coord(rng), coord(rng)};
        Mask forward = line(CreatePen(PS_SOLID, 1, kBlack), a, b);
        Mask backward = line(CreatePen(PS_SOLID, 1, kBlack), b, a);
        // A line of no length draws nothing, not even its start.
        const bool same = a.x == b.x && a.y == b.y;
        EXPECT_FALSE(forward.get(b.x, b.y)) << "last pixel drawn, case " << i;
        EXPECT_EQ(forward.get(a.x, a.y), !same && forward.inside(a.x, a.y)) << i;
        // Each direction leaves out its own last pixel. Adding b to the forward mask and a to the
        // backward one makes both complete, so they can be compared pixel by pixel.
        if (forward.inside(b.x, b.y) && !same)
            forward.at(b.x, b.y) = 1;
        if (backward.inside(a.x, a.y) && !same)
            backward.at(a.x, a.y) = 1;
        ASSERT_EQ(forward.firstDifference(backward), "") << "case " << i;
        const int64_t dx = b.x - a.x, dy = b.y - a.y;
        const bool xMajor = std::llabs(dx) >= std::llabs(dy);
        const int64_t n = xMajor ? std::llabs(dx) : std::llabs(dy);
        std::vector<int> perStep(64, 0);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                if (!forward.get(x, y))
                    continue;
                const int64_t major = xMajor ? x : y, minor = xMajor ? y : x;
                const int64_t m0 = xMajor ? a.x : a.y, n0 = xMajor ? a.y : a.x;
                // Multiplying through by dMajor avoids fractions. For a line from (0, 0) to (4,
                // 2), the pixel (1, 0) gives |2 * (0 * 4 - 1 * 2)| = 4, which equals dMajor:
                // exactly half a pixel off, and accepted. The pixel (1, 1) also gives 4, so either
                // choice passes on a tie.
                const int64_t dMajor = xMajor ? dx : dy, dMinor = xMajor ? dy : dx;
                // |minor - exact| <= 1/2 with exact = n0 + (major - m0) dMinor / dMajor.
                EXPECT_LE(std::llabs(2 * ((minor - n0) * dMajor - (major - m0) * dMinor)),
                          std::llabs(dMajor))
                    << "pixel (" << x << ", " << y << ") case " << i;
                ++perStep[size_t(major)];
            }
        for (int s = 0; s < 64; ++s)
            EXPECT_LE(perStep[size_t(s)], 1) << "case " << i;
        // This is an upper bound because clipping may hide part of the line. The extra one is the
        // end point that was added above.
        EXPECT_LE(forward.count(), n + 1);
    }
}

// Dash and gap lengths of the styled pens along a line walk, from the first
// pixel, in every direction; gaps take the background colour when OPAQUE.
TEST_F(Lines, DashedPensHaveTheDocumentedLengths) {
    struct Style {
        int style;
        // Even positions draw and odd ones skip. The solid pen has a gap of 0, so the same
        // expansion yields an unbroken line.
        std::vector<int> runs; // on, off, on, off, ...
    } styles[] = {
        {PS_SOLID, {1, 0}},
        {PS_DASH, {18, 6}},
        {PS_DOT, {3, 3}},
        {PS_DASHDOT, {9, 6, 3, 6}},
        {PS_DASHDOTDOT, {9, 3, 3, 3, 3, 3}},
    };
    struct Direction {
        // The starts are chosen so that 58 unit steps stay on the canvas; from x = 61 going left,
        // for instance, the end point is x = 3.
        POINT a, step;
    } directions[] = {{{2, 5}, {1, 0}},
                      {{61, 40}, {-1, 0}},
                      {{7, 1}, {0, 1}},
                      {{1, 2}, {1, 1}},
                      {{62, 60}, {-1, -1}}};
    const int length = 58;
    for (const Style &s : styles) {
        std::vector<bool> expected;
        // Whole patterns are appended, so the list may run past 58; PS_DASH stops at 72. The
        // surplus is not read.
        while (expected.size() < size_t(length))
            for (size_t r = 0; r < s.runs.size(); ++r)
                for (int k = 0; k < s.runs[r]; ++k)
                    expected.push_back(r % 2 == 0);
        for (int mode : {TRANSPARENT, OPAQUE}) {
            for (const Direction &d : directions) {
                canvas.clear(kWhite);
                SetBkMode(canvas.dc(), mode);
                SetBkColor(canvas.dc(), kGreen);
                const POINT b{d.a.x + d.step.x * length, d.a.y + d.step.y * length};
                {
                    Selected p(canvas.dc(), CreatePen(s.style, 1, kBlack));
                    MoveToEx(canvas.dc(), d.a.x, d.a.y, nullptr);
                    LineTo(canvas.dc(), b.x, b.y);
                }
                std::string got, want;
                for (int k = 0; k < length; ++k) {
                    COLORREF c = canvas.color(d.a.x + d.step.x * k, d.a.y + d.step.y * k);
                    got += c == kBlack ? 'X' : c == kGreen ? 'o' : '.';
                    want += expected[size_t(k)] ? 'X' : mode == OPAQUE ? 'o' : '.';
                }
                EXPECT_EQ(got, want) << "style " << s.style << " mode " << mode;
                // The strings cover just the walked pixels, so this count catches stray ones
                // beside them. For a transparent PS_DASH, 58 steps are 24 + 24 + 10, which gives
                // 18 + 18 + 10 = 46 pixels.
                EXPECT_EQ(canvas.painted().count(),
                          mode == OPAQUE || s.style == PS_SOLID
                              ? length
                              : long(std::count(want.begin(), want.end(), 'X')));
            }
        }
    }
    SetBkMode(canvas.dc(), OPAQUE);
}

// A polyline carries the dash pattern from one segment into the next.
TEST_F(Lines, DashesContinueAlongAPolyline) {
    const POINT pts[] = {{3, 3}, {30, 3}, {30, 50}};
    SetBkMode(canvas.dc(), TRANSPARENT);
    {
        Selected p(canvas.dc(), CreatePen(PS_DASH, 1, kBlack));
        EXPECT_TRUE(Polyline(canvas.dc(), pts, 3));
    }
    // The corner is step 27, the first pixel of the second segment. Step 42 shows the carry-over:
    // 42 % 24 = 18 falls in a gap, whereas a pattern restarted at the corner would be at 15 and
    // still draw.
    for (int k = 0; k < 27 + 47; ++k) {
        const int x = k < 27 ? 3 + k : 30, y = k < 27 ? 3 : 3 + (k - 27);
        EXPECT_EQ(canvas.color(x, y) == kBlack, k % 24 < 18) << "step " << k;
    }
    EXPECT_EQ(canvas.color(30, 50), kWhite) << "the last point is not drawn";
    SetBkMode(canvas.dc(), OPAQUE);
}

// Wide lines: tests/softgdi/test_wide_strokes.cpp.

// Far end points cost nothing: only the visible steps are walked, and they
// are the steps of the whole line.
TEST_F(Lines, FarLinesAreClippedExactly) {
    // In the sloping case y rises by 64 over 4294967295 columns. At x = 0 the line is just past
    // halfway, at y = 32.00000001, and it gains about a millionth by x = 63, so the visible row is
    // 32 throughout.
    struct Case {
        POINT a, b;
        int minorAt; // the y of every visible pixel, or -1 for the diagonal
    } cases[] = {
        {{INT_MIN, 5}, {INT_MAX, 5}, 5},
        {{INT_MAX, 5}, {INT_MIN, 5}, 5},
        {{INT_MIN, 0}, {INT_MAX, 64}, 32},
        {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, -1},
    };
    for (const Case &c : cases) {
        Mask got = line(CreatePen(PS_SOLID, 1, kBlack), c.a, c.b);
        Mask want(64, 64);
        for (int x = 0; x < 64; ++x)
            want.at(x, c.minorAt < 0 ? x : c.minorAt) = 1;
        EXPECT_EQ(got.firstDifference(want), "");
    }
    // The line crosses the canvas near y = 4.5 and the pen reaches about 500000 pixels to either
    // side, so every pixel is covered.
    Mask wide = line(CreatePen(PS_SOLID, 1000000, kBlack), POINT{INT_MIN, 0}, POINT{INT_MAX, 9});
    EXPECT_EQ(wide.count(), 64 * 64);
}

TEST_F(Lines, CurrentPositionAndNullPen) {
    POINT previous{-1, -1};
    EXPECT_TRUE(MoveToEx(canvas.dc(), 5, 6, &previous));
    // MoveToEx hands back the position it replaces, here the (5, 6) set by the call before.
    EXPECT_TRUE(MoveToEx(canvas.dc(), 10, 10, &previous));
    EXPECT_EQ(previous.x, 5);
    EXPECT_EQ(previous.y, 6);
    EXPECT_TRUE(LineTo(canvas.dc(), 20, 10));
    EXPECT_TRUE(LineTo(canvas.dc(), 20, 30));
    // LineTo leaves the position at its end point even though that pixel is not drawn.
    MoveToEx(canvas.dc(), 0, 0, &previous);
    EXPECT_EQ(previous.x, 20);
    EXPECT_EQ(previous.y, 30);
    EXPECT_EQ(canvas.color(10, 10), kBlack);
    EXPECT_EQ(canvas.color(20, 10), kBlack) << "drawn by the second line";
    EXPECT_EQ(canvas.color(20, 30), kWhite);
    canvas.clear(kWhite);
    {
        Selected p(canvas.dc(), stock(NULL_PEN), false);
        EXPECT_TRUE(LineTo(canvas.dc(), 40, 40));
        const POINT pts[] = {{0, 0}, {60, 3}};
        EXPECT_TRUE(Polyline(canvas.dc(), pts, 2));
    }
    EXPECT_EQ(canvas.painted().count(), 0);
    LOGPEN lp{};
    // The assignment inside the argument yields lp, a named object whose address can be taken,
    // unlike that of a temporary.
    HPEN pen = CreatePenIndirect(&(lp = LOGPEN{PS_DASHDOT, POINT{3, 0}, kGreen}));
    ASSERT_NE(pen, nullptr);
    LOGPEN back{};
    // For a pen, GetObjectW returns the number of bytes written. A dash-dot style of width 3 must
    // read back as it was given.
    EXPECT_EQ(GetObjectW(pen, sizeof back, &back), int(sizeof back));
    EXPECT_EQ(back.lopnStyle, UINT(PS_DASHDOT));
    EXPECT_EQ(back.lopnWidth.x, 3);
    EXPECT_EQ(back.lopnColor, kGreen);
    DeleteObject(pen);
    // Style 7 is PS_USERSTYLE, which belongs to ExtCreatePen and is refused here.
    EXPECT_EQ(CreatePen(7, 1, 0), nullptr);
    EXPECT_EQ(CreatePen(-1, 1, 0), nullptr);
    EXPECT_EQ(CreatePenIndirect(nullptr), nullptr);
}

} // namespace
