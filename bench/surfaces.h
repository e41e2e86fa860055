// Full-HD 32-bpp surfaces for the benchmarks.
#pragma once

#include <platform/win32.h>

#include <cstdint>
#include <cstring>

namespace efxbench {

constexpr int kFrameW = 1920, kFrameH = 1080;
constexpr size_t kFrameBytes = size_t(kFrameW) * kFrameH * 4;

struct BenchSurface {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    uint32_t *bits = nullptr;
    int w, h;
    BenchSurface(int width = kFrameW, int height = kFrameH) : w(width), h(height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        dc = CreateCompatibleDC(nullptr);
        void *p = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<uint32_t *>(p);
        previous = SelectObject(dc, bitmap);
        for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i)
            bits[i] = uint32_t(i * 2654435761u) & 0x00FFFFFF;
    }
    ~BenchSurface() {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

} // namespace efxbench
