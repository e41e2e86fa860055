// Filled shapes: Rectangle, Ellipse, RoundRect, Pie and Polygon with and
// without a pen, wide and inside-frame pens, brushes and clipping.
#include "softgdi_test_support.h"

#include <algorithm>
#include <cmath>
#include <functional>

using namespace sgtest;

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0), kRed = RGB(255, 0, 0);

Mask rectMask(int w, int h, RECT rc) {
    Mask m(w, h);
    for (int y = std::max<LONG>(0, rc.top); y < std::min<LONG>(h, rc.bottom); ++y)
        for (int x = std::max<LONG>(0, rc.left); x < std::min<LONG>(w, rc.right); ++x)
            m.at(x, y) = 1;
    return m;
}

Mask minus(const Mask &a, const Mask &b) {
    Mask m = a;
    for (size_t i = 0; i < m.on.size(); ++i)
        m.on[i] = a.on[i] && !b.on[i];
    return m;
}

// The pixels whose centres lie in the ellipse inscribed in the box (the area
// a wide pen's band is cut from).
Mask ellipseMask(int w, int h, RECT box, int ox = 0, int oy = 0) {
    Mask m(w, h, ox, oy);
    const int64_t a = int64_t(box.right) - box.left, hh = int64_t(box.bottom) - box.top;
    for (int y = oy; y < oy + h; ++y)
        for (int x = ox; x < ox + w; ++x) {
            const int64_t X = 2 * int64_t(x) + 1 - box.left - box.right,
                          Y = 2 * int64_t(y) + 1 - box.top - box.bottom;
            m.at(x, y) = a > 0 && hh > 0 && X * X * hh * hh + Y * Y * a * a <= a * a * hh * hh;
        }
    return m;
}

// The pixels Ellipse covers for `box` with a thin pen (pen or null pen).
Mask drawnEllipse(RECT box, bool pen = true) {
    Canvas c{64, 48, 32, {.fill = kWhite}};
    Selected p(c.dc(), pen ? HGDIOBJ(CreatePen(PS_SOLID, 1, kBlack)) : stock(NULL_PEN), pen);
    Selected b(c.dc(), stock(BLACK_BRUSH), false);
    Ellipse(c.dc(), box.left, box.top, box.right, box.bottom);
    return c.painted();
}

// The thin outline of Ellipse over `box` (pen, no brush).
Mask thinOutline(RECT box) {
    Canvas c{64, 48, 32, {.fill = kWhite}};
    Selected p(c.dc(), CreatePen(PS_SOLID, 1, kBlack));
    Selected b(c.dc(), stock(NULL_BRUSH), false);
    Ellipse(c.dc(), box.left, box.top, box.right, box.bottom);
    return c.painted();
}

// Whether pixel x, y lies within 1.5 pixels of the ray from (cx, cy) in the
// direction (dx, dy) (+x when zero) or within 2.5 pixels of (cx, cy), where
// a pie's radii meet at its centre pixel.
bool nearCentreRay(int x, int y, double cx, double cy, double dx, double dy) {
    const double px = x + 0.5 - cx, py = y + 0.5 - cy;
    if (std::hypot(px, py) < 2.5)
        return true;
    if (std::hypot(dx, dy) < 1e-9)
        dx = 1, dy = 0;
    const double len = std::hypot(dx, dy);
    return (px * dx + py * dy) / len > 0 && std::fabs(px * dy - py * dx) / len < 1.5;
}

class Shapes : public SoftgdiTest {
  protected:
    Canvas canvas{64, 48, 32, {.fill = kWhite}};
    HBRUSH red = CreateSolidBrush(kRed);
    ~Shapes() override { DeleteObject(red); }
    // Draws with a pen (null: the stock NULL_PEN) and the red brush.
    template <class Draw> void draw(HPEN pen, Draw d) {
        canvas.clear(kWhite);
        Selected p(canvas.dc(), pen ? HGDIOBJ(pen) : stock(NULL_PEN), pen != nullptr);
        Selected b(canvas.dc(), red, false);
        d(canvas.dc());
    }
};

