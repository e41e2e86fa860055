// Clock and fan sweeps 4000-4029: hands from a fixed pivot to end points
// that travel, one grain at a time, along the edges of a box of grain cells
// around the pivot. Every step paints the cells each hand's segment crosses
// (the cell line), so the new picture is swept in as a growing wedge.
//
// 4000-4007 turn one hand about the centre once round; 4008-4015 turn one
// hand half a turn about the middle of an edge; 4016-4019 turn two opposite
// hands about the centre; 4020-4027 close or open two hands about the middle
// of an edge; 4028-4029 turn four hands about the centre. Sixteen codes are
// told directly; the other fourteen paint their model's segments mirrored,
// x as (W - g) - x or y as (H - g) - y, pivot and end points alike.
//
// Each code is one walk over its legs. Its step total is computed from the
// legs' movers without walking (clockSweepSteps), so a huge rectangle
// reaches its first report at once; a dry walk of the same plan
// (clockSweepWalkedSteps) is the reference the tests hold it to. Several
// codes make one step fewer than the sum of their legs' extents for some
// sizes: a leg lasts as long as its longer mover. A rectangle within one grain cell
// makes every segment a point: its one step paints the whole rectangle, the
// pivot's cell, so every run ends as the plain copy. Cells outside the part
// of the destination that can be painted are skipped without changing the
// steps or reports, so a step costs what can be seen.
#include "cell_line.h"
#include "effects.h"
#include "paint.h"
#include "step_totals.h"

#include <utility>

namespace efx {
namespace {

int64_t least(int64_t a, int64_t b) {
    return a < b ? a : b;
}
int64_t most(int64_t a, int64_t b) {
    return a > b ? a : b;
}
uint64_t magnitude(int64_t v) {
    return v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
}
// Division rounding towards minus infinity, for b > 0.
int64_t floorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// (a * b) / d and (a * b) mod d for a product of up to 128 bits whose
// quotient fits in 64 (a * b < d * 2^64): a long multiplication in 32-bit
// halves and a shift-and-subtract division, the same on every target.
void mulDivRem(uint64_t a, uint64_t b, uint64_t d, uint64_t &quotient, uint64_t &remainder) {
    const uint64_t al = a & 0xffffffffu, ah = a >> 32, bl = b & 0xffffffffu, bh = b >> 32;
    const uint64_t ll = al * bl, lh = al * bh, hl = ah * bl, hh = ah * bh;
    const uint64_t mid = (ll >> 32) + (lh & 0xffffffffu) + (hl & 0xffffffffu);
    const uint64_t lo = (ll & 0xffffffffu) | (mid << 32);
    const uint64_t hi = hh + (lh >> 32) + (hl >> 32) + (mid >> 32);
    uint64_t rem = hi, q = 0;
    for (int i = 63; i >= 0; --i) {
        const bool carry = (rem >> 63) != 0;
        rem = (rem << 1) | ((lo >> i) & 1u);
        q <<= 1;
        if (carry || rem >= d) {
            rem -= d;
            q |= 1u;
        }
    }
    quotient = q;
    remainder = rem;
}

// Paints grain cells of the rectangle; a cell is clamped to the rectangle
// and skipped when nothing of it can be seen.
struct Cells {
    const EffectContext &c;
    int64_t w, h, g;
    Visible view; // the visible part of the rectangle

    void cell(int64_t x, int64_t y) const {
        const int64_t x0 = most(x, 0), x1 = least(x + g, w);
        const int64_t y0 = most(y, 0), y1 = least(y + g, h);
        if (x0 >= x1 || y0 >= y1)
            return;
        if (x1 <= view.x0 || x0 >= view.x1 || y1 <= view.y0 || y0 >= view.y1)
            return;
        blitSame(c, x0, y0, x1 - x0, y1 - y0);
    }

