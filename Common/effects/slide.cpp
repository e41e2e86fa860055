// Slide-ins 6000-6525: the new picture slides over the old one from an edge
// or a corner. Each step repaints, with one BitBlt, the whole part of the new
// picture that is visible at that moment, moved so that its leading edge
// lies further in; nothing is scrolled.
#include "effects.h"
#include "paint.h"

namespace efx {
namespace {

// Regions are kept as offsets within the rectangle; the source offset of a
// region equals its destination offset, so one set serves both.

enum class Edge : int32_t { FromRight = 0, FromLeft = 1, FromBottom = 2, FromTop = 3 };

struct EdgeSlide {
    int64_t left, top, width, height;
    Edge edge;
    int64_t remaining; // r: distance still to travel, from the extent down to 0

    int64_t extent() const {
        return edge == Edge::FromRight || edge == Edge::FromLeft ? width : height;
    }
    bool finished() const { return remaining <= 0; }
};

EdgeSlide makeEdgeSlide(int64_t left, int64_t top, int64_t width, int64_t height, Edge edge) {
    EdgeSlide s{left, top, width, height, edge, 0};
    s.remaining = s.extent();
    return s;
}

// Paints the visible part of the region for its current remaining distance.
void paintEdgeSlide(const EffectContext &c, const EdgeSlide &s) {
    const int64_t r = s.remaining;
    switch (s.edge) {
    case Edge::FromRight:
        blitPiece(c, s.left + r, s.top, s.width - r, s.height, s.left, s.top);
        break;
    case Edge::FromLeft:
        blitPiece(c, s.left, s.top, s.width - r, s.height, s.left + r, s.top);
        break;
    case Edge::FromBottom:
        blitPiece(c, s.left, s.top + r, s.width, s.height - r, s.left, s.top);
        break;
    case Edge::FromTop:
        blitPiece(c, s.left, s.top, s.width, s.height - r, s.left, s.top + r);
        break;
    }
}

void edgeSlideStep(const EffectContext &c, EdgeSlide &s, int64_t g) {
    s.remaining -= s.remaining < g ? s.remaining : g;
    paintEdgeSlide(c, s);
}

enum class Corner : int32_t { TopLeft = 0, TopRight = 1, BottomLeft = 2, BottomRight = 3 };

// A corner slide moves both offsets from minus the size to 0. The long axis
// moves g per step; the short one moves g * S / L, with the remainder carried
// in `carry` so that after k steps it has moved exactly floor(k g S / L).
// Both therefore reach 0 together, at step ceil(L / g), whenever both sizes
// are at least 1. g * S is formed in 64 bits (both factors reach 2^31 - 1).
struct CornerSlide {
    int64_t left, top, width, height;
    Corner corner;
    int64_t offsetX, offsetY; // ox, oy: -width, -height at the start, 0 at the end
    bool verticalLong;        // the long axis: vertical when width < height
    int64_t longLength = 0, shortIncrement = 0, shortRemainder = 0, carry = 0;

