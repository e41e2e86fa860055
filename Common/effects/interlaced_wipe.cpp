// Interlaced and alternate-strip wipes 2008-2021: strips of grain width
// painted in two passes (every other strip, then the strips between), every
// other cell of each strip first and the rest in a second sweep, or the
// teeth of two combs coming from opposite sides.
#include "effects.h"
#include "paint.h"

namespace efx {
namespace {

int64_t least(int64_t a, int64_t b) {
    return a < b ? a : b;
}

// Pieces by their ranges along the strips' axis ([a, b)) and across it
// ([lo, hi)); `rows` strips run across the full width.
void piece(const EffectContext &c, bool rows, int64_t a, int64_t b, int64_t lo, int64_t hi) {
    if (b <= a || hi <= lo)
        return;
    if (rows)
        blitSame(c, lo, a, hi - lo, b - a);
    else
        blitSame(c, a, lo, b - a, hi - lo);
}

// Strip i of an extent cut into grain-wide strips from the start edge or
// from the end edge (the narrow strip, if any, is the last one).
struct Strip {
    int64_t lo, hi;
};
Strip stripOf(int64_t i, int64_t extent, int64_t g, bool fromEnd) {
    if (!fromEnd)
        return Strip{i * g, least((i + 1) * g, extent)};
    const int64_t hi = extent - i * g, lo = extent - (i + 1) * g;
    return Strip{lo > 0 ? lo : 0, hi};
}

// The crossing bands [j g, (j + 1) g) that meet the visible range [v0, v1):
// bands outside it change no pixel, and skipping them keeps a step's cost to
// what can be seen.
struct BandRange {
    int64_t first, end;
};
BandRange visibleBands(int64_t crossing, int64_t g, int64_t v0, int64_t v1) {
    const int64_t count = ceilDiv64(crossing, g);
    const int64_t first = v0 > 0 ? v0 / g : 0;
    const int64_t end = v1 <= 0 ? 0 : least(ceilDiv64(v1, g), count);
    return BandRange{first, end};
}

struct Layout {
    bool rows;         // strips are rows (cut along the height)
    int64_t extent;    // along which the strips are cut
    int64_t crossing;  // the other side
    int64_t visibleLo; // the visible range across the strips
    int64_t visibleHi;
};

Layout layoutOf(const EffectContext &c, bool rows) {
    const Visible v = visibleArea(c);
    return rows ? Layout{true, c.Height, c.Width, v.x0, v.x1}
                : Layout{false, c.Width, c.Height, v.y0, v.y1};
}

// 2008-2011: every strip's even cells, strip by strip, then the odd cells;
// 2010 and 2011 run the second sweep back from the far edge, whose grid is
// cut from that edge.
int32_t interlacedCells(EffectContext &c, bool rows, bool back) {
    const Layout l = layoutOf(c, rows);
    const int64_t g = c.Grain;
    const int64_t n = ceilDiv64(l.extent, g);
    if (n <= 0)
        return EFX_OK;
    const BandRange bands = visibleBands(l.crossing, g, l.visibleLo, l.visibleHi);
    return runSteps(c, uint64_t(2 * n), [&](uint64_t k, Pacer &) {
        const int64_t sweep = int64_t(k) / n, i = int64_t(k) % n;
        const Strip s = stripOf(i, l.extent, g, sweep == 1 && back);
        for (int64_t j = bands.first; j < bands.end; ++j)
            if (j % 2 == sweep)
                piece(c, rows, s.lo, s.hi, j * g, least((j + 1) * g, l.crossing));
    });
}

// 2012-2019: the even strips in increasing number, then the odd ones in
// increasing number, or highest first for the codes that come back.
int32_t alternateStrips(EffectContext &c, bool rows, bool fromEnd, bool back) {
    const Layout l = layoutOf(c, rows);
    const int64_t g = c.Grain;
    const int64_t n = ceilDiv64(l.extent, g);
    if (n <= 0)
        return EFX_OK;
    // Step k paints even strip 2k while there are even strips, then the odd
    // ones upwards, or from the highest down for the codes that come back.
    const int64_t evens = (n + 1) / 2;
    const int64_t highestOdd = (n - 1) % 2 == 1 ? n - 1 : n - 2;
    return runSteps(c, uint64_t(n), [&](uint64_t k, Pacer &) {
        const int64_t m = int64_t(k) - evens;
        const int64_t i = m < 0 ? 2 * int64_t(k) : back ? highestOdd - 2 * m : 1 + 2 * m;
        const Strip s = stripOf(i, l.extent, g, fromEnd);
        piece(c, rows, s.lo, s.hi, 0, l.crossing);
    });
}

// 2020-2021: strip by strip from the start edge, the even crossing bands
// take the strip at p, the odd ones its mirror from the far edge.
int32_t combs(EffectContext &c, bool rows) {
    const Layout l = layoutOf(c, rows);
    const int64_t g = c.Grain;
    const int64_t n = ceilDiv64(l.extent, g);
    if (n <= 0)
        return EFX_OK;
    const BandRange bands = visibleBands(l.crossing, g, l.visibleLo, l.visibleHi);
    return runSteps(c, uint64_t(n), [&](uint64_t i, Pacer &) {
        const int64_t p = int64_t(i) * g, s = least(l.extent - p, g);
        for (int64_t j = bands.first; j < bands.end; ++j) {
            const int64_t lo = j * g, hi = least((j + 1) * g, l.crossing);
            if (j % 2 == 0)
                piece(c, rows, p, p + s, lo, hi);
            else
                piece(c, rows, l.extent - p - s, l.extent - p, lo, hi);
        }
    });
}

} // namespace

int32_t effectInterlacedWipe(const EffectCall &call) {
    EffectContext &c = call.context;
    const int32_t v = call.variant;
    if (v <= 3) // cells from the left, the top, the left and back, the top and back
        return interlacedCells(c, v == 1 || v == 3, v >= 2);
    if (v <= 11) { // strips: left, right, top, bottom; then the same four coming back
        const int32_t k = (v - 4) % 4;
        return alternateStrips(c, k >= 2, k % 2 == 1, v >= 8);
    }
    return combs(c, v == 13);
}

} // namespace efx
