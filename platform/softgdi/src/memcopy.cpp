// Byte copies for pixel rows. glibc's memmove uses `rep movsb` for rows of a
// few kilobytes, which on some processors runs many times slower when the
// destination lies just above the source modulo 4 KiB (every load then
// waits on a store it only seems to depend on). Rows of bitmaps fall into
// that relation by chance of their addresses, so rows are copied with a
// plain vector loop instead, which does not care.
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

void copySse2(uint8_t *d, const uint8_t *s, size_t n) { forwardCopy<16>(d, s, n); }

#if defined(__x86_64__)
__attribute__((target("avx2"))) void copyAvx2(uint8_t *d, const uint8_t *s, size_t n) {
    forwardCopy<32>(d, s, n);
}
const auto kCopy = __builtin_cpu_supports("avx2") ? &copyAvx2 : &copySse2;
#else
const auto kCopy = &copySse2;
#endif

} // namespace

void copyBytes(void *dst, const void *src, size_t n) {
    auto *d = static_cast<uint8_t *>(dst);
    const auto *s = static_cast<const uint8_t *>(src);
    if (n < 256 || (d > s && d < s + n)) {
        // Short copies gain nothing; a destination above an overlapping
        // source needs the backward copy memmove does.
        std::memmove(d, s, n);
        return;
    }
    kCopy(d, s, n);
}

} // namespace sg
