// softgdi's raster paths against memcpy/memset and against each other.
#include "ratios.h"
#include "surfaces.h"

#include <benchmark/benchmark.h>
#include <softgdi/testing.h>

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

void PatBlt_OnePixel(benchmark::State &state) {
    BenchSurface dst(16, 16);
    HBRUSH brush = CreateSolidBrush(RGB(10, 200, 30));
    HGDIOBJ old = SelectObject(dst.dc, brush);
    for (auto _ : state)
        PatBlt(dst.dc, 3, 4, 1, 1, PATCOPY);
    SelectObject(dst.dc, old);
    DeleteObject(brush);
}
BENCHMARK(PatBlt_OnePixel);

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

// Copies n bytes in 64-byte blocks (each loaded whole before it is stored)
// and a short tail, inline: the plain loop a clipped blit competes with
// (memcpy of rows of a few kilobytes takes glibc's `rep movsb` path, whose
// speed swings with the rows' addresses).
inline void plainCopy(uint8_t *d, const uint8_t *s, size_t n) {
    size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        uint8_t block[64];
        std::memcpy(block, s + i, 64);
        std::memcpy(d + i, block, 64);
    }
    for (; i < n; ++i)
        d[i] = s[i];
}

void Memcpy_EllipseArea(benchmark::State &state) {
    // The visible spans of the same clip region, found by painting through
    // it, copied between two surfaces like the blit's by a plain loop.
    BenchSurface src, dst;
    HRGN clip = CreateEllipticRgn(400, 300, 400 + kEllipseW, 300 + kEllipseH);
    PatBlt(dst.dc, 0, 0, kFrameW, kFrameH, BLACKNESS);
    SelectClipRgn(dst.dc, clip);
    PatBlt(dst.dc, 0, 0, kFrameW, kFrameH, WHITENESS);
    SelectClipRgn(dst.dc, nullptr);
    DeleteObject(clip);
    std::vector<RECT> rects;
    for (int y = 0; y < kFrameH; ++y)
        for (int x = 0; x < kFrameW;) {
            if (!dst.bits[size_t(y) * kFrameW + size_t(x)]) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < kFrameW && dst.bits[size_t(y) * kFrameW + size_t(x)])
                ++x;
            rects.push_back(RECT{start, y, x, y + 1});
        }
    const RECT *spans = rects.data();
    const size_t count = rects.size();
    for (auto _ : state) {
        for (size_t r = 0; r < count; ++r) {
            const RECT &rc = spans[r];
            const size_t n = size_t(rc.right - rc.left) * 4;
            for (LONG y = rc.top; y < rc.bottom; ++y) {
                const size_t at = size_t(y) * kFrameW + size_t(rc.left);
                plainCopy(reinterpret_cast<uint8_t *>(dst.bits + at),
                          reinterpret_cast<const uint8_t *>(src.bits + at), n);
            }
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
                   "BitBlt_SrcCopy_Frame", 1, ">= 0.9", -0.9}),
    RegisterRatio(
        {"PatBlt solid speed vs memset", "Memset_Frame", "PatBlt_Solid_Frame", 1, ">= 0.9", -0.9}),
    RegisterRatio({"ROP 0xCA0749 + 8x8 pattern time vs SRCCOPY", "Rop3_Pattern_Frame/13240137",
                   "BitBlt_SrcCopy_Frame", 1, "<= 1.5", 1.5}),
    RegisterRatio({"ROP 0xB8074A + 8x8 pattern time vs SRCCOPY", "Rop3_Pattern_Frame/12060490",
                   "BitBlt_SrcCopy_Frame", 1, "<= 1.5", 1.5}),
    RegisterRatio({"1x1 BitBlt call, ns", "BitBlt_OnePixel", "", 1, "<= 25", 25}),
    RegisterRatio({"1x1 PatBlt solid call, ns", "PatBlt_OnePixel", "", 1, "<= 25", 25}),
    RegisterRatio({"BitBlt through a 10% elliptic clip vs copying its visible spans",
                   "BitBlt_EllipticClip_Frame", "Memcpy_EllipseArea", 1, "<= 1.2", 1.2}),
    RegisterRatio({"StretchBlt COLORONCOLOR 2x time vs memcpy of the output",
                   "StretchBlt_Double_Frame", "Memcpy_Frame", 1, "", 1e9}),
    RegisterRatio({"StretchBlt COLORONCOLOR 1/2 time vs memcpy of the output",
                   "StretchBlt_Halve_Frame/3", "Memcpy_Frame", 1, "", 1e9}),
    RegisterRatio({"StretchBlt BLACKONWHITE 1/2 time vs memcpy of the output",
                   "StretchBlt_Halve_Frame/1", "Memcpy_Frame", 1, "", 1e9}),
};