// Rectangle(10, 8, 40, 30): the outline and the interior for each pen, as
// the rectangles they must fill exactly, except that a wide pen's round
// joins leave out pixels in the outer corners (within the pen's width of
// the corner both ways), the corner pixel itself from a width of 3 on.
TEST_F(Shapes, RectanglePens) {
    struct Case {
        const char *name;
        int style, width;  // style -1: NULL_PEN
        RECT outer, inner; // black = outer - inner, red = inner
    } cases[] = {
        {"1-pixel pen", PS_SOLID, 1, {10, 8, 40, 30}, {11, 9, 39, 29}},
        {"width 0", PS_SOLID, 0, {10, 8, 40, 30}, {11, 9, 39, 29}},
        {"null pen: one pixel less", -1, 0, {0, 0, 0, 0}, {10, 8, 39, 29}},
        {"wide pen centred on the outline", PS_SOLID, 5, {8, 6, 42, 32}, {13, 11, 37, 27}},
        // An even width reaches one pixel less beyond the right and bottom.
        {"even wide pen", PS_SOLID, 4, {8, 6, 41, 31}, {12, 10, 37, 27}},
        {"inside frame", PS_INSIDEFRAME, 5, {10, 8, 40, 30}, {15, 13, 35, 25}},
        {"wide dashed pen is solid", PS_DASH, 3, {9, 7, 41, 31}, {12, 10, 38, 28}},
    };
    for (const Case &c : cases) {
        for (bool reversed : {false, true}) {
            draw(c.style < 0 ? nullptr : CreatePen(c.style, c.width, kBlack), [&](HDC dc) {
                EXPECT_TRUE(reversed ? Rectangle(dc, 40, 30, 10, 8) : Rectangle(dc, 10, 8, 40, 30));
            });
            Mask black = minus(rectMask(64, 48, c.outer), rectMask(64, 48, c.inner));
            const Mask got = canvas.ofColor(kBlack);
            if (c.width < 2) {
                EXPECT_EQ(got.firstDifference(black), "") << c.name;
            } else {
                const RECT &o = c.outer;
                const int w = c.width;
                EXPECT_EQ(got.countOutside(black), 0) << c.name;
                for (int y = o.top; y < o.bottom; ++y)
                    for (int x = o.left; x < o.right; ++x) {
                        const bool corner = (x < o.left + w || x >= o.right - w) &&
                                            (y < o.top + w || y >= o.bottom - w);
                        if (black.get(x, y) && !got.get(x, y)) {
                            EXPECT_TRUE(corner) << c.name << " at " << x << "," << y;
                        }
                    }
                if (w >= 3) {
                    for (POINT p : {POINT{o.left, o.top}, POINT{o.right - 1, o.top},
                                    POINT{o.left, o.bottom - 1}, POINT{o.right - 1, o.bottom - 1}})
                        EXPECT_FALSE(got.get(p.x, p.y)) << c.name << " corner " << p.x;
                }
            }
            EXPECT_EQ(canvas.ofColor(kRed).firstDifference(rectMask(64, 48, c.inner)), "")
                << c.name;
        }
    }
}

// A thin ellipse is stepped pixel by pixel (ellipse_steps.cpp). In doubled
// coordinates about the box centre, with A = width - 1, H = height - 1 and
// F(X, Y) = H^2 X^2 + A^2 Y^2 - A^2 H^2, the steps run from the right end of
// the middle row (X = A, Y = H % 2) towards the top, each to whichever of
// the pixels left, up and diagonally left and up has the smallest |F|, until
// the middle column (X = A % 2); an even width's middle pair then goes on up
// while F(1, Y) < 0. The rows below are the area so enclosed:
// - 9 x 3 (F = 4X^2 + 64Y^2 - 256): from (8, 0) left to (6, 0) (F -112, the
//   diagonal's 144), diagonally to (4, 2) (64 against -192 and 144), left to
//   (0, 2): the top row is 5 pixels (the pixel centres in the ellipse of the
//   box would give 7);
// - 7 x 5 (F = 16X^2 + 36Y^2 - 576): up to (6, 2) (144 against -176), left to
//   (4, 2), diagonally to (2, 4) (64), left to (0, 4): rows of 3, 7, 7, 7, 3;
// - 6 x 6 (F = 25X^2 + 25Y^2 - 625): from (5, 1) diagonally to (3, 3) (-175
//   against 225) and to (1, 5) (25): rows of 2, 4, 6, 6, 4, 2;
// - 3 x 9 (F = 64X^2 + 4Y^2 - 256): up from (2, 0) to (2, 2) (16) and (2, 4)
//   (64), then diagonally to (0, 6) (-112 against 144): there the steps end,
//   so the top and bottom rows stay empty;
// - 4 x 13 (F = 144X^2 + 9Y^2 - 1296): up to (3, 6), diagonally to (1, 8);
//   the middle pair goes on to Y = 10 (F -252) but not to 12 (F 144);
// - boxes one or two pixels wide are filled whole, except a single pixel,
//   which is not drawn at all.
// The pen paints the area's boundary pixels (a 4-neighbour outside), the
// brush the rest; without a pen the brush fills the whole area, or for a
// box one or two pixels wide or high the box less its right and bottom edge.
TEST_F(Shapes, ThinEllipseSteps) {
    struct Case {
        int w, h;
        std::vector<const char *> rows;
    } cases[] = {
        {9, 3, {"..#####..", "#########", "..#####.."}},
        {7, 5, {"..###..", "#######", "#######", "#######", "..###.."}},
        {6, 6, {"..##..", ".####.", "######", "######", ".####.", "..##.."}},
        {3, 9, {"...", ".#.", "###", "###", "###", "###", "###", ".#.", "..."}},
        {4,
         13,
         {"....", ".##.", ".##.", "####", "####", "####", "####", "####", "####", "####", ".##.",
          ".##.", "...."}},
        {2, 4, {"##", "##", "##", "##"}},
        {1, 4, {"#", "#", "#", "#"}},
        {1, 1, {"."}},
    };
    const int left = 5, top = 4;
    for (const Case &c : cases) {
        Mask area(64, 48);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                area.at(left + x, top + y) = c.rows[size_t(y)][x] == '#';
        Mask edge(64, 48);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                edge.at(x, y) = area.get(x, y) && !(area.get(x - 1, y) && area.get(x + 1, y) &&
                                                    area.get(x, y - 1) && area.get(x, y + 1));
        const std::string name = std::to_string(c.w) + "x" + std::to_string(c.h);
        for (bool reversed : {false, true}) {
            draw(CreatePen(PS_SOLID, 1, kBlack), [&](HDC dc) {
                EXPECT_EQ(reversed ? Ellipse(dc, left + c.w, top + c.h, left, top)
                                   : Ellipse(dc, left, top, left + c.w, top + c.h),
                          TRUE);
            });
            EXPECT_EQ(canvas.ofColor(kBlack).firstDifference(edge), "") << name;
            EXPECT_EQ(canvas.ofColor(kRed).firstDifference(minus(area, edge)), "") << name;
        }
        // The elliptic region of the box one pixel wider and taller is that
        // area (a region leaves its box's right and bottom edge out), also
        // where the drawn single pixel is left out.
        HRGN region = CreateEllipticRgn(left, top, left + c.w + 1, top + c.h + 1);
        Mask regionArea = regionMask(region, 64, 48);
        DeleteObject(region);
        if (c.w * c.h == 1) {
            EXPECT_EQ(regionArea.count(), 1);
        } else {
            EXPECT_EQ(regionArea.firstDifference(area), "") << name;
        }
        draw(nullptr, [&](HDC dc) { Ellipse(dc, left, top, left + c.w, top + c.h); });
        const Mask filled =
            c.w <= 2 ? rectMask(64, 48, {left, top, left + c.w - 1, top + c.h - 1}) : area;
        EXPECT_EQ(canvas.ofColor(kRed).firstDifference(filled), "") << name;
        EXPECT_EQ(canvas.ofColor(kBlack).count(), 0) << name;
    }
    // A box cut by the canvas edge: the outline is the boundary of the whole
    // ellipse, so the cut rows show no outline along the edge.
    draw(CreatePen(PS_SOLID, 1, kBlack), [&](HDC dc) { Ellipse(dc, -20, -5, 30, 20); });
    EXPECT_EQ(canvas.ofColor(kBlack).get(0, 0), false);
    EXPECT_EQ(canvas.color(0, 0), kRed);
    // Boxes too large to step (one stepped just within the limit, one beyond
    // it, taking the elliptic area) paint the visible part at once: here the
    // canvas lies well inside both, so it is all brush.
    for (int half : {32000, 2000000000}) {
        draw(CreatePen(PS_SOLID, 1, kBlack),
             [&](HDC dc) { EXPECT_TRUE(Ellipse(dc, 32 - half, 24 - half, 32 + half, 24 + half)); });
        EXPECT_EQ(canvas.ofColor(kRed).count(), 64 * 48) << half;
    }
}

