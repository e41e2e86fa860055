// The per-format pixel primitives, generated from one template over the
// bits-per-pixel value and, at 16 bits, the width of the green channel.
// Raw values are described in surface.h.
#include "surface.h"

#include <algorithm>
#include <cstring>

namespace sg {
namespace {

// A channel of `Bits` bits widened to 8 by repeating its high bits.
template <int Bits> constexpr uint32_t widen(uint32_t v) {
    // Precondition: v fits in Bits, and Bits is 4 to 8. Five-bit 16 gives 128 | 4 = 132, and 31
    // gives 248 | 7 = 255, so zero and full scale both map exactly.
    return (v << (8 - Bits)) | (v >> (2 * Bits - 8));
}

// GreenBits: 5 or 6 at 16 bits per pixel (5-5-5 or 5-6-5), else unused.
template <int Bpp, int GreenBits = 5> struct Format {
    // Blue takes the low 5 bits and green the next GreenBits, so red starts at bit 10 for 5-5-5
    // and bit 11 for 5-6-5.
    static constexpr int kRedShift = 5 + GreenBits;

    // Unpacks columns [x, x + n) of row y into one uint32_t per pixel. Nothing is clipped here:
    // the caller keeps the range inside the row and n non-negative, since the 32-bit branch turns
    // n into a size_t.
    static void fetch(const Bitmap &bm, int x, int y, int n, uint32_t *out) {
        const uint8_t *row = bm.row(y);
        if constexpr (Bpp == 32) {
            copyBytes(out, row + size_t(x) * 4, size_t(n) * 4);
        } else if constexpr (Bpp == 16) {
            const uint8_t *p = row + size_t(x) * 2;
            for (int i = 0; i < n; ++i) {
                uint16_t v;
                std::memcpy(&v, p + size_t(i) * 2, 2);
                out[i] = v;
            }
        } else if constexpr (Bpp == 4) {
            // High nibble first: column x is the high nibble of byte x / 2
            // when x is even.
            int i = 0;
            // An odd x starts in the low nibble. With x = 3 and n = 4, out[0] comes from byte 1,
            // out[1] and out[2] from byte 2, and out[3] from the high nibble of byte 3.
            if (n > 0 && (x & 1)) {
                out[0] = row[x >> 1] & 0x0F;
                i = 1;
            }
            const uint8_t *p = row + ((x + i) >> 1);
            for (; i + 2 <= n; i += 2, ++p) {
                out[i] = uint32_t(*p >> 4);
                out[i + 1] = uint32_t(*p & 0x0F);
            }
            if (i < n)
                out[i] = uint32_t(*p >> 4);
        } else if constexpr (Bpp == 24) {
            const uint8_t *p = row + size_t(x) * 3;
            // Assembled bytewise because a 4-byte read would run past the pixel, and at the end of
            // a row possibly past the row. The top byte of the result is zero.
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
            // Steps to a byte boundary or the end of the run. With x = 5 and n = 12 this takes 3
            // pixels, the byte loop 8 and the last loop 1.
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

    // The inverse of fetch, under the same range rule. Value bits above the pixel depth are
    // dropped, except that 32-bit pixels are copied whole, top byte included.
    static void store(Bitmap &bm, int x, int y, int n, const uint32_t *in) {
        uint8_t *row = bm.row(y);
        if constexpr (Bpp == 32) {
            copyBytes(row + size_t(x) * 4, in, size_t(n) * 4);
        } else if constexpr (Bpp == 16) {
            uint8_t *p = row + size_t(x) * 2;
            for (int i = 0; i < n; ++i) {
                const uint16_t v = uint16_t(in[i]);
                std::memcpy(p + size_t(i) * 2, &v, 2);
            }
        } else if constexpr (Bpp == 4) {
            int i = 0;
            if (n > 0 && (x & 1)) {
                uint8_t &b = row[x >> 1];
                // Keeps the high nibble, which belongs to column x - 1, outside the run.
                b = uint8_t((b & 0xF0) | (in[0] & 0x0F));
                i = 1;
            }
            uint8_t *p = row + ((x + i) >> 1);
            for (; i + 2 <= n; i += 2, ++p)
                *p = uint8_t((in[i] & 0x0F) << 4 | (in[i + 1] & 0x0F));
            // The last pixel is a high nibble; the low one belongs to column x + n and must
            // survive.
            if (i < n)
                *p = uint8_t((*p & 0x0F) | (in[i] & 0x0F) << 4);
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
            // Changes one column's bit and keeps the other seven, so the partial bytes at either
            // end of a run don't disturb their neighbours.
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
                // All eight columns are being replaced, so the byte is built from zero without
                // reading the old one.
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
        // Must come first: the branches below decrement n and convert it to size_t, where a
        // negative count would become huge.
        if (n <= 0)
            return;
        uint8_t *row = bm.row(y);
        if constexpr (Bpp == 32) {
            fillWords(reinterpret_cast<uint32_t *>(row) + x, raw, size_t(n));
        } else if constexpr (Bpp == 16) {
            // Rows are DWORD-aligned: an odd first pixel, then pairs as words.
            uint8_t *p = row + size_t(x) * 2;
            const uint16_t v = uint16_t(raw);
            if (x & 1) {
                std::memcpy(p, &v, 2);
                p += 2;
                --n;
            }
            // Multiplying by 0x10001 puts v in both halves of the word, so byte order doesn't
            // matter. With x = 3 and n = 6, one pixel goes first, then two words, then one last
            // pixel.
            fillWords(reinterpret_cast<uint32_t *>(p), uint32_t(v) * 0x10001u, size_t(n) / 2);
            if (n & 1)
                std::memcpy(p + size_t(n - 1) * 2, &v, 2);
        } else if constexpr (Bpp == 4) {
            const uint8_t v = uint8_t(raw & 0x0F);
            uint8_t *p = row + (x >> 1);
            if (x & 1) {
                *p = uint8_t((*p & 0xF0) | v);
                ++p;
                --n;
            }
            // v * 0x11 doubles the nibble, 0xA becoming 0xAA. If the odd first pixel was the whole
            // run, n is now 0 and neither this nor the tail writes anything.
            std::memset(p, v * 0x11, size_t(n) / 2);
            if (n & 1)
                p[n / 2] = uint8_t((p[n / 2] & 0x0F) | v << 4);
        } else if constexpr (Bpp == 24) {
            // Bytes repeat every 3: write a block of whole pixels (96 bytes,
            // a multiple of 3 and of the vector size) at a time.
            constexpr size_t kPixel = 3, kBlock = 96;
            uint8_t *p = row + size_t(x) * kPixel;
            const size_t total = size_t(n) * kPixel;
            const uint8_t b0 = uint8_t(raw), b1 = uint8_t(raw >> 8), b2 = uint8_t(raw >> 16);
            // With three equal bytes, as in black, white and greys, the pixel phase is irrelevant
            // and one memset is enough.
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
            // memcpy lets p have any alignment, which x * 3 requires.
            for (; done + kBlock <= total; done += kBlock)
                std::memcpy(p + done, v, kBlock);
            // done is a multiple of 96, hence of 3, so the rest starts on a pixel boundary and the
            // block's beginning fits it. For n = 40, 120 bytes are one block plus 24 bytes.
            std::memcpy(p + done, block, total - done);
        } else if constexpr (Bpp == 8) {
            std::memset(row + x, int(raw & 0xFF), size_t(n));
        } else {
            const uint8_t value = (raw & 1) ? 0xFF : 0x00;
            int first = x, last = x + n; // bit columns [first, last)
            uint8_t *p = row + (first >> 3);
            // Also taken for an aligned run shorter than a byte. With x = 2 and n = 3, end is 5
            // and the mask is 0x3F & ~0x07 = 0x38, which are columns 2 to 4.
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
            // The run may have ended inside the first byte; otherwise first is now a multiple of
            // 8.
            if (first >= last)
                return;
            int whole = (last - first) >> 3;
            std::memset(p, value, size_t(whole));
            p += whole;
            first += whole * 8;
            if (first < last) {
                // 1 to 7 columns remain, counted from the top bit: 5 of them give the mask 0xF8.
                uint8_t mask = uint8_t(~(0xFFu >> (last - first)));
                *p = uint8_t((*p & ~mask) | (value & mask));
            }
        }
    }

    // Raw pixels to 0xRRGGBB. In 5-5-5 the unused bit 15 is masked away, and at 24 and 32 bits the
    // top byte is cleared.
    static void toRgb(const uint32_t *raw, uint32_t *rgb, int n) {
        if constexpr (Bpp == 16) {
            constexpr uint32_t greenMax = (1u << GreenBits) - 1;
            for (int i = 0; i < n; ++i) {
                const uint32_t v = raw[i];
                rgb[i] = widen<5>((v >> kRedShift) & 31) << 16 |
                         widen<GreenBits>((v >> 5) & greenMax) << 8 | widen<5>(v & 31);
            }
        } else {
            for (int i = 0; i < n; ++i)
                rgb[i] = raw[i] & 0xFFFFFF;
        }
    }

    // Truncates each channel to its high bits without rounding. In 5-6-5, 0xFF8000 becomes 0xF800
    // | 0x0400 = 0xFC00. Since widen only appends low bits, a 16-bit colour survives toRgb and
    // back unchanged.
    static void fromRgb(const uint32_t *rgb, uint32_t *raw, int n) {
        if constexpr (Bpp == 16) {
            for (int i = 0; i < n; ++i) {
                const uint32_t c = rgb[i];
                raw[i] = ((c >> 19) & 31) << kRedShift |
                         ((c >> (16 - GreenBits)) & ((1u << GreenBits) - 1)) << 5 | ((c >> 3) & 31);
            }
        } else {
            for (int i = 0; i < n; ++i)
                raw[i] = rgb[i] & 0xFFFFFF;
        }
    }

    // Up to 8 bits a raw value has no colour channels of its own, so the masks are zero and both
    // converters are null; callers must test them before use.
    static constexpr bool kDirect = Bpp > 8;
    static constexpr uint32_t kRedMask = Bpp == 16 ? 31u << kRedShift : kDirect ? 0xFF0000u : 0u;
    static constexpr uint32_t kGreenMask = Bpp == 16 ? ((1u << GreenBits) - 1) << 5
                                           : kDirect ? 0x00FF00u
                                                     : 0u;
    static constexpr uint32_t kBlueMask = Bpp == 16 ? 31u : kDirect ? 0x0000FFu : 0u;
    // One constant table per instantiation, with static lifetime, so the pointers handed out below
    // stay valid and are never freed.
    static constexpr FormatOps ops{Bpp,
                                   {kRedMask, kGreenMask, kBlueMask},
                                   &fetch,
                                   &store,
                                   &fill,
                                   kDirect ? &toRgb : nullptr,
                                   kDirect ? &fromRgb : nullptr};
};

} // namespace

// Selects by depth alone, so 16 bits means 5-5-5 here; 5-6-5 is reached only through the overload
// with masks. Unsupported depths give null.
const FormatOps *formatOpsFor(int bitsPerPixel) {
    switch (bitsPerPixel) {
    case 1:
        return &Format<1>::ops;
    case 4:
        return &Format<4>::ops;
    case 8:
        return &Format<8>::ops;
    case 16:
        return &Format<16, 5>::ops;
    case 24:
        return &Format<24>::ops;
    case 32:
        return &Format<32>::ops;
    default:
        return nullptr;
    }
}

// Depth and all three masks, in red, green, blue order, must match exactly. Only 16 and 32 bits
// are listed, so other depths give null whatever their masks.
const FormatOps *formatOpsFor(int bitsPerPixel, const uint32_t masks[3]) {
    for (const FormatOps *f : {&Format<16, 5>::ops, &Format<16, 6>::ops, &Format<32>::ops})
        if (f->bitsPerPixel == bitsPerPixel && f->masks[0] == masks[0] && f->masks[1] == masks[1] &&
            f->masks[2] == masks[2])
            return f;
    return nullptr;
}

} // namespace sg