// A full-frame constant-alpha AlphaBlend (argument 0 without, 1 with
// AC_SRC_ALPHA) through the row kernels and through the generic per-pixel
// loop they replace.
void AlphaBlend_Frame(benchmark::State &state, bool generic) {
    BenchSurface src, dst;
    const BLENDFUNCTION how{AC_SRC_OVER, 0, 77, BYTE(state.range(0) ? AC_SRC_ALPHA : 0)};
    sg_use_generic_paths(generic ? TRUE : FALSE);
    for (auto _ : state)
        AlphaBlend(dst.dc, 0, 0, kFrameW, kFrameH, src.dc, 0, 0, kFrameW, kFrameH, how);
    sg_use_generic_paths(FALSE);
}
void AlphaBlend_Rows_Frame(benchmark::State &state) {
    AlphaBlend_Frame(state, false);
}
void AlphaBlend_Generic_Frame(benchmark::State &state) {
    AlphaBlend_Frame(state, true);
}
BENCHMARK(AlphaBlend_Rows_Frame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(AlphaBlend_Generic_Frame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

const RegisterRatio kBlendRatios[] = {
    RegisterRatio({"AlphaBlend constant alpha 1920x1080x32 time vs memcpy",
                   "AlphaBlend_Rows_Frame/0", "Memcpy_Frame", 1, "", 1e9}),
    RegisterRatio({"AlphaBlend per-pixel alpha 1920x1080x32 time vs memcpy",
                   "AlphaBlend_Rows_Frame/1", "Memcpy_Frame", 1, "", 1e9}),
    RegisterRatio({"AlphaBlend constant alpha, generic loop over row kernel",
                   "AlphaBlend_Generic_Frame/0", "AlphaBlend_Rows_Frame/0", 1, "", 1e9}),
    RegisterRatio({"AlphaBlend per-pixel alpha, generic loop over row kernel",
                   "AlphaBlend_Generic_Frame/1", "AlphaBlend_Rows_Frame/1", 1, "", 1e9}),
};

// A BLACKONWHITE shrink of a band's rows (1920 x 32, small enough to stay
// in the cache) to `width` columns, rows 1:1: the merge work of one step
// of a stretch-in from the side, without the memory system.
void StretchBlt_ShrinkRows_Band(benchmark::State &state) {
    BenchSurface src(kFrameW, 32), dst(kFrameW, 32);
    const int width = int(state.range(0));
    SetStretchBltMode(dst.dc, BLACKONWHITE);
    for (auto _ : state)
        StretchBlt(dst.dc, 0, 0, width, 32, src.dc, 0, 0, kFrameW, 32, SRCCOPY);
}
BENCHMARK(StretchBlt_ShrinkRows_Band)
    ->Arg(1800)
    ->Arg(1440)
    ->Arg(1100)
    ->Arg(800)
    ->Arg(560)
    ->Arg(400)
    ->Arg(200)
    ->Arg(60)
    ->Unit(benchmark::kMicrosecond);

} // namespace
