// The effect code map: one row per range, each naming the routine that
// paints its codes.
#pragma once

#include "context.h"

#include <cstddef>

namespace efx {

enum class RoutineShape : uint8_t {
    Context,   // routine(context)
    Generated, // routine(context, d0, d1, d2, d3): quadrant digits of code - base, plus offset
    Wave,      // routine(wave record, context)
};

struct EffectRange {
    int32_t first;
    int32_t last;
    RoutineShape shape;
    EffectRoutine routine;
    GeneratedRoutine generated;
    WaveRoutine wave;
    int32_t digitBase;   // generated ranges: n = code - digitBase
    int32_t digitOffset; // added to each digit (4 for the diagonal/corner ranges)
    const char *family;  // the family's name, for catalogues
    bool built;          // false: painted as the plain copy until its routine exists
};

// The row of a code, or null for a code in no range (a plain copy).
const EffectRange *findEffectRange(int32_t code);
const EffectRange *effectRanges(size_t *count);

// Splits a generated code into its four quadrant digits (top-left first).
void splitQuadrantDigits(const EffectRange &range, int32_t code, int32_t digits[4]);

// Calls the routine that the code selects.
int32_t dispatchEffect(EffectContext &c, WaveRecord &w);

} // namespace efx
