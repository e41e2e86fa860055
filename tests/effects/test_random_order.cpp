// Random-order transitions: the order of the shift register, cell by cell;
// streaks, bars and bands; the counter array; huge grids.
#include "transition_log.h"

#include <efx/kernel.h>

#include <algorithm>
#include <climits>
#include <set>

using namespace efxtest;

namespace {

class RandomOrder : public TransitionTest {};

// The register as documented, written here independently of the library:
// the units 1 .. n - 1 in the order the register gives them, then unit 0.
std::vector<uint64_t> registerOrder(uint64_t n) {
    static const uint32_t masks[33] = {
        0x1,       0x1,        0x3,        0x6,        0xC,       0x14,      0x30,
        0x60,      0xB8,       0x110,      0x240,      0x500,     0xCA0,     0x1B00,
        0x3500,    0x6000,     0xB400,     0x12000,    0x20400,   0x72000,   0x90000,
        0x140000,  0x300000,   0x420000,   0xD80000,   0x1200000, 0x3880000, 0x7200000,
        0x9000000, 0x14000000, 0x32800000, 0x48000000, 0xA3000000};
    std::vector<uint64_t> out;
    int k = 0;
    while (k < 32 && (uint64_t(1) << k) < n)
        ++k;
    if (n > 1) {
        uint32_t v = 1;
        do {
            if (v < n)
                out.push_back(v);
            v = (v & 1) ? (v >> 1) ^ masks[k] : v >> 1;
        } while (v != 1);
    }
    out.push_back(0);
    return out;
}

TEST_F(RandomOrder, DissolvePaintsEveryCellOnceInTheRegistersOrder) {
    // 13 x 9 at g = 2: 7 x 5 cells (35 units, a 6-bit register), the last
    // column and row narrow.
    const int w = 13, h = 9, g = 2, cols = 7;
    BltArgs a = scene(12005, w, h, g);
    const auto old = dest().pixels();
    StepRecorder rec(&dest());
    ASSERT_EQ(a.run(), 1);
    const auto order = registerOrder(35);
    ASSERT_EQ(order.size(), 35u);
    EXPECT_EQ(std::set<uint64_t>(order.begin(), order.end()).size(), 35u);
    std::vector<Pieces> steps;
    for (uint64_t u : order) {
        const int x = int(u % cols) * g, y = int(u / cols) * g;
        steps.push_back({{x, y, std::min(g, w - x), std::min(g, h - y)}});
    }
    EXPECT_EQ(rec.percents(), expectedReports(35));
    expectStepPieces(rec, dest(), old, steps);
}

TEST_F(RandomOrder, WorkedExamples) {
    struct Case {
        UINT code;
        int w, h;
        UINT g;
        std::vector<Pieces> steps;
    };
    const Case cases[] = {
        // n = 3: the register gives 1, 3 (skipped), 2; then the final cell 0.
        {12005, 6, 2, 2, {{{2, 0, 2, 2}}, {{4, 0, 2, 2}}, {{0, 0, 2, 2}}}},
        // A single cell: only the final unit.
        {12005, 2, 2, 5, {{{0, 0, 2, 2}}}},
        // One row growing from the right, the partial cell last at the left.
        {12000, 7, 2, 3, {{{4, 0, 3, 2}}, {{1, 0, 3, 2}}, {{0, 0, 1, 2}}}},
        // One row from the left; one column from the bottom, from the top.
        {12001, 7, 2, 3, {{{0, 0, 3, 2}}, {{3, 0, 3, 2}}, {{6, 0, 1, 2}}}},
        {12002, 2, 7, 3, {{{0, 4, 2, 3}}, {{0, 1, 2, 3}}, {{0, 0, 2, 1}}}},
        {12003, 2, 7, 3, {{{0, 0, 2, 3}}, {{0, 3, 2, 3}}, {{0, 6, 2, 1}}}},
        // Two rows (2 x 2 cells, units 1, 2, 3 then 0 with mask 0x3: 1, 3,
        // 2): unit 1 grows row 0, unit 3 row 1, unit 2 row 1, unit 0 row 0.
        {12000, 4, 4, 2, {{{2, 0, 2, 2}}, {{2, 2, 2, 2}}, {{0, 2, 2, 2}}, {{0, 0, 2, 2}}}},
        // Bars on 2 x 1 cells: units 1 (column 1), 2 (row bar 0), then
        // column bar 0 (mask 0x3: 1, 3 skipped, 2).
        {12004, 4, 2, 2, {{{2, 0, 2, 2}}, {{0, 0, 4, 2}}, {{0, 0, 2, 2}}}},
        // Band dissolve left to right, W = 4g + 2: the second band is 2 wide,
        // its cell clipped to the rectangle. One row: band 1 is units 1, 2,
        // 3 (mask 0x3: 1, 3, 2) then 0.
        {12007,
         10,
         2,
         2,
         {{{2, 0, 2, 2}, {6, 0, 2, 2}, {4, 0, 2, 2}, {0, 0, 2, 2}}, {{8, 0, 2, 2}}}},
        // From the right: the narrow last band [0, 2) at the left edge.
        {12006,
         10,
         2,
         2,
         {{{4, 0, 2, 2}, {8, 0, 2, 2}, {6, 0, 2, 2}, {2, 0, 2, 2}}, {{0, 0, 2, 2}}}},
        // From the bottom with H = 5, g = 1, W = 1: bands [1, 5) then [0, 1).
        {12008,
         1,
         5,
         1,
         {{{0, 2, 1, 1}, {0, 4, 1, 1}, {0, 3, 1, 1}, {0, 1, 1, 1}}, {{0, 0, 1, 1}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "code " << c.code << " " << c.w << "x" << c.h << " g " << c.g);
        BltArgs a = scene(c.code, c.w, c.h, c.g);
        const auto old = dest().pixels();
        StepRecorder rec(&dest());
        ASSERT_EQ(a.run(), 1);
        EXPECT_EQ(rec.percents(), expectedReports(unsigned(c.steps.size())));
        expectStepPieces(rec, dest(), old, c.steps);
    }
}

TEST_F(RandomOrder, SameOrderOnEveryCall) {
    for (UINT code : {12000u, 12003u, 12004u, 12005u, 12006u, 12009u}) {
        SCOPED_TRACE(code);
        std::vector<std::vector<Pixel>> first;
        for (int run = 0; run < 2; ++run) {
            BltArgs a = scene(code, 23, 17, 3);
            StepRecorder rec(&dest());
            ASSERT_EQ(a.run(), 1);
            if (run == 0)
                first = rec.snapshots();
            else
                EXPECT_EQ(rec.snapshots(), first);
        }
    }
}

TEST_F(RandomOrder, CounterArrayFailureIsAResourceErrorWithNothingPainted) {
    for (UINT code : {12000u, 12001u, 12002u, 12003u}) {
        SCOPED_TRACE(code);
        // Refused by the allocator.
        BltArgs a = scene(code, 9, 7, 2);
        const auto old = dest().pixels();
        StepRecorder rec(&dest());
        KernelFailNthCreation(1);
        EXPECT_EQ(a.run(), EFX_ERR_RESOURCE);
        KernelClearFaults();
        EXPECT_EQ(dest().pixels(), old);
        EXPECT_EQ(rec.calls(), 0u);
    }
}

// Only the lines the destination can show keep a counter: 2^31 - 1 lines
// (8 GiB of counters for all of them) need a few bytes on a small DC, and
// the run reaches its first report and stops there; at a grain of 2^16 it
// paints the visible cells of its first unit and stops at its second.
TEST_F(RandomOrder, HugeStreaksCountOnlyTheVisibleLines) {
    for (UINT code : {12000u, 12001u, 12002u, 12003u}) {
        SCOPED_TRACE(code);
        for (UINT g : {1u, 1u << 16}) {
            BltArgs a = scene(code, 9, 7, g);
            a.width = a.height = INT_MAX;
            const auto old = dest().pixels();
            StepRecorder rec(&dest());
            rec.stopAt(g == 1 ? 0 : 1, 5);
            EXPECT_EQ(a.run(), 5);
            EXPECT_EQ(rec.calls(), g == 1 ? 1u : 2u);
            if (g == 1) {
                EXPECT_EQ(dest().pixels(), old);
            }
        }
    }
}

#ifndef _WIN32
TEST_F(RandomOrder, CellsAreFollowedByDelaysBandsByOneReport) {
    // 12005 on 3 x 1 cells: paint, report, wait per cell; the final cell has
    // no wait. 12007 on bands of 4 and 2 cells: each cell a wait, the
    // band's final cell its report, then a wait.
    BltArgs a = scene(12005, 6, 2, 2);
    a.delay = 1;
    {
        TransitionLog log(dest());
        ASSERT_EQ(a.run(), 1);
        EXPECT_EQ(log.order(), "RPRWPRWPR");
    }
    a = scene(12007, 6, 1, 1);
    a.delay = 1;
    TransitionLog log(dest());
    ASSERT_EQ(a.run(), 1);
    EXPECT_EQ(log.order(), "RPWPWPWPRWPWPRW");
}
#endif

// Huge grids return a status and can be stopped by the callback; the
// destination shows exactly the cells the register reached before the stop.

TEST_F(RandomOrder, HugeGridsStopAtTheCallback) {
    Surface &dest = surface(6, 6);
    Surface &src = surface(6, 6);
    src.fillCoded(2);
    // 65536 x 65536 cells: 2^32 units, one walk of the 32-bit register
    // (a 32-bit count would be 0). The first report after 0 comes after
    // ceil(2^32 / 100) steps.
    {
        dest.fillCoded(1);
        std::vector<int> reports;
        SetStatusCallback(stopAtSecondReport, reinterpret_cast<LPARAM>(&reports));
        BltArgs a = BltArgs::whole(dest, src, 12005, 1);
        a.width = a.height = 65536;
        EXPECT_EQ(a.run(), -3);
        SetStatusCallback(nullptr, 0);
        EXPECT_EQ(reports, (std::vector<int>{0, 1}));
        const uint64_t steps = (uint64_t(1) << 32) / 100 + 1;
        std::set<uint64_t> reached;
        uint32_t v = 1;
        for (uint64_t i = 0; i < steps; ++i) {
            if (v % 65536 < 6 && v / 65536 < 6)
                reached.insert(v);
            v = (v & 1) ? (v >> 1) ^ 0xA3000000u : v >> 1;
        }
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) {
                const bool painted = reached.count(uint64_t(y) * 65536 + uint64_t(x)) != 0;
                ASSERT_EQ(dest.at(x, y), painted ? codedPixel(2, x, y) : codedPixel(1, x, y))
                    << x << "," << y;
            }
    }
    // 70000 x 70000 cells: more than 2^32, split into spans; the span of the
    // units from 2^32 up comes first, and its cells lie in rows beyond 61356,
    // so nothing visible is painted before the stop.
    for (UINT code : {12000u, 12005u}) {
        SCOPED_TRACE(code);
        dest.fillCoded(1);
        const auto old = dest.pixels();
        std::vector<int> reports;
        SetStatusCallback(stopAtSecondReport, reinterpret_cast<LPARAM>(&reports));
        BltArgs a = BltArgs::whole(dest, src, code, 1);
        a.width = a.height = 70000;
        EXPECT_EQ(a.run(), -3);
        SetStatusCallback(nullptr, 0);
        EXPECT_EQ(reports, (std::vector<int>{0, 1}));
        EXPECT_EQ(dest.pixels(), old);
    }
}

TEST_F(RandomOrder, BandThicknessBeyond32BitsIsClampedToTheExtent) {
    // 4 x g is 2^32 (or more) for these grains: one band of the whole
    // rectangle, one step; the visible part ends as the plain copy.
    Surface &dest = surface(6, 6);
    Surface &src = surface(6, 6);
    src.fillCoded(2);
    for (UINT code : {12006u, 12007u, 12008u, 12009u}) {
        for (UINT g : {1073741824u, 2147483647u}) {
            SCOPED_TRACE(testing::Message() << code << " g " << g);
            dest.fillCoded(1);
            BltArgs a = BltArgs::whole(dest, src, code, g);
            a.width = a.height = INT_MAX;
            StepRecorder rec;
            EXPECT_EQ(a.run(), 1);
            EXPECT_EQ(rec.percents(), (std::vector<int>{0, 100}));
            EXPECT_EQ(dest.pixels(), src.pixels());
        }
    }
}

} // namespace
