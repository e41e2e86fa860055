// Step pacing and progress reporting shared by every transition.
#pragma once

#include "services.h"

#include <cstdint>

namespace efx {

// Per-run progress state: the reports over N steps add up to exactly 100,
// rising by q = 100 / N on every step and by one more on r = 100 mod N of
// them (when the carry of remainders reaches N).
struct ProgressStepper {
    EfxStatusCallback callback = nullptr;
    LPARAM userData = 0;
    uint32_t total = 0;     // step total N
    uint32_t quotient = 0;  // q
    uint32_t remainder = 0; // r
    uint32_t percent = 0;   // last percent reported
    uint32_t carry = 0;     // accumulated remainders
    int32_t result = 1;     // last callback result
};

// Spins on the performance counter until `delayMs` milliseconds have passed.
// A delay of 0 returns without reading any clock.
void busyWait(uint32_t delayMs);

// Fetches the status callback; with one, reports 0 percent. Returns 1 or the
// callback's stop value. `total` must not be 0.
int32_t progressStart(ProgressStepper &p, uint32_t total);

// The same for a step total summed in 64 bits (the quadrant routines add four
// totals), clamped to the stepper's 32 bits.
inline int32_t progressStart(ProgressStepper &p, uint64_t total) {
    return progressStart(p, total > UINT32_MAX ? UINT32_MAX : uint32_t(total));
}

// Advances by one step and reports if due. Returns 1 or the stop value.
int32_t progressStep(ProgressStepper &p);

// The common tail of one step: progress step, then the delay unless the
// callback stopped the run. Returns 1 or the stop value.
inline int32_t stepThenWait(ProgressStepper &p, uint32_t delayMs) {
    int32_t r = progressStep(p);
    if (r == EFX_OK)
        busyWait(delayMs);
    return r;
}

} // namespace efx
