// Byte copies and word fills for pixel rows. glibc's memmove uses `rep movsb` for rows of a
// few kilobytes, which on some processors runs many times slower when the
// destination lies just above the source modulo 4 KiB (every load then
// waits on a store it only seems to depend on). Rows of bitmaps fall into
// that relation by chance of their addresses, so rows are copied with a
// plain vector loop instead, which does not care.
#include "rowcopy.h"
#include "surface.h"

#include <cstring>

namespace sg {
namespace {

template <int VecBytes>
[[gnu::always_inline]] inline void forwardCopy(uint8_t *d, const uint8_t *s, size_t n) {
    typedef uint8_t Vec __attribute__((vector_size(VecBytes)));
    constexpr size_t kBlock = 4 * VecBytes;
    size_t i = 0;
    // Each block is loaded whole before it is stored, so a destination below
    // an overlapping source is copied correctly too.
    for (; i + kBlock <= n; i += kBlock) {
        Vec a, b, c, e;
        std::memcpy(&a, s + i, VecBytes);
        std::memcpy(&b, s + i + VecBytes, VecBytes);
        std::memcpy(&c, s + i + 2 * VecBytes, VecBytes);
        std::memcpy(&e, s + i + 3 * VecBytes, VecBytes);
        std::memcpy(d + i, &a, VecBytes);
        std::memcpy(d + i + VecBytes, &b, VecBytes);
        std::memcpy(d + i + 2 * VecBytes, &c, VecBytes);
        std::memcpy(d + i + 3 * VecBytes, &e, VecBytes);
    }
    for (; i + VecBytes <= n; i += VecBytes) {
        Vec a;
        std::memcpy(&a, s + i, VecBytes);
        std::memcpy(d + i, &a, VecBytes);
    }
    for (; i < n; ++i)
        d[i] = s[i];
}

// Stores of one repeating 32-byte block, four vectors at a time.
template <int VecBytes>
[[gnu::always_inline]] inline void patternFill(uint8_t *d, const uint8_t *block32, size_t n) {
    typedef uint8_t Vec __attribute__((vector_size(VecBytes)));
    Vec v;
    std::memcpy(&v, block32, VecBytes);
    constexpr size_t kBlock = 4 * VecBytes;
    size_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        std::memcpy(d + i, &v, VecBytes);
        std::memcpy(d + i + VecBytes, &v, VecBytes);
        std::memcpy(d + i + 2 * VecBytes, &v, VecBytes);
        std::memcpy(d + i + 3 * VecBytes, &v, VecBytes);
    }
    for (; i + VecBytes <= n; i += VecBytes)
        std::memcpy(d + i, &v, VecBytes);
    std::memcpy(d + i, block32, n - i);
}

void copySse2(uint8_t *d, const uint8_t *s, size_t n) {
    forwardCopy<16>(d, s, n);
}
void fillSse2(uint8_t *d, const uint8_t *b, size_t n) {
    patternFill<16>(d, b, n);
}

// Rows of 32 to 64 bytes, one after another `rows` times. Each row is its
// own cache line or two far from the next, so what bounds a narrow
// rectangle is how many rows wait on memory at once: the fewer loads and
// stores a row takes (of the load and store queues), the more rows are in
// flight.
void rowsSse2(uint8_t *d, const uint8_t *s, ptrdiff_t dStep, ptrdiff_t sStep, ptrdiff_t rows,
              size_t n) {
    if (n == 32) {
        for (ptrdiff_t i = 0; i < rows; ++i, d += dStep, s += sStep)
            copyRow32(d, s);
        return;
    }
    for (ptrdiff_t i = 0; i < rows; ++i, d += dStep, s += sStep)
        copyShortRow(d, s, n);
}

#if defined(__x86_64__)
typedef uint8_t RowBlock32 __attribute__((vector_size(32), aligned(1), may_alias));

// The same with 32-byte moves: one load and one store for a row of 32
// bytes, two overlapping ones up to 64.
__attribute__((target("avx2"))) void rowsAvx2(uint8_t *d, const uint8_t *s, ptrdiff_t dStep,
                                              ptrdiff_t sStep, ptrdiff_t rows, size_t n) {
    if (n == 32) {
        for (ptrdiff_t i = 0; i < rows; ++i, d += dStep, s += sStep)
            *reinterpret_cast<RowBlock32 *>(d) = *reinterpret_cast<const RowBlock32 *>(s);
        return;
    }
    const size_t tail = n - 32;
    for (ptrdiff_t i = 0; i < rows; ++i, d += dStep, s += sStep) {
        const RowBlock32 a = *reinterpret_cast<const RowBlock32 *>(s);
        const RowBlock32 b = *reinterpret_cast<const RowBlock32 *>(s + tail);
        *reinterpret_cast<RowBlock32 *>(d) = a;
        *reinterpret_cast<RowBlock32 *>(d + tail) = b;
    }
}

__attribute__((target("avx2"))) void copyAvx2(uint8_t *d, const uint8_t *s, size_t n) {
    forwardCopy<32>(d, s, n);
}
__attribute__((target("avx2"))) void fillAvx2(uint8_t *d, const uint8_t *b, size_t n) {
    patternFill<32>(d, b, n);
}
const bool kAvx2 = __builtin_cpu_supports("avx2");
const auto kCopy = kAvx2 ? &copyAvx2 : &copySse2;
const auto kFill = kAvx2 ? &fillAvx2 : &fillSse2;
const auto kRows = kAvx2 ? &rowsAvx2 : &rowsSse2;
#else
const auto kCopy = &copySse2;
const auto kFill = &fillSse2;
const auto kRows = &rowsSse2;
#endif

} // namespace

void copyMidRows(uint8_t *d, const uint8_t *s, ptrdiff_t dStep, ptrdiff_t sStep, ptrdiff_t rows,
                 size_t n) {
    kRows(d, s, dStep, sStep, rows, n);
}

void copyBytes(void *dst, const void *src, size_t n) {
    auto *d = static_cast<uint8_t *>(dst);
    const auto *s = static_cast<const uint8_t *>(src);
    if (n <= kInlineRowBytes) {
        copyShortRow(d, s, n);
        return;
    }
    if (n < 256 || (d > s && d < s + n)) {
        // Short copies gain nothing; a destination above an overlapping
        // source needs the backward copy memmove does.
        std::memmove(d, s, n);
        return;
    }
    kCopy(d, s, n);
}

} // namespace sg

namespace sg {

void fillWords(uint32_t *dst, uint32_t value, size_t count) {
    uint32_t block[8];
    for (uint32_t &w : block)
        w = value;
    kFill(reinterpret_cast<uint8_t *>(dst), reinterpret_cast<const uint8_t *>(block), count * 4);
}

} // namespace sg