// A wide pen strokes the thin outline (its pixels joined as a polyline, see
// test_wide_strokes.cpp): the ellipse of the box is painted whole, the pen
// reaches about width/2 beyond it (by (width-1)/2 on the right and bottom)
// and the brush keeps inside it, about width/2 in. PS_INSIDEFRAME keeps the
// whole figure inside the box.
TEST_F(Shapes, WideAndInsideFramePens) {
    const RECT box{12, 8, 52, 40};
    for (int width : {2, 3, 6, 7}) {
        const int g = width / 2, e = (width - 1) / 2;
        draw(CreatePen(PS_SOLID, width, kBlack),
             [&](HDC dc) { Ellipse(dc, box.left, box.top, box.right, box.bottom); });
        RECT grown{box.left - g, box.top - g, box.right + e, box.bottom + e};
        RECT inner{grown.left + width, grown.top + width, grown.right - width,
                   grown.bottom - width};
        const RECT reach{grown.left - 2, grown.top - 2, grown.right + 2, grown.bottom + 2};
        const RECT core{inner.left + 2, inner.top + 2, inner.right - 2, inner.bottom - 2};
        EXPECT_EQ(ellipseMask(64, 48, box).countOutside(canvas.painted()), 0) << width;
        EXPECT_EQ(canvas.painted().countOutside(ellipseMask(64, 48, reach)), 0) << width;
        EXPECT_EQ(canvas.ofColor(kRed).countOutside(ellipseMask(64, 48, box)), 0) << width;
        EXPECT_EQ(ellipseMask(64, 48, core).countOutside(canvas.ofColor(kRed)), 0) << width;
        EXPECT_GT(canvas.painted().countOutside(ellipseMask(64, 48, box)), 0) << width;

        RECT inset{box.left + width, box.top + width, box.right - width, box.bottom - width};
        auto checkInside = [&](const char *shape, Mask area) {
            EXPECT_EQ(canvas.painted().firstDifference(area), "") << shape << " " << width;
            EXPECT_EQ(canvas.painted().countOutside(rectMask(64, 48, box)), 0) << shape;
        };
        draw(CreatePen(PS_INSIDEFRAME, width, kBlack),
             [&](HDC dc) { Ellipse(dc, box.left, box.top, box.right, box.bottom); });
        checkInside("ellipse", ellipseMask(64, 48, box));
        EXPECT_EQ(canvas.ofColor(kRed).firstDifference(ellipseMask(64, 48, inset)), "");
        draw(CreatePen(PS_INSIDEFRAME, width, kBlack),
             [&](HDC dc) { RoundRect(dc, box.left, box.top, box.right, box.bottom, 16, 12); });
        checkInside("round rect", canvas.painted());
        draw(CreatePen(PS_INSIDEFRAME, width, kBlack), [&](HDC dc) {
            Pie(dc, box.left, box.top, box.right, box.bottom, box.right, box.top, box.left,
                box.bottom);
        });
        checkInside("pie", canvas.painted());
    }
}

