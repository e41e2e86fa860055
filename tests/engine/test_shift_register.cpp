// The random transitions' shift register and the 64-bit stepper: every
// tabled tap mask is maximal-length, every range is visited once with unit 0
// last (also when split into spans), and bulk steps report as single ones.
#include <effects/cells.h>
#include <effects/shift_register.h>
#include <support/recorder.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

using namespace efx;
using efxtest::StepRecorder;

namespace {

// The register's move as a linear map over GF(2)^k: the images of the unit
// vectors, composed and raised to powers by squaring.
struct Map {
    unsigned k;
    std::vector<uint32_t> column; // column[i] = image of bit i
    uint32_t apply(uint32_t v) const {
        uint32_t out = 0;
        for (unsigned i = 0; i < k; ++i)
            if (v >> i & 1u)
                out ^= column[i];
        return out;
    }
    Map then(const Map &next) const { // next after this
        Map m{k, column};
        for (unsigned i = 0; i < k; ++i)
            m.column[i] = next.apply(column[i]);
        return m;
    }
};

uint32_t power(const Map &step, uint64_t e, uint32_t v) {
    Map base = step;
    for (; e > 0; e >>= 1) {
        if (e & 1)
            v = base.apply(v);
        base = base.then(base);
    }
    return v;
}

std::vector<uint64_t> primeFactors(uint64_t n) {
    std::vector<uint64_t> out;
    for (uint64_t p = 2; p * p <= n; ++p) {
        if (n % p == 0) {
            out.push_back(p);
            while (n % p == 0)
                n /= p;
        }
    }
    if (n > 1)
        out.push_back(n);
    return out;
}

// The orbit of 1 has period exactly 2^k - 1 when the move raised to that
// power brings 1 back and no power (2^k - 1) / q for a prime q does.
TEST(ShiftRegister, EveryTapMaskIsMaximalLength) {
    for (unsigned k = 1; k <= 32; ++k) {
        SCOPED_TRACE(k);
        const uint32_t mask = kTapMasks[k];
        ASSERT_NE(mask >> (k - 1) & 1u, 0u) << "the mask has the register's width";
        if (k < 32) {
            ASSERT_EQ(mask >> k, 0u);
        }
        Map step{k, std::vector<uint32_t>(k)};
        for (unsigned i = 0; i < k; ++i)
            step.column[i] = registerNext(uint32_t(1) << i, mask);
        const uint64_t period = (uint64_t(1) << k) - 1;
        EXPECT_EQ(power(step, period, 1), 1u);
        for (uint64_t q : primeFactors(period))
            EXPECT_NE(power(step, period / q, 1), 1u) << "divisor " << period / q;
    }
    EXPECT_EQ(kTapMasks[23], 0x420000u);
}

// The algebra above, checked against counting the period outright.
TEST(ShiftRegister, CountedPeriodsOfTheSmallerWidths) {
    for (unsigned k = 1; k <= 20; ++k) {
        uint32_t v = 1;
        uint64_t period = 0;
        do {
            v = registerNext(v, kTapMasks[k]);
            ++period;
        } while (v != 1 && period <= (uint64_t(1) << k));
        EXPECT_EQ(period, (uint64_t(1) << k) - 1) << k;
    }
}

std::vector<uint64_t> visit(uint64_t n, unsigned spanBits) {
    std::vector<uint64_t> order;
    visitRange(
        n, [&](uint64_t u) { return order.push_back(u), true; }, spanBits);
    return order;
}

TEST(ShiftRegister, EveryUnitOnceAndUnitZeroLast) {
    for (unsigned spanBits : {32u, 4u, 1u}) {
        for (uint64_t n : {1u, 2u, 3u, 4u, 5u, 16u, 17u, 33u, 100u, 1025u}) {
            SCOPED_TRACE(testing::Message() << "n " << n << " spans of 2^" << spanBits);
            const auto order = visit(n, spanBits);
            ASSERT_EQ(order.size(), n);
            std::vector<int> seen(n, 0);
            for (uint64_t u : order) {
                ASSERT_LT(u, n);
                ++seen[u];
            }
            EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), int64_t(n));
            EXPECT_EQ(order.back(), 0u);
        }
    }
    // n = 3: 1, 2 (3 skipped), then 0.
    EXPECT_EQ(visit(3, 32), (std::vector<uint64_t>{1, 2, 0}));
    // Spans of 4 over 10 units: [8, 10), then [4, 8), then [0, 4).
    EXPECT_EQ(visit(10, 2), (std::vector<uint64_t>{9, 8, 5, 7, 6, 4, 1, 3, 2, 0}));
    // A stop ends the visit at once.
    size_t calls = 0;
    EXPECT_FALSE(visitRange(100, [&](uint64_t) { return ++calls < 7; }));
    EXPECT_EQ(calls, 7u);
}

// Bulk steps give the reports of single ones, for every way of cutting a
// run into pieces; totals beyond 32 bits rise to exactly 100.
TEST(WideProgressTest, BulkStepsReportAsSingleSteps) {
    for (uint64_t total : {1u, 3u, 7u, 100u, 101u, 150u, 997u}) {
        for (uint64_t piece : {1u, 2u, 5u, 64u}) {
            SCOPED_TRACE(testing::Message() << "total " << total << " pieces of " << piece);
            std::vector<int> single, bulk;
            {
                StepRecorder rec;
                WideProgress p;
                ASSERT_EQ(p.start(total), 1);
                for (uint64_t i = 0; i < total; ++i)
                    ASSERT_EQ(p.step(), 1);
                single = rec.percents();
            }
            {
                StepRecorder rec;
                WideProgress p;
                ASSERT_EQ(p.start(total), 1);
                for (uint64_t done = 0; done < total; done += piece)
                    ASSERT_EQ(p.advance(std::min(piece, total - done)), 1);
                bulk = rec.percents();
            }
            EXPECT_EQ(single, efxtest::expectedReports(unsigned(total)));
            EXPECT_EQ(bulk, single);
        }
    }
    const uint64_t huge = (uint64_t(1) << 62) + 12345;
    StepRecorder rec;
    WideProgress p;
    ASSERT_EQ(p.start(huge), 1);
    ASSERT_EQ(p.advance(huge / 100), 1);
    EXPECT_EQ(rec.percents(), (std::vector<int>{0}));
    ASSERT_EQ(p.advance(huge - huge / 100 - 1), 1);
    EXPECT_EQ(rec.percents().back(), 99);
    ASSERT_EQ(p.step(), 1);
    EXPECT_EQ(rec.percents(), efxtest::expectedReports(100));
}

} // namespace