    // A region of zero width or height starts finished: there is nothing to
    // slide, and no length to divide by.
    bool finished() const { return offsetX >= 0 || offsetY >= 0; }
};

CornerSlide makeCornerSlide(int64_t left, int64_t top, int64_t width, int64_t height, Corner corner,
                            int64_t g) {
    CornerSlide s{left, top, width, height, corner, -width, -height, width < height};
    s.longLength = s.verticalLong ? height : width;
    const int64_t shortLength = s.verticalLong ? width : height;
    if (s.longLength > 0) {
        s.shortIncrement = g * shortLength / s.longLength;
        s.shortRemainder = g * shortLength % s.longLength;
    }
    return s;
}

void cornerSlideStep(const EffectContext &c, CornerSlide &s, int64_t g) {
    int64_t &longOffset = s.verticalLong ? s.offsetY : s.offsetX;
    int64_t &shortOffset = s.verticalLong ? s.offsetX : s.offsetY;
    longOffset += g;
    shortOffset += s.shortIncrement;
    s.carry += s.shortRemainder;
    if (s.carry >= s.longLength) {
        shortOffset += 1;
        s.carry -= s.longLength;
    }
    if (s.offsetX > 0)
        s.offsetX = 0;
    if (s.offsetY > 0)
        s.offsetY = 0;

    const int64_t ox = s.offsetX, oy = s.offsetY;
    const int64_t w = s.width + ox, h = s.height + oy;
    switch (s.corner) {
    case Corner::TopLeft:
        blitPiece(c, s.left, s.top, w, h, s.left - ox, s.top - oy);
        break;
    case Corner::TopRight:
        blitPiece(c, s.left - ox, s.top, w, h, s.left, s.top - oy);
        break;
    case Corner::BottomLeft:
        blitPiece(c, s.left, s.top - oy, w, h, s.left - ox, s.top);
        break;
    case Corner::BottomRight:
        blitPiece(c, s.left - ox, s.top - oy, w, h, s.left, s.top);
        break;
    }
}

// 6008 (rows) and 6009 (columns): bands g thick across the motion, the even
// ones sliding in from the left (top), the odd ones from the right (bottom),
// all sharing the visible length.
int32_t interleavedSlide(EffectContext &c, bool rows) {
    const int64_t w = c.Width, h = c.Height, g = c.Grain;
    const int64_t extent = rows ? w : h; // along the motion
    const int64_t across = rows ? h : w; // cut into bands
    // Only the bands that cross the visible part are painted: the others
    // change no pixel, and skipping them keeps a step's cost to what can be
    // seen. Band k covers [k g, k g + g) across the motion.
    const Visible visible = visibleArea(c);
    const int64_t lo = rows ? visible.y0 : visible.x0, hi = rows ? visible.y1 : visible.x1;
    const int64_t bands = ceilDiv64(across, g);
    const int64_t firstBand = lo > 0 ? lo / g : 0;
    const int64_t endBand = hi <= 0 ? 0 : ceilDiv64(hi, g) < bands ? ceilDiv64(hi, g) : bands;
    return runSteps(c, stepsFor(extent, g), [&](uint64_t i, Pacer &) {
        const int64_t p = int64_t(i) * g;
        const int64_t shown = extent - p < g ? extent : p + g;
        for (int64_t k = firstBand; k < endBand; ++k) {
            const bool even = k % 2 == 0;
            const int64_t b = k * g;
            const int64_t t = across - b < g ? across - b : g;
            if (rows) {
                if (even)
                    blitPiece(c, 0, b, shown, t, w - shown, b);
                else
                    blitPiece(c, w - shown, b, shown, t, 0, b);
            } else {
                if (even)
                    blitPiece(c, b, 0, t, shown, b, h - shown);
                else
                    blitPiece(c, b, h - shown, t, shown, b, 0);
            }
        }
    });
}

// The quadrant digits' motions: 0-3 edges, 4-7 corners.
constexpr Edge kDigitEdge[4] = {Edge::FromRight, Edge::FromLeft, Edge::FromBottom, Edge::FromTop};
constexpr Corner kDigitCorner[4] = {Corner::BottomRight, Corner::TopRight, Corner::BottomLeft,
                                    Corner::TopLeft};

struct QuadrantSlide {
    bool corner;
    EdgeSlide edge;
    CornerSlide diagonal;
};

} // namespace

// 6000-6003 slide the whole rectangle in from an edge, 6004-6007 from a
// corner, 6008-6009 interleave bands, 6010-6013 slide two halves from
// opposite sides with one shared distance.
int32_t effectSlide(const EffectCall &call) {
    EffectContext &c = call.context;
    const int32_t v = call.variant;
    const int64_t w = c.Width, h = c.Height, g = c.Grain;
    if (v == 8 || v == 9)
        return interleavedSlide(c, v == 8);

    if (v >= 4 && v <= 7) {
        // Nothing to slide, and no callback is queried.
        if (w == 0 || h == 0)
            return EFX_OK;
        CornerSlide s = makeCornerSlide(0, 0, w, h, Corner(v - 4), g);
        return runSteps(c, stepsFor(w > h ? w : h, g),
                        [&](uint64_t, Pacer &) { cornerSlideStep(c, s, g); });
    }

    EdgeSlide halves[2];
    int count = 2;
    switch (v) {
    case 10:
        halves[0] = makeEdgeSlide(0, 0, w, h / 2, Edge::FromRight);
        halves[1] = makeEdgeSlide(0, h / 2, w, h - h / 2, Edge::FromLeft);
        break;
    case 11:
        halves[0] = makeEdgeSlide(0, 0, w, h / 2, Edge::FromLeft);
        halves[1] = makeEdgeSlide(0, h / 2, w, h - h / 2, Edge::FromRight);
        break;
    case 12:
        halves[0] = makeEdgeSlide(0, 0, w / 2, h, Edge::FromBottom);
        halves[1] = makeEdgeSlide(w / 2, 0, w - w / 2, h, Edge::FromTop);
        break;
    case 13:
        halves[0] = makeEdgeSlide(0, 0, w / 2, h, Edge::FromTop);
        halves[1] = makeEdgeSlide(w / 2, 0, w - w / 2, h, Edge::FromBottom);
        break;
    default: // 0-3: the whole rectangle from an edge
        halves[0] = makeEdgeSlide(0, 0, w, h, Edge(v));
        count = 1;
        break;
    }
    // Both halves of a split slide run along the same extent, so they share
    // the remaining distance and finish together.
    return runSteps(c, stepsFor(halves[0].extent(), g), [&](uint64_t, Pacer &) {
        for (int i = 0; i < count; ++i)
            edgeSlideStep(c, halves[i], g);
    });
}

// 6014-6525: each quadrant slides by its digit (0-3 edges, 4-7 corners), the
// four advancing in turn.
int32_t effectQuadrantSlide(const EffectCall &call) {
    EffectContext &c = call.context;
    QuadrantRecord record;
    fillQuadrantRecord(c, call.digits, record);
    const int64_t g = c.Grain;
    QuadrantSlide q[4];
    uint64_t total = 0;
    for (int i = 0; i < 4; ++i) {
        const int64_t left = record.Left[i], top = record.Top[i];
        const int64_t width = record.Width[i], height = record.Height[i];
        const int32_t digit = record.Digit[i] & 7;
        q[i].corner = digit >= 4;
        if (q[i].corner) {
            q[i].diagonal = makeCornerSlide(left, top, width, height, kDigitCorner[digit - 4], g);
            // A corner quadrant of zero width or height finishes in its first
            // cycle without painting, so it counts no steps: counting
            // ceil(max / g) for it would leave the reports short of 100.
            if (width > 0 && height > 0)
                total += stepsFor(width > height ? width : height, g);
        } else {
            q[i].edge = makeEdgeSlide(left, top, width, height, kDigitEdge[digit]);
            total += stepsFor(q[i].edge.extent(), g);
        }
    }
    return runQuadrantSteps(
        c, total,
        [&](int i) { return q[i].corner ? q[i].diagonal.finished() : q[i].edge.finished(); },
        [&](int i, Pacer &) {
            if (q[i].corner)
                cornerSlideStep(c, q[i].diagonal, g);
            else
                edgeSlideStep(c, q[i].edge, g);
        });
}

} // namespace efx