    // The cells of one segment along its major axis: a from a1 (with b1 on
    // the minor axis) one grain at a time while a <= a2, da = a2 - a1 > 0,
    // the minor axis advanced by q = (db * g) / da with the remainder r
    // (its sign that of db * g) carried. `lo`, `hi` bound the visible part
    // on the major axis: the walk starts at the first cell that reaches it,
    // with the minor coordinate and carry it would have there, and ends past
    // it. Offsets lie within 2^33 of each other and g below 2^31, so db * g
    // fits in 64 bits unsigned.
    template <class Paint>
    void walk(int64_t a1, int64_t b1, int64_t a2, int64_t da, int64_t db, int64_t lo, int64_t hi,
              Paint paint) const {
        const uint64_t product = magnitude(db) * uint64_t(g);
        const int64_t sign = db < 0 ? -1 : 1;
        const int64_t q = sign * int64_t(product / uint64_t(da));
        const uint64_t rm = product % uint64_t(da);
        const int64_t r = sign * int64_t(rm);
        const int64_t first = most(0, floorDiv(lo - g - a1, g) + 1);
        const int64_t last = floorDiv(least(a2, hi - 1) - a1, g);
        if (first > last)
            return;
        // After k steps the carry loop has added k * q plus the whole
        // quotient of k * |r| / da (with r's sign) and kept the remainder.
        uint64_t whole = 0, rest = 0;
        mulDivRem(uint64_t(first), rm, uint64_t(da), whole, rest);
        int64_t b = b1 + first * q + sign * int64_t(whole);
        int64_t e = sign * int64_t(rest);
        int64_t a = a1 + first * g;
        for (int64_t k = first; k <= last; ++k) {
            paint(a, b);
            b += q;
            e += r;
            if (r < 0) {
                if (e <= -da) {
                    e += da;
                    b -= 1;
                }
            } else if (e >= da) {
                e -= da;
                b += 1;
            }
            a += g;
        }
    }

    // The cell line from (x1, y1) to (x2, y2): a segment of length zero
    // paints nothing; otherwise the end points are ordered along the longer
    // axis and its cells painted from the first one.
    void line(int64_t x1, int64_t y1, int64_t x2, int64_t y2) const {
        int64_t dx = x2 - x1, dy = y2 - y1;
        if (dx == 0 && dy == 0)
            return;
        if (magnitude(dx) >= magnitude(dy)) {
            if (dx < 0) {
                std::swap(x1, x2);
                std::swap(y1, y2);
                dx = -dx;
                dy = -dy;
            }
            walk(x1, y1, x2, dx, dy, view.x0, view.x1, [&](int64_t x, int64_t y) { cell(x, y); });
        } else {
            if (dy < 0) {
                std::swap(x1, x2);
                std::swap(y1, y2);
                dx = -dx;
                dy = -dy;
            }
            walk(y1, x1, y2, dy, dx, view.y0, view.y1, [&](int64_t y, int64_t x) { cell(x, y); });
        }
    }
};

// The visible part of the rectangle, as offsets.
Visible visibleCells(const EffectContext &c) {
    Visible view = visibleArea(c);
    view.x0 = most(view.x0, 0);
    view.y0 = most(view.y0, 0);
    view.x1 = least(view.x1, c.Width);
    view.y1 = least(view.y1, c.Height);
    return view;
}

// One moving coordinate of a leg: p = start, start + step, ... while it is
// within its bound; at each position it gives one or two end points, with p
// on the x axis (alongX) or on the y axis and the other coordinate fixed.
enum class Bound { AtLeast, Below, Above };
struct Mover {
    bool alongX;
    int64_t start, step, bound;
    Bound kind;
    int64_t fixed[2];
    int targets;

    // The positions within the bound: start, start + step, ... Movers
    // going up are bounded below a limit, movers going down at or above
    // one or above one, so every mover leaves its bound for good.
    uint64_t positions() const {
        const int64_t stride = step < 0 ? -step : step;
        switch (kind) {
        case Bound::Below:
            return start < bound ? uint64_t(ceilDiv64(bound - start, stride)) : 0;
        case Bound::AtLeast:
            return start >= bound ? uint64_t((start - bound) / stride) + 1 : 0;
        case Bound::Above:
            return start > bound ? uint64_t(ceilDiv64(start - bound, stride)) : 0;
        }
        return 0;
    }

