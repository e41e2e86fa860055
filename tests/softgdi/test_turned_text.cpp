// Glyph placement along a turned baseline: a run of one glyph steps by the
// same advance at every escapement that is a multiple of 90 degrees, and at
// other angles each glyph lands at that advance's exact offset truncated
// towards zero (as the reference GDI places them).
#include "softgdi_test_support.h"

#include <cmath>

using namespace sgtest;

namespace {

constexpr int kSize = 128;

class TurnedText : public SoftgdiTest {
  protected:
    void SetUp() override {
        SoftgdiTest::SetUp();
        ASSERT_TRUE(canvas_.ok());
    }

    // The top-left corners of the ink's 8-connected pieces, in drawing order
    // (sorted by distance from the reference point).
    std::vector<Point> pieces(int escapement, const char16_t *text, int n, int x, int y) {
        canvas_.fill(0x00FFFFFFu);
        HFONT font = CreateFontW(-14, 0, escapement, escapement, FW_NORMAL, 0, 0, 0,
                                 DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                 NONANTIALIASED_QUALITY, DEFAULT_PITCH, u"DejaVu Sans");
        HGDIOBJ old = SelectObject(dc_, font);
        SetBkMode(dc_, TRANSPARENT);
        EXPECT_TRUE(TextOutW(dc_, x, y, text, n));
        SelectObject(dc_, old);
        DeleteObject(font);
        const Ink ink = canvas_.ink();
        Ink seen;
        std::vector<Point> out;
        for (const Point &p : ink) {
            if (seen.count(p))
                continue;
            std::vector<Point> stack{p};
            seen.insert(p);
            Point corner = p;
            while (!stack.empty()) {
                const Point q = stack.back();
                stack.pop_back();
                corner = {std::min(corner.first, q.first), std::min(corner.second, q.second)};
                for (int dx = -1; dx <= 1; ++dx)
                    for (int dy = -1; dy <= 1; ++dy) {
                        const Point r{q.first + dx, q.second + dy};
                        if (ink.count(r) && !seen.count(r)) {
                            seen.insert(r);
                            stack.push_back(r);
                        }
                    }
            }
            out.push_back(corner);
        }
        std::sort(out.begin(), out.end(), [&](const Point &a, const Point &b) {
            return std::hypot(a.first - x, a.second - y) < std::hypot(b.first - x, b.second - y);
        });
        return out;
    }

    Canvas canvas_{kSize, kSize, 32, {.fill = kWhite}};
    HDC dc_ = canvas_.dc();
};

TEST_F(TurnedText, GlyphsStepByOneAdvanceAlongTheBaseline) {
    const char16_t *run = u"rrrrrrrr";
    // Upward, leftward and downward runs step by one and the same advance.
    const std::vector<Point> up = pieces(900, run, 8, 60, 120);
    ASSERT_EQ(up.size(), 8u);
    const int step = up[0].second - up[1].second;
    ASSERT_GT(step, 2);
    for (size_t k = 1; k < up.size(); ++k) {
        EXPECT_EQ(up[0].second - up[k].second, int(k) * step) << k;
        EXPECT_EQ(up[k].first, up[0].first) << k;
    }
    const std::vector<Point> left = pieces(1800, run, 8, 120, 60);
    const std::vector<Point> down = pieces(2700, run, 8, 60, 4);
    ASSERT_EQ(left.size(), 8u);
    ASSERT_EQ(down.size(), 8u);
    for (size_t k = 1; k < 8; ++k) {
        EXPECT_EQ(left[0].first - left[k].first, int(k) * step) << k;
        EXPECT_EQ(down[k].second - down[0].second, int(k) * step) << k;
    }
    // At 45 degrees glyph k lies at trunc(k step cos), trunc(k step sin)
    // from the first: every glyph has the same image, so their corners move
    // by exactly those offsets.
    const std::vector<Point> slant = pieces(450, run, 8, 20, 108);
    ASSERT_EQ(slant.size(), 8u);
    const double c = std::cos(450 * (M_PI / 1800.0)), s = std::sin(450 * (M_PI / 1800.0));
    for (size_t k = 1; k < 8; ++k) {
        const double along = double(int(k) * step);
        EXPECT_EQ(slant[k].first - slant[0].first, int(along * c)) << k;
        EXPECT_EQ(slant[0].second - slant[k].second, int(along * s)) << k;
    }
}

} // namespace
