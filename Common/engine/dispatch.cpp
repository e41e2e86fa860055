#include "dispatch.h"

#include "../effects/effects.h"

namespace efx {
namespace {

constexpr EffectRange plain(int32_t first, int32_t last, EffectRoutine r, const char *family,
                            bool built = true) {
    return EffectRange{first,  last, RoutineShape::Context, r, nullptr, nullptr, 0, 0,
                       family, built};
}
constexpr EffectRange generated(int32_t first, int32_t last, GeneratedRoutine r, int32_t offset,
                                const char *family) {
    return EffectRange{first,  last, RoutineShape::Generated, nullptr, r, nullptr, first, offset,
                       family, true};
}
// A range whose routine is not built yet: painted as the plain copy.
constexpr EffectRange pending(int32_t first, int32_t last, const char *family) {
    return plain(first, last, effectPlainCopy, family, false);
}

// The code map, in code order. Ranges are inclusive; every code outside them
// is painted as the plain copy.
constexpr EffectRange kEffectMap[] = {
    plain(1000, 1000, effectPlainCopy, "copy"),
    plain(1001, 1001, effectNone, "none"),
    plain(2000, 2007, effectWipe, "wipe"),
    plain(2008, 2021, effectInterlacedWipe, "interlaced wipe"),
    plain(2022, 2029, effectConvergingWipe, "converging wipe"),
    plain(2030, 2042, effectPairedWipe, "paired wipe"),
    generated(2043, 2298, effectQuadrantWipe, 0, "quadrant wipe"),
    generated(2299, 2554, effectQuadrantWipe, 4, "quadrant diagonal wipe"),
    plain(3000, 3001, effectBoxWipe, "box wipe"),
    plain(3002, 3005, effectRingBoxWipe, "ring box wipe"),
    pending(4000, 4007, "clock sweep"),
    pending(4008, 4029, "fan sweep"),
    plain(5000, 5007, effectPush, "push"),
    generated(5008, 5263, effectQuadrantPush, 0, "quadrant push"),
    plain(6000, 6013, effectSlide, "slide"),
    generated(6014, 6269, effectQuadrantSlide, 0, "quadrant slide"),
    generated(6270, 6525, effectQuadrantSlide, 4, "quadrant corner slide"),
    plain(7000, 7007, effectUnroll, "unroll"),
    generated(7008, 7263, effectQuadrantUnroll, 0, "quadrant unroll"),
    plain(8000, 8003, effectStretch, "stretch"),
    generated(8004, 8259, effectQuadrantStretch, 0, "quadrant stretch"),
    pending(9000, 9001, "squeeze"),
    pending(10000, 10003, "repeated strip"),
    pending(11000, 11006, "blinds"),
    pending(12000, 12009, "random"),
    pending(13000, 13007, "checkerboard"),
    pending(14000, 14007, "snake"),
    pending(15000, 16999, "shape sweep"),
    pending(17000, 17001, "spiral drift"),
    pending(18000, 18003, "wave"),
    pending(19000, 19275, "page peel"),
    pending(20000, 20004, "mirrored page peel"),
    pending(21000, 21003, "exchange"),
    pending(22000, 22001, "streaked band"),
    pending(24000, 24002, "cross-fade"),
};

} // namespace

const EffectRange *effectRanges(size_t *count) {
    *count = sizeof kEffectMap / sizeof kEffectMap[0];
    return kEffectMap;
}

const EffectRange *findEffectRange(int32_t code) {
    // Binary search over the ordered, disjoint ranges.
    size_t lo = 0, hi = sizeof kEffectMap / sizeof kEffectMap[0];
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (code < kEffectMap[mid].first)
            hi = mid;
        else if (code > kEffectMap[mid].last)
            lo = mid + 1;
        else
            return &kEffectMap[mid];
    }
    return nullptr;
}

void splitQuadrantDigits(const EffectRange &range, int32_t code, int32_t digits[4]) {
    const int32_t n = code - range.digitBase; // 0..255
    digits[0] = n / 64 + range.digitOffset;
    digits[1] = (n / 16) % 4 + range.digitOffset;
    digits[2] = (n / 4) % 4 + range.digitOffset;
    digits[3] = n % 4 + range.digitOffset;
}

int32_t dispatchEffect(EffectContext &c, WaveRecord &w) {
    const EffectRange *range = findEffectRange(c.EffectCode);
    if (!range)
        return effectPlainCopy(c);
    switch (range->shape) {
    case RoutineShape::Generated: {
        int32_t d[4];
        splitQuadrantDigits(*range, c.EffectCode, d);
        return range->generated(c, d[0], d[1], d[2], d[3]);
    }
    case RoutineShape::Wave:
        return range->wave(w, c);
    case RoutineShape::Context:
        break;
    }
    return range->routine(c);
}

} // namespace efx