// RoundRect lies between the rectangle and the ellipse of its box: square
// corners give the rectangle, corners as large as the box give the ellipse,
// and any corner gives a convex, mirror-symmetric figure inside the box.
TEST_F(Shapes, RoundRectBetweenRectangleAndEllipse) {
    const RECT box{6, 5, 57, 42};
    struct Corner {
        int w, h;
    } corners[] = {{0, 0}, {1, 1}, {8, 8}, {20, 6}, {-20, -6}, {51, 37}, {500, 500}};
    for (bool pen : {false, true}) {
        auto drawWith = [&](auto d) {
            draw(pen ? CreatePen(PS_SOLID, 1, kBlack) : nullptr, d);
            return canvas.painted();
        };
        Mask rect =
            drawWith([&](HDC dc) { Rectangle(dc, box.left, box.top, box.right, box.bottom); });
        Mask oval =
            drawWith([&](HDC dc) { Ellipse(dc, box.left, box.top, box.right, box.bottom); });
        for (const Corner &c : corners) {
            Mask rr = drawWith([&](HDC dc) {
                EXPECT_TRUE(RoundRect(dc, box.left, box.top, box.right, box.bottom, c.w, c.h));
            });
            if (c.w == 0 || c.w == 1) {
                EXPECT_EQ(rr.firstDifference(rect), "") << c.w;
            }
            // Without a pen an ellipse fills its whole stepped area, a rounded
            // rectangle its box less the right and bottom edge, so only the
            // thin pen's figures nest.
            if (pen && c.w >= 51) {
                EXPECT_EQ(rr.firstDifference(oval), "") << c.w;
            }
            if (pen) {
                EXPECT_EQ(oval.countOutside(rr), 0) << "ellipse inside the round rect " << c.w;
            }
            EXPECT_EQ(rr.countOutside(rect), 0) << c.w;
            const int right = pen ? box.right : box.right - 1,
                      bottom = pen ? box.bottom : box.bottom - 1;
            for (int y = box.top; y < bottom; ++y) {
                int changes = 0;
                for (int x = box.left - 1; x <= right; ++x)
                    changes += rr.get(x, y) != rr.get(x + 1, y);
                EXPECT_EQ(changes, 2) << "row " << y << " corner " << c.w;
                for (int x = box.left; x < right; ++x)
                    ASSERT_EQ(rr.get(x, y), rr.get(box.left + right - 1 - x, y));
            }
        }
    }
}

// Pies sweep counter-clockwise on the screen from the start ray to the end
// ray. The four quarters of an ellipse do not overlap with the null pen and
// lie in the ellipse; with a pen their outlines and interiors together cover
// exactly the ellipse.
TEST_F(Shapes, PieQuartersPartitionTheEllipse) {
    const RECT box{8, 4, 56, 44};
    const POINT top{32, 0}, left{0, 24}, bottom{32, 48}, right{64, 24};
    const POINT quarters[4][2] = {{top, left}, {left, bottom}, {bottom, right}, {right, top}};
    for (bool withPen : {false, true}) {
        Mask all(64, 48);
        long sum = 0;
        for (const auto &q : quarters) {
            draw(withPen ? CreatePen(PS_SOLID, 1, kBlack) : nullptr, [&](HDC dc) {
                EXPECT_TRUE(Pie(dc, box.left, box.top, box.right, box.bottom, q[0].x, q[0].y,
                                q[1].x, q[1].y));
            });
            Mask m = canvas.painted();
            sum += m.count();
            for (size_t i = 0; i < m.on.size(); ++i)
                all.on[i] = all.on[i] || m.on[i];
        }
        if (withPen) {
            EXPECT_EQ(all.firstDifference(drawnEllipse(box, true)), "");
        } else {
            EXPECT_EQ(sum, all.count()) << "quarters overlap";
            EXPECT_EQ(all.countOutside(drawnEllipse(box, false)), 0);
        }
    }
    // The first quarter (top to left) lies in the top-left quarter of the box.
    draw(CreatePen(PS_SOLID, 1, kBlack), [&](HDC dc) {
        Pie(dc, box.left, box.top, box.right, box.bottom, top.x, top.y, left.x, left.y);
    });
    Mask m = canvas.painted();
    EXPECT_GT(m.count(), 300);
    EXPECT_EQ(m.countOutside(rectMask(64, 48, RECT{box.left, box.top, 33, 25})), 0);
    // The radii meet at the centre of the box, (8 + 56) / 2, (4 + 44) / 2.
    EXPECT_TRUE(canvas.color(32, 24) == kBlack) << "the radii meet at the centre";
    // Start and end on one ray: the polygon of the whole thin outline, which
    // holds every pixel of the ellipse inside that outline.
    draw(nullptr,
         [&](HDC dc) { Pie(dc, box.left, box.top, box.right, box.bottom, 60, 20, 61, 20); });
    const Mask whole = canvas.painted(), ellipse = drawnEllipse(box, false);
    EXPECT_EQ(whole.countOutside(ellipse), 0);
    Mask inside = minus(ellipse, thinOutline(box));
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            if (nearCentreRay(x, y, 32, 24, 28, -4))
                inside.at(x, y) = 0; // the radius runs there, the slit of the polygon
    EXPECT_EQ(inside.countOutside(whole), 0);
}

