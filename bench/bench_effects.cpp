// Every built row of the code map at full HD, grain 8, delay 0, no callback, in
// frame-copies: its time divided by one frame memcpy.
#include "alloc_meter.h"
#include "ratios.h"
#include "surfaces.h"

#include <efx/efx.h>
#include <efx/kernel.h>
#include <support/code_map.h>

#include <benchmark/benchmark.h>

using namespace efxbench;

namespace {

struct Family {
    std::string name;
    UINT code;
};

// Every built row of the code map by one code (for generated rows the code
// whose quadrants take four different motions), and a few more variants
// whose work differs from their row's first code.
std::vector<Family> families() {
    std::vector<Family> out;
    for (const efxtest::MapRow &row : efxtest::builtRows()) {
        if (row.has(EFX_MAP_REJECTS))
            continue; // nothing to measure: every code is refused at once
        const bool generated = row.has(EFX_MAP_GENERATED);
        out.push_back({row.family, UINT(row.first + (generated ? 27 : 0))});
    }
    const Family extras[] = {
        {"diagonal wipe", 2004},
        {"alternate strips", 2012},
        {"comb", 2020},
        {"mirrored strips", 2027},
        {"cross", 2040},
        {"box wipe opening", 3001},
        {"split push", 5004},
        {"corner slide", 6004},
        {"interleaved slide", 6008},
        {"split unroll", 7004},
        {"staircase blinds", 11002},
        {"crossed blinds", 11006},
        {"random dissolve", 12005},
        {"band dissolve", 12007},
        {"checkerboard and back", 13004},
        {"inward spiral", 14004},
        {"outward spiral", 14005},
        {"split page peel", 19007},
        {"quadrant page peel", 19093},
        {"mirrored page peel from the bottom-right", 20003},
        {"streaked band, falling", 22001},
    };
    for (const Family &f : extras)
        out.push_back(f);
    return out;
}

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
        for (const Family &f : families()) {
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
