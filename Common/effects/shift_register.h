// The order of the random transitions: a right-shifting (Galois) shift
// register that, started at 1, visits every value 1 to 2^k - 1 once before
// it returns to 1. It orders a range of units without any table of visited
// units and gives the same order for the same range on every call.
#pragma once

#include <cstdint>

namespace efx {

// Tap masks by register width k, each maximal-length (period 2^k - 1).
constexpr uint32_t kTapMasks[33] = {
    0x1,       0x1,        0x3,        0x6,        0xC,        0x14,      0x30,
    0x60,      0xB8,       0x110,      0x240,      0x500,      0xCA0,     0x1B00,
    0x3500,    0x6000,     0xB400,     0x12000,    0x20400,    0x72000,   0x90000,
    0x140000,  0x300000,   0x420000,   0xD80000,   0x1200000,  0x3880000, 0x7200000,
    0x9000000, 0x14000000, 0x32800000, 0x48000000, 0xA3000000,
};

// The register's width for a range of n units: the number of significant
// bits of n - 1.
inline unsigned registerWidth(uint64_t n) {
    unsigned k = 0;
    for (uint64_t v = n > 0 ? n - 1 : 0; v != 0; v >>= 1)
        ++k;
    return k;
}

// One move of the register.
constexpr uint32_t registerNext(uint32_t v, uint32_t mask) {
    return (v & 1u) ? (v >> 1) ^ mask : v >> 1;
}

// Visits the units 0 to n - 1 of a range, each once, calling handle(u) and
// stopping when it returns false (the visit then returns false).
//
// Units 1 to n - 1 come in the register's order (values beyond the range
// are skipped); unit 0 never comes out of the register and is handled last.
// A range of more than 2^32 units (a rectangle of more than 2^32 cells) is
// split into consecutive spans of 2^32 units (the most one walk covers:
// the 32-bit register gives 1 to 2^32 - 1, and unit 0 comes after), each one full-period walk of
// the 32-bit register followed by the span's first unit, visited from the
// last span to the first, so unit 0 is still the final unit. (`spanBits`
// narrows the spans, so that tests can split small ranges.)
template <class Handle> bool visitRange(uint64_t n, Handle handle, unsigned spanBits = 32) {
    if (n == 0)
        return true;
    const uint64_t span = uint64_t(1) << spanBits;
    const uint64_t spans = (n - 1) / span + 1;
    for (uint64_t s = spans; s-- > 0;) {
        const uint64_t base = s * span;
        const uint64_t size = n - base < span ? n - base : span;
        if (size > 1) {
            const uint32_t mask = kTapMasks[registerWidth(size)];
            uint32_t v = 1;
            do {
                if (v < size && !handle(base + v))
                    return false;
                v = registerNext(v, mask);
            } while (v != 1);
        }
        if (!handle(base))
            return false;
    }
    return true;
}

} // namespace efx
