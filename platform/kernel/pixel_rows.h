// Row and tile loops over images of whole-byte pixels (8, 24 and 32 bits):
// reversed row copies, in-place row reversals and quarter-turn copies done
// in tiles that stay in the first-level cache.
#pragma once

#include <efx/kernel.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace efxk {

inline uint32_t load32(const BYTE *p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void store32(BYTE *p, uint32_t v) {
    std::memcpy(p, &v, 4);
}

// Four 3-byte pixels packed in three little-endian words a, b, c, put in
// the opposite order in place.
inline void reverseFourPixels3(uint32_t &a, uint32_t &b, uint32_t &c) {
    const uint32_t p0 = a & 0xFFFFFFu, p1 = (a >> 24) | (b & 0xFFFFu) << 8;
    const uint32_t p2 = (b >> 16) | (c & 0xFFu) << 16, p3 = c >> 8;
    a = p3 | p2 << 24;
    b = p2 >> 8 | p1 << 16;
    c = p1 >> 16 | p0 << 8;
}

// Pixel i of `to` is pixel n - 1 - i of `from`, B bytes a pixel; the two
// must not overlap.
template <int B> void reverseCopy(const BYTE *from, BYTE *to, size_t n) {
    size_t i = 0;
    if (B == 3) {
        for (; i + 4 <= n; i += 4) {
            const BYTE *s = from + (n - 4 - i) * 3u;
            uint32_t a = load32(s), b = load32(s + 4), c = load32(s + 8);
            reverseFourPixels3(a, b, c);
            BYTE *d = to + i * 3u;
            store32(d, a);
            store32(d + 4, b);
            store32(d + 8, c);
        }
    } else if (B == 4) {
        for (; i < n; ++i)
            store32(to + i * 4u, load32(from + (n - 1 - i) * 4u));
    } else {
        for (; i < n; ++i)
            to[i] = from[n - 1 - i];
    }
    for (; i < n; ++i)
        std::memcpy(to + i * B, from + (n - 1 - i) * B, B);
}

// Reverses the order of the n pixels of `row` in place, a chunk from each
// end at a time through two small buffers.
template <int B> void reverseRow(BYTE *row, size_t n) {
    constexpr size_t kChunk = 256; // pixels
    BYTE left[kChunk * B], middle[2 * kChunk * B];
    size_t l = 0, r = n;
    while (r - l >= 2 * kChunk) {
        std::memcpy(left, row + l * B, kChunk * B);
        reverseCopy<B>(row + (r - kChunk) * B, row + l * B, kChunk);
        reverseCopy<B>(left, row + (r - kChunk) * B, kChunk);
        l += kChunk;
        r -= kChunk;
    }
    const size_t m = r - l;
    std::memcpy(middle, row + l * B, m * B);
    reverseCopy<B>(middle, row + l * B, m);
}

// A quarter turn copied tile by tile, B bytes a pixel: target row Y, pixel
// X takes the source pixel at column c(Y), row firstRow + X * rowStep
// (rowStep is +1 or -1), with c(Y) = firstColumn + Y * columnStep.
// Target rows tw pixels long, th of them.
template <int B>
void turnTiles(const BYTE *from, ptrdiff_t fromStride, BYTE *to, size_t toStride, int tw, int th,
               int firstRow, int rowStep, int firstColumn, int columnStep) {
    constexpr int kTile = 32;
    const ptrdiff_t step = rowStep * fromStride;
    for (int y0 = 0; y0 < th; y0 += kTile) {
        const int y1 = y0 + kTile < th ? y0 + kTile : th;
        for (int x0 = 0; x0 < tw; x0 += kTile) {
            const int x1 = x0 + kTile < tw ? x0 + kTile : tw;
            for (int y = y0; y < y1; ++y) {
                const BYTE *s = from + (firstRow + ptrdiff_t(x0) * rowStep) * fromStride +
                                ptrdiff_t(firstColumn + ptrdiff_t(y) * columnStep) * B;
                BYTE *d = to + size_t(y) * toStride + size_t(x0) * B;
                for (int x = x0; x < x1; ++x, s += step, d += B)
                    std::memcpy(d, s, B);
            }
        }
    }
}

} // namespace efxk
