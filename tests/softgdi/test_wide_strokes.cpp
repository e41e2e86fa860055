// Wide pens (segment bodies joined by round dots) and the flattened ellipse
// of a path, checked by their structure: direction independence, the dot's
// shape, joins that are exactly the dots, bounds around the segment, and
// the pixels the reference GDI paints for a few small cases.
#include "softgdi_test_support.h"

#include <cmath>

using namespace sgtest;

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr int kSize = 64;

class WideStrokes : public SoftgdiTest {
  protected:
    void SetUp() override {
        SoftgdiTest::SetUp();
        ASSERT_TRUE(surface_.ok());
    }

    // Paints with a black pen of `width` on white and returns the black pixels.
    template <class Draw> Ink paint(int width, Draw draw) {
        HDC dc = surface_.dc();
        surface_.fill(0x00FFFFFFu);
        HPEN pen = CreatePen(PS_SOLID, width, kBlack);
        HGDIOBJ old = SelectObject(dc, pen);
        draw(dc);
        SelectObject(dc, old);
        DeleteObject(pen);
        return pointsOf(surface_.ofColor(kBlack));
    }
    Ink line(int width, POINT a, POINT b) {
        return paint(width, [&](HDC dc) {
            MoveToEx(dc, a.x, a.y, nullptr);
            EXPECT_TRUE(LineTo(dc, b.x, b.y));
        });
    }
    Ink dot(int width, POINT c) { return line(width, c, c); }

    Canvas surface_{kSize, kSize, 32, {.fill = kWhite}};
};

double distanceToSegment(double px, double py, POINT a, POINT b) {
    const double ux = b.x - a.x, uy = b.y - a.y, len2 = ux * ux + uy * uy;
    double t = len2 > 0 ? ((px - a.x) * ux + (py - a.y) * uy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (a.x + t * ux), py - (a.y + t * uy));
}

// The dot of a pen is a disc on the integer grid: `width` rows and columns
// starting width/2 before the point, one span per row, symmetric under both
// mirrors and the diagonal, and between the discs of radius w/2 - 1 and w/2
// about its centre. Widths 3 and 6 are the dots the reference GDI paints.
TEST_F(WideStrokes, DotIsAGridDisc) {
    const POINT c{30, 31};
    for (int w = 2; w <= 21; ++w) {
        const Ink d = dot(w, c);
        const int lo = c.x - w / 2, top = c.y - w / 2;
        const double cx = lo + w / 2.0, cy = top + w / 2.0; // centre, pixel corners
        for (const auto &[x, y] : d) {
            EXPECT_TRUE(x >= lo && x < lo + w && y >= top && y < top + w) << w;
            EXPECT_TRUE(d.count({2 * lo + w - 1 - x, y}) && d.count({x, 2 * top + w - 1 - y}))
                << "mirror, width " << w << " at " << x << "," << y;
            EXPECT_TRUE(d.count({lo + (y - top), top + (x - lo)})) << "diagonal, width " << w;
            EXPECT_LE(std::hypot(x + 0.5 - cx, y + 0.5 - cy), w / 2.0) << w;
        }
        for (int y = top; y < top + w; ++y) {
            int first = -1, last = -1, n = 0;
            for (int x = lo; x < lo + w; ++x)
                if (d.count({x, y})) {
                    first = first < 0 ? x : first;
                    last = x;
                    ++n;
                }
            EXPECT_EQ(n, last - first + 1) << "one span, width " << w << " row " << y;
            for (int x = lo; x < lo + w; ++x)
                if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= w / 2.0 - 1) {
                    EXPECT_TRUE(d.count({x, y})) << w << " at " << x << "," << y;
                }
        }
    }
    const Ink plus{{30, 30}, {29, 31}, {30, 31}, {31, 31}, {30, 32}};
    EXPECT_EQ(dot(3, c), plus);
    const Ink six = dot(6, c);
    EXPECT_EQ(six.size(), 24u); // 6 x 6 less three pixels at each corner
    for (auto corner : {std::pair{27, 28}, {28, 28}, {27, 29}, {32, 28}, {32, 33}, {27, 33}})
        EXPECT_EQ(six.count(corner), 0u) << corner.first << "," << corner.second;
}

