/*
 * Keeps a 32-bit DIB and its memory DC together, so a test can draw through GDI and look at the
 * pixels directly. On Windows the readers and bulk writers flush GDI first, because batched
 * drawing may not have reached the bits yet. Readers also mask off the top byte, so it never
 * affects a comparison.
 */
#include "surface.h"

#include <cstring>

namespace efxtest {

// Tag 2 at (300, 5) gives red 44, green 5 and blue 0x24 (2 in the high nibble, 300 / 256 = 1 above
// the y bits), that is 0x2C0524.
Pixel codedPixel(int tag, int x, int y) {
    const uint32_t r = uint32_t(x) & 0xFF, g = uint32_t(y) & 0xFF;
    const uint32_t b =
        ((uint32_t(tag) & 0xF) << 4) | ((uint32_t(x) >> 8 & 3) << 2) | (uint32_t(y) >> 8 & 3);
    return (r << 16) | (g << 8) | b;
}

Decoded decodePixel(Pixel p) {
    const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return Decoded{int(b >> 4), int(r | ((b >> 2 & 3) << 8)), int(g | ((b & 3) << 8))};
}

static const UINT kSelectionKinds[5] = {OBJ_BITMAP, OBJ_BRUSH, OBJ_PEN, OBJ_FONT, OBJ_PAL};

// An empty or negative size still gets a DIB of at least one pixel each way, while width_ and
// height_ keep the requested values.
Surface::Surface(int width, int height)
    : width_(width), height_(height), dib_(width > 0 ? width : 1, height > 0 ? height : 1),
      dc_(dib_.dc()), bits_(dib_.pixels()) {
    for (int i = 0; i < 5; ++i)
        selected_[i] = GetCurrentObject(dc_, kSelectionKinds[i]);
    fill(0);
}

Surface::~Surface() = default;

Pixel Surface::at(int x, int y) const {
#ifdef _WIN32
    GdiFlush();
#endif
    return bits_[size_t(y) * size_t(width_) + size_t(x)] & 0x00FFFFFF;
}

// Leaves flushing to the caller: fillCoded flushes once before its loop.
void Surface::set(int x, int y, Pixel p) {
    bits_[size_t(y) * size_t(width_) + size_t(x)] = p;
}

void Surface::fill(Pixel p) {
#ifdef _WIN32
    GdiFlush();
#endif
    for (size_t i = 0, n = size_t(width_ > 0 ? width_ : 1) * size_t(height_ > 0 ? height_ : 1);
         i < n; ++i)
        bits_[i] = p;
}

void Surface::fillCoded(int tag) {
#ifdef _WIN32
    GdiFlush();
#endif
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            set(x, y, codedPixel(tag, x, y));
}

std::vector<Pixel> Surface::pixels() const {
#ifdef _WIN32
    GdiFlush();
#endif
    std::vector<Pixel> out(size_t(width_) * size_t(height_));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = bits_[i] & 0x00FFFFFF;
    return out;
}

void Surface::setPixels(const std::vector<Pixel> &px) {
#ifdef _WIN32
    GdiFlush();
#endif
    std::memcpy(bits_, px.data(), px.size() * sizeof(Pixel));
}

bool Surface::selectionIntact(std::string *why) const {
    static const char *names[5] = {"bitmap", "brush", "pen", "font", "palette"};
    for (int i = 0; i < 5; ++i) {
        if (GetCurrentObject(dc_, kSelectionKinds[i]) != selected_[i]) {
            if (why)
                *why = std::string("the DC's ") + names[i] + " was left changed";
            return false;
        }
    }
    return true;
}

} // namespace efxtest
