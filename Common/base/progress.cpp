/*
 * Spins out delays on the performance counter and spreads 100 percent over a step total in whole
 * numbers; progressStart resets the stepper that progressStep then advances.
 */
#include "progress.h"

namespace efx {

void busyWait(uint32_t delayMs) {
    if (delayMs == 0)
        return;
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    if (frequency.QuadPart <= 0)
        return;
    for (;;) {
        QueryPerformanceCounter(&now);
        // Elapsed milliseconds in signed 64-bit arithmetic; the low 32 bits,
        // unsigned, are compared with the delay.
        int64_t ticks = now.QuadPart - start.QuadPart;
        int64_t elapsed =
            ticks >= 0 && ticks <= INT64_MAX / 1000 ? ticks * 1000 / frequency.QuadPart : INT64_MAX;
        // The second test ends the wait once the elapsed time outgrows 32 bits, including the
        // INT64_MAX set for negative or overflowing tick counts.
        if (uint32_t(elapsed) >= delayMs || elapsed >= int64_t(UINT32_MAX))
            return;
    }
}

int32_t progressStart(ProgressStepper &p, uint32_t total) {
    p = ProgressStepper{};
    p.callback = FetchStatusCallback(&p.userData);
    p.total = total;
    // A zero total must leave before the divisions below.
    if (!p.callback || total == 0)
        return EFX_OK;
    p.quotient = 100u / total;
    p.remainder = 100u % total;
    p.result = p.callback(0, p.userData);
    return p.result;
}

int32_t progressStep(ProgressStepper &p) {
    if (!p.callback || p.total == 0)
        return EFX_OK;
    p.percent += p.quotient;
    p.carry += p.remainder;
    // Total 3 gives quotient 33 and remainder 1, so reports are 33, 66, 100; total 200 reports on
    // every second step.
    if (p.carry < p.total) {
        if (p.quotient == 0)
            return EFX_OK;
    } else {
        p.percent += 1;
        p.carry -= p.total;
    }
    p.result = p.callback(int32_t(p.percent), p.userData);
    return p.result;
}

} // namespace efx
