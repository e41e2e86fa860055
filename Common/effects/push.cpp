// Pushes 5000-5263: the old picture is scrolled out of a region while the
// new one follows it in, strip by strip, from the opposite edge.
#include "effects.h"
#include "paint.h"

namespace efx {
namespace {

enum class Motion : int32_t { Left = 0, Right = 1, Up = 2, Down = 3 };

// A region of the destination (offsets within the rectangle), its source
// offset (the same), a motion and the count of pixels brought in.
struct PushRegion {
    int64_t left, top, width, height;
    Motion motion;
    int64_t done = 0;
    int64_t extent() const {
        return motion == Motion::Left || motion == Motion::Right ? width : height;
    }
};

// ScrollDC by the strip size inside the region, then the strip of new
// picture into the part the scroll uncovered.
void pushStep(const EffectContext &c, PushRegion &r, int64_t s) {
    const RECT area{addClamped(c.X, r.left), addClamped(c.Y, r.top),
                    addClamped(c.X, r.left + r.width), addClamped(c.Y, r.top + r.height)};
    const int32_t shift = clamp32(s);
    switch (r.motion) {
    case Motion::Left:
        ScrollDC(c.DestDC, -shift, 0, &area, &area, nullptr, nullptr);
        blitPiece(c, r.left + r.width - s, r.top, s, r.height, r.left + r.done, r.top);
        break;
    case Motion::Right:
        ScrollDC(c.DestDC, shift, 0, &area, &area, nullptr, nullptr);
        blitPiece(c, r.left, r.top, s, r.height, r.left + r.width - r.done - s, r.top);
        break;
    case Motion::Up:
        ScrollDC(c.DestDC, 0, -shift, &area, &area, nullptr, nullptr);
        blitPiece(c, r.left, r.top + r.height - s, r.width, s, r.left, r.top + r.done);
        break;
    case Motion::Down:
        ScrollDC(c.DestDC, 0, shift, &area, &area, nullptr, nullptr);
        blitPiece(c, r.left, r.top, r.width, s, r.left, r.top + r.height - r.done - s);
        break;
    }
    r.done += s;
}

int64_t stripSize(const PushRegion &r, int64_t g) {
    const int64_t rest = r.extent() - r.done;
    return rest < g ? rest : g;
}

} // namespace

// 5000-5003 push the whole rectangle; 5004-5007 push two halves in opposite
// directions with one shared count, the second half taking the odd line.
int32_t effectPush(const EffectCall &call) {
    EffectContext &c = call.context;
    const int64_t w = c.Width, h = c.Height, g = c.Grain;
    PushRegion regions[2];
    int count = 1;
    switch (call.variant) {
    case 0:
    case 1:
    case 2:
    case 3:
        regions[0] = PushRegion{0, 0, w, h, Motion(call.variant)};
        break;
    case 4:
    case 5: {
        const bool topLeft = call.variant == 4;
        regions[0] = PushRegion{0, 0, w, h / 2, topLeft ? Motion::Left : Motion::Right};
        regions[1] = PushRegion{0, h / 2, w, h - h / 2, topLeft ? Motion::Right : Motion::Left};
        count = 2;
        break;
    }
    default: { // 6, 7
        const bool leftUp = call.variant == 6;
        regions[0] = PushRegion{0, 0, w / 2, h, leftUp ? Motion::Up : Motion::Down};
        regions[1] = PushRegion{w / 2, 0, w - w / 2, h, leftUp ? Motion::Down : Motion::Up};
        count = 2;
        break;
    }
    }
    const int64_t extent = regions[0].extent(); // both halves share it
    return runSteps(c, stepsFor(extent, g), [&](uint64_t, Pacer &) {
        const int64_t s = stripSize(regions[0], g);
        for (int i = 0; i < count; ++i)
            pushStep(c, regions[i], s);
    });
}

int32_t effectQuadrantPush(const EffectCall &call) {
    EffectContext &c = call.context;
    QuadrantRecord record;
    fillQuadrantRecord(c, call.digits, record);
    const int64_t g = c.Grain;
    PushRegion q[4];
    uint64_t total = 0;
    for (int i = 0; i < 4; ++i) {
        q[i] = PushRegion{record.Left[i], record.Top[i], record.Width[i], record.Height[i],
                          Motion(record.Digit[i] & 3)};
        total += stepsFor(q[i].extent(), g);
    }
    return runQuadrantSteps(
        c, total, [&](int i) { return q[i].done >= q[i].extent(); },
        [&](int i, Pacer &) { pushStep(c, q[i], stripSize(q[i], g)); });
}

} // namespace efx