// Random pies against a per-pixel model: the pixels of the ellipse (as
// Ellipse fills it without a pen) whose centres' direction from the centre
// lies counter-clockwise (on the screen) from the start ray and before the
// end ray. The radii run to the arc's end pixels, within a pixel of the rays,
// and the brush's polygon runs through the outline's pixels (ThinPieArcEnds
// holds their rule): pixels near a ray or on the thin outline are left out,
// and so are small boxes and narrow sectors, whose arc may hold no pixel.
TEST_F(Shapes, PiesMatchAngleModel) {
    std::mt19937 rng{3};
    std::uniform_int_distribution<int> coord(-10, 74);
    for (int i = 0; i < 60; ++i) {
        RECT box{coord(rng), coord(rng), coord(rng), coord(rng)};
        const POINT start{coord(rng), coord(rng)}, end{coord(rng), coord(rng)};
        draw(nullptr, [&](HDC dc) {
            Pie(dc, box.left, box.top, box.right, box.bottom, start.x, start.y, end.x, end.y);
        });
        const int l = std::min(box.left, box.right), r = std::max(box.left, box.right);
        const int t = std::min(box.top, box.bottom), b = std::max(box.top, box.bottom);
        const double cx = (l + r) / 2.0, cy = (t + b) / 2.0, pi = 3.14159265358979323846;
        // The rays' directions are taken from the centre pixel.
        const int px = (l + r) / 2 - ((l + r) % 2 < 0), py = (t + b) / 2 - ((t + b) % 2 < 0);
        auto angle = [&](double x, double y) { return std::atan2(-(y - cy), x - cx); };
        auto rayAngle = [&](POINT q) {
            return q.x == px && q.y == py ? 0.0 : std::atan2(-double(q.y - py), double(q.x - px));
        };
        auto ccw = [&](double a) { return std::fmod(a - rayAngle(start) + 4 * pi, 2 * pi); };
        const double sweep = ccw(rayAngle(end));
        if (r - l < 8 || b - t < 8 || (sweep > 1e-12 && sweep < 0.35))
            continue; // a narrow sector may hold no pixel position: the arc then runs round
        Mask area = drawnEllipse(box, false);
        Mask got = canvas.painted();
        const Mask ring = thinOutline(RECT{l, t, r, b});
        auto nearRay = [&](int x, int y, POINT q) {
            return nearCentreRay(x, y, cx, cy, q.x - px, q.y - py);
        };
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                const double a = ccw(angle(x + 0.5, y + 0.5));
                if (nearRay(x, y, start) || nearRay(x, y, end) || ring.get(x, y))
                    continue;
                const bool in = area.get(x, y) && (sweep < 1e-12 || a < sweep);
                ASSERT_EQ(got.get(x, y), in)
                    << "(" << x << ", " << y << ") case " << i << " box " << box.left << ","
                    << box.top << "," << box.right << "," << box.bottom << " " << start.x << ","
                    << start.y << " " << end.x << "," << end.y;
            }
    }
}

