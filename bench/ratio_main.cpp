// Runs every benchmark, then prints one table of ratio figures against
// their baselines and targets.
#include "ratios.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace efxbench {
// Keeps the list of figures and turns measured times into the final table. The list is a
// function-local static, so it is ready at the first call even if a namespace-scope object makes
// that call before main. main runs the benchmarks through a Collector, which stores results by
// benchmark name, then looks each figure up there, so its names must match the full benchmark
// names, arguments included.
std::vector<Ratio> &ratios() {
    static std::vector<Ratio> r;
    return r;
}
} // namespace efxbench

namespace {

class Collector : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> nsPerIteration;
    // "benchmark:counter": figures of their own, and extra_frames, the peak
    // memory beyond the caller's surfaces.
    std::map<std::string, double> counters;
    void ReportRuns(const std::vector<Run> &runs) override {
        // The adjusted time is per iteration in the benchmark's own unit, so 2.5 in milliseconds
        // is stored as 2,500,000 ns. Aggregates are skipped, and a repeated name keeps its last
        // run.
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                nsPerIteration[run.benchmark_name()] =
                    run.GetAdjustedRealTime() * (run.time_unit == benchmark::kNanosecond    ? 1.0
                                                 : run.time_unit == benchmark::kMicrosecond ? 1e3
                                                 : run.time_unit == benchmark::kMillisecond ? 1e6
                                                                                            : 1e9);
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            for (const auto &counter : run.counters)
                counters[run.benchmark_name() + ":" + counter.first] = counter.second.value;
        }
        // This override replaces the console report, so the base call is needed to still print it.
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    std::printf("\n%-64s %12s %12s\n", "figure", "value", "target");
    for (const auto &r : efxbench::ratios()) {
        // A measured name with a colon is a benchmark's counter, taken as
        // it stands; otherwise a time per iteration in ns.
        const bool counter = r.measured.find(':') != std::string::npos;
        const auto &figures = counter ? collector.counters : collector.nsPerIteration;
        auto m = figures.find(r.measured);
        // A benchmark filtered out on the command line has no entry, and its figure is left out.
        if (m == figures.end())
            continue;
        double value = m->second * r.scale;
        if (!r.baseline.empty()) {
            auto b = collector.nsPerIteration.find(r.baseline);
            if (b == collector.nsPerIteration.end() || b->second <= 0)
                continue;
            // With memcpy as measured and a blit as baseline this is a relative speed: 900 ns over
            // 1000 ns gives 0.9.
            value = r.scale * m->second / b->second;
        }
        // The limit's sign picks the direction: 1.5 accepts values up to 1.5, -0.9 accepts 0.9 and
        // above. The verdict is printed only when the figure has a target text.
        const bool met = r.limit >= 0 ? value <= r.limit : value >= -r.limit;
        std::printf("%-64s %12.3f %12s %s", r.label.c_str(), value, r.target.c_str(),
                    r.target.empty() ? ""
                    : met            ? "ok"
                                     : "MISSED");
        auto extra = collector.counters.find((r.memoryOf.empty() ? r.measured : r.memoryOf) +
                                             ":extra_frames");
        if (extra != collector.counters.end())
            std::printf("  peak extra memory %.2f frames", extra->second);
        std::printf("\n");
    }
    benchmark::Shutdown();
    return 0;
}