    bool within(int64_t p) const {
        switch (kind) {
        case Bound::AtLeast:
            return p >= bound;
        case Bound::Below:
            return p < bound;
        case Bound::Above:
            return p > bound;
        }
        return false;
    }
};

// A leg lasts while either of its movers is within its bound; one that has
// passed its bound paints nothing in the leg's remaining steps.
struct Leg {
    Mover movers[2];
    int count;
};

struct Plan {
    int64_t px, py; // the pivot
    Leg legs[5];
    int count = 0;
};

// The pivot and its box of grain cells, in the model's frame.
struct Frame {
    int64_t w, h, g;
    int64_t cx, cy;         // centre pivot
    int64_t xl, xr, yt, yb; // the box around the pivot in use
    int64_t left() const { return xl; }
    int64_t right() const { return xr - g; }
    int64_t top() const { return yt; }
    int64_t bottom() const { return yb - g; }
};

enum class Pivot { Centre, RightEdge, BottomEdge };

Frame frameFor(Pivot pivot, int64_t w, int64_t h, int64_t g) {
    Frame f{w, h, g, (w - g) / 2, (h - g) / 2, 0, 0, 0, 0};
    f.xl = f.cx - ceilDiv64(f.cx, g) * g;
    f.xr = f.cx + ceilDiv64(w - f.cx, g) * g;
    f.yt = f.cy - ceilDiv64(f.cy, g) * g;
    f.yb = f.cy + ceilDiv64(h - f.cy, g) * g;
    if (pivot == Pivot::RightEdge) {
        f.xl = (w - g) - ceilDiv64(w - g, g) * g;
        f.xr = w;
    } else if (pivot == Pivot::BottomEdge) {
        f.yt = (h - g) - ceilDiv64(h - g, g) * g;
        f.yb = h;
    }
    return f;
}

// Movers along a column (x fixed, y moving) and along a row.
Mover column(int64_t x, int64_t start, int64_t step, Bound kind, int64_t bound) {
    return Mover{false, start, step, bound, kind, {x, 0}, 1};
}
Mover row(int64_t y, int64_t start, int64_t step, Bound kind, int64_t bound) {
    return Mover{true, start, step, bound, kind, {y, 0}, 1};
}
Mover columns(int64_t x1, int64_t x2, int64_t start, int64_t step, Bound kind, int64_t bound) {
    return Mover{false, start, step, bound, kind, {x1, x2}, 2};
}
Mover rows(int64_t y1, int64_t y2, int64_t start, int64_t step, Bound kind, int64_t bound) {
    return Mover{true, start, step, bound, kind, {y1, y2}, 2};
}

void add(Plan &p, Mover a) {
    p.legs[p.count++] = Leg{{a, a}, 1};
}
void add(Plan &p, Mover a, Mover b) {
    p.legs[p.count++] = Leg{{a, b}, 2};
}

// The sixteen model codes, as offsets from 4000.
enum Model {
    ClockLeftCw = 0,
    ClockLeftCcw = 1,
    ClockTopCw = 4,
    ClockTopCcw = 5,
    HalfRightCw = 10,
    HalfRightCcw = 11,
    HalfBottomCw = 14,
    HalfBottomCcw = 15,
    DoubleSidesCcw = 17,
    DoubleEndsCw = 18,
    TwoRightClosing = 22,
    TwoRightOpening = 23,
    TwoBottomClosing = 26,
    TwoBottomOpening = 27,
    FourToVertical = 28,
    FourToHorizontal = 29,
};

Pivot pivotOf(int model) {
    switch (model) {
    case HalfRightCw:
    case HalfRightCcw:
    case TwoRightClosing:
    case TwoRightOpening:
        return Pivot::RightEdge;
    case HalfBottomCw:
    case HalfBottomCcw:
    case TwoBottomClosing:
    case TwoBottomOpening:
        return Pivot::BottomEdge;
    default:
        return Pivot::Centre;
    }
}

Plan planFor(int model, const Frame &f) {
    const int64_t g = f.g, cx = f.cx, cy = f.cy;
    const int64_t xl = f.xl, xr = f.xr, yt = f.yt, yb = f.yb;
    const int64_t L = f.left(), R = f.right(), T = f.top(), B = f.bottom();
    const Bound ge = Bound::AtLeast, lt = Bound::Below, gt = Bound::Above;
    Plan p;
    p.px = cx;
    p.py = cy;
    if (pivotOf(model) == Pivot::RightEdge)
        p.px = f.w - g;
    if (pivotOf(model) == Pivot::BottomEdge)
        p.py = f.h - g;
    switch (model) {
    case ClockLeftCw:
        add(p, column(L, cy, -g, ge, yt));
        add(p, row(T, xl + g, g, lt, xr));
        add(p, column(R, yt + g, g, lt, yb));
        add(p, row(B, R - g, -g, ge, xl));
        add(p, column(L, B - g, -g, gt, cy));
        break;
    case ClockLeftCcw:
        add(p, column(L, cy, g, lt, yb));
        add(p, row(B, xl + g, g, lt, xr));
        add(p, column(R, B - g, -g, ge, yt));
        add(p, row(T, R - g, -g, ge, xl));
        add(p, column(L, yt + g, g, lt, cy));
        break;
    case ClockTopCw:
        add(p, row(T, cx, g, lt, xr));
        add(p, column(R, yt + g, g, lt, yb));
        add(p, row(B, R - g, -g, ge, xl));
        add(p, column(L, B - g, -g, ge, yt));
        add(p, row(T, xl + g, g, lt, cx));
        break;
    case ClockTopCcw:
        add(p, row(T, cx, -g, ge, xl));
        add(p, column(L, yt + g, g, lt, yb));
        add(p, row(B, xl + g, g, lt, xr));
        add(p, column(R, B - g, -g, ge, yt));
        add(p, row(T, R - g, -g, gt, cx));
        break;
    case HalfRightCw:
        add(p, row(B, R, -g, ge, xl));
        add(p, column(L, B - g, -g, ge, yt));
        add(p, row(T, xl + g, g, lt, xr));
        break;
    case HalfRightCcw:
        add(p, row(T, R, -g, ge, xl));
        add(p, column(L, yt + g, g, lt, yb));
        add(p, row(B, xl + g, g, lt, xr));
        break;
    case HalfBottomCw:
        add(p, column(L, B, -g, ge, yt));
        add(p, row(T, xl + g, g, lt, xr));
        add(p, column(R, yt + g, g, lt, yb));
        break;
    case HalfBottomCcw:
        add(p, column(R, B, -g, ge, yt));
        add(p, row(T, R - g, -g, ge, xl));
        add(p, column(L, yt + g, g, lt, yb));
        break;
    case DoubleSidesCcw:
        add(p, column(L, cy, g, lt, yb), column(R, cy, -g, ge, yt));
        add(p, row(B, xl + g, g, lt, xr), row(T, R - g, -g, ge, xl));
        add(p, column(R, B - g, -g, gt, cy), column(L, yt + g, g, lt, cy));
        break;
    case DoubleEndsCw:
        add(p, row(T, cx, g, lt, xr), row(B, cx, -g, ge, xl));
        add(p, column(R, yt + g, g, lt, yb), column(L, B - g, -g, ge, yt));
        add(p, row(B, R - g, -g, gt, cx), row(T, xl + g, g, lt, cx));
        break;
    case TwoRightClosing:
        add(p, rows(T, B, R, -g, ge, xl));
        add(p, column(L, yt + g, g, lt, cy), column(L, B - g, -g, ge, cy));
        break;
    case TwoRightOpening:
        add(p, column(L, cy, -g, ge, yt), column(L, cy + g, g, lt, yb));
        add(p, rows(T, B, xl + g, g, lt, xr));
        break;
    case TwoBottomClosing:
        add(p, columns(L, R, B, -g, ge, yt));
        add(p, row(T, xl + g, g, lt, cx), row(T, R - g, -g, ge, cx));
        break;
    case TwoBottomOpening:
        add(p, row(T, cx, -g, ge, xl), row(T, cx + g, g, lt, xr));
        add(p, columns(L, R, yt + g, g, lt, yb));
        break;
    case FourToVertical:
        add(p, columns(L, R, cy, -g, ge, yt), columns(L, R, cy, g, lt, yb));
        add(p, rows(T, B, xl + g, g, lt, cx), rows(T, B, R - g, -g, ge, cx));
        break;
    case FourToHorizontal:
        add(p, rows(T, B, cx, -g, ge, xl), rows(T, B, cx, g, lt, xr));
        add(p, columns(L, R, yt + g, g, lt, cy), columns(L, R, B - g, -g, ge, cy));
        break;
    }
    return p;
}

enum class Mirror { None, Horizontal, Vertical };
struct Sweep {
    int model;
    Mirror mirror;
};

// Every code of 4000-4029 by its offset: its model and the mirror applied.
constexpr Sweep kSweeps[30] = {
    {ClockLeftCw, Mirror::None},
    {ClockLeftCcw, Mirror::None},
    {ClockLeftCcw, Mirror::Horizontal},
    {ClockLeftCw, Mirror::Horizontal},
    {ClockTopCw, Mirror::None},
    {ClockTopCcw, Mirror::None},
    {ClockTopCcw, Mirror::Vertical},
    {ClockTopCw, Mirror::Vertical},
    {HalfRightCw, Mirror::Horizontal},
    {HalfRightCcw, Mirror::Horizontal},
    {HalfRightCw, Mirror::None},
    {HalfRightCcw, Mirror::None},
    {HalfBottomCw, Mirror::Vertical},
    {HalfBottomCcw, Mirror::Vertical},
    {HalfBottomCw, Mirror::None},
    {HalfBottomCcw, Mirror::None},
    {DoubleSidesCcw, Mirror::Horizontal},
    {DoubleSidesCcw, Mirror::None},
    {DoubleEndsCw, Mirror::None},
    {DoubleEndsCw, Mirror::Vertical},
    {TwoRightClosing, Mirror::Horizontal},
    {TwoRightOpening, Mirror::Horizontal},
    {TwoRightClosing, Mirror::None},
    {TwoRightOpening, Mirror::None},
    {TwoBottomClosing, Mirror::Vertical},
    {TwoBottomOpening, Mirror::Vertical},
    {TwoBottomClosing, Mirror::None},
    {TwoBottomOpening, Mirror::None},
    {FourToVertical, Mirror::None},
    {FourToHorizontal, Mirror::None},
};

// Walks the plan: one step per position of the leg's movers, painting the
// line from the pivot to every end point of every mover still within its
// bound, in order.
template <class Step>
void walkPlan(const Plan &plan, Mirror mirror, const Cells *cells, Step &step) {
    const int64_t w = cells ? cells->w : 0, h = cells ? cells->h : 0, g = cells ? cells->g : 0;
    auto mx = [&](int64_t x) { return mirror == Mirror::Horizontal ? (w - g) - x : x; };
    auto my = [&](int64_t y) { return mirror == Mirror::Vertical ? (h - g) - y : y; };
    for (int l = 0; l < plan.count; ++l) {
        const Leg &leg = plan.legs[l];
        int64_t pos[2] = {leg.movers[0].start, leg.movers[1].start};
        for (;;) {
            bool any = false;
            for (int i = 0; i < leg.count; ++i) {
                const Mover &m = leg.movers[i];
                if (!m.within(pos[i]))
                    continue;
                any = true;
                if (!cells)
                    continue;
                for (int t = 0; t < m.targets; ++t) {
                    const int64_t ex = m.alongX ? pos[i] : m.fixed[t];
                    const int64_t ey = m.alongX ? m.fixed[t] : pos[i];
                    cells->line(mx(plan.px), my(plan.py), mx(ex), my(ey));
                }
            }
            if (!any)
                break;
            if (!step())
                return;
            for (int i = 0; i < leg.count; ++i)
                pos[i] += leg.movers[i].step;
        }
    }
}

// The steps of a plan: a leg lasts while either mover is within its bound.
uint64_t planSteps(const Plan &plan) {
    uint64_t total = 0;
    for (int l = 0; l < plan.count; ++l) {
        const Leg &leg = plan.legs[l];
        uint64_t longest = 0;
        for (int i = 0; i < leg.count; ++i) {
            const uint64_t n = leg.movers[i].positions();
            longest = n > longest ? n : longest;
        }
        total += longest;
    }
    return total;
}

Plan planOf(int32_t offset, int64_t w, int64_t h, int64_t g) {
    const int model = kSweeps[offset].model;
    return planFor(model, frameFor(pivotOf(model), w, h, g));
}

bool known(int32_t offset, int64_t g) {
    return offset >= 0 && offset < 30 && g >= 1;
}

int32_t sweep(const EffectContext &c, int32_t offset) {
    if (!known(offset, c.Grain))
        return EFX_ERR_BAD_ARGUMENT;
    const Sweep s = kSweeps[offset];
    const int64_t w = c.Width, h = c.Height, g = c.Grain;
    const Plan plan = planOf(offset, w, h, g);
    const Cells cells{c, w, h, g, visibleCells(c)};
    return runWalk(c, planSteps(plan), [&](bool painting, auto &step) {
        if (!painting) {
            walkPlan(plan, s.mirror, nullptr, step);
            return;
        }
        // Within one grain cell every segment is a point: the first step
        // paints the pivot's cell, which is the whole rectangle.
        if (w <= g && h <= g && w > 0 && h > 0)
            blitSame(c, 0, 0, w, h);
        walkPlan(plan, s.mirror, &cells, step);
    });
}

} // namespace

uint64_t clockSweepSteps(int32_t variant, int64_t w, int64_t h, int64_t g) {
    return known(variant, g) ? planSteps(planOf(variant, w, h, g)) : 0;
}

uint64_t clockSweepWalkedSteps(int32_t variant, int64_t w, int64_t h, int64_t g) {
    if (!known(variant, g))
        return 0;
    const Plan plan = planOf(variant, w, h, g);
    return countWalkSteps([&](bool, auto &step) {
        walkPlan(plan, kSweeps[variant].mirror, static_cast<const Cells *>(nullptr), step);
    });
}

void paintCellLine(const EffectContext &c, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    if (c.Grain < 1)
        return;
    const Cells cells{c, c.Width, c.Height, c.Grain, visibleCells(c)};
    cells.line(x1, y1, x2, y2);
}

// Both rows of the sweeps: the clock row (param 0) and the fan row (param
// 8, its first code's offset from the clock row's).
int32_t effectClockSweep(const EffectCall &call) {
    return sweep(call.context, call.variant + call.param);
}

} // namespace efx
