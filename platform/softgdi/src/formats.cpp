// The per-format pixel primitives, generated from one template over the
// bits-per-pixel value. Raw values are described in surface.h.
#include "surface.h"

#include <algorithm>
#include <cstring>

namespace sg {
namespace {

template <int Bpp> struct Format {
    static void fetch(const Bitmap &bm, int x, int y, int n, uint32_t *out) {
        const uint8_t *row = bm.row(y);
        if constexpr (Bpp == 32) {
            copyBytes(out, row + size_t(x) * 4, size_t(n) * 4);
        } else if constexpr (Bpp == 24) {
            const uint8_t *p = row + size_t(x) * 3;
            for (int i = 0; i < n; ++i, p += 3)
                out[i] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
        } else if constexpr (Bpp == 8) {
            const uint8_t *p = row + x;
            for (int i = 0; i < n; ++i)
                out[i] = p[i];
        } else {
            // MSB first: column x is bit 7 - (x & 7) of byte x / 8. Whole
            // bytes at a time once the column is byte-aligned.
            int i = 0;
            for (; i < n && ((x + i) & 7) != 0; ++i)
                out[i] = (row[(x + i) >> 3] >> (7 - ((x + i) & 7))) & 1;
            const uint8_t *p = row + ((x + i) >> 3);
            for (; i + 8 <= n; i += 8, ++p) {
                const uint32_t byte = *p;
                for (int k = 0; k < 8; ++k)
                    out[i + k] = (byte >> (7 - k)) & 1;
            }
            for (; i < n; ++i)
                out[i] = (row[(x + i) >> 3] >> (7 - ((x + i) & 7))) & 1;
        }
    }

    static void store(Bitmap &bm, int x, int y, int n, const uint32_t *in) {
        uint8_t *row = bm.row(y);
        if constexpr (Bpp == 32) {
            copyBytes(row + size_t(x) * 4, in, size_t(n) * 4);
        } else if constexpr (Bpp == 24) {
            uint8_t *p = row + size_t(x) * 3;
            for (int i = 0; i < n; ++i, p += 3) {
                p[0] = uint8_t(in[i]);
                p[1] = uint8_t(in[i] >> 8);
                p[2] = uint8_t(in[i] >> 16);
            }
        } else if constexpr (Bpp == 8) {
            uint8_t *p = row + x;
            for (int i = 0; i < n; ++i)
                p[i] = uint8_t(in[i]);
        } else {
            auto put = [row](int column, uint32_t v) {
                uint8_t &b = row[column >> 3];
                const uint8_t bit = uint8_t(0x80u >> (column & 7));
                b = uint8_t((v & 1) ? (b | bit) : (b & ~bit));
            };
            int i = 0;
            for (; i < n && ((x + i) & 7) != 0; ++i)
                put(x + i, in[i]);
            uint8_t *p = row + ((x + i) >> 3);
            for (; i + 8 <= n; i += 8, ++p) {
                uint32_t byte = 0;
                for (int k = 0; k < 8; ++k)
                    byte |= (in[i + k] & 1) << (7 - k);
                *p = uint8_t(byte);
            }
            for (; i < n; ++i)
                put(x + i, in[i]);
        }
    }

    static void fill(Bitmap &bm, int x, int y, int n, uint32_t raw) {
        if (n <= 0)
            return;
        uint8_t *row = bm.row(y);
        if constexpr (Bpp == 32) {
            fillWords(reinterpret_cast<uint32_t *>(row) + x, raw, size_t(n));
        } else if constexpr (Bpp == 24) {
            // Bytes repeat every 3: write a block of whole pixels (96 bytes,
            // a multiple of 3 and of the vector size) at a time.
            constexpr size_t kPixel = 3, kBlock = 96;
            uint8_t *p = row + size_t(x) * kPixel;
            const size_t total = size_t(n) * kPixel;
            const uint8_t b0 = uint8_t(raw), b1 = uint8_t(raw >> 8), b2 = uint8_t(raw >> 16);
            if (b0 == b1 && b1 == b2) {
                std::memset(p, b0, total);
                return;
            }
            // 96 bytes of whole pixels as six 16-byte vectors.
            typedef uint8_t Vec __attribute__((vector_size(16)));
            alignas(16) uint8_t block[kBlock];
            for (size_t i = 0; i < kBlock; i += kPixel) {
                block[i] = b0;
                block[i + 1] = b1;
                block[i + 2] = b2;
            }
            Vec v[6];
            std::memcpy(v, block, kBlock);
            size_t done = 0;
            for (; done + kBlock <= total; done += kBlock)
                std::memcpy(p + done, v, kBlock);
            std::memcpy(p + done, block, total - done);
        } else if constexpr (Bpp == 8) {
            std::memset(row + x, int(raw & 0xFF), size_t(n));
        } else {
            const uint8_t value = (raw & 1) ? 0xFF : 0x00;
            int first = x, last = x + n; // bit columns [first, last)
            uint8_t *p = row + (first >> 3);
            if ((first & 7) != 0 || last - first < 8) {
                // 64-bit: the byte's end column can lie one past INT_MAX.
                const int end = int(std::min<int64_t>(last, int64_t(first | 7) + 1));
                // Bits first..end-1 of this byte: mask of (end - first) ones from bit 7 - (first &
                // 7).
                uint8_t mask = uint8_t((0xFFu >> (first & 7)) & ~(0xFFu >> (((end - 1) & 7) + 1)));
                *p = uint8_t((*p & ~mask) | (value & mask));
                ++p;
                first = end;
            }
            if (first >= last)
                return;
            int whole = (last - first) >> 3;
            std::memset(p, value, size_t(whole));
            p += whole;
            first += whole * 8;
            if (first < last) {
                uint8_t mask = uint8_t(~(0xFFu >> (last - first)));
                *p = uint8_t((*p & ~mask) | (value & mask));
            }
        }
    }

    static constexpr FormatOps ops{Bpp, &fetch, &store, &fill};
};

} // namespace

const FormatOps *formatOpsFor(int bitsPerPixel) {
    switch (bitsPerPixel) {
    case 1:
        return &Format<1>::ops;
    case 8:
        return &Format<8>::ops;
    case 24:
        return &Format<24>::ops;
    case 32:
        return &Format<32>::ops;
    default:
        return nullptr;
    }
}

} // namespace sg
