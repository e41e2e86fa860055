// Unrolls 7000-7263: the new picture is laid down like a sheet being
// unrolled. Ahead of the flat part a band shows the next lines of the picture
// mirrored, as if folded back over itself; each step lays the flat part
// further and paints the true picture over the fold.
#include "effects.h"
#include "paint.h"

namespace efx {
namespace {

enum class Direction : int32_t {
    LeftToRight = 0,
    RightToLeft = 1,
    TopToBottom = 2,
    BottomToTop = 3
};

// A region as offsets within the rectangle (its source offset is the same),
// a direction and the count of lines already laid flat.
struct UnrollRegion {
    int64_t left, top, width, height;
    Direction direction;
    int64_t flat = 0; // p

    bool columns() const {
        return direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    }
    int64_t extent() const { return columns() ? width : height; }
    bool finished() const { return flat >= extent(); }
    // Offset within the rectangle of line i counted from the starting edge.
    int64_t line(int64_t i) const {
        switch (direction) {
        case Direction::LeftToRight:
            return left + i;
        case Direction::RightToLeft:
            return left + width - 1 - i;
        case Direction::TopToBottom:
            return top + i;
        case Direction::BottomToTop:
            return top + height - 1 - i;
        }
        return 0;
    }
};

// The fold width: twice the band width when one is given (a negative one
// folds nothing), otherwise a fifth of the longer side, at most 80.
int64_t foldWidth(const EffectContext &c) {
    if (c.BandWidth != 0)
        return int64_t(c.BandWidth) * 2;
    const int64_t longer = c.Width > c.Height ? c.Width : c.Height;
    return longer / 5 < 80 ? longer / 5 : 80;
}

// Lines of the fold in the next step: half = min(E - p, B) / 2, truncating.
int64_t foldHalf(const UnrollRegion &r, int64_t fold) {
    const int64_t rest = r.extent() - r.flat;
    return (rest < fold ? rest : fold) / 2;
}

int64_t flatSize(const UnrollRegion &r, int64_t g) {
    const int64_t rest = r.extent() - r.flat;
    return rest < g ? rest : g;
}

// Fold line k: with m = p + half, source line m + k goes to destination line
// m - 1 - k, so lines p to m - 1 show m to m + half - 1 mirrored about the
// boundary between lines m - 1 and m.
void foldLine(const EffectContext &c, const UnrollRegion &r, int64_t half, int64_t k) {
    const int64_t m = r.flat + half;
    const int64_t to = r.line(m - 1 - k), from = r.line(m + k);
    if (r.columns())
        blitPiece(c, to, r.top, 1, r.height, from, r.top);
    else
        blitPiece(c, r.left, to, r.width, 1, r.left, from);
}

// Whether the fold lines [k0, k1) are painted as one mirrored transfer: a
// 1:1 StretchBlt whose source extent is negated, so destination pixel i
// shows source pixel origin - i along the motion. It gives exactly the
// pixels of the single lines (softgdi and Wine alike), one call instead of
// one per line. A destination that is its own source keeps single lines,
// whose order may matter there.
bool mirroredFold(const EffectContext &c) {
    return c.SourceDC != c.DestDC;
}

// The fold lines k in [k0, k1) of one region (k0 < k1, every destination
// line visible), in one mirrored transfer. The destination lines, in
// increasing offsets, start at k1 - 1 (forward) or k0 (backward), and their
// source lines run the other way from the source line of that k. Across the
// motion the transfer is 1:1, so it is cut to the visible span exactly
// (which also keeps every extent within the DC's size).
void foldLines(const EffectContext &c, const UnrollRegion &r, int64_t half, int64_t k0, int64_t k1,
               const Visible &v) {
    const int64_t m = r.flat + half, n = k1 - k0;
    const bool forward =
        r.direction == Direction::LeftToRight || r.direction == Direction::TopToBottom;
    const int64_t first = forward ? k1 - 1 : k0;
    const int64_t to = r.line(m - 1 - first), from = r.line(m + first);
    const int64_t a0 = r.columns() ? r.top : r.left;
    const int64_t a1 = a0 + (r.columns() ? r.height : r.width);
    const int64_t s0 = r.columns() ? v.y0 : v.x0, s1 = r.columns() ? v.y1 : v.x1;
    const int64_t lo = a0 > s0 ? a0 : s0, hi = a1 < s1 ? a1 : s1;
    if (hi <= lo)
        return;
    if (r.columns())
        stretchPiece(c, to, lo, n, hi - lo, from, lo, -n, hi - lo);
    else
        stretchPiece(c, lo, to, hi - lo, n, lo, from, hi - lo, -n);
}

// The fold of one region: its visible lines [k0, k1), the first half's
// before the second's (the halves are disjoint, so their order changes no
// pixel). `mirrored` paints them in one transfer, otherwise line by line.
void paintFold(const EffectContext &c, const UnrollRegion &r, int64_t half, int64_t k0, int64_t k1,
               bool mirrored, const Visible &v) {
    if (k0 >= k1)
        return;
    if (mirrored) {
        foldLines(c, r, half, k0, k1, v);
        return;
    }
    for (int64_t k = k0; k < k1; ++k)
        foldLine(c, r, half, k);
}

// A 1:1 transfer merges no pixels, but a halftoning stretch mode may treat
// even that as a resampling; the fold is painted with COLORONCOLOR and the
// caller's mode put back.
struct FoldMode {
    HDC dc = nullptr;
    int previous = 0;
    FoldMode(const EffectContext &c, bool mirrored) {
        if (!mirrored)
            return;
        const int mode = GetStretchBltMode(c.DestDC);
        if (mode != 0 && mode != COLORONCOLOR) {
            dc = c.DestDC;
            previous = SetStretchBltMode(dc, COLORONCOLOR);
        }
    }
    ~FoldMode() {
        if (dc && previous)
            SetStretchBltMode(dc, previous);
    }
    FoldMode(const FoldMode &) = delete;
    FoldMode &operator=(const FoldMode &) = delete;
};

// The fold lines k in [0, half) whose destination line is visible: the
// destination line moves by one per k, so they form one interval [k0, k1).
// Skipping the others changes no pixel and bounds a step's cost by the
// visible size, whatever band width a caller passes.
void visibleFold(const UnrollRegion &r, int64_t half, const Visible &v, int64_t &k0, int64_t &k1) {
    const int64_t m = r.flat + half;
    const int64_t lo = r.columns() ? v.x0 : v.y0, hi = r.columns() ? v.x1 : v.y1;
    // Line m - 1 - k at offset base + m - 1 - k (forward) or base + E - m + k.
    const bool forward =
        r.direction == Direction::LeftToRight || r.direction == Direction::TopToBottom;
    const int64_t base = r.columns() ? r.left : r.top;
    if (forward) {
        k0 = base + m - hi; // base + m - 1 - k < hi
        k1 = base + m - lo; // base + m - 1 - k >= lo
    } else {
        const int64_t first = base + r.extent() - m; // offset of line m - 1 at k = 0
        k0 = lo - first;
        k1 = hi - first;
    }
    k0 = k0 < 0 ? 0 : k0;
    k1 = k1 > half ? half : k1;
    // Lines across an empty or hidden span paint nothing.
    const int64_t across0 = r.columns() ? r.top : r.left;
    const int64_t across1 = across0 + (r.columns() ? r.height : r.width);
    const int64_t seen0 = r.columns() ? v.y0 : v.x0, seen1 = r.columns() ? v.y1 : v.x1;
    if (k0 >= k1 || across1 <= seen0 || across0 >= seen1 || across0 >= across1)
        k0 = k1 = 0;
}

// The flat block: lines p to p + s - 1, the same place in source and
// destination.
void flatBlock(const EffectContext &c, const UnrollRegion &r, int64_t s) {
    switch (r.direction) {
    case Direction::LeftToRight:
        blitSame(c, r.left + r.flat, r.top, s, r.height);
        break;
    case Direction::RightToLeft:
        blitSame(c, r.left + r.width - r.flat - s, r.top, s, r.height);
        break;
    case Direction::TopToBottom:
        blitSame(c, r.left, r.top + r.flat, r.width, s);
        break;
    case Direction::BottomToTop:
        blitSame(c, r.left, r.top + r.height - r.flat - s, r.width, s);
        break;
    }
}

constexpr Direction kDigitDirection[4] = {Direction::RightToLeft, Direction::LeftToRight,
                                          Direction::BottomToTop, Direction::TopToBottom};

} // namespace

// 7000-7003 unroll the whole rectangle; 7004-7007 unroll two halves in
// opposite directions, sharing the flat count, fold and block sizes (both run
// along the same extent). One step: the fold (the first half's, then the
// second's), the delay, the flat blocks, then the report. Each half paints
// only its own visible fold lines, so a step costs what can be seen whatever
// the band width.
int32_t effectUnroll(const EffectCall &call) {
    EffectContext &c = call.context;
    const int64_t w = c.Width, h = c.Height, g = c.Grain;
    UnrollRegion halves[2];
    int count = 2;
    switch (call.variant) {
    case 4:
        halves[0] = UnrollRegion{0, 0, w, h / 2, Direction::RightToLeft};
        halves[1] = UnrollRegion{0, h / 2, w, h - h / 2, Direction::LeftToRight};
        break;
    case 5:
        halves[0] = UnrollRegion{0, 0, w, h / 2, Direction::LeftToRight};
        halves[1] = UnrollRegion{0, h / 2, w, h - h / 2, Direction::RightToLeft};
        break;
    case 6:
        halves[0] = UnrollRegion{0, 0, w / 2, h, Direction::BottomToTop};
        halves[1] = UnrollRegion{w / 2, 0, w - w / 2, h, Direction::TopToBottom};
        break;
    case 7:
        halves[0] = UnrollRegion{0, 0, w / 2, h, Direction::TopToBottom};
        halves[1] = UnrollRegion{w / 2, 0, w - w / 2, h, Direction::BottomToTop};
        break;
    default: // 0-3: the whole rectangle
        halves[0] = UnrollRegion{0, 0, w, h, Direction(call.variant)};
        count = 1;
        break;
    }
    const int64_t fold = foldWidth(c);
    const Visible visible = visibleArea(c);
    const bool mirrored = mirroredFold(c);
    return runSteps(c, stepsFor(halves[0].extent(), g), [&](uint64_t, Pacer &pace) {
        const int64_t half = foldHalf(halves[0], fold);
        {
            const FoldMode mode(c, mirrored);
            for (int i = 0; i < count; ++i) {
                int64_t k0 = 0, k1 = 0;
                visibleFold(halves[i], half, visible, k0, k1);
                paintFold(c, halves[i], half, k0, k1, mirrored, visible);
            }
        }
        pace.wait();
        const int64_t s = flatSize(halves[0], g);
        for (int i = 0; i < count; ++i) {
            flatBlock(c, halves[i], s);
            halves[i].flat += s;
        }
        return pace.report();
    });
}

// 7008-7263: each quadrant unrolls by its digit, the four in turn. A
// quadrant step reports before its flat block (fold, delay, report, block),
// so a stop leaves that step's fold showing.
int32_t effectQuadrantUnroll(const EffectCall &call) {
    EffectContext &c = call.context;
    QuadrantRecord record;
    fillQuadrantRecord(c, call.digits, record);
    const int64_t g = c.Grain;
    UnrollRegion q[4];
    uint64_t total = 0;
    for (int i = 0; i < 4; ++i) {
        q[i] = UnrollRegion{record.Left[i], record.Top[i], record.Width[i], record.Height[i],
                            kDigitDirection[record.Digit[i] & 3]};
        total += stepsFor(q[i].extent(), g);
    }
    // The fold width comes from the whole rectangle, not the quadrant.
    const int64_t fold = foldWidth(c);
    const Visible visible = visibleArea(c);
    const bool mirrored = mirroredFold(c);
    return runQuadrantSteps(
        c, total, [&](int i) { return q[i].finished(); },
        [&](int i, Pacer &pace) {
            UnrollRegion &u = q[i];
            const int64_t half = foldHalf(u, fold);
            int64_t k0 = 0, k1 = 0;
            visibleFold(u, half, visible, k0, k1);
            {
                const FoldMode mode(c, mirrored);
                paintFold(c, u, half, k0, k1, mirrored, visible);
            }
            const int32_t reported = pace.waitThenReport();
            if (reported != EFX_OK)
                return reported;
            const int64_t s = flatSize(u, g);
            flatBlock(c, u, s);
            u.flat += s;
            return EFX_OK;
        });
}

} // namespace efx