// Where a thin pie's arc ends. A pixel's position is its offset from the
// centre pixel C = ((left + right) / 2, (top + bottom) / 2), rounded down,
// moved one pixel towards C on an axis of even extent when the pixel lies
// left of (above) C; a ray is the given point less C. The arc runs
// counter-clockwise along the thin ellipse's outline from the first pixel
// whose position lies past the start ray to the last whose position lies
// before the end ray; a position on a ray lies past it when the ray points
// up (or along -x), before it when the ray points down; a start ray along +x
// starts the arc at the upper (or only) middle pixel of the right side. The
// radii run from the last pixel to C and from C to the first, the brush
// fills the polygon of the arc's pixels and C (with the null pen too).
TEST_F(Shapes, ThinPieArcEnds) {
    struct Case {
        RECT box;
        POINT start, end, first, last;
    } cases[] = {
        // 36 x 32, C (22, 21). Start along +x: (39, 20), at (17, 0). End straight
        // up: (22, 5) at (0, -15) lies on the ray, so past it; (23, 5) at
        // (1, -15) is the last before it.
        {{4, 5, 40, 37}, {62, 21}, {22, -19}, {39, 20}, {23, 5}},
        // Start straight up: (22, 5) is the first past it. End along -x:
        // (4, 20) and (4, 21) sit at (-17, 0), on the ray, past it; (4, 19) at
        // (-17, -1) is before it.
        {{4, 5, 40, 37}, {22, -19}, {-18, 21}, {22, 5}, {4, 19}},
        // Start ray (39, -10): (38, 16) at (16, -4) lies before it although its
        // centre lies past it; (38, 15) at (16, -5) is the first past. End ray
        // (18, -36): (29, 7) at (7, -13) before, (28, 6) at (6, -14) past.
        {{4, 5, 40, 37}, {61, 11}, {40, -15}, {38, 15}, {29, 7}},
        // 43 x 37, C (24, 22): positions are plain offsets. Start ray (-20, 5)
        // points down: (4, 27) at (-20, 5) lies on it, before; the arc starts
        // at (4, 28). End along +x: the last pixel on it, (45, 22).
        {{3, 4, 46, 41}, {4, 27}, {44, 22}, {4, 28}, {45, 22}},
        // 29 x 18, C (16, 12), even height only. Start straight down: (16, 20)
        // at (0, 8) lies on it, before; the first is (17, 20) at (1, 8). End ray
        // (20, -10) points up: (26, 6) at (10, -5) lies on it, past; the last is
        // (27, 6) at (11, -5).
        {{2, 3, 31, 21}, {16, 30}, {36, 2}, {17, 20}, {27, 6}},
    };
    for (const Case &c : cases) {
        const RECT &box = c.box;
        const POINT centre{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
        draw(CreatePen(PS_SOLID, 1, kBlack), [&](HDC dc) {
            EXPECT_TRUE(Pie(dc, box.left, box.top, box.right, box.bottom, c.start.x, c.start.y,
                            c.end.x, c.end.y));
        });
        const Mask outline = canvas.ofColor(kBlack), fill = canvas.ofColor(kRed);
        // The expected arc: the ellipse's outline pixels from first to last,
        // counter-clockwise about the box centre.
        const Mask ring = thinOutline(box);
        std::vector<POINT> ringPixels;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                if (ring.get(x, y))
                    ringPixels.push_back(POINT{x, y});
        auto turn = [&](POINT q) {
            const double a = std::atan2(-(2.0 * q.y + 1 - box.top - box.bottom),
                                        2.0 * q.x + 1 - box.left - box.right);
            return a < 0 ? a + 2 * 3.14159265358979323846 : a;
        };
        std::sort(ringPixels.begin(), ringPixels.end(),
                  [&](POINT a, POINT b) { return turn(a) < turn(b); });
        auto at = [&](POINT q) {
            return size_t(std::find_if(ringPixels.begin(), ringPixels.end(),
                                       [&](POINT r) { return r.x == q.x && r.y == q.y; }) -
                          ringPixels.begin());
        };
        const size_t i0 = at(c.first), i1 = at(c.last), n = ringPixels.size();
        ASSERT_LT(i0, n);
        ASSERT_LT(i1, n);
        std::vector<POINT> polygon;
        for (size_t k = 0; k <= (i1 + n - i0) % n; ++k)
            polygon.push_back(ringPixels[(i0 + k) % n]);
        const std::vector<POINT> arcPixels = polygon;
        polygon.push_back(centre);
        // The radii: the polyline last - C - first (first lies on the arc).
        const POINT radii[3] = {c.last, centre, c.first};
        draw(CreatePen(PS_SOLID, 1, kBlack), [&](HDC dc) { EXPECT_TRUE(Polyline(dc, radii, 3)); });
        Mask expected = canvas.ofColor(kBlack);
        for (POINT q : arcPixels)
            expected.at(q.x, q.y) = 1;
        EXPECT_EQ(outline.firstDifference(expected), "") << box.left << "," << box.top;
        draw(nullptr,
             [&](HDC dc) { EXPECT_TRUE(Polygon(dc, polygon.data(), int(polygon.size()))); });
        const Mask polygonFill = canvas.ofColor(kRed);
        EXPECT_EQ(fill.firstDifference(minus(polygonFill, expected)), "")
            << box.left << "," << box.top;
        // Without a pen the brush fills that polygon whole.
        draw(nullptr, [&](HDC dc) {
            EXPECT_TRUE(Pie(dc, box.left, box.top, box.right, box.bottom, c.start.x, c.start.y,
                            c.end.x, c.end.y));
        });
        EXPECT_EQ(canvas.ofColor(kRed).firstDifference(polygonFill), "")
            << box.left << "," << box.top;
    }
    // Both rays along +x with an odd height: the whole outline and the radius.
    const RECT box{3, 4, 46, 41};
    draw(CreatePen(PS_SOLID, 1, kBlack),
         [&](HDC dc) { EXPECT_TRUE(Pie(dc, 3, 4, 46, 41, 60, 22, 50, 22)); });
    const Mask whole = canvas.ofColor(kBlack);
    Mask expected = thinOutline(box);
    for (int x = 24; x <= 45; ++x)
        expected.at(x, 22) = 1;
    EXPECT_EQ(whole.firstDifference(expected), "");
}

// Triangles of a jittered grid, or a fan, drawn one by one with Polygon
// paint every pixel of the rectangle they tile exactly once, in both fill
// modes.
TEST_F(Shapes, PolygonTilingPaintsEachPixelOnce) {
    const int w = 60, h = 42;
    for (int seed = 0; seed < 8; ++seed) {
        for (int mode : {ALTERNATE, WINDING}) {
            std::vector<int> count(size_t(64 * 48), 0);
            for (Triangle &tri : triangleTiling(seed, w, h)) {
                draw(nullptr, [&](HDC dc) {
                    SetPolyFillMode(dc, mode);
                    EXPECT_TRUE(Polygon(dc, tri.data(), 3));
                });
                Mask m = canvas.painted();
                for (size_t k = 0; k < m.on.size(); ++k)
                    count[k] += m.on[k];
            }
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 64; ++x)
                    ASSERT_EQ(count[size_t(y * 64 + x)], (x < w && y < h) ? 1 : 0)
                        << "(" << x << ", " << y << ") seed " << seed;
        }
    }
}

