// Integer helpers for step totals and coordinates. Sizes and offsets are
// signed 32-bit values a caller may pass at their limits, so every sum is
// formed in 64 bits and never overflows.
#pragma once

#include <cstdint>

namespace efx {

// ceil(v / g) for g >= 1, the (v - 1 + g) / g of the step totals, formed in
// 64 bits: identical for every v where the 32-bit form does not overflow.
// A result beyond 32 bits is clamped (no transition has that many steps to
// report in a 32-bit stepper anyway).
constexpr int64_t ceilDiv64(int64_t v, int64_t g) {
    return (v - 1 + g) / g;
}

constexpr uint32_t stepsFor(int64_t v, int64_t g) {
    int64_t n = ceilDiv64(v, g);
    if (n <= 0)
        return 0;
    return n > int64_t(UINT32_MAX) ? UINT32_MAX : uint32_t(n);
}

// a + b clamped to the 32-bit range: a coordinate beyond it lies outside
// every surface, and clamping keeps it there without undefined behaviour.
constexpr int32_t addClamped(int64_t a, int64_t b) {
    int64_t s = a + b;
    return s > INT32_MAX ? INT32_MAX : s < INT32_MIN ? INT32_MIN : int32_t(s);
}

// Exact floor and ceiling of a / b for b >= 1 and any sign of a (the
// truncating division rounds negative quotients the other way).
constexpr int64_t floorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}
constexpr int64_t ceilDiv(int64_t a, int64_t b) {
    return -floorDiv(-a, b);
}

constexpr int32_t minInt(int32_t a, int32_t b) {
    return a < b ? a : b;
}
constexpr int32_t maxInt(int32_t a, int32_t b) {
    return a > b ? a : b;
}

} // namespace efx
