// The kernel library's picture conversions at full HD, as the tinted
// cross-fade uses them: a 24-bit picture to grey levels, and a grey (or
// 32-bit) picture widened to 24 bits.
#include "ratios.h"
#include "surfaces.h"

#include <benchmark/benchmark.h>
#include <efx/kernel.h>

#include <cstring>

using namespace efxbench;

namespace {

// A full-HD record of `bpp` bits whose bytes are a fixed pattern.
struct BenchImage {
    EfxImage rec{};
    explicit BenchImage(int bpp) {
        CreateImage(&rec, EFX_IMAGE_RECORD_SIZE, EFX_IMAGE_MEMORY_CONVENTIONAL, kFrameW, kFrameH,
                    bpp, EFX_IMAGE_ORDER_BGR, EFX_IMAGE_TOP_DOWN);
        for (size_t i = 0; i < size_t(rec.bytesPerRow) * size_t(kFrameH); ++i)
            rec.pixels[i] = BYTE(i * 7 + i / 4096);
    }
    ~BenchImage() { FreeImage(&rec); }
};

// A 24-bit picture to grey levels, then (`widen`) the grey picture back to
// 24 bits. The 24-bit copy each round starts from is made with the timer
// paused.
void greyFrames(benchmark::State &state, bool widen) {
    BenchImage src(24);
    for (auto _ : state) {
        state.PauseTiming();
        EfxImage work{};
        ChangeImageColorDepth(&work, &src.rec, EFX_IMAGE_RECORD_SIZE, 24);
        state.ResumeTiming();
        benchmark::DoNotOptimize(ConvertImageToGray(&work, 8));
        if (widen)
            benchmark::DoNotOptimize(
                ChangeImageColorDepth(&work, &work, EFX_IMAGE_RECORD_SIZE, 24));
        FreeImage(&work);
    }
}

// The tint's conversions of one frame.
void Kernel_GreyThen24_Frame(benchmark::State &state) {
    greyFrames(state, true);
}
BENCHMARK(Kernel_GreyThen24_Frame)->Unit(benchmark::kMicrosecond);

// Argument: the source depth; the target is 24 bits.
void Kernel_Depth24_Frame(benchmark::State &state) {
    BenchImage src(int(state.range(0)));
    for (auto _ : state) {
        EfxImage out{};
        benchmark::DoNotOptimize(ChangeImageColorDepth(&out, &src.rec, EFX_IMAGE_RECORD_SIZE, 24));
        FreeImage(&out);
    }
}
BENCHMARK(Kernel_Depth24_Frame)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

const RegisterRatio kConvertRatios[] = {
    RegisterRatio({"Grey levels then 24 bits, 1920x1080x24, time vs memcpy",
                   "Kernel_GreyThen24_Frame", "Memcpy_Frame", 1, "", 1e9}),
    RegisterRatio({"8-bit picture widened to 24 bits, time vs memcpy", "Kernel_Depth24_Frame/8",
                   "Memcpy_Frame", 1, "", 1e9}),
    RegisterRatio({"32-bit picture narrowed to 24 bits, time vs memcpy", "Kernel_Depth24_Frame/32",
                   "Memcpy_Frame", 1, "", 1e9}),
};

} // namespace

namespace {

// The mirrored peel's flap picture: a full-HD 24-bit picture turned a
// quarter each way (argument: +1 or -1 quarter), and mirrored. Each round
// turns the picture the record holds, so the rounds alternate its shape.
void Kernel_Rotate24_Frame(benchmark::State &state) {
    BenchImage img(24);
    const int angle = int(state.range(0)) * 9000;
    for (auto _ : state)
        benchmark::DoNotOptimize(RotateImage(&img.rec, angle, 1, 0));
}
BENCHMARK(Kernel_Rotate24_Frame)->Arg(1)->Arg(-1)->Unit(benchmark::kMicrosecond);

void Kernel_Mirror24_Frame(benchmark::State &state) {
    BenchImage img(24);
    for (auto _ : state)
        benchmark::DoNotOptimize(MirrorImage(&img.rec));
}
BENCHMARK(Kernel_Mirror24_Frame)->Unit(benchmark::kMicrosecond);

// The tint's grey levels alone, from a 24-bit picture.
void Kernel_Grey24_Frame(benchmark::State &state) {
    greyFrames(state, false);
}
BENCHMARK(Kernel_Grey24_Frame)->Unit(benchmark::kMicrosecond);

const RegisterRatio kTurnRatios[] = {
    RegisterRatio({"24-bit picture turned a quarter, time vs memcpy", "Kernel_Rotate24_Frame/1",
                   "Memcpy_Frame", 1, "", 1e9}),
    RegisterRatio({"24-bit picture mirrored, time vs memcpy", "Kernel_Mirror24_Frame",
                   "Memcpy_Frame", 1, "", 1e9}),
    RegisterRatio({"24-bit picture to grey levels, time vs memcpy", "Kernel_Grey24_Frame",
                   "Memcpy_Frame", 1, "", 1e9}),
};

} // namespace
