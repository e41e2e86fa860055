// softgdi's raster paths against memcpy/memset and against each other.
#include "ratios.h"
#include "surfaces.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace efxbench;

namespace {

void Memcpy_Frame(benchmark::State &state) {
    std::vector<uint8_t> a(kFrameBytes, 1), b(kFrameBytes, 2);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), kFrameBytes);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(Memcpy_Frame)->Unit(benchmark::kMicrosecond);

void Memset_Frame(benchmark::State &state) {
    std::vector<uint8_t> a(kFrameBytes, 1);
    for (auto _ : state) {
        std::memset(a.data(), int(state.iterations() & 0x7F), kFrameBytes);
        benchmark::DoNotOptimize(a.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(Memset_Frame)->Unit(benchmark::kMicrosecond);

void BitBlt_SrcCopy_Frame(benchmark::State &state) {
    BenchSurface src, dst;
    for (auto _ : state)
        BitBlt(dst.dc, 0, 0, kFrameW, kFrameH, src.dc, 0, 0, SRCCOPY);
}
BENCHMARK(BitBlt_SrcCopy_Frame)->Unit(benchmark::kMicrosecond);

void PatBlt_Solid_Frame(benchmark::State &state) {
    BenchSurface dst;
    HBRUSH brush = CreateSolidBrush(RGB(10, 200, 30));
    HGDIOBJ old = SelectObject(dst.dc, brush);
    for (auto _ : state)
        PatBlt(dst.dc, 0, 0, kFrameW, kFrameH, PATCOPY);
    SelectObject(dst.dc, old);
    DeleteObject(brush);
}
BENCHMARK(PatBlt_Solid_Frame)->Unit(benchmark::kMicrosecond);

// A ternary operation with an 8 x 8 monochrome pattern brush selected.
void Rop3_Pattern_Frame(benchmark::State &state) {
    const DWORD rop = DWORD(state.range(0));
    BenchSurface src, dst;
    const WORD rows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xF0, 0x0F, 0xCC, 0x33};
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH brush = CreatePatternBrush(pattern);
    HGDIOBJ old = SelectObject(dst.dc, brush);
    for (auto _ : state)
        BitBlt(dst.dc, 0, 0, kFrameW, kFrameH, src.dc, 0, 0, rop);
    SelectObject(dst.dc, old);
    DeleteObject(brush);
    DeleteObject(pattern);
}
BENCHMARK(Rop3_Pattern_Frame)->Arg(0x00CA0749)->Arg(0x00B8074A)->Unit(benchmark::kMicrosecond);

void BitBlt_OnePixel(benchmark::State &state) {
    BenchSurface src(16, 16), dst(16, 16);
    for (auto _ : state)
        BitBlt(dst.dc, 3, 4, 1, 1, src.dc, 5, 6, SRCCOPY);
}
BENCHMARK(BitBlt_OnePixel);

// A full-frame blit through an elliptic clip covering about 10% of the frame
// against copying those pixels alone (the clip's rectangles, one blit each,
// without a clip).
constexpr int kEllipseW = 760, kEllipseH = 360; // pi/4 * 760 * 360 ~ 10.3% of the frame

void BitBlt_EllipticClip_Frame(benchmark::State &state) {
    BenchSurface src, dst;
    HRGN clip = CreateEllipticRgn(400, 300, 400 + kEllipseW, 300 + kEllipseH);
    SelectClipRgn(dst.dc, clip);
    for (auto _ : state)
        BitBlt(dst.dc, 0, 0, kFrameW, kFrameH, src.dc, 0, 0, SRCCOPY);
    SelectClipRgn(dst.dc, nullptr);
    DeleteObject(clip);
}
BENCHMARK(BitBlt_EllipticClip_Frame)->Unit(benchmark::kMicrosecond);

void Memcpy_EllipseArea(benchmark::State &state) {
    // The visible spans of the same ellipse, copied row by row.
    std::vector<uint32_t> a(size_t(kFrameW) * kFrameH, 1), b(size_t(kFrameW) * kFrameH, 2);
    std::vector<std::pair<int, int>> spans(kEllipseH);
    for (int y = 0; y < kEllipseH; ++y) {
        const double ny = (y + 0.5 - kEllipseH / 2.0) / (kEllipseH / 2.0);
        const double half = (kEllipseW / 2.0) * std::sqrt(std::max(0.0, 1 - ny * ny));
        spans[size_t(y)] = {int(400 + kEllipseW / 2.0 - half), int(2 * half)};
    }
    for (auto _ : state) {
        for (int y = 0; y < kEllipseH; ++y) {
            const size_t at = size_t(300 + y) * kFrameW + size_t(spans[size_t(y)].first);
            std::memcpy(&b[at], &a[at], size_t(spans[size_t(y)].second) * 4);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(Memcpy_EllipseArea)->Unit(benchmark::kMicrosecond);

void StretchBlt_Double_Frame(benchmark::State &state) {
    BenchSurface src(kFrameW / 2, kFrameH / 2), dst;
    SetStretchBltMode(dst.dc, COLORONCOLOR);
    for (auto _ : state)
        StretchBlt(dst.dc, 0, 0, kFrameW, kFrameH, src.dc, 0, 0, kFrameW / 2, kFrameH / 2, SRCCOPY);
}
BENCHMARK(StretchBlt_Double_Frame)->Unit(benchmark::kMicrosecond);

// Shrinking a 2x frame to a full-HD frame in one stretch mode.
void StretchBlt_Halve_Frame(benchmark::State &state) {
    BenchSurface src(kFrameW * 2, kFrameH * 2), dst;
    SetStretchBltMode(dst.dc, int(state.range(0)));
    for (auto _ : state)
        StretchBlt(dst.dc, 0, 0, kFrameW, kFrameH, src.dc, 0, 0, kFrameW * 2, kFrameH * 2, SRCCOPY);
}
BENCHMARK(StretchBlt_Halve_Frame)
    ->Arg(COLORONCOLOR)
    ->Arg(BLACKONWHITE)
    ->Arg(WHITEONBLACK)
    ->Unit(benchmark::kMicrosecond);

const RegisterRatio kRatios[] = {
    RegisterRatio({"BitBlt SRCCOPY 1920x1080x32 speed vs memcpy", "Memcpy_Frame",
                   "BitBlt_SrcCopy_Frame", 1, ">= 0.8", -0.8}),
    RegisterRatio(
        {"PatBlt solid speed vs memset", "Memset_Frame", "PatBlt_Solid_Frame", 1, ">= 0.8", -0.8}),
    RegisterRatio({"ROP 0xCA0749 + 8x8 pattern time vs SRCCOPY", "Rop3_Pattern_Frame/13240137",
                   "BitBlt_SrcCopy_Frame", 1, "<= 2", 2}),
    RegisterRatio({"ROP 0xB8074A + 8x8 pattern time vs SRCCOPY", "Rop3_Pattern_Frame/12060490",
                   "BitBlt_SrcCopy_Frame", 1, "<= 2", 2}),
    RegisterRatio({"1x1 BitBlt call, ns", "BitBlt_OnePixel", "", 1, "<= 60", 60}),
    RegisterRatio({"BitBlt through a 10% elliptic clip vs copying that area",
                   "BitBlt_EllipticClip_Frame", "Memcpy_EllipseArea", 1, "<= 1.5", 1.5}),
    RegisterRatio({"StretchBlt COLORONCOLOR 2x time vs memcpy of the output",
                   "StretchBlt_Double_Frame", "Memcpy_Frame", 1, "", 1e9}),
    RegisterRatio({"StretchBlt COLORONCOLOR 1/2 time vs memcpy of the output",
                   "StretchBlt_Halve_Frame/3", "Memcpy_Frame", 1, "", 1e9}),
    RegisterRatio({"StretchBlt BLACKONWHITE 1/2 time vs memcpy of the output",
                   "StretchBlt_Halve_Frame/1", "Memcpy_Frame", 1, "", 1e9}),
};

} // namespace
