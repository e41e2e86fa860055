// The code map as the library reads it: one row per range of codes, each
// naming the routine that paints them (include/efx/effect_map.inc).
#pragma once

#include "context.h"

#include <cstddef>

namespace efx {

struct EffectRange {
    int32_t first;
    int32_t last;
    EffectRoutine routine;
    int32_t param;      // handed to the routine; added to each digit of generated rows
    const char *family; // the family's name, for catalogues
    uint32_t flags;     // EFX_MAP_*
    constexpr bool built() const { return (flags & EFX_MAP_BUILT) != 0; }
    constexpr bool generated() const { return (flags & EFX_MAP_GENERATED) != 0; }
};

// The row of a code, or null for a code in no range (a plain copy).
const EffectRange *findEffectRange(int32_t code);
const EffectRange *effectRanges(size_t *count);

// Splits a generated code's offset in its row into its four base-4
// quadrant digits (top-left first), each plus the row's param.
void splitQuadrantDigits(const EffectRange &range, int32_t code, int32_t digits[4]);

// Calls the routine that the code selects.
int32_t dispatchEffect(EffectContext &c, WaveRecord &w);

} // namespace efx
