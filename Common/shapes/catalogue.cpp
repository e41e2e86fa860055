// The 80 shapes, one row each, and their drawing.
#include "catalogue.h"

#include "../base/arith.h"

#include <efx/display.h>

#include <cmath>
#include <cstdlib>

namespace efx {
namespace {

// ---- The notation of the rows ----------------------------------------------
// A coordinate is an edge plus terms: `L + QW - EW` is l + W / 4 - W / 8.
struct Term {
    // Wrapped so that the operators below belong to this notation alone; the rows store the bare
    // ShapeTerm.
    ShapeTerm t;
};
// Scales the term's factor, not its result: 2 * QW is twice the truncated quarter. For a width of
// 10 that is 2 * 2 = 4, while HW gives 5, so the two are not interchangeable in a row.
constexpr Term operator*(int factor, Term term) {
    return {{int8_t(factor * term.t.factor), term.t.qty}};
}
constexpr Term operator-(Term term) {
    return {{int8_t(-term.t.factor), term.t.qty}};
}
// A coordinate under construction: one starting edge and the terms added to it so far. Each
// operator works on a copy, so the shared constants L, R1 and the rest stay as they are.
struct Edge {
    ShapeCoord c;
};
// Puts the term into the first slot still marked None. The loop has no bound of its own: in a
// constexpr table, reading past the last slot is not a constant expression, so a coordinate with
// too many terms fails to compile. The longest ones here, such as L + HW - QW + EW, use three.
constexpr Edge operator+(Edge e, Term term) {
    int i = 0;
    while (e.c.terms[i].qty != ShapeQty::None)
        ++i;
    e.c.terms[i] = term.t;
    return e;
}
// Unary minus binds tighter than the plus, so this adds the negated term and shares the slot
// search above.
constexpr Edge operator-(Edge e, Term term) {
    return e + -term;
}

// Starts with its slots set to None, which operator+ takes as free and quantity() counts as 0, so
// unused slots add nothing.
constexpr Edge edge(ShapeEdge which) {
    return {{which, {{0, ShapeQty::None}, {0, ShapeQty::None}, {0, ShapeQty::None}}}};
}
// R1 is the last pixel inside the box (high - 1), R the excluded edge itself; only the line row
// uses R and B. The x and y names hold equal values, and it is the position within P that decides
// the axis.
constexpr Edge L = edge(ShapeEdge::Low), R1 = edge(ShapeEdge::HighInner), R = edge(ShapeEdge::High);
constexpr Edge T = edge(ShapeEdge::Low), B1 = edge(ShapeEdge::HighInner), B = edge(ShapeEdge::High);
constexpr Term term(ShapeQty q) {
    return {{1, q}};
}
// Quarters, eighths and halves of W (x) and H (y); the same quantities of
// either axis.
constexpr Term QW = term(ShapeQty::Quarter), QH = QW;
constexpr Term EW = term(ShapeQty::Eighth), EH = EW;
constexpr Term HW = term(ShapeQty::Half), HH = HW;
// A quantity of its own rather than 3 * EW, because it multiplies before dividing: a size of 15
// gives 45 / 8 = 5, where 3 * EW would give 3 * 1 = 3.
constexpr Term TW = term(ShapeQty::ThreeEighths), TH = TW;
constexpr Term PIE = term(ShapeQty::PieHalf);
constexpr Term OCT = term(ShapeQty::OctagonCut);
constexpr Term PD = term(ShapeQty::PentagonInset);
constexpr Term PC = term(ShapeQty::PentagonDrop);

// The first argument is measured on the x axis and the second on the y axis. Both are plain Edges,
// so the compiler accepts them in the wrong order.
struct P {
    ShapePoint p;
    constexpr P(Edge x, Edge y) : p{x.c, y.c} {}
};

// A point list of fixed capacity, so that rows can be built at compile time; entries from count on
// are zero filler.
struct Points {
    int count;
    ShapePoint p[kMaxShapePoints];
};
// The count comes from the number of arguments, so it cannot drift from the list. More than
// kMaxShapePoints arguments is too many initializers and does not compile.
template <class... Ps> constexpr Points pts(Ps... ps) {
    return {int(sizeof...(ps)), {ps.p...}};
}

// Builds a catalogue row. Shapes drawn from their box alone leave out the points and get a count
// of 0.
constexpr ShapeRow row(int32_t code, const char *name, ShapeDraw draw, ShapeFit fit,
                       Points points = {}, int32_t innerRatio = 0) {
    ShapeRow r{code, name, draw, fit, points.count, {}, innerRatio};
    for (int i = 0; i < points.count; ++i)
        r.points[i] = points.p[i];
    return r;
}
// A star stores no points, only its vertex count and inner ratio; shapeOutline works out the
// vertices from the fitted box.
constexpr ShapeRow star(int32_t code, const char *name, int vertices, int32_t innerRatio) {
    ShapeRow r = row(code, name, ShapeDraw::Star, ShapeFit::Square, {}, innerRatio);
    // Set after row(), which took 0 from the empty point list. The count must be even, since tips
    // and notches alternate and the last vertex joins back to the first.
    r.count = vertices;
    return r;
}

// The compass points of the pies.
constexpr P kTop(L + PIE, T), kBottom(L + PIE, B1), kLeft(L, T + PIE), kRight(R1, T + PIE);

using D = ShapeDraw;
using F = ShapeFit;

// Expands to twelve rows separated by commas, for use inside the table's initializer. The order of
// the two points matters: Pie sweeps counterclockwise, its default direction, from the first to
// the second. So (kTop, kLeft) is the top left quarter, and (kLeft, kTop) the other three
// quarters.
#define EFX_PIES(base, fit, label)                                                                 \
    row(base + 1, "quarter, top left " label, D::Pie, fit, pts(kTop, kLeft)),                      \
        row(base + 2, "quarter, bottom left " label, D::Pie, fit, pts(kLeft, kBottom)),            \
        row(base + 3, "quarter, top right " label, D::Pie, fit, pts(kRight, kTop)),                \
        row(base + 4, "quarter, bottom right " label, D::Pie, fit, pts(kBottom, kRight)),          \
        row(base + 5, "half, left " label, D::Pie, fit, pts(kTop, kBottom)),                       \
        row(base + 6, "half, right " label, D::Pie, fit, pts(kBottom, kTop)),                      \
        row(base + 7, "half, top " label, D::Pie, fit, pts(kRight, kLeft)),                        \
        row(base + 8, "half, bottom " label, D::Pie, fit, pts(kLeft, kRight)),                     \
        row(base + 9, "three quarters, open top left " label, D::Pie, fit, pts(kLeft, kTop)),      \
        row(base + 10, "three quarters, open bottom left " label, D::Pie, fit,                     \
            pts(kBottom, kLeft)),                                                                  \
        row(base + 11, "three quarters, open top right " label, D::Pie, fit, pts(kTop, kRight)),   \
        row(base + 12, "three quarters, open bottom right " label, D::Pie, fit,                    \
            pts(kRight, kBottom))

// The cross of arm insets (a, b).
constexpr Points cross(Term a, Term b) {
    // Twelve corners, starting at the top left of the upright arm and going down the left side
    // first. A larger inset gives a thinner arm: with W = 80 and l = 0, TW puts the upright
    // between x = 30 and 49, EW between 10 and 69.
    return pts(P(L + a, T), P(L + a, T + b), P(L, T + b), P(L, B1 - b), P(L + a, B1 - b),
               P(L + a, B1), P(R1 - a, B1), P(R1 - a, B1 - b), P(R1, B1 - b), P(R1, T + b),
               P(R1 - a, T + b), P(R1 - a, T));
}

// Polygon rows don't repeat their first point, as Polygon closes the figure itself. For example,
// code 3000 in the box (0, 0, 100, 40) has QW = 25, R1 = 99 and B1 = 39, which gives (0, 0), (74,
// 0), (99, 39) and (25, 39).
constexpr ShapeRow kShapes[] = {
    // Rectangles and parallelograms.
    row(1000, "square", D::Rectangle, F::Square),
    row(1001, "rounded square", D::RoundRect, F::Square),
    row(2000, "rectangle", D::Rectangle, F::Whole),
    row(2001, "rounded rectangle", D::RoundRect, F::Whole),
    row(3000, "parallelogram leaning right", D::Polygon, F::Whole,
        pts(P(L, T), P(R1 - QW, T), P(R1, B1), P(L + QW, B1))),
    row(3001, "parallelogram leaning left", D::Polygon, F::Whole,
        pts(P(L + QW, T), P(R1, T), P(R1 - QW, B1), P(L, B1))),
    row(3002, "parallelogram rising to the right", D::Polygon, F::Whole,
        pts(P(R1, T), P(R1, B1 - QH), P(L, B1), P(L, T + QH))),
    row(3003, "parallelogram falling to the right", D::Polygon, F::Whole,
        pts(P(L, T), P(R1, T + QH), P(R1, B1), P(L, B1 - QH))),
    row(4000, "trapezoid, narrow side left", D::Polygon, F::Whole,
        pts(P(R1, T), P(R1, B1), P(L, B1 - QH), P(L, T + QH))),
    row(4001, "trapezoid, narrow side right", D::Polygon, F::Whole,
        pts(P(L, T), P(R1, T + QH), P(R1, B1 - QH), P(L, B1))),
    row(4002, "trapezoid, narrow side up", D::Polygon, F::Whole,
        pts(P(L, B1), P(R1, B1), P(R1 - QW, T), P(L + QW, T))),
    row(4003, "trapezoid, narrow side down", D::Polygon, F::Whole,
        pts(P(L, T), P(L + QW, B1), P(R1 - QW, B1), P(R1, T))),

    // Triangles.
    row(5000, "equilateral triangle pointing left", D::Polygon, F::Standing,
        pts(P(L, T + HH), P(R1, B1), P(R1, T))),
    row(5001, "equilateral triangle pointing right", D::Polygon, F::Standing,
        pts(P(R1, T + HH), P(L, T), P(L, B1))),
    row(5002, "equilateral triangle pointing up", D::Polygon, F::Lying,
        pts(P(L + HW, T), P(R1, B1), P(L, B1))),
    row(5003, "equilateral triangle pointing down", D::Polygon, F::Lying,
        pts(P(L, T), P(L + HW, B1), P(R1, T))),
    row(5004, "triangle pointing left", D::Polygon, F::Whole,
        pts(P(L, T + HH), P(R1, T), P(R1, B1))),
    row(5005, "triangle pointing right", D::Polygon, F::Whole,
        pts(P(L, T), P(R1, T + HH), P(L, B1))),
    row(5006, "triangle pointing up", D::Polygon, F::Whole, pts(P(L + HW, T), P(R1, B1), P(L, B1))),
    row(5007, "triangle pointing down", D::Polygon, F::Whole,
        pts(P(L, T), P(R1, T), P(L + HW, B1))),
    row(5008, "right triangle, corner top left", D::Polygon, F::Whole,
        pts(P(L, T), P(R1, T), P(L, B1))),
    row(5009, "right triangle, corner bottom left", D::Polygon, F::Whole,
        pts(P(L, T), P(L, B1), P(R1, B1))),
    row(5010, "right triangle, corner top right", D::Polygon, F::Whole,
        pts(P(L, T), P(R1, T), P(R1, B1))),
    row(5011, "right triangle, corner bottom right", D::Polygon, F::Whole,
        pts(P(R1, T), P(R1, B1), P(L, B1))),

    // Polygons.
    row(6000, "octagon", D::Polygon, F::Square,
        pts(P(L + OCT, T), P(R1 - OCT, T), P(R1, T + OCT), P(R1, B1 - OCT), P(R1 - OCT, B1),
            P(L + OCT, B1), P(L, B1 - OCT), P(L, T + OCT))),
    row(6001, "diamond", D::Polygon, F::Square,
        pts(P(L + HW, T), P(R1, T + HH), P(L + HW, B1), P(L, T + HH))),
    row(6002, "pentagon", D::Polygon, F::Pentagon,
        pts(P(L + HW, T), P(R1, T + PC), P(R1 - PD, B1), P(L + PD, B1), P(L, T + PC))),
    row(6003, "hexagon", D::Polygon, F::Lying,
        pts(P(L, T + HH), P(L + QW, T), P(R1 - QW, T), P(R1, T + HH), P(R1 - QW, B1),
            P(L + QW, B1))),
    row(6004, "line", D::Polygon, F::Whole, pts(P(L, T), P(R, B))),
    row(6005, "bitmap shape", D::Bitmap, F::Whole),

    // Circles, ellipses and sectors.
    row(7000, "circle", D::Ellipse, F::Square),
    EFX_PIES(7000, F::Square, "(circle)"),
    row(8000, "ellipse", D::Ellipse, F::Whole),
    EFX_PIES(8000, F::Whole, "(ellipse)"),

    // Stars.
    star(9000, "four-point star", 8, 4600),
    row(9001, "five-point star", D::Polygon, F::Pentagon,
        pts(P(L + HW, T), P(R1 - PD, B1), P(L, T + PC), P(R1, T + PC), P(L + PD, B1))),
    star(9002, "eight-point star", 16, 12515),
    star(9003, "sixteen-point star", 32, 12515),
    star(9004, "twenty-four-point star", 48, 12515),
    star(9005, "thirty-two-point star", 64, 12515),

    // Crosses: thin, middle and thick arms.
    row(10000, "cross, thin arms", D::Polygon, F::Whole, cross(TW, TH)),
    row(10001, "cross", D::Polygon, F::Whole, cross(QW, QH)),
    row(10002, "cross, thick arms", D::Polygon, F::Whole, cross(EW, EH)),

    // Arrows.
    row(11000, "arrow pointing left", D::Polygon, F::Whole,
        pts(P(L, T + HH), P(L + QW, B1), P(L + QW, B1 - QH), P(R1, B1 - QH), P(R1, T + QH),
            P(L + QW, T + QH), P(L + QW, T))),
    row(11001, "arrow pointing right", D::Polygon, F::Whole,
        pts(P(R1, T + HH), P(R1 - QW, T), P(R1 - QW, T + QH), P(L, T + QH), P(L, B1 - QH),
            P(R1 - QW, B1 - QH), P(R1 - QW, B1))),
    row(11002, "arrow pointing up", D::Polygon, F::Whole,
        pts(P(L + HW, T), P(L, T + QH), P(L + QW, T + QH), P(L + QW, B1), P(R1 - QW, B1),
            P(R1 - QW, T + QH), P(R1, T + QH))),
    row(11003, "arrow pointing down", D::Polygon, F::Whole,
        pts(P(L + HW, B1), P(R1, B1 - QH), P(R1 - QW, B1 - QH), P(R1 - QW, T), P(L + QW, T),
            P(L + QW, B1 - QH), P(L, B1 - QH))),
    row(11004, "double arrow, left and right", D::Polygon, F::Whole,
        pts(P(L, T + HH), P(L + QW, B1), P(L + QW, B1 - QH), P(R1 - QW, B1 - QH), P(R1 - QW, B1),
            P(R1, T + HH), P(R1 - QW, T), P(R1 - QW, T + QH), P(L + QW, T + QH), P(L + QW, T))),
    row(11005, "double arrow, up and down", D::Polygon, F::Whole,
        pts(P(L + HW, T), P(L, T + QH), P(L + QW, T + QH), P(L + QW, B1 - QH), P(L, B1 - QH),
            P(L + HW, B1), P(R1, B1 - QH), P(R1 - QW, B1 - QH), P(R1 - QW, T + QH), P(R1, T + QH))),
    row(11006, "bent double arrow, heads left (bottom) and up (right)", D::Polygon, F::Whole,
        pts(P(L, B1 - QH), P(L + EW, B1), P(L + EW, B1 - EH), P(R1 - EW, B1 - EH),
            P(R1 - EW, T + EH), P(R1, T + EH), P(R1 - QW, T), P(R1 - 2 * QW, T + EH),
            P(R1 - 2 * QW + EW, T + EH), P(R1 - 2 * QW + EW, B1 - 2 * QH + EH),
            P(L + EW, B1 - 2 * QH + EH), P(L + EW, B1 - 2 * QH))),
    row(11007, "bent double arrow, heads left (top) and down (right)", D::Polygon, F::Whole,
        pts(P(L, T + QH), P(L + EW, T + 2 * QH), P(L + EW, T + 2 * QH - EH),
            P(R1 - 2 * QW + EW, T + 2 * QH - EH), P(R1 - 2 * QW + EW, B1 - EH),
            P(R1 - 2 * QW, B1 - EH), P(R1 - QW, B1), P(R1, B1 - EH), P(R1 - EW, B1 - EH),
            P(R1 - EW, T + EH), P(L + EW, T + EH), P(L + EW, T))),
    row(11008, "bent double arrow, heads up (left) and right (bottom)", D::Polygon, F::Whole,
        pts(P(L + QW, T), P(L, T + EH), P(L + EW, T + EH), P(L + EW, B1 - EH), P(R1 - EW, B1 - EH),
            P(R1 - EW, B1), P(R1, B1 - QH), P(R1 - EW, B1 - 2 * QH), P(R1 - EW, B1 - 2 * QH + EH),
            P(L + 2 * QW - EW, B1 - 2 * QH + EH), P(L + 2 * QW - EW, T + EH),
            P(L + 2 * QW, T + EH))),
    row(11009, "bent double arrow, heads down (left) and right (top)", D::Polygon, F::Whole,
        pts(P(L + QW, B1), P(L + 2 * QW, B1 - EH), P(L + 2 * QW - EW, B1 - EH),
            P(L + 2 * QW - EW, T + 2 * QH - EH), P(R1 - EW, T + 2 * QH - EH),
            P(R1 - EW, T + 2 * QH), P(R1, T + QH), P(R1 - EW, T), P(R1 - EW, T + EH),
            P(L + EW, T + EH), P(L + EW, B1 - EH), P(L, B1 - EH))),
    row(11010, "triple arrow, heads left, right and up", D::Polygon, F::Whole,
        pts(P(L, B1 - QH), P(L + EW, B1), P(L + EW, B1 - EH), P(R1 - EW, B1 - EH), P(R1 - EW, B1),
            P(R1, B1 - QH), P(R1 - EW, B1 - 2 * QH), P(R1 - EW, B1 - 2 * QH + EH),
            P(L + HW + QW - EW, B1 - 2 * QH + EH), P(L + HW + QW - EW, T + EH),
            P(L + HW + QW, T + EH), P(L + HW, T), P(L + HW - QW, T + EH),
            P(L + HW - QW + EW, T + EH), P(L + HW - QW + EW, B1 - 2 * QH + EH),
            P(L + EW, B1 - 2 * QH + EH), P(L + EW, B1 - 2 * QH))),
    row(11011, "triple arrow, heads up, down and right", D::Polygon, F::Whole,
        pts(P(L + EW, B1 - EH), P(L, B1 - EH), P(L + QW, B1), P(L + 2 * QW, B1 - EH),
            P(L + 2 * QW - EW, B1 - EH), P(L + 2 * QW - EW, T + HH + QH - EH),
            P(R1 - EW, T + HH + QH - EH), P(R1 - EW, T + HH + QH), P(R1, T + HH),
            P(R1 - EW, T + HH - QH), P(R1 - EW, T + HH - QH + EH),
            P(L + 2 * QW - EW, T + HH - QH + EH), P(L + 2 * QW - EW, T + EH), P(L + 2 * QW, T + EH),
            P(L + QW, T), P(L, T + EH), P(L + EW, T + EH))),
    row(11012, "triple arrow, heads left, right and down", D::Polygon, F::Whole,
        pts(P(L, T + QH), P(L + EW, T + 2 * QH), P(L + EW, T + 2 * QH - EH),
            P(L + HW - QW + EW, T + 2 * QH - EH), P(L + HW - QW + EW, B1 - EH),
            P(L + HW - QW, B1 - EH), P(L + HW, B1), P(L + HW + QW, B1 - EH),
            P(L + HW + QW - EW, B1 - EH), P(L + HW + QW - EW, T + 2 * QH - EH),
            P(R1 - EW, T + 2 * QH - EH), P(R1 - EW, T + 2 * QH), P(R1, T + QH), P(R1 - EW, T),
            P(R1 - EW, T + EH), P(L + EW, T + EH), P(L + EW, T))),
    row(11013, "triple arrow, heads up, down and left", D::Polygon, F::Whole,
        pts(P(L, T + HH), P(L + EW, T + HH + QH), P(L + EW, T + HH + QH - EH),
            P(R1 - 2 * QW + EW, T + HH + QH - EH), P(R1 - 2 * QW + EW, B1 - EH),
            P(R1 - 2 * QW, B1 - EH), P(R1 - QW, B1), P(R1, B1 - EH), P(R1 - EW, B1 - EH),
            P(R1 - EW, T + EH), P(R1, T + EH), P(R1 - QW, T), P(R1 - 2 * QW, T + EH),
            P(R1 - 2 * QW + EW, T + EH), P(R1 - 2 * QW + EW, T + HH - QH + EH),
            P(L + EW, T + HH - QH + EH), P(L + EW, T + HH - QH))),
    row(11014, "four-headed arrow", D::Polygon, F::Whole,
        pts(P(L, T + HH), P(L + EW, T + HH + QH), P(L + EW, T + HH + QH - EH),
            P(L + HW - QW + EW, T + HH + QH - EH), P(L + HW - QW + EW, B1 - EH),
            P(L + HW - QW, B1 - EH), P(L + HW, B1), P(L + HW + QW, B1 - EH),
            P(L + HW + QW - EW, B1 - EH), P(L + HW + QW - EW, T + HH + QH - EH),
            P(R1 - EW, T + HH + QH - EH), P(R1 - EW, T + HH + QH), P(R1, T + HH),
            P(R1 - EW, T + HH - QH), P(R1 - EW, T + HH - QH + EH),
            P(L + HW + QW - EW, T + HH - QH + EH), P(L + HW + QW - EW, T + EH),
            P(L + HW + QW, T + EH), P(L + HW, T), P(L + HW - QW, T + EH),
            P(L + HW - QW + EW, T + EH), P(L + HW - QW + EW, T + HH - QH + EH),
            P(L + EW, T + HH - QH + EH), P(L + EW, T + HH - QH))),
};

#undef EFX_PIES

constexpr int kShapeCount = int(sizeof kShapes / sizeof kShapes[0]);
// Stops the build when a row is added or lost without this number being changed too.
static_assert(kShapeCount == 80, "the catalogue holds 80 shapes");

// The comparison is strict, so it also rules out duplicate codes; findShape returns the first
// match, and a second row with the same code could not be reached.
constexpr bool codesAscend() {
    for (int i = 1; i < kShapeCount; ++i)
        if (kShapes[i].code <= kShapes[i - 1].code)
            return false;
    return true;
}
static_assert(codesAscend(), "shape rows in code order");

// ---- Evaluation ---------------------------------------------------------------

int64_t quantity(ShapeQty q, int64_t size) {
    // Each division truncates, and sizes are 64-bit so that the products below don't overflow for
    // a box spanning the 32-bit range.
    switch (q) {
    case ShapeQty::Quarter:
        return size / 4;
    case ShapeQty::Eighth:
        return size / 8;
    case ShapeQty::Half:
        return size / 2;
    case ShapeQty::ThreeEighths:
        return 3 * size / 8;
    case ShapeQty::PieHalf:
        // One less than the half: a size of 100 gives 49, so kTop lies at x = l + 49. For a size
        // of 0 or 1 the result is -1.
        return size / 2 - 1;
    case ShapeQty::OctagonCut:
        // This and the next two are fixed fractions of 32767, multiplied first to keep precision.
        // A size of 1000 gives 10113000 / 32767 = 308 here, then 200 and 381 for the pentagon's
        // two.
        return size * 10113 / 32767;
    case ShapeQty::PentagonInset:
        return size * 6579 / 32767;
    case ShapeQty::PentagonDrop:
        return size * 12515 / 32767;
    case ShapeQty::None:
        break;
    }
    // Reached for None, the mark of an unused slot.
    return 0;
}

// One coordinate on an axis from `low` to `high` of size `size`.
int32_t evaluate(const ShapeCoord &c, int64_t low, int64_t high, int64_t size) {
    // The inner edge is high - 1. With low = 10, high = 110 and size = 100, R1 - QW becomes 109 -
    // 25 = 84 and L + QW - EW becomes 10 + 25 - 12 = 23.
    int64_t v = c.edge == ShapeEdge::Low ? low : c.edge == ShapeEdge::High ? high : high - 1;
    for (const ShapeTerm &t : c.terms)
        v += t.factor * quantity(t.qty, size);
    return addClamped(v, 0);
}

// A box of w x h centred in `box` as the centred square is: its top-left
// corner at ((l + r - w) / 2, (t + b - h) / 2).
RECT centred(const RECT &box, int64_t w, int64_t h) {
    // Summed in 64 bits, since left + right can exceed 32. When the size left over is odd, the
    // division drops the half: l = 0, r = 7 and w = 4 give l = 1.
    int64_t l = (int64_t(box.left) + box.right - w) / 2;
    int64_t t = (int64_t(box.top) + box.bottom - h) / 2;
    // The far edges are formed from the near ones plus the size, so rounding the corner does not
    // change the size. With a positive h the result runs top-down, even if the box came bottom-up.
    return {addClamped(l, 0), addClamped(t, 0), addClamped(l, w), addClamped(t, h)};
}

// The largest centred box whose width is its height * den / num ("lying"
// when den > num), chosen from the shorter side first.
RECT fitAspect(const RECT &box, int64_t num, int64_t den) {
    const int64_t W = int64_t(box.right) - box.left;
    // Only the height loses its sign, so a bottom-up box is fitted like the same box given
    // top-down.
    const int64_t H = std::llabs(int64_t(box.bottom) - box.top);
    int64_t w, h;
    // The shorter side is tried at full length, but the other may then stick out, hence the second
    // try. Lying in 200 x 100: w = 100 * 32767 / 28377 = 115, which fits. In 110 x 100 the same
    // 115 is too wide, so w = 110 and h = 110 * 28377 / 32767 = 95.
    if (H < W) {
        w = H * den / num;
        h = H;
        if (w > W) {
            w = W;
            h = W * num / den;
        }
    } else {
        w = W;
        h = W * num / den;
        // Happens when the height is the longer side of the shape: Standing in 100 x 110 first
        // gives h = 115, then falls back to h = 110 and w = 95.
        if (h > H) {
            w = H * den / num;
            h = H;
        }
    }
    return centred(box, w, h);
}

} // namespace

// Hands out the static table itself: the caller must not free it, and count must point to an int
// because it is written unconditionally.
const ShapeRow *shapeCatalogue(int *count) {
    *count = kShapeCount;
    return kShapes;
}

// A linear search. The returned row lives in the static table and stays valid for as long as the
// module is loaded; an unknown code gives null.
const ShapeRow *findShape(int32_t code) {
    for (const ShapeRow &r : kShapes)
        if (r.code == code)
            return &r;
    return nullptr;
}

// These are exactly the codes whose rows draw as Rectangle, RoundRect or Ellipse. The list is kept
// by hand, so a new row of those kinds has to be added here as well.
bool shapeTakesInnerBevel(int32_t code) {
    return code == 1000 || code == 1001 || code == 2000 || code == 2001 || code == 7000 ||
           code == 8000;
}

// Reduces the caller's box to the one the shape is measured in. The point rows rely on it for
// their proportions: they hold fractions of this box, not of the caller's.
RECT fitShapeBox(ShapeFit fit, const RECT &box) {
    const int64_t W = int64_t(box.right) - box.left;
    const int64_t H = std::llabs(int64_t(box.bottom) - box.top);
    switch (fit) {
    case ShapeFit::Whole:
        // Returned as given, so its edges keep whatever order the caller used.
        return box;
    case ShapeFit::Square: {
        const int64_t s = W < H ? W : H;
        return centred(box, s, s);
    }
    case ShapeFit::Lying:
        return fitAspect(box, 28377, 32767);
    case ShapeFit::Standing:
        return fitAspect(box, 32767, 28377);
    case ShapeFit::Pentagon:
        // Slightly wider than high: a height of 100 goes with a width of 105, if the box has room
        // for it.
        return fitAspect(box, 31163, 32767);
    }
    return box;
}

// Turns a code and a box into coordinates ready for GDI without touching a DC. For an unknown code
// it returns false and leaves out unwritten.
bool shapeOutline(int32_t code, const RECT &box, ShapeOutline *out) {
    const ShapeRow *row = findShape(code);
    if (!row)
        return false;
    const RECT f = fitShapeBox(row->fit, box);
    const int64_t W = int64_t(f.right) - f.left;
    const int64_t H = std::llabs(int64_t(f.bottom) - f.top);
    out->draw = row->draw;
    out->box = f;
    // The width and height of RoundRect's corner ellipse, a quarter of the fitted box each; a 100
    // x 40 box gives 25 x 10.
    out->corner = {addClamped(W / 4, 0), addClamped(H / 4, 0)};
    // Stays 0 for shapes drawn from the box alone; their points are not filled in and must not be
    // read.
    out->count = 0;
    if (row->draw == ShapeDraw::Polygon || row->draw == ShapeDraw::Pie) {
        out->count = row->count;
        for (int i = 0; i < row->count; ++i) {
            // Measured on the fitted box, not the caller's. For a circle's pie in (0, 0, 100,
            // 100), kTop becomes (49, 0) and kRight (99, 49).
            out->points[i].x = evaluate(row->points[i].x, f.left, f.right, W);
            out->points[i].y = evaluate(row->points[i].y, f.top, f.bottom, H);
        }
    } else if (row->draw == ShapeDraw::Star) {
        // Vertex j at angle j * 2 pi / n from the centre, on the outer radii
        // when j is even and on the inner radii when it is odd.
        const double pi = 3.1415926535;
        const int64_t hw = W / 2, hv = H / 2;
        // The inner ratio is a fraction of the full size, while the outer radius is half of it.
        // For code 9000 at 100 x 100 the outer radius is 50 and the inner one 100 * 4600 / 32767 =
        // 14.
        const int64_t iw = W * row->innerRatio / 32767, ih = H * row->innerRatio / 32767;
        out->count = row->count;
        for (int j = 0; j < row->count; ++j) {
            // Vertex 0 points right, and as y grows downward the vertices run clockwise on the
            // screen.
            const double a = j * 2 * pi / row->count;
            const double rx = double(j % 2 ? iw : hw), ry = double(j % 2 ? ih : hv);
            // The cast truncates toward zero, so offsets on opposite sides of the centre round
            // alike. With the radii 50 and 14 above, vertex 0 is (100, 50) and vertex 1, at 45
            // degrees, is (59, 59).
            out->points[j].x = addClamped(int64_t(f.left) + hw, int64_t(std::cos(a) * rx));
            out->points[j].y = addClamped(int64_t(f.top) + hv, int64_t(std::sin(a) * ry));
        }
    }
    return true;
}

namespace {

// The bitmap shape: the dark pixels of the record, scaled over the box grown
// by the border width on every side, as a region painted with the DC's brush
// and framed in the border colour.
int32_t drawBitmapShape(HDC dc, const RECT &box, const EfxImage *record, COLORREF borderColor,
                        int32_t borderStyle, int32_t borderWidth) {
    // The record reaches this point through drawShape's untyped pointer and has not been looked at
    // before, so it is checked ahead of any other work, even for an empty box.
    if (CheckImageRecord(record) != EFXK_OK)
        return EFX_ERR_BAD_ARGUMENT;
    // The box grows by the border width even when the border style is 0. A box from 0 to 100 with
    // a width of 3 gives left = -3 and w = 106.
    const int64_t left = int64_t(box.left) - borderWidth, top = int64_t(box.top) - borderWidth;
    const int64_t w = int64_t(box.right) + borderWidth - left;
    const int64_t h = int64_t(box.bottom) + borderWidth - top;
    if (w <= 0 || h <= 0)
        return EFX_OK; // nothing to draw in an empty box
    // CreateImage takes int sizes, so larger ones are refused before the casts.
    if (w > INT32_MAX || h > INT32_MAX)
        return EFX_ERR_RESOURCE;
    EfxImage mono;
    // The one-bit image has the size of the target, so each of its pixels stands for one pixel of
    // the DC and the region needs no scaling afterwards.
    int32_t r = CreateImage(&mono, EFX_IMAGE_RECORD_SIZE, EFX_IMAGE_MEMORY_CONVENTIONAL, int(w),
                            int(h), 1, EFX_IMAGE_ORDER_BGR, EFX_IMAGE_TOP_DOWN);
    if (r != EFXK_OK)
        return EFX_ERR_RESOURCE; // too large for one image, or no memory
    HRGN region = nullptr;
    r = ScaleImageToMono(record, nullptr, &mono);
    if (r == EFXK_OK)
        r = CreateRegionFromMono(&mono, &region);
    // Released before the result is looked at, so success and failure share this one call; from
    // here on only the region is needed.
    FreeImage(&mono);
    if (r != EFXK_OK)
        return r == EFXK_ERR_BAD_ARGUMENT ? EFX_ERR_BAD_ARGUMENT : EFX_ERR_RESOURCE;

    // The region was built in the bitmap's coordinates, which start at (0, 0); it has to be moved
    // onto the grown box before anything is painted.
    OffsetRgn(region, int(left), int(top));
    PaintRgn(dc, region);
    // A border needs both a style and a width; without either the shape is only filled.
    if (borderStyle != 0 && borderWidth != 0) {
        HBRUSH frame = CreateTrackedSolidBrush(borderColor, EFX_AT);
        if (!frame) {
            // The region is owned here, so this early return has to release it too. The fill
            // already painted stays on the DC.
            DeleteTrackedObject(region, EFX_AT);
            return EFX_ERR_RESOURCE;
        }
        // Drawn after the fill, which would otherwise cover it.
        FrameRgn(dc, region, frame, borderWidth, borderWidth);
        DeleteTrackedObject(frame, EFX_AT);
    }
    DeleteTrackedObject(region, EFX_AT);
    return EFX_OK;
}

} // namespace

// Draws with the pen and brush the caller has selected into the DC. The shape data and the three
// border arguments are used by the bitmap shape only; the other shapes ignore them.
int32_t drawShape(HDC dc, int32_t code, const RECT &box, const void *shapeData,
                  COLORREF borderColor, int32_t borderStyle, int32_t borderWidth) {
    ShapeOutline o;
    // An unknown code draws nothing and still counts as success.
    if (!shapeOutline(code, box, &o))
        return EFX_OK;
    const RECT &f = o.box;
    switch (o.draw) {
    case ShapeDraw::Rectangle:
        Rectangle(dc, f.left, f.top, f.right, f.bottom);
        break;
    case ShapeDraw::RoundRect:
        RoundRect(dc, f.left, f.top, f.right, f.bottom, o.corner.x, o.corner.y);
        break;
    case ShapeDraw::Ellipse:
        Ellipse(dc, f.left, f.top, f.right, f.bottom);
        break;
    case ShapeDraw::Pie:
        // The box ends one pixel earlier than the one Ellipse gets, so its right and bottom edges
        // are the R1 and B1 on which kRight and kBottom lie.
        Pie(dc, f.left, f.top, addClamped(f.right, -1), addClamped(f.bottom, -1), o.points[0].x,
            o.points[0].y, o.points[1].x, o.points[1].y);
        break;
    case ShapeDraw::Polygon:
    case ShapeDraw::Star:
        // Star vertices are already worked out, so both kinds end in the same call. The five-point
        // star's edges cross, so the DC's polygon fill mode decides its middle: ALTERNATE leaves
        // it open, WINDING fills it.
        Polygon(dc, o.points, o.count);
        break;
    case ShapeDraw::Bitmap:
        // The one branch that can return something other than EFX_OK. For this shape shapeData
        // must point to an EfxImage, as the cast cannot check it.
        return drawBitmapShape(dc, f, static_cast<const EfxImage *>(shapeData), borderColor,
                               borderStyle, borderWidth);
    }
    return EFX_OK;
}

} // namespace efx
