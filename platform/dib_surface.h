// A DIB section selected into its own memory DC, written on the Win32 API
// for the programs around the library (tests, benchmarks, fuzzers, the efx
// command): top-down rows, 1, 4, 8, 16, 24 or 32 bits per pixel, a colour
// table for the palette depths. Header-only; the one copy of this recipe.
#pragma once

#include <platform/win32.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>

class DibSurface {
  public:
    // A w x h surface of `bpp` bits per pixel; `colours` fills the colour
    // table of the palette depths (a grey ramp when empty). ok() is false
    // when the DC or the bitmap cannot be made.
    DibSurface(int width, int height, int bpp = 32, std::initializer_list<RGBQUAD> colours = {})
        : width_(width), height_(height), bpp_(bpp) {
        struct {
            BITMAPINFOHEADER header;
            RGBQUAD colours[256];
        } info{};
        info.header.biSize = sizeof(BITMAPINFOHEADER);
        info.header.biWidth = width;
        info.header.biHeight = -height; // top-down: row 0 is the top row
        info.header.biPlanes = 1;
        info.header.biBitCount = WORD(bpp);
        info.header.biCompression = BI_RGB;
        if (bpp <= 8) {
            const int entries = 1 << bpp;
            if (colours.size() > 0) {
                const size_t n = std::min(colours.size(), size_t(entries));
                std::copy_n(colours.begin(), n, info.colours);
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
    // Bytes per row: DIB rows are padded to 32 bits.
    size_t stride() const { return ((size_t(width_) * size_t(bpp_) + 31) / 32) * 4; }
    uint8_t *bytes() const { return bits_; }
    uint8_t *row(int y) const { return bits_ + size_t(y) * stride(); }
    // The pixels of a 32-bpp surface, 0x00RRGGBB, rows of width entries.
    uint32_t *pixels() const { return reinterpret_cast<uint32_t *>(bits_); }

  private:
    int width_ = 0, height_ = 0, bpp_ = 32;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    uint8_t *bits_ = nullptr;
};
