// Step totals of the walked families, computed without walking, so that any
// rectangle the frame accepts reaches its first report at once; and the
// same totals found by a dry walk of the painting code, the reference the
// tests hold the computed ones to. Extents are in pixels, g the grain.
#pragma once

#include <cstdint>

namespace efx {

uint64_t convergingWipeSteps(int32_t variant, int64_t extent, int64_t g);
uint64_t convergingWipeWalkedSteps(int32_t variant, int64_t extent, int64_t g);

uint64_t pairedWipeSteps(int32_t variant, int64_t w, int64_t h, int64_t g);
uint64_t pairedWipeWalkedSteps(int32_t variant, int64_t w, int64_t h, int64_t g);

uint64_t ringBoxWipeSteps(int32_t variant, int64_t w, int64_t h, int64_t g);
uint64_t ringBoxWipeWalkedSteps(int32_t variant, int64_t w, int64_t h, int64_t g);

// Clock and fan sweeps by offset from the clock row's first code (0-29).
uint64_t clockSweepSteps(int32_t variant, int64_t w, int64_t h, int64_t g);
uint64_t clockSweepWalkedSteps(int32_t variant, int64_t w, int64_t h, int64_t g);

// Squeeze (variant 0) and zoom (variant 1).
uint64_t squeezeSteps(int32_t variant, int64_t w, int64_t h, int64_t g);
uint64_t squeezeWalkedSteps(int32_t variant, int64_t w, int64_t h, int64_t g);

} // namespace efx
