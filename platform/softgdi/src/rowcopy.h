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

// Unaligned 16-byte blocks held in registers: loads and stores of these
// compile to single vector moves with nothing spilled through the stack, so
// a row costs its own loads and stores and no more entries of the store
// queue (which matters when many rows wait on cache misses at once).
typedef uint8_t RowBlock16 __attribute__((vector_size(16), aligned(1), may_alias));

[[gnu::always_inline]] inline RowBlock16 loadBlock16(const uint8_t *p) {
    return *reinterpret_cast<const RowBlock16 *>(p);
}
[[gnu::always_inline]] inline void storeBlock16(uint8_t *p, RowBlock16 v) {
    *reinterpret_cast<RowBlock16 *>(p) = v;
}

// Copies n <= kInlineRowBytes bytes: blocks of the largest power of two not
// above n (at most 16) from the start and from the end, possibly
// overlapping, cover every byte.
[[gnu::always_inline]] inline void copyShortRow(uint8_t *d, const uint8_t *s, size_t n) {
    if (n >= 32) {
        // Two blocks from the start and two ending at the end: 32 to 64 bytes.
        const RowBlock16 a = loadBlock16(s), b = loadBlock16(s + 16);
        const RowBlock16 e = loadBlock16(s + n - 32), f = loadBlock16(s + n - 16);
        storeBlock16(d, a);
        storeBlock16(d + 16, b);
        storeBlock16(d + n - 32, e);
        storeBlock16(d + n - 16, f);
    } else if (n >= 16) {
        const RowBlock16 a = loadBlock16(s), b = loadBlock16(s + n - 16);
        storeBlock16(d, a);
        storeBlock16(d + n - 16, b);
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

// Exactly 32 bytes (eight 32-bit pixels, the cell of grain 8): two blocks.
[[gnu::always_inline]] inline void copyRow32(uint8_t *d, const uint8_t *s) {
    const RowBlock16 a = loadBlock16(s), b = loadBlock16(s + 16);
    storeBlock16(d, a);
    storeBlock16(d + 16, b);
}

// Stores n <= 16 copies of a 32-bit word: blocks of four words from the
// start and from the end, possibly overlapping, cover every word; two or
// three words take two overlapping stores of two, one word a single store.
[[gnu::always_inline]] inline void fillShortRow32(uint8_t *d, uint32_t v, size_t n) {
    typedef uint32_t Words4 __attribute__((vector_size(16)));
    if (n >= 4) {
        const Words4 w = {v, v, v, v};
        RowBlock16 b;
        std::memcpy(&b, &w, 16);
        const size_t bytes = n * 4;
        storeBlock16(d, b);
        storeBlock16(d + bytes - 16, b);
        if (bytes > 32) {
            storeBlock16(d + 16, b);
            storeBlock16(d + bytes - 32, b);
        }
    } else if (n >= 2) {
        const uint64_t w = uint64_t(v) << 32 | v;
        std::memcpy(d, &w, 8);
        std::memcpy(d + n * 4 - 8, &w, 8);
    } else if (n == 1) {
        std::memcpy(d, &v, 4);
    }
}

// `rows` rows of n bytes, 32 <= n <= 64, the next row dStep (sStep) bytes
// on, with 32-byte moves where the processor has them. Each row is loaded
// whole before it is stored, so a row may overlap its own source; rows
// later in the walk must not overlap earlier ones (callers walk an
// overlapping source in the safe order, as for every row copy).
void copyMidRows(uint8_t *d, const uint8_t *s, ptrdiff_t dStep, ptrdiff_t sStep, ptrdiff_t rows,
                 size_t n);

} // namespace sg