// A wide line has the same pixels drawn either way, holds both end dots,
// covers every pixel centre well inside the pen and nothing beyond its
// reach; an axis-aligned line's body covers exactly `width` rows.
TEST_F(WideStrokes, LinesAreDirectionFreeAndBounded) {
    std::mt19937 rng{23};
    std::uniform_int_distribution<int> coord(8, 55);
    for (int i = 0; i < 80; ++i) {
        const int w = 2 + i % 9;
        POINT a{coord(rng), coord(rng)}, b{coord(rng), coord(rng)};
        const Ink forward = line(w, a, b);
        EXPECT_EQ(forward, line(w, b, a)) << "case " << i;
        for (POINT end : {a, b})
            for (const auto &p : dot(w, end))
                EXPECT_TRUE(forward.count(p)) << "end dot, case " << i;
        // The body's whole-pixel offsets (a pixel more per component than the
        // exact perpendicular, corners sampled) reach at most 2.5 beyond w / 2.
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const double d = distanceToSegment(x + 0.5, y + 0.5, a, b);
                if (d <= w / 2.0 - 1.5) {
                    EXPECT_TRUE(forward.count({x, y})) << x << "," << y << " case " << i;
                }
                if (d > w / 2.0 + 2.5) {
                    EXPECT_FALSE(forward.count({x, y})) << x << "," << y << " case " << i;
                }
            }
    }
    for (int w = 2; w <= 9; ++w) {
        const Ink h = line(w, POINT{10, 30}, POINT{50, 30});
        for (int y = 0; y < kSize; ++y)
            EXPECT_EQ(h.count({30, y}) != 0, y >= 30 - w / 2 && y < 30 - w / 2 + w) << w;
        const Ink v = line(w, POINT{30, 50}, POINT{30, 10});
        for (int x = 0; x < kSize; ++x)
            EXPECT_EQ(v.count({x, 30}) != 0, x >= 30 - w / 2 && x < 30 - w / 2 + w) << w;
    }
}

// The reference GDI's pixels of a width-2 diagonal: four per row (the body's
// offsets are whole pixels, floor(|c|) + 1 of each component).
TEST_F(WideStrokes, DiagonalBodyOfTheReference) {
    const Ink d = line(2, POINT{5, 5}, POINT{20, 20});
    for (int y = 6; y <= 19; ++y)
        for (int x = 0; x < kSize; ++x)
            EXPECT_EQ(d.count({x, y}) != 0, x >= y - 2 && x <= y + 1) << x << "," << y;
}

// Joins are round: a polyline paints exactly the union of its segments, each
// drawn alone with its two end dots, closed figures included.
TEST_F(WideStrokes, PolylineJoinsAreTheDots) {
    std::mt19937 rng{5};
    std::uniform_int_distribution<int> coord(6, 57);
    for (int i = 0; i < 30; ++i) {
        const int w = 2 + i % 8, n = 3 + i % 4;
        std::vector<POINT> pts(static_cast<size_t>(n));
        for (POINT &p : pts)
            p = POINT{coord(rng), coord(rng)};
        Ink want;
        for (int k = 0; k + 1 < n; ++k)
            want = united(want, line(w, pts[size_t(k)], pts[size_t(k) + 1]));
        EXPECT_EQ(paint(w, [&](HDC dc) { EXPECT_TRUE(Polyline(dc, pts.data(), n)); }), want)
            << "case " << i;
        // A polygon's outline is the closed polyline: its pixels outside the
        // fill are the segments' pixels (the null brush paints nothing).
        want = united(want, line(w, pts.back(), pts.front()));
        const Ink outline = paint(w, [&](HDC dc) {
            HGDIOBJ old = SelectObject(dc, GetStockObject(NULL_BRUSH));
            EXPECT_TRUE(Polygon(dc, pts.data(), n));
            SelectObject(dc, old);
        });
        EXPECT_EQ(outline, want) << "case " << i;
    }
}

// A wide pen far outside the surface costs nothing and paints nothing; one
// reaching in paints only what it covers.
TEST_F(WideStrokes, FarPensStayClipped) {
    EXPECT_TRUE(line(1000, POINT{-100000, -100000}, POINT{-90000, -100000}).empty());
    const Ink big = dot(2000000000, POINT{0, 0});
    EXPECT_EQ(big.size(), size_t(kSize * kSize));
    // The end dot's widest rows (about row 10) just reach column 0.
    const Ink edge = line(21, POINT{-30, 10}, POINT{-10, 10});
    EXPECT_FALSE(edge.empty());
    for (const auto &[x, y] : edge) {
        EXPECT_EQ(x, 0);
        EXPECT_TRUE(edge.count({0, 20 - y})) << y;
        EXPECT_TRUE(y == 10 || edge.count({0, y < 10 ? y + 1 : y - 1})) << y;
    }
}

