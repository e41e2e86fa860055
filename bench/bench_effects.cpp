// Every built effect family at full HD, grain 8, delay 0, no callback, in
// frame-copies: its time divided by one frame memcpy.
#include "alloc_meter.h"
#include "ratios.h"
#include "surfaces.h"

#include <efx/efx.h>
#include <efx/kernel.h>

#include <benchmark/benchmark.h>

using namespace efxbench;

namespace {

struct Family {
    const char *name;
    UINT code;
};
// One representative per family, and one per generated range.
const Family kFamilies[] = {
    {"plain copy", 1000},
    {"wipe", 2000},
    {"diagonal wipe", 2004},
    {"quadrant wipe", 2100},
    {"interlaced cells", 2008},
    {"alternate strips", 2012},
    {"comb", 2020},
    {"converging strips", 2022},
    {"paired diagonals", 2030},
    {"cross", 2040},
    {"mirrored strips", 2027},
    {"box wipe closing", 3000},
    {"box wipe opening", 3001},
    {"ring box wipe", 3002},
    {"quadrant diagonal wipe", 2400},
    {"push", 5000},
    {"split push", 5004},
    {"quadrant push", 5035},
    {"slide", 6000},
    {"corner slide", 6004},
    {"interleaved slide", 6008},
    {"quadrant slide", 6041},
    {"quadrant corner slide", 6297},
    {"unroll", 7000},
    {"quadrant unroll", 7035},
    {"stretch", 8000},
    {"quadrant stretch", 8031},
};

void Effect_Frame(benchmark::State &state) {
    const UINT code = UINT(state.range(0));
    BenchSurface src, dst;
    SetStatusCallback(nullptr, 0);
    size_t peak = 0;
    for (auto _ : state) {
        allocMeterStart();
        K_EfxEffectBlt(dst.dc, 0, 0, kFrameW, kFrameH, src.dc, 0, 0, code, 8, 0, 0, 0, 1, 1, FALSE,
                       0, 0, 0, SRCCOPY);
        peak = allocMeterPeak() > peak ? allocMeterPeak() : peak;
    }
    // Peak memory beyond the caller's surfaces, in frame buffers.
    state.counters["extra_frames"] = double(peak) / double(kFrameBytes);
}

struct Registrar {
    Registrar() {
        for (const Family &f : kFamilies) {
            benchmark::RegisterBenchmark("Effect_Frame", Effect_Frame)
                ->Arg(f.code)
                ->Unit(benchmark::kMillisecond);
            ratios().push_back({std::string("effect ") + std::to_string(f.code) + " (" + f.name +
                                    ") in frame-copies",
                                "Effect_Frame/" + std::to_string(f.code), "Memcpy_Frame", 1, "",
                                1e12});
        }
    }
} registrar;

} // namespace
