// A picture the command paints on: a memory DC holding a 32-bpp top-down DIB
// section whose pixels (0x00RRGGBB, rows of width * 4 bytes) are read
// directly.
#pragma once

#include <platform/dib_surface.h>

#include <cstdint>
#include <vector>

namespace efxcli {

class Surface {
  public:
    // An empty surface (ok() is false) when the DC or bitmap cannot be made.
    Surface(int width, int height);
    ~Surface();
    Surface(const Surface &) = delete;
    Surface &operator=(const Surface &) = delete;

    bool ok() const { return bits_ != nullptr; }
    HDC dc() const { return dc_; }
    int width() const { return width_; }
    int height() const { return height_; }
    const uint32_t *pixels() const { return bits_; }
    uint32_t *pixels() { return bits_; }
    size_t pixelCount() const { return size_t(width_) * size_t(height_); }
    // Copies the pixels out as they are stored (the top byte of each pixel
    // is undefined, as in every 32-bpp GDI bitmap).
    void copyPixels(std::vector<uint32_t> &out) const;

  private:
    int width_ = 0, height_ = 0;
    DibSurface dib_;
    HDC dc_ = nullptr;
    uint32_t *bits_ = nullptr;
};

} // namespace efxcli