// Curved shapes with a wide pen: the pen strokes the thin outline's pixels,
// so every pixel of the thin shape is painted, each thin outline pixel
// carries the pen's dot, the brush paints the rest of the thin shape and
// nothing else, and drawing through a clip rectangle paints exactly the
// clipped part of the unclipped picture (the stroke is not cut short).
TEST_F(WideStrokes, CurvedShapesStrokeTheThinOutline) {
    HDC dc = surface_.dc();
    auto shapes = [](HDC d, int k) {
        switch (k) {
        case 0:
            return Ellipse(d, 6, 9, 57, 50);
        case 1:
            return RoundRect(d, 6, 9, 57, 50, 20, 14);
        default:
            return Pie(d, 6, 9, 57, 50, 60, 3, 2, 40);
        }
    };
    auto colours = [&](int w, int k, const RECT *clip) {
        HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
        HGDIOBJ old = SelectObject(dc, brush);
        if (clip) {
            HRGN region = CreateRectRgn(clip->left, clip->top, clip->right, clip->bottom);
            SelectClipRgn(dc, region);
            DeleteObject(region);
        }
        const Ink pen = paint(w, [&](HDC d) { EXPECT_TRUE(shapes(d, k)); });
        SelectClipRgn(dc, nullptr);
        SelectObject(dc, old);
        DeleteObject(brush);
        const Ink fill = pointsOf(surface_.ofColor(RGB(0, 0, 255)));
        return std::pair{pen, fill};
    };
    for (int k = 0; k < 3; ++k) {
        // The thin shape: its outline and its interior.
        const auto [thinPen, thinFill] = colours(1, k, nullptr);
        const Ink thin = united(thinPen, thinFill);
        for (int w : {2, 3, 6, 9}) {
            const auto [pen, fill] = colours(w, k, nullptr);
            for (const auto &p : thin)
                EXPECT_TRUE(pen.count(p) || fill.count(p)) << "shape " << k << " width " << w;
            for (const auto &p : fill)
                EXPECT_TRUE(thin.count(p)) << "brush outside, shape " << k << " width " << w;
            if (k < 2) {
                for (const auto &[x, y] : thinPen)
                    for (const auto &q : dot(w, POINT{x, y}))
                        EXPECT_TRUE(q.first < 0 || q.second < 0 || q.first >= kSize ||
                                    q.second >= kSize || pen.count(q))
                            << "dot of " << x << "," << y << " shape " << k;
            }
            const RECT clip{17, 4, 45, 30};
            const auto [cpen, cfill] = colours(w, k, &clip);
            auto inside = [&](const Ink &all) {
                Ink out;
                for (const auto &[x, y] : all)
                    if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom)
                        out.insert({x, y});
                return out;
            };
            EXPECT_EQ(cpen, inside(pen)) << "clipped pen, shape " << k << " width " << w;
            EXPECT_EQ(cfill, inside(fill)) << "clipped brush, shape " << k << " width " << w;
        }
    }
    // A pie's radii meet at the centre of its box, (6 + 57) / 2, (9 + 50) / 2.
    const Ink pie = paint(5, [&](HDC d) { EXPECT_TRUE(Pie(d, 6, 9, 57, 50, 60, 3, 2, 40)); });
    for (const auto &p : dot(5, POINT{31, 29}))
        EXPECT_TRUE(pie.count(p)) << p.first << "," << p.second;
}

// An ellipse in a path is its four Bezier quarters flattened on the pixel
// grid: for these boxes its region is what the reference GDI makes of it.
TEST_F(WideStrokes, PathEllipseOfTheReference) {
    struct Case {
        RECT box;
        std::vector<std::pair<int, int>> rows; // [x0, x1) per row from box.top + 1
    } cases[] = {
        {{6, 6, 13, 13}, {{7, 11}, {7, 12}, {6, 12}, {7, 12}, {7, 11}}},
        {{1, 1, 5, 9}, {{3, 4}, {2, 4}, {2, 4}, {1, 4}, {2, 4}, {3, 4}}},
    };
    HDC dc = surface_.dc();
    for (const Case &c : cases) {
        ASSERT_TRUE(BeginPath(dc));
        ASSERT_TRUE(Ellipse(dc, c.box.left, c.box.top, c.box.right, c.box.bottom));
        ASSERT_TRUE(EndPath(dc));
        HRGN region = PathToRegion(dc);
        ASSERT_NE(region, nullptr);
        for (int y = 0; y < 20; ++y) {
            const size_t k = size_t(y - c.box.top - 1);
            for (int x = 0; x < 20; ++x) {
                const bool want = y > c.box.top && k < c.rows.size() && x >= c.rows[k].first &&
                                  x < c.rows[k].second;
                EXPECT_EQ(PtInRegion(region, x, y) != FALSE, want)
                    << c.box.left << "," << c.box.top << " at " << x << "," << y;
            }
        }
        DeleteObject(region);
    }
}

} // namespace
