// Test surfaces: 32-bpp top-down DIB sections in memory DCs whose pixels a
// test reads directly, and coordinate-coded pictures.
#pragma once

#include <platform/dib_surface.h>

#include <cstdint>
#include <string>
#include <vector>

// A wide string literal of the platform's WCHAR (UTF-16 on both).
#ifdef _WIN32
#define WTEXT(s) L##s
#else
#define WTEXT(s) u##s
#endif

namespace efxtest {

// Pixel values as stored in a 32-bpp DIB: 0x00RRGGBB.
using Pixel = uint32_t;

// A coordinate-coded pixel: red = x mod 256, green = y mod 256, blue holds
// the picture's tag (high 4 bits), x / 256 (2 bits) and y / 256 (2 bits), so
// pictures up to 1024 x 1024 decode without ambiguity.
Pixel codedPixel(int tag, int x, int y);
struct Decoded {
    int tag, x, y;
};
Decoded decodePixel(Pixel p);

class Surface {
  public:
    Surface(int width, int height);
    ~Surface();
    Surface(const Surface &) = delete;
    Surface &operator=(const Surface &) = delete;

    HDC dc() const { return dc_; }
    int width() const { return width_; }
    int height() const { return height_; }
    Pixel at(int x, int y) const;
    void set(int x, int y, Pixel p);
    void fill(Pixel p);
    // Fills with coordinate-coded pixels of the given tag.
    void fillCoded(int tag);
    std::vector<Pixel> pixels() const;
    void setPixels(const std::vector<Pixel> &px);
    // True while the DC holds the objects it held when the surface was made
    // (its bitmap, brush, pen, font and palette).
    bool selectionIntact(std::string *why = nullptr) const;

  private:
    int width_, height_;
    DibSurface dib_;
    HDC dc_ = nullptr;
    Pixel *bits_ = nullptr;
    HGDIOBJ selected_[5]{};
};

// A logical palette of six colours (black, then red, green, blue, yellow
// and cyan at 200), for 8-bpp pictures whose DC holds a palette of its own.
inline HPALETTE createSixColourPalette() {
    struct {
        WORD version, count;
        PALETTEENTRY entries[6];
    } six{0x300,
          6,
          {{0, 0, 0, 0},
           {200, 0, 0, 0},
           {0, 200, 0, 0},
           {0, 0, 200, 0},
           {200, 200, 0, 0},
           {0, 200, 200, 0}}};
    return CreatePalette(reinterpret_cast<const LOGPALETTE *>(&six));
}

} // namespace efxtest
