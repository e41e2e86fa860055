// A DIB section selected into its own memory DC, written on the Win32 API
// for the programs around the library (tests, benchmarks, fuzzers, the efx
// command): top-down rows (bottom-up on request), 1, 4, 8, 16, 24 or 32 bits
// per pixel, a colour table for the palette depths, colour masks
// (BI_BITFIELDS) at 16 and 32 bits when asked, and the raw pixel values of
// every depth. Header-only; the one copy of this recipe.
#pragma once

#include <platform/win32.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

class DibSurface {
  public:
    // Red, green and blue masks of a BI_BITFIELDS surface.
    struct Bitfields {
        uint32_t red, green, blue;
    };
    static constexpr Bitfields kRgb565{0xF800, 0x07E0, 0x001F};
    static constexpr Bitfields kRgb555{0x7C00, 0x03E0, 0x001F};

    // A w x h surface of `bpp` bits per pixel; `colours` fills the colour
    // table of the palette depths (a grey ramp when empty). ok() is false
    // when the DC or the bitmap cannot be made.
    DibSurface(int width, int height, int bpp = 32, std::initializer_list<RGBQUAD> colours = {})
        : DibSurface(width, height, bpp, colours.begin(), colours.size()) {}
    // The same with the colour table given as `count` entries at `colours`
    // (the grey ramp when there are none), rows bottom-up when `bottomUp`:
    // the picture's top row is then the last one in memory.
    DibSurface(int width, int height, int bpp, const RGBQUAD *colours, size_t count,
               bool bottomUp = false)
        : width_(width), height_(height), bpp_(bpp), bottomUp_(bottomUp) {
        make(colours, count, nullptr);
    }
    // A BI_BITFIELDS surface of `bpp` bits (16 or 32) with the given masks.
    DibSurface(int width, int height, int bpp, Bitfields masks, bool bottomUp = false)
        : width_(width), height_(height), bpp_(bpp), bottomUp_(bottomUp) {
        make(nullptr, 0, &masks);
    }
    ~DibSurface() {
        if (dc_ && previous_)
            SelectObject(dc_, previous_);
        if (bitmap_)
            DeleteObject(bitmap_);
        if (dc_)
            DeleteDC(dc_);
    }
    DibSurface(const DibSurface &) = delete;
    DibSurface &operator=(const DibSurface &) = delete;

    bool ok() const { return bits_ != nullptr; }
    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int bpp() const { return bpp_; }
    bool bottomUp() const { return bottomUp_; }
    // Bytes per row: DIB rows are padded to 32 bits.
    size_t stride() const { return ((size_t(width_) * size_t(bpp_) + 31) / 32) * 4; }
    // The rows in memory order (bottom row first when bottom-up).
    uint8_t *bytes() const { return bits_; }
    // Row y of the picture, 0 the top one, in either row order.
    uint8_t *row(int y) const { return bits_ + size_t(bottomUp_ ? height_ - 1 - y : y) * stride(); }
    // The pixels of a 32-bpp surface, 0x00RRGGBB, rows of width entries in
    // memory order.
    uint32_t *pixels() const { return reinterpret_cast<uint32_t *>(bits_); }

    // The stored value of pixel (x, y): the colour table index at 1, 4 and 8
    // bits, the 16-bit word (5-5-5), 0x00RRGGBB at 24 bits, the whole word at
    // 32 (its top byte included).
    uint32_t raw(int x, int y) const { return rawIn(row(y), x, bpp_); }
    void setRaw(int x, int y, uint32_t v) { setRawIn(row(y), x, bpp_, v); }
    // Every pixel's stored value, rows top first: a snapshot to compare.
    std::vector<uint32_t> rawPixels() const {
        std::vector<uint32_t> out;
        out.reserve(size_t(width_) * size_t(height_ > 0 ? height_ : 0));
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                out.push_back(raw(x, y));
        return out;
    }

