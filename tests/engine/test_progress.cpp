// The stepper's report sequences and stop values, and the busy wait.
#include <base/progress.h>
#include <engine/compositing.h>
#include <support/recorder.h>

#ifndef _WIN32
#include <softgdi/testing.h>
#endif

#include <gtest/gtest.h>

using namespace efx;
using efxtest::StepRecorder;

namespace {

// Runs a stepper of total n to its end (or its stop) and returns the status.
int32_t runStepper(uint32_t n) {
    ProgressStepper p;
    int32_t r = progressStart(p, n);
    // The status is tested before each step, so a stop value returned by progressStart would skip
    // the loop, and one returned by progressStep stays in r and is handed back.
    for (uint32_t i = 0; i < n && r == EFX_OK; ++i)
        r = progressStep(p);
    return r;
}

struct ReportCase {
    uint32_t n;
    std::vector<int> reports;
};

TEST(Progress, ReportSequences) {
    std::vector<int> n150{0};
    for (int i = 1; i <= 100; ++i)
        n150.push_back(i);
    // Percentages are rounded down: with 7 steps, the fourth gives 400 / 7 = 57. With 150 steps
    // several fall on the same percent, which is reported just once.
    const ReportCase cases[] = {
        {1, {0, 100}},
        {3, {0, 33, 66, 100}},
        {7, {0, 14, 28, 42, 57, 71, 85, 100}},
        {150, n150},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.n);
        StepRecorder rec;
        EXPECT_EQ(runStepper(c.n), 1);
        EXPECT_EQ(rec.percents(), c.reports);
        EXPECT_EQ(rec.percents(), efxtest::expectedReports(c.n));
    }
}

TEST(Progress, StopValueAtAnyReportIsReturnedAndEndsTheRun) {
    for (int stop : {2, 0, -5}) {
        // A total of 7 makes eight reports, so indices 0 to 7 stop the run at each of them, from
        // the leading 0 to the final 100.
        for (size_t at = 0; at < 8; ++at) {
            SCOPED_TRACE(testing::Message() << "stop " << stop << " at report " << at);
            StepRecorder rec;
            rec.stopAt(at, stop);
            EXPECT_EQ(runStepper(7), stop);
            EXPECT_EQ(rec.calls(), at + 1); // nothing is reported after the stop
        }
    }
}

TEST(Progress, NoCallbackRunsSilently) {
    SetStatusCallback(nullptr, 0);
    EXPECT_EQ(runStepper(5), 1);
}

TEST(Progress, BusyWaitOfOneMillisecondLastsOneMillisecondOfCounterTime) {
    LARGE_INTEGER f, a, b;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&a);
    busyWait(1);
    QueryPerformanceCounter(&b);
    // Multiplying across avoids an integer division that would drop a fraction: at 10,000,000
    // ticks a second, the wait must take at least 10,000. There is no upper bound, since the
    // system may delay the thread.
    EXPECT_GE((b.QuadPart - a.QuadPart) * 1000, f.QuadPart);
}

#ifndef _WIN32
TEST(Progress, ZeroDelayReadsNoClock) {
    const LONGLONG before = sg_clock_reads();
    busyWait(0);
    EXPECT_EQ(sg_clock_reads(), before);
}
#endif

// Two, three and a hundred passes: the pass bands over all passes hit every
// threshold exactly once, with the listed bounds.
TEST(PassBrush, BandsCoverEveryThresholdOnce) {
    struct Case {
        uint32_t passes;
        std::vector<std::pair<int, int>> firstBands; // [lo, hi) of the first passes
    };
    const Case cases[] = {
        {1, {{0, 64}}},
        {2, {{0, 32}, {32, 64}}},
        {3, {{0, 21}, {21, 42}, {42, 64}}},
        {100, {{0, 0}, {0, 1}, {1, 1}}},
        {4294967295u, {{0, 0}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.passes);
        const uint32_t m = c.passes - 1;
        std::vector<int> hits(64, 0);
        // The largest case is too long to walk through, so at most 200 passes run; the hits are
        // compared further down only where all passes did.
        const uint32_t checked = c.passes > 200 ? 200 : c.passes;
        for (uint32_t p = 0; p < checked; ++p) {
            WORD rows[8];
            passPatternRows(p, m, rows);
            for (int i = 0; i < 8; ++i) {
                EXPECT_EQ(rows[i] & 0xFF00, 0);
                for (int j = 0; j < 8; ++j)
                    if (rows[i] & (0x80 >> j))
                        ++hits[kBayer8[i][j]];
            }
            // Pass p of n covers the thresholds from 64 * p / n up to but not including 64 * (p +
            // 1) / n. Of 100 passes, the second gets [0, 1) and the third [1, 1), an empty band
            // that must set no bit.
            if (p < c.firstBands.size()) {
                const auto [lo, hi] = c.firstBands[p];
                for (int i = 0; i < 8; ++i)
                    for (int j = 0; j < 8; ++j)
                        EXPECT_EQ(bool(rows[i] & (0x80 >> j)),
                                  kBayer8[i][j] >= lo && kBayer8[i][j] < hi);
            }
        }
        if (checked == c.passes) {
            for (int t = 0; t < 64; ++t)
                EXPECT_EQ(hits[t], 1) << "threshold " << t;
        }
    }
}

} // namespace