// A polygon's outline is the closed polyline of its points (so it reaches
// the right and bottom points), its fill the polygon region inside it.
TEST_F(Shapes, PolygonOutlineIsClosedPolyline) {
    const POINT pts[] = {{5, 5}, {50, 9}, {40, 40}, {20, 30}, {8, 44}};
    draw(CreatePen(PS_SOLID, 1, kBlack), [&](HDC dc) { EXPECT_TRUE(Polygon(dc, pts, 5)); });
    Mask outline = canvas.ofColor(kBlack), fill = canvas.ofColor(kRed);
    POINT closed[6];
    std::copy(pts, pts + 5, closed);
    closed[5] = pts[0];
    draw(CreatePen(PS_SOLID, 1, kBlack), [&](HDC dc) { EXPECT_TRUE(Polyline(dc, closed, 6)); });
    EXPECT_EQ(outline.firstDifference(canvas.ofColor(kBlack)), "");
    HRGN r = CreatePolygonRgn(pts, 5, ALTERNATE);
    Mask region = regionMask(r, 64, 48);
    DeleteObject(r);
    EXPECT_EQ(fill.firstDifference(minus(region, outline)), "");
    EXPECT_TRUE(outline.get(50, 9) && outline.get(8, 44));
}

// Interiors go through the brush machinery: an ellipse with a hatched brush
// and the null pen paints, on its pixels, exactly what FillRgn paints there
// with that brush, and nothing elsewhere.
TEST_F(Shapes, InteriorUsesTheDcBrush) {
    const RECT box{3, 2, 60, 45};
    for (int mode : {OPAQUE, TRANSPARENT}) {
        for (int hatch : {HS_CROSS, HS_BDIAGONAL}) {
            HBRUSH brush = CreateHatchBrush(hatch, RGB(0, 0, 255));
            canvas.clear(kWhite);
            SetBkMode(canvas.dc(), mode);
            SetBkColor(canvas.dc(), RGB(0, 255, 0));
            {
                Selected p(canvas.dc(), stock(NULL_PEN), false);
                Selected b(canvas.dc(), brush, false);
                Ellipse(canvas.dc(), box.left, box.top, box.right, box.bottom);
            }
            std::vector<COLORREF> shape;
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 64; ++x)
                    shape.push_back(canvas.color(x, y));
            const Mask area = drawnEllipse(box, false);
            canvas.clear(kWhite);
            HRGN r = CreateRectRgn(box.left, box.top, box.right, box.bottom);
            FillRgn(canvas.dc(), r, brush);
            DeleteObject(r);
            size_t differ = 0, blue = 0;
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 64; ++x) {
                    const COLORREF want = area.get(x, y) ? canvas.color(x, y) : kWhite;
                    differ += shape[size_t(y * 64 + x)] != want;
                    blue += want == RGB(0, 0, 255);
                }
            EXPECT_EQ(differ, 0u) << hatch << " mode " << mode;
            EXPECT_GT(blue, 100u);
            DeleteObject(brush);
        }
    }
    SetBkMode(canvas.dc(), OPAQUE);
}

