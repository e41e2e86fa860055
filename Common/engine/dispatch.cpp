/*
 * Turns an effect code into a call of the routine that paints it. The rows come from the included
 * map and are checked at compile time, so the lookup can halve the table without checking order at
 * run time. dispatchEffect finds the row, fills an EffectCall from it and returns the routine's
 * status.
 */
#include "dispatch.h"

#include "../effects/effects.h"

namespace efx {
namespace {

#define EFX_RANGE(id, first, last, routine, param, family, flags, names)                           \
    EffectRange{first, last, routine, param, family, flags},
constexpr EffectRange kEffectMap[] = {
#include <efx/effect_map.inc>
};
#undef EFX_RANGE

constexpr size_t kRangeCount = sizeof kEffectMap / sizeof kEffectMap[0];

// The binary search below relies on ordered, disjoint rows; the frame's
// single-pass rule (17000-22001, whatever the row) must agree with the flag.
constexpr bool mapIsConsistent() {
    for (size_t i = 0; i < kRangeCount; ++i) {
        const EffectRange &r = kEffectMap[i];
        // Gaps between rows are allowed; a code that falls in one is found in no row.
        if (r.first > r.last || (i > 0 && kEffectMap[i - 1].last >= r.first))
            return false;
        const bool singlePass = r.first >= EFX_SINGLE_PASS_FIRST && r.last <= EFX_SINGLE_PASS_LAST;
        if (singlePass != ((r.flags & EFX_MAP_SINGLE_PASS) != 0))
            return false;
        // Four base-4 digits tell apart exactly 256 codes, so a longer generated row would push
        // the first digit past 3.
        if (r.generated() && r.last - r.first != 255)
            return false;
    }
    return true;
}
static_assert(mapIsConsistent(),
              "code map rows must be ordered, disjoint and consistently flagged");

} // namespace

const EffectRange *effectRanges(size_t *count) {
    *count = kRangeCount;
    return kEffectMap;
}

const EffectRange *findEffectRange(int32_t code) {
    size_t lo = 0, hi = kRangeCount;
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
    const int32_t n = code - range.first; // 0..255
    // With param 1, offset 27 gives 0, 1, 2, 3 before the param and 1, 2, 3, 4 after it.
    digits[0] = n / 64 + range.param;
    digits[1] = (n / 16) % 4 + range.param;
    digits[2] = (n / 4) % 4 + range.param;
    digits[3] = n % 4 + range.param;
}

int32_t dispatchEffect(EffectContext &c, WaveRecord &w) {
    const EffectRange *range = findEffectRange(c.EffectCode);
    EffectCall call{c, w, 0, 0, {0, 0, 0, 0}};
    // The plain copy gets variant, param and digits all zero.
    if (!range)
        return effectPlainCopy(call);
    call.variant = c.EffectCode - range->first;
    call.param = range->param;
    if (range->generated())
        splitQuadrantDigits(*range, c.EffectCode, call.digits);
    return range->routine(call);
}

} // namespace efx
