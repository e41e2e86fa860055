// Stretch-ins 8000-8259: the whole new picture (or, per quadrant, the
// quadrant's own quarter of it) starts squeezed into a strip at one edge and
// is stretched step by step until it fills its region. Every step is one
// StretchBlt of the complete source region; the destination's stretch mode
// is left as the caller set it.
#include "effects.h"
#include "paint.h"

namespace efx {
namespace {

enum class Growth : int32_t { FromLeft = 0, FromRight = 1, FromTop = 2, FromBottom = 3 };

// A region as offsets within the rectangle (its source offset is the same),
// the edge it grows from and the length covered so far.
struct StretchRegion {
    int64_t left, top, width, height;
    Growth growth;
    int64_t covered = 0; // u

    int64_t extent() const {
        return growth == Growth::FromLeft || growth == Growth::FromRight ? width : height;
    }
    bool finished() const { return covered >= extent(); }
};

// Grows the strip by min(g, E - u) and stretches the whole source region
// into it; the last step is a plain copy at full size.
void stretchStep(const EffectContext &c, StretchRegion &r, int64_t g) {
    const int64_t rest = r.extent() - r.covered;
    r.covered += rest < g ? rest : g;
    const int64_t u = r.covered;
    switch (r.growth) {
    case Growth::FromLeft:
        stretchPiece(c, r.left, r.top, u, r.height, r.left, r.top, r.width, r.height);
        break;
    case Growth::FromRight:
        stretchPiece(c, r.left + r.width - u, r.top, u, r.height, r.left, r.top, r.width, r.height);
        break;
    case Growth::FromTop:
        stretchPiece(c, r.left, r.top, r.width, u, r.left, r.top, r.width, r.height);
        break;
    case Growth::FromBottom:
        stretchPiece(c, r.left, r.top + r.height - u, r.width, u, r.left, r.top, r.width, r.height);
        break;
    }
}

constexpr Growth kDigitGrowth[4] = {Growth::FromRight, Growth::FromLeft, Growth::FromBottom,
                                    Growth::FromTop};

} // namespace

// 8000-8003: the whole rectangle grows from one edge. One step: stretch,
// report, delay.
int32_t effectStretch(const EffectCall &call) {
    EffectContext &c = call.context;
    StretchRegion region{0, 0, c.Width, c.Height, Growth(call.variant)};
    const int64_t g = c.Grain;
    return runSteps(c, stepsFor(region.extent(), g),
                    [&](uint64_t, Pacer &) { stretchStep(c, region, g); });
}

// 8004-8259: each quadrant grows from the edge of its digit, the four in
// turn. A quadrant step waits before it reports (stretch, delay, report), so
// a stop comes after that step's delay.
int32_t effectQuadrantStretch(const EffectCall &call) {
    EffectContext &c = call.context;
    QuadrantRecord record;
    fillQuadrantRecord(c, call.digits, record);
    const int64_t g = c.Grain;
    StretchRegion q[4];
    uint64_t total = 0;
    for (int i = 0; i < 4; ++i) {
        q[i] = StretchRegion{record.Left[i], record.Top[i], record.Width[i], record.Height[i],
                             kDigitGrowth[record.Digit[i] & 3]};
        total += stepsFor(q[i].extent(), g);
    }
    return runQuadrantSteps(
        c, total, [&](int i) { return q[i].finished(); },
        [&](int i, Pacer &pace) {
            stretchStep(c, q[i], g);
            return pace.waitThenReport();
        });
}

} // namespace efx
