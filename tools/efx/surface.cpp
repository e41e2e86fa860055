#include "surface.h"

namespace efxcli {

Surface::Surface(int width, int height) {
    if (width <= 0 || height <= 0)
        return;
    dc_ = CreateCompatibleDC(nullptr);
    if (!dc_)
        return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down: row 0 is the top row
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap_ || !bits)
        return;
    previous_ = SelectObject(dc_, bitmap_);
    if (!previous_)
        return;
    width_ = width;
    height_ = height;
    bits_ = static_cast<uint32_t *>(bits);
}

Surface::~Surface() {
    if (dc_ && previous_)
        SelectObject(dc_, previous_);
    if (bitmap_)
        DeleteObject(bitmap_);
    if (dc_)
        DeleteDC(dc_);
}

void Surface::copyPixels(std::vector<uint32_t> &out) const {
    out.assign(bits_, bits_ + pixelCount());
}

} // namespace efxcli
