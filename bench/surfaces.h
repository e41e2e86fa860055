// Full-HD 32-bpp surfaces for the benchmarks.
#pragma once

#include <platform/dib_surface.h>

#include <cstdint>
#include <cstring>

namespace efxbench {

constexpr int kFrameW = 1920, kFrameH = 1080;
constexpr size_t kFrameBytes = size_t(kFrameW) * kFrameH * 4;

// A full-HD frame of scrambled pixels.
struct BenchSurface {
    DibSurface dib;
    HDC dc;
    uint32_t *bits;
    int w, h;
    BenchSurface(int width = kFrameW, int height = kFrameH)
        : dib(width, height), dc(dib.dc()), bits(dib.pixels()), w(width), h(height) {
        for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i)
            bits[i] = uint32_t(i * 2654435761u) & 0x00FFFFFF;
    }
};

} // namespace efxbench
