// Inline copies of short pixel rows. Cell and strip transitions blit
// thousands of rectangles a few pixels wide; a library call per row costs
// more than the bytes it moves. Every routine loads all of its bytes before
// it stores any, so it copies correctly when the rows overlap (memmove
// semantics), as rows of one bitmap may.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sg {

// Rows up to this many bytes are copied inline.
constexpr size_t kInlineRowBytes = 64;

// Copies n <= kInlineRowBytes bytes: two possibly overlapping blocks of the
// largest power of two not above n, first and last, cover every byte.
[[gnu::always_inline]] inline void copyShortRow(uint8_t *d, const uint8_t *s, size_t n) {
    if (n >= 32) {
        uint8_t a[32], b[32];
        std::memcpy(a, s, 32);
        std::memcpy(b, s + n - 32, 32);
        std::memcpy(d, a, 32);
        std::memcpy(d + n - 32, b, 32);
    } else if (n >= 16) {
        uint8_t a[16], b[16];
        std::memcpy(a, s, 16);
        std::memcpy(b, s + n - 16, 16);
        std::memcpy(d, a, 16);
        std::memcpy(d + n - 16, b, 16);
    } else if (n >= 8) {
        uint64_t a, b;
        std::memcpy(&a, s, 8);
        std::memcpy(&b, s + n - 8, 8);
        std::memcpy(d, &a, 8);
        std::memcpy(d + n - 8, &b, 8);
    } else if (n >= 4) {
        uint32_t a, b;
        std::memcpy(&a, s, 4);
        std::memcpy(&b, s + n - 4, 4);
        std::memcpy(d, &a, 4);
        std::memcpy(d + n - 4, &b, 4);
    } else if (n > 0) {
        const uint8_t a = s[0], b = s[n / 2], c = s[n - 1];
        d[0] = a;
        d[n / 2] = b;
        d[n - 1] = c;
    }
}

} // namespace sg
