// Paired diagonal, split and cross wipes 2030-2042: two or more wipe fronts
// at once. 2030-2037 run two mirrored diagonal staircase fronts from two
// corners; 2038-2039 wipe two halves in opposite directions; 2040-2042 open
// or close a cross or horizontal bands about the centre.
//
// Each code is one walk, run through runCountedSteps so the step total is
// the real number of steps (2040 takes one more than
// (ceil(max(W, H) / g) + 1) / 2 for some sizes).
#include "effects.h"
#include "paint.h"
#include "step_totals.h"

#include <initializer_list>

namespace efx {
namespace {

int64_t least(int64_t a, int64_t b) {
    return a < b ? a : b;
}
int64_t most(int64_t a, int64_t b) {
    return a > b ? a : b;
}

// Paints columns [a, b) by rows [y0, y1); nothing when counting (no context)
// or when the piece is empty.
struct Painter {
    const EffectContext *c;
    int64_t w, h;
    Visible visible{}; // what the DC can show, as offsets in the rectangle
    void operator()(int64_t a, int64_t b, int64_t y0, int64_t y1) const {
        if (c && b > a && y1 > y0)
            blitSame(*c, a, y0, b - a, y1 - y0);
    }
};

// Where a cell of a diagonal front is painted: as is, or mirrored in the
// columns and/or the rows of the whole rectangle.
enum Place { AsIs, RowsMirrored, ColumnsMirrored, BothMirrored };

void paintCell(const Painter &paint, Place place, int64_t a, int64_t b, int64_t r, int64_t ch) {
    const bool columns = place == ColumnsMirrored || place == BothMirrored;
    const bool rows = place == RowsMirrored || place == BothMirrored;
    const int64_t x0 = columns ? paint.w - b : a, x1 = columns ? paint.w - a : b;
    const int64_t y0 = rows ? paint.h - r - ch : r, y1 = rows ? paint.h - r : r + ch;
    paint(x0, x1, y0, y1);
}

// One diagonal front d over a g x g grid of an A x E area: a staircase of
// cells down and to the left from the top edge (or from the grid's last
// column once d passes it), each painted at two places. `fromTop` starts
// every front on the top row (the backward fronts of 2032 and 2033), where
// cells right of the area paint nothing but still count their rows.
//
// Only the cells whose first or second place can be seen are walked: the
// union of the two ranges of cells that meet the window as each place sees
// it (mirrored within the whole rectangle).
void front(const Painter &paint, int64_t d, int64_t area, int64_t e, int64_t g, bool fromTop,
           Place first, Place second) {
    if (!paint.c)
        return; // counting: a front is one step whatever it paints
    const int64_t gridWidth = ceilDiv64(area, g) * g;
    int64_t u0 = d, r0 = 0;
    if (!fromTop && d >= gridWidth) {
        u0 = gridWidth - g;
        r0 = d - (gridWidth - g);
    }
    CellRange cells{0, 0};
    for (Place place : {first, second}) {
        const bool columns = place == ColumnsMirrored || place == BothMirrored;
        const bool rows = place == RowsMirrored || place == BothMirrored;
        const CellRange seen = staircaseCells(
            u0, r0, g, mirroredWindow(paint.visible, columns, paint.w, rows, paint.h));
        if (seen.first >= seen.end)
            continue;
        if (cells.first >= cells.end)
            cells = seen;
        cells.first = least(cells.first, seen.first);
        cells.end = most(cells.end, seen.end);
    }
    int64_t u = u0 - cells.first * g, r = r0 + cells.first * g;
    for (int64_t k = cells.first; k < cells.end && u > -g && r < e; ++k) {
        const int64_t a = most(u, 0), b = least(u + g, area), ch = least(g, e - r);
        if (b > a) {
            paintCell(paint, first, a, b, r, ch);
            paintCell(paint, second, a, b, r, ch);
        }
        u -= g;
        r += ch;
    }
}

template <class Step>
void diagonalPair(int32_t variant, const Painter &paint, int64_t g, Step &step) {
    static const Place kPlaces[8][2] = {
        {AsIs, BothMirrored},
        {RowsMirrored, ColumnsMirrored},
        {AsIs, BothMirrored},
        {RowsMirrored, ColumnsMirrored},
        {RowsMirrored, BothMirrored},
        {AsIs, ColumnsMirrored},
        {ColumnsMirrored, BothMirrored},
        {AsIs, RowsMirrored},
    };
    const Place *places = kPlaces[variant];
    const int64_t w = paint.w, h = paint.h;
    if (variant <= 1) { // corner pairs meeting at the centre
        const int64_t meet = (w + 1 + h) / 2;
        for (int64_t d = 0; d < meet; d += g) {
            front(paint, d, w, h, g, false, places[0], places[1]);
            if (!step())
                return;
        }
    } else if (variant <= 3) { // from the meeting line out to the corners
        const int64_t meet = (w + 1 + h) / 2;
        for (int64_t d = meet - g; d > -g; d -= g) {
            front(paint, d, w, h, g, true, places[0], places[1]);
            if (!step())
                return;
        }
    } else if (variant <= 5) { // the left half, mirrored into the right one
        const int64_t area = (w + 1) / 2;
        for (int64_t d = 0; d < area + h; d += g) {
            front(paint, d, area, h, g, false, places[0], places[1]);
            if (!step())
                return;
        }
    } else { // the top half over the whole width, mirrored into the bottom one
        const int64_t e = (h + 1) / 2;
        for (int64_t d = 0; d < w + e; d += g) {
            front(paint, d, w, e, g, false, places[0], places[1]);
            if (!step())
                return;
        }
    }
}

// 2038: the left part wiped downwards and the right part upwards; 2039: the
// top part rightwards and the bottom part leftwards.
template <class Step> void split(bool across, const Painter &paint, int64_t g, Step &step) {
    const int64_t w = paint.w, h = paint.h;
    const int64_t extent = across ? w : h;
    for (int64_t p = 0; p < extent; p += g) {
        const int64_t s = least(extent - p, g);
        if (!across) {
            paint(0, w / 2, p, p + s);
            paint(w / 2, w, h - p - s, h - p);
        } else {
            paint(p, p + s, 0, h / 2);
            paint(w - p - s, w - p, h / 2, h);
        }
        if (!step())
            return;
    }
}

// 2040: a column band and a row band grow from the centre by g on every
// side per step until the cross covers the rectangle.
template <class Step> void cross(const Painter &paint, int64_t g, Step &step) {
    const int64_t w = paint.w, h = paint.h;
    const int64_t mx = most(w - g, 0) / 2, my = most(h - g, 0) / 2;
    int64_t left = least(mx + g, w), right = mx, top = least(my + g, h), bottom = my;
    while (!(left < 1 && right >= w && top < 1 && bottom >= h)) {
        int64_t s = least(left, g);
        left -= s;
        paint(left, left + s, 0, top);
        paint(left, left + s, bottom, h);
        s = least(w - right, g);
        paint(right, right + s, 0, top);
        paint(right, right + s, bottom, h);
        right += s;
        s = least(top, g);
        top -= s;
        paint(0, left, top, top + s);
        paint(right, w, top, top + s);
        s = least(h - bottom, g);
        paint(0, left, bottom, bottom + s);
        paint(right, w, bottom, bottom + s);
        bottom += s;
        if (!step())
            return;
    }
}

// 2041: the middle band (rows H / 4 to 3H / 4) opens from its centre to both
// sides, then grows up and down to the edges.
template <class Step> void bandOpening(const Painter &paint, int64_t g, Step &step) {
    const int64_t w = paint.w, h = paint.h;
    int64_t t = h / 4, b = (3 * h) / 4;
    const int64_t mx = most(w - g, 0) / 2;
    int64_t left = least(mx + g, w), right = mx;
    while (left > 0 || right < w) {
        int64_t s = least(left, g);
        left -= s;
        paint(left, left + s, t, b);
        s = least(w - right, g);
        paint(right, right + s, t, b);
        right += s;
        if (!step())
            return;
    }
    while (t > 0 || b < h) {
        int64_t s = least(t, g);
        t -= s;
        paint(0, w, t, t + s);
        s = least(h - b, g);
        paint(0, w, b, b + s);
        b += s;
        if (!step())
            return;
    }
}

// 2042: the top and bottom quarter bands close towards the middle band,
// which then closes from both sides.
template <class Step> void bandClosing(const Painter &paint, int64_t g, Step &step) {
    const int64_t w = paint.w, h = paint.h;
    const int64_t t0 = h / 4, b0 = (3 * h) / 4;
    int64_t t = 0, b = h;
    while (t < t0 || b > b0) {
        int64_t s = least(t0 - t, g);
        if (s > 0) {
            paint(0, w, t, t + s);
            t += s;
        }
        s = least(b - b0, g);
        if (s > 0) {
            b -= s;
            paint(0, w, b, b + s);
        }
        if (!step())
            return;
    }
    if (b0 == t0)
        return; // an empty middle band
    int64_t l = 0, r = w;
    while (l < r) {
        int64_t s = least(r - l, g);
        paint(l, l + s, t0, b0);
        l += s;
        s = least(r - l, g);
        if (s > 0) {
            r -= s;
            paint(r, r + s, t0, b0);
        }
        if (!step())
            return;
    }
}

template <class Step> void walk(int32_t variant, const Painter &paint, int64_t g, Step &step) {
    if (variant <= 7)
        diagonalPair(variant, paint, g, step);
    else if (variant <= 9)
        split(variant == 9, paint, g, step);
    else if (variant == 10)
        cross(paint, g, step);
    else if (variant == 11)
        bandOpening(paint, g, step);
    else
        bandClosing(paint, g, step);
}

uint64_t stepsOf(int64_t span, int64_t g) {
    return span > 0 ? uint64_t(ceilDiv64(span, g)) : 0;
}
uint64_t larger(uint64_t a, uint64_t b) {
    return a > b ? a : b;
}

} // namespace

uint64_t pairedWipeSteps(int32_t variant, int64_t w, int64_t h, int64_t g) {
    if (variant <= 3) // fronts to (or from) the meeting line
        return stepsOf((w + 1 + h) / 2, g);
    if (variant <= 5)
        return stepsOf((w + 1) / 2 + h, g);
    if (variant <= 7)
        return stepsOf(w + (h + 1) / 2, g);
    if (variant <= 9)
        return stepsOf(variant == 9 ? w : h, g);
    if (variant == 10) { // every edge of the cross moves by g per step
        const int64_t mx = most(w - g, 0) / 2, my = most(h - g, 0) / 2;
        return larger(larger(stepsOf(least(mx + g, w), g), stepsOf(w - mx, g)),
                      larger(stepsOf(least(my + g, h), g), stepsOf(h - my, g)));
    }
    if (variant == 11) {
        const int64_t mx = most(w - g, 0) / 2;
        const int64_t t = h / 4, b = (3 * h) / 4;
        return larger(stepsOf(least(mx + g, w), g), stepsOf(w - mx, g)) +
               larger(stepsOf(t, g), stepsOf(h - b, g));
    }
    const int64_t t0 = h / 4, b0 = (3 * h) / 4;
    const uint64_t bands = larger(stepsOf(t0, g), stepsOf(h - b0, g));
    return b0 == t0 ? bands : bands + stepsOf(w, 2 * g);
}

uint64_t pairedWipeWalkedSteps(int32_t variant, int64_t w, int64_t h, int64_t g) {
    return countWalkSteps([&](bool, auto &step) {
        walk(variant, Painter{nullptr, w, h}, g, step);
    });
}

int32_t effectPairedWipe(const EffectCall &call) {
    EffectContext &c = call.context;
    const int64_t w = c.Width, h = c.Height, g = c.Grain;
    return runWalk(c, pairedWipeSteps(call.variant, w, h, g), [&](bool painting, auto &step) {
        walk(call.variant, Painter{painting ? &c : nullptr, w, h, visibleArea(c)}, g, step);
    });
}

} // namespace efx
