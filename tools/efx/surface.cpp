/*
 * Wraps a DIB surface; when the size is not positive or the bitmap fails, size and pointers stay
 * zero and ok() is false.
 */
#include "surface.h"

namespace efxcli {

Surface::Surface(int width, int height) : dib_(width > 0 ? width : 1, height > 0 ? height : 1) {
    if (width <= 0 || height <= 0 || !dib_.ok())
        return;
    width_ = width;
    height_ = height;
    dc_ = dib_.dc();
    bits_ = dib_.pixels();
}

Surface::~Surface() = default;

void Surface::copyPixels(std::vector<uint32_t> &out) const {
    out.assign(bits_, bits_ + pixelCount());
}

} // namespace efxcli