    // The same for pixel x of one row of `bpp` bits per pixel, for rows of
    // other bitmaps (GetBitmapBits, GetDIBits) as well.
    static uint32_t rawIn(const uint8_t *row, int x, int bpp) {
        const size_t i = size_t(x);
        switch (bpp) {
        case 1:
            return (row[i / 8] >> (7 - i % 8)) & 1u;
        case 4:
            return (row[i / 2] >> (i % 2 ? 0 : 4)) & 0xFu;
        case 8:
            return row[i];
        case 16:
            return uint32_t(row[2 * i]) | uint32_t(row[2 * i + 1]) << 8;
        case 24:
            return uint32_t(row[3 * i]) | uint32_t(row[3 * i + 1]) << 8 |
                   uint32_t(row[3 * i + 2]) << 16;
        default: {
            uint32_t v;
            std::memcpy(&v, row + 4 * i, 4);
            return v;
        }
        }
    }
    static void setRawIn(uint8_t *row, int x, int bpp, uint32_t v) {
        const size_t i = size_t(x);
        switch (bpp) {
        case 1: {
            const uint8_t bit = uint8_t(0x80u >> (i % 8));
            row[i / 8] = uint8_t((row[i / 8] & ~bit) | (v & 1 ? bit : 0));
            break;
        }
        case 4: {
            const unsigned shift = i % 2 ? 0 : 4;
            row[i / 2] = uint8_t((row[i / 2] & ~(0xFu << shift)) | (v & 0xFu) << shift);
            break;
        }
        case 8:
            row[i] = uint8_t(v);
            break;
        case 16:
            row[2 * i] = uint8_t(v), row[2 * i + 1] = uint8_t(v >> 8);
            break;
        case 24:
            row[3 * i] = uint8_t(v), row[3 * i + 1] = uint8_t(v >> 8),
                    row[3 * i + 2] = uint8_t(v >> 16);
            break;
        default:
            std::memcpy(row + 4 * i, &v, 4);
        }
    }

  private:
    void make(const RGBQUAD *colours, size_t count, const Bitfields *masks) {
        const int width = width_, height = height_, bpp = bpp_;
        const bool bottomUp = bottomUp_;
        // No size of zero or less (a negative height would turn the rows
        // over) and no depth that the header's WORD would wrap.
        if (width <= 0 || height <= 0 || bpp <= 0 || bpp > 32)
            return;
        struct {
            BITMAPINFOHEADER header;
            RGBQUAD colours[256];
        } info{};
        info.header.biSize = sizeof(BITMAPINFOHEADER);
        info.header.biWidth = width;
        info.header.biHeight = bottomUp ? height : -height; // top-down: row 0 is the top row
        info.header.biPlanes = 1;
        info.header.biBitCount = WORD(bpp);
        info.header.biCompression = BI_RGB;
        if (masks) {
            info.header.biCompression = BI_BITFIELDS;
            const uint32_t words[3] = {masks->red, masks->green, masks->blue};
            std::memcpy(info.colours, words, sizeof words);
        } else if (bpp <= 8) {
            const int entries = 1 << bpp;
            if (colours && count > 0) {
                const size_t n = std::min(count, size_t(entries));
                std::copy_n(colours, n, info.colours);
                info.header.biClrUsed = DWORD(n);
            } else {
                for (int i = 0; i < entries; ++i) {
                    const BYTE v = BYTE(i * 255 / (entries - 1));
                    info.colours[i] = RGBQUAD{v, v, v, 0};
                }
            }
        }
        dc_ = CreateCompatibleDC(nullptr);
        if (!dc_)
            return;
        void *bits = nullptr;
        bitmap_ = CreateDIBSection(dc_, reinterpret_cast<const BITMAPINFO *>(&info), DIB_RGB_COLORS,
                                   &bits, nullptr, 0);
        if (!bitmap_ || !bits)
            return;
        previous_ = SelectObject(dc_, bitmap_);
        if (previous_)
            bits_ = static_cast<uint8_t *>(bits);
    }

    int width_ = 0, height_ = 0, bpp_ = 32;
    bool bottomUp_ = false;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    uint8_t *bits_ = nullptr;
};