// Drawing through a complex clip region touches no pixel outside it, and
// GetClipBox reports the region's box and type.
TEST_F(Shapes, ClippedDrawingStaysInsideTheClip) {
    HRGN clip = CreateEllipticRgn(4, 4, 40, 40);
    HRGN rect = CreateRectRgn(30, 10, 60, 30);
    CombineRgn(clip, clip, rect, RGN_XOR);
    Mask allowed = regionMask(clip, 64, 48);
    ASSERT_EQ(SelectClipRgn(canvas.dc(), clip), COMPLEXREGION);
    RECT box, expected{4, 4, 60, 39};
    EXPECT_EQ(GetClipBox(canvas.dc(), &box), COMPLEXREGION);
    EXPECT_TRUE(EqualRect(&box, &expected));
    struct Op {
        const char *name;
        void (*run)(HDC);
    } ops[] = {
        {"PatBlt", [](HDC dc) { PatBlt(dc, 0, 0, 64, 48, BLACKNESS); }},
        {"Rectangle", [](HDC dc) { Rectangle(dc, -5, -5, 70, 70); }},
        {"Ellipse wide pen",
         [](HDC dc) {
             HPEN pen = CreatePen(PS_SOLID, 9, RGB(0, 0, 0));
             HGDIOBJ old = SelectObject(dc, pen);
             Ellipse(dc, 0, 0, 64, 48);
             SelectObject(dc, old);
             DeleteObject(pen);
         }},
        {"lines",
         [](HDC dc) {
             for (int i = 0; i < 64; i += 3) {
                 MoveToEx(dc, i, -10, nullptr);
                 LineTo(dc, 63 - i, 60);
             }
         }},
        {"Polygon",
         [](HDC dc) {
             const POINT p[] = {{-10, -10}, {80, 0}, {0, 80}};
             Polygon(dc, p, 3);
         }},
        {"FillRgn",
         [](HDC dc) {
             HRGN all = CreateRectRgn(-100, -100, 100, 100);
             FillRgn(dc, all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
             DeleteObject(all);
         }},
    };
    for (const Op &op : ops) {
        canvas.clear(kWhite);
        {
            Selected b(canvas.dc(), stock(BLACK_BRUSH), false);
            op.run(canvas.dc());
        }
        Mask painted = canvas.painted();
        EXPECT_EQ(painted.countOutside(allowed), 0) << op.name;
        EXPECT_GT(painted.count(), 0) << op.name;
    }
    canvas.clear(kWhite);
    PatBlt(canvas.dc(), 0, 0, 64, 48, BLACKNESS);
    EXPECT_EQ(canvas.painted().firstDifference(allowed), "");
    SetRectRgn(rect, 5, 6, 7, 9);
    EXPECT_EQ(SelectClipRgn(canvas.dc(), rect), SIMPLEREGION);
    EXPECT_EQ(GetClipBox(canvas.dc(), &box), SIMPLEREGION);
    SetRectRgn(rect, 0, 0, 0, 0);
    EXPECT_EQ(SelectClipRgn(canvas.dc(), rect), NULLREGION);
    EXPECT_EQ(GetClipBox(canvas.dc(), &box), NULLREGION);
    SelectClipRgn(canvas.dc(), nullptr);
    DeleteObject(clip);
    DeleteObject(rect);
}

// One paint notification per drawing call that painted; none when nothing
// is visible.
TEST_F(Shapes, NotifiesOncePerPaintingCall) {
    static int notified;
    sg_set_paint_observer([](HDC, void *) { ++notified; }, nullptr);
    HRGN region = CreateEllipticRgn(2, 2, 30, 30);
    const POINT tri[] = {{1, 1}, {30, 2}, {5, 40}};
    const POINT line[] = {{0, 0}, {20, 30}, {40, 2}};
    struct Op {
        const char *name;
        std::function<BOOL(HDC)> run;
    } ops[] = {
        {"Rectangle", [](HDC dc) { return Rectangle(dc, 1, 1, 30, 30); }},
        {"Ellipse", [](HDC dc) { return Ellipse(dc, 1, 1, 30, 30); }},
        {"RoundRect", [](HDC dc) { return RoundRect(dc, 1, 1, 30, 30, 9, 9); }},
        {"Pie", [](HDC dc) { return Pie(dc, 1, 1, 30, 30, 30, 0, 0, 30); }},
        {"Polygon", [&](HDC dc) { return Polygon(dc, tri, 3); }},
        {"Polyline", [&](HDC dc) { return Polyline(dc, line, 3); }},
        {"LineTo", [](HDC dc) { return MoveToEx(dc, 0, 0, nullptr) && LineTo(dc, 30, 20); }},
        {"FillRgn",
         [&](HDC dc) { return FillRgn(dc, region, static_cast<HBRUSH>(stock(BLACK_BRUSH))); }},
        {"PaintRgn", [&](HDC dc) { return PaintRgn(dc, region); }},
        {"FrameRgn",
         [&](HDC dc) {
             return FrameRgn(dc, region, static_cast<HBRUSH>(stock(BLACK_BRUSH)), 2, 2);
         }},
    };
    Selected b(canvas.dc(), stock(GRAY_BRUSH), false);
    for (const Op &op : ops) {
        notified = 0;
        EXPECT_TRUE(op.run(canvas.dc())) << op.name;
        EXPECT_EQ(notified, 1) << op.name;
        HRGN away = CreateRectRgn(50, 40, 52, 42);
        SelectClipRgn(canvas.dc(), away);
        notified = 0;
        EXPECT_TRUE(op.run(canvas.dc())) << op.name;
        EXPECT_EQ(notified, 0) << op.name << " painted nothing";
        SelectClipRgn(canvas.dc(), nullptr);
        DeleteObject(away);
    }
    sg_set_paint_observer(nullptr, nullptr);
    DeleteObject(region);
}

} // namespace
