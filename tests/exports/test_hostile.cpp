// Hostile arguments: sizes, offsets and grains at their limits. Every call
// returns a documented status in bounded time and never crashes. Extents of
// 2^31 are paired with grains that keep the step count small; grain 1 with
// such an extent is a legitimate two-billion-step request, not a hang.
#include <efx/kernel.h>
#include <support/blt.h>
#include <support/code_map.h>
#include <support/leak_check.h>

#include <climits>

using namespace efxtest;

namespace {

class Hostile : public EfxTest {};

TEST_F(Hostile, LimitsGiveAStatusAndNoCrash) {
    Surface &dest = surface(6, 6);
    Surface &src = surface(6, 6);
    const int sizes[] = {0, 1, INT_MAX, -1, INT_MIN};
    const int offsets[] = {0, -3, INT_MAX, INT_MIN};
    const UINT grains[] = {1u << 28, 2147483647u, 2147483648u, 4294967295u, 0u};
    const UINT codes[] = {1000, 2000, 2001, 2002, 2003, 2004, 2007, 2100, 2554, 5000, 5005, 5200,
                          6000, 6005, 6008, 6009, 6011, 6100, 6400, 7000, 7005, 7100, 8000, 8100};
    for (UINT code : codes)
        for (int w : sizes)
            for (int h : {0, 1, INT_MAX, -7})
                for (int off : offsets)
                    for (UINT g : grains) {
                        BltArgs a = BltArgs::whole(dest, src, code, g);
                        a.width = w, a.height = h;
                        a.x = off, a.y = -(off / 2), a.sx = off / 3, a.sy = off;
                        const int status = a.run();
                        const bool bad = w < 0 || h < 0 || g == 0 || g > 2147483647u;
                        ASSERT_EQ(status, bad ? EFX_ERR_BAD_ARGUMENT : EFX_OK)
                            << "code " << code << " w " << w << " h " << h << " off " << off
                            << " g " << g;
                    }
}

} // namespace

namespace {

struct StopAt {
    int reports = 0;
    int stopAt = 2;
};
int WINAPI stopAtReport(int, LPARAM user) {
    auto *s = reinterpret_cast<StopAt *>(user);
    return ++s->reports >= s->stopAt ? 7 : 1;
}

// Extents of 2^31 - 1 at grain 1 are a legitimate request for billions of
// steps: every reporting code reaches its first report at once (its step
// total is computed, not walked) and honours a stop there. At a grain that
// makes some thirty thousand steps of thirty thousand cells each, it also
// reaches its second report soon and stops there: a step costs what it can
// paint on a 6 x 6 DC, not what the rectangle holds.
TEST_F(Hostile, HugeExtentsReportAtOnceAndStop) {
    Surface &dest = surface(6, 6);
    Surface &src = surface(6, 6);
    struct Extent {
        int w, h;
    };
    const Extent extents[] = {{INT_MAX, 6}, {6, INT_MAX}, {INT_MAX, INT_MAX}};
    struct Stop {
        UINT grain;
        int stopAt;
    };
    const Stop stops[] = {{1, 1}, {1u << 16, 2}};
    for (const MapRow &row : builtRows(EFX_MAP_REPORTS)) {
        for (int32_t code : sampleCodes(row, 8)) {
            for (const Extent &e : extents) {
                for (const Stop &stop : stops) {
                    SCOPED_TRACE(testing::Message() << "code " << code << " size " << e.w << "x"
                                                    << e.h << " grain " << stop.grain);
                    BltArgs a = BltArgs::whole(dest, src, UINT(code), stop.grain);
                    a.width = e.w, a.height = e.h;
                    a.amplitude = 4, a.cycles = 1;
                    StopAt s;
                    s.stopAt = stop.stopAt;
                    SetStatusCallback(stopAtReport, reinterpret_cast<LPARAM>(&s));
                    const int status = a.run();
                    SetStatusCallback(nullptr, 0);
                    if (row.has(EFX_MAP_REJECTS))
                        EXPECT_EQ(status, EFX_ERR_BAD_ARGUMENT);
                    else
                        EXPECT_EQ(status, s.reports >= stop.stopAt ? 7 : EFX_OK);
                    EXPECT_LE(s.reports, stop.stopAt);
                }
            }
        }
    }
}

} // namespace

namespace {

// Split unrolls fold each half over its own visible lines: a half that is
// empty across the motion or folds no visible line adds none, so wide bands
// on huge or flat rectangles cost a few steps of visible work and run to
// their end.
TEST_F(Hostile, SplitUnrollsOfWideBandsFoldOnlyVisibleLines) {
    Surface &dest = surface(6, 6);
    Surface &src = surface(6, 6);
    struct Case {
        int along, across;
        UINT grain, band;
    };
    const Case cases[] = {
        {INT_MAX, 0, 1u << 25, UINT(INT_MAX)},
        {INT_MAX, 6, 1u << 25, UINT(INT_MAX)},
        {200000000, 6, 1000000, 100000000},
        {200000000, INT_MAX, 1000000, 100000000},
    };
    for (UINT code = 7004; code <= 7007; ++code) {
        const bool columns = code <= 7005; // 7004, 7005 unroll along the width
        for (const Case &k : cases) {
            SCOPED_TRACE(testing::Message() << "code " << code << " along " << k.along << " across "
                                            << k.across << " grain " << k.grain);
            BltArgs a = BltArgs::whole(dest, src, code, k.grain);
            a.width = columns ? k.along : k.across;
            a.height = columns ? k.across : k.along;
            a.band = k.band;
            StopAt s;
            s.stopAt = INT_MAX; // every report, to the end
            SetStatusCallback(stopAtReport, reinterpret_cast<LPARAM>(&s));
            EXPECT_EQ(a.run(), EFX_OK);
            SetStatusCallback(nullptr, 0);
            EXPECT_GE(s.reports, 2);
        }
    }
}

} // namespace
