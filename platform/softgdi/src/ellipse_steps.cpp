// The thin ellipse outline, stepped with integer increments.
//
// In doubled coordinates about the box centre (a pixel x, y is at
// X = 2x + 1 - (left + right), Y = 2y + 1 - (top + bottom)) the ellipse
// runs through the centres of the box's extreme pixels: its semi-axes are
// A = width - 1 and H = height - 1, and
//   F(X, Y) = H^2 X^2 + A^2 Y^2 - A^2 H^2
// is zero on it. A quarter is stepped from the pixel at the right end of the
// middle row (X = A, Y = H % 2) towards the top: each step goes one pixel
// left, up, or diagonally left and up, to whichever of the three has the
// smallest |F|, until it reaches the middle column (X = A % 2). The other
// quarters are its mirror images, and each row is filled between its
// outermost stepped pixels.
//
// The ends of the steps, as the reference GDI draws them:
// - with an odd width the steps stop where they first reach the middle
//   column, so a tall narrow ellipse whose steps reach it below the top row
//   has no pixel in the rows above (a 5 x 33 box ends on its second row);
// - with an even width the two middle columns go on upwards through the
//   rows whose middle pixels lie strictly inside the ellipse (F(1, Y) < 0);
// - a box one or two pixels wide is filled whole (the ellipse degenerates to
//   its middle column or pair of columns).
// CreateEllipticRgn takes these pixels for the box less its right and bottom
// edge, as the reference does, so an ellipse drawn with a thin pen covers
// exactly the elliptic region of its box one pixel wider and taller.
//
// Where the reference departs from GDI, softgdi does not follow it: filling
// an ellipse 3 pixels wide (and a few other narrow tall ones) it also paints
// stray brush spans on a row above and below the outline, reaching outside
// the box the figure is bounded by, and its elliptic region of a box 3 pixels
// wide (2 once the right edge is left out) holds whole canvas rows; softgdi
// paints the stepped area alone.
#include "ellipse_steps.h"

#include <algorithm>

namespace sg {

using i128 = __int128;

bool steppedEllipseRows(int64_t width, int64_t height, std::vector<int64_t> &rows) {
    rows.clear();
    if (width <= 0 || height <= 0 || width > kEllipseStepLimit || height > kEllipseStepLimit)
        return false;
    const int64_t a = width - 1, h = height - 1;
    const size_t count = size_t(h / 2) + 1; // Y = h % 2, h % 2 + 2, ..., h
    rows.assign(count, -1);
    if (a <= 1) {
        std::fill(rows.begin(), rows.end(), a);
        return true;
    }
    const i128 a2 = i128(a) * a, h2 = i128(h) * h;
    int64_t x = a, y = h % 2;
    i128 f = a2 * y * y; // F(a, y)
    size_t j = 0;
    rows[0] = x;
    while (x > a % 2) {
        const i128 left = h2 * (4 - 4 * i128(x)), up = a2 * (4 * i128(y) + 4);
        const i128 fd = f + left + up, fl = f + left, fu = f + up;
        auto mag = [](i128 v) { return v < 0 ? -v : v; };
        // The diagonal step wins ties, then the step left.
        if (mag(fd) <= mag(fl) && mag(fd) <= mag(fu)) {
            x -= 2;
            y += 2;
            f = fd;
        } else if (mag(fl) <= mag(fu)) {
            x -= 2;
            f = fl;
        } else {
            y += 2;
            f = fu;
        }
        if (y > h)
            break; // cannot happen (F grows above the top row); kept as a bound
        if (size_t(y / 2) != j) {
            j = size_t(y / 2);
            rows[j] = x; // the first pixel of a row is its outermost
        }
    }
    if (a % 2 == 1) {
        // The middle pair of columns: rows whose pixels at X = 1 lie inside.
        while (y + 2 <= h && h2 + a2 * (i128(y + 2) * (y + 2) - h2) < 0) {
            y += 2;
            rows[size_t(y / 2)] = 1;
        }
    }
    return true;
}

namespace {

// The rows of the last stepped box, kept per thread: one Ellipse asks for
// the area of the same box several times (outline, interior, arc ends).
struct RowCache {
    int64_t width = 0, height = 0;
    bool stepped = false;
    std::vector<int64_t> rows;
};

const RowCache &cachedRows(int64_t width, int64_t height) {
    thread_local RowCache cache;
    if (cache.width != width || cache.height != height) {
        cache.stepped = steppedEllipseRows(width, height, cache.rows);
        cache.width = width;
        cache.height = height;
    }
    return cache;
}

} // namespace

PixRegion thinEllipseArea(const Box64 &box, const Box64 &window) {
    if (box.empty())
        return PixRegion();
    const RowCache &steps = cachedRows(box.width(), box.height());
    if (!steps.stepped)
        return ellipseArea(box, window);
    SpanRegionBuilder builder;
    const Box64 rowRange = box.intersect(window);
    const int64_t sumX = box.left + box.right - 1, sumY = box.top + box.bottom;
    for (int64_t y = rowRange.top; y < rowRange.bottom; ++y) {
        const int64_t dy = 2 * y + 1 - sumY;
        const int64_t halfX = steps.rows[size_t((dy < 0 ? -dy : dy) / 2)];
        if (halfX < 0)
            continue;
        // Pixels with |2x + 1 - (left + right)| <= halfX.
        const int64_t x0 = -floorDiv(-(sumX - halfX), 2), x1 = floorDiv(sumX + halfX, 2) + 1;
        builder.addSpan(y, std::max(x0, window.left), std::min(x1, window.right));
    }
    return builder.finish();
}

} // namespace sg
