// The frame of every transition: argument checks, the plain copy, passes,
// composites and their failure paths.
#include <support/blt.h>
#include <support/gdi_probe.h>
#include <support/leak_check.h>
#include <support/recorder.h>

#include <efx/kernel.h>

#include <functional>

using namespace efxtest;

namespace {

// Runs the effect blit through BltArgs and compares its status and the destination pixels with
// values worked out here. A test typically codes the source with tag 2, fills the destination with
// a known picture, changes a few fields of BltArgs::whole and runs it. The destination has to be
// refilled between independent runs, because an accepted call paints into it. StepRecorder
// observes the progress reports and can answer them with a stop value, while the Kernel counters
// show which runs create objects and let a chosen creation fail.
class EffectBlt : public EfxTest {};

// One flat colour marks untouched pixels, so tests can look for it without keeping a snapshot.
constexpr Pixel kOld = 0x00123456;

// Every pixel of `dest` inside the rectangle shows source pixel (sx + i,
// sy + j) of a picture coded with tag 2; every pixel outside is unchanged.
void expectPlainCopy(const Surface &dest, const std::vector<Pixel> &before, int x, int y, int w,
                     int h, int sx, int sy) {
    for (int j = 0; j < dest.height(); ++j)
        for (int i = 0; i < dest.width(); ++i) {
            // The rectangle is half open and may reach past the right or bottom edge, since the
            // loops visit only pixels of the surface.
            const bool inside = i >= x && i < x + w && j >= y && j < y + h;
            const Pixel want = inside ? codedPixel(2, sx + i - x, sy + j - y)
                                      : before[size_t(j) * size_t(dest.width()) + size_t(i)];
            // A fatal assertion leaves only this helper, so the calling test goes on with its next
            // case.
            ASSERT_EQ(dest.at(i, j), want) << "pixel " << i << "," << j;
        }
}

TEST_F(EffectBlt, ChecksInOrder) {
    Surface &dest = surface(8, 8);
    Surface &src = surface(8, 8);
    // A valid call from which each case departs by its own change. Its amplitude is left unset,
    // and the wave rows that do not set one expect a refusal for amplitude 0.
    const BltArgs base = BltArgs::whole(dest, src, EFX_EFFECT_COPY, 4);
    struct Case {
        const char *what;
        std::function<void(BltArgs &)> change;
        int status;
    };
    // Neighbouring rows pin the limits. Grain 2147483647 is accepted and 2147483648 refused, so
    // grain must fit a signed 32-bit integer. Pass index 7 of 2 is accepted for code 22001 and
    // refused for 22002. A pass count of 0 counts as 1: the unchanged index runs, while index 2 is
    // refused.
    const Case cases[] = {
        {"plain copy", [](BltArgs &) {}, 1},
        {"wave amplitude 0 on 18001", [](BltArgs &a) { a.code = 18001; }, -13},
        {"wave amplitude 257 on 18000", [](BltArgs &a) { a.code = 18000, a.amplitude = 257; }, -13},
        {"wave amplitude checked before the DC",
         [](BltArgs &a) { a.code = 18002, a.dest = nullptr; }, -13},
        {"18003 is not checked by the frame", [](BltArgs &a) { a.code = 18003, a.amplitude = 300; },
         1},
        {"18003 amplitude 0 is refused by the wave", [](BltArgs &a) { a.code = 18003; }, -13},
        {"pass index 0", [](BltArgs &a) { a.passIndex = 0; }, -13},
        {"pass index above pass count", [](BltArgs &a) { a.passIndex = 3, a.passCount = 2; }, -13},
        {"pass count 0 runs one pass", [](BltArgs &a) { a.passCount = 0; }, 1},
        {"pass index 2 of count 0", [](BltArgs &a) { a.passIndex = 2, a.passCount = 0; }, -13},
        {"single-pass classes ignore pass numbers",
         [](BltArgs &a) { a.code = 17000, a.passIndex = 0, a.passCount = 9; }, 1},
        {"single-pass up to 22001",
         [](BltArgs &a) { a.code = 22001, a.passIndex = 7, a.passCount = 2; }, 1},
        {"22002 checks pass numbers",
         [](BltArgs &a) { a.code = 22002, a.passIndex = 7, a.passCount = 2; }, -13},
        {"later push passes run plain",
         [](BltArgs &a) { a.code = 5001, a.passIndex = 5, a.passCount = 3; }, 1},
        {"negative width", [](BltArgs &a) { a.width = -1; }, -13},
        {"negative height", [](BltArgs &a) { a.height = -1; }, -13},
        {"zero width", [](BltArgs &a) { a.width = 0; }, 1},
        {"null destination", [](BltArgs &a) { a.dest = nullptr; }, -13},
        {"null destination with 1001", [](BltArgs &a) { a.dest = nullptr, a.code = 1001; }, -13},
        {"grain 0", [](BltArgs &a) { a.grain = 0; }, -13},
        {"grain 0 with 1001", [](BltArgs &a) { a.grain = 0, a.code = 1001; }, -13},
        {"grain above 2147483647", [](BltArgs &a) { a.grain = 2147483648u; }, -13},
        {"grain 4294967295", [](BltArgs &a) { a.grain = 4294967295u; }, -13},
        {"grain 2147483647", [](BltArgs &a) { a.grain = 2147483647u; }, 1},
        {"null source is not checked", [](BltArgs &a) { a.src = nullptr; }, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        dest.fill(kOld);
        src.fillCoded(2);
        // Working on a copy keeps the changes of one case from carrying over into the next.
        BltArgs a = base;
        c.change(a);
        EXPECT_EQ(a.run(), c.status);
        // Only refusals have their pixels checked; for accepted cases the status alone is
        // compared.
        if (c.status == -13) {
            for (Pixel p : dest.pixels())
                ASSERT_EQ(p, kOld) << "a rejected call painted";
        }
    }
}

TEST_F(EffectBlt, FallbackCodesPaintThePlainCopy) {
    Surface &dest = surface(24, 20);
    Surface &src = surface(30, 30);
    src.fillCoded(2);
    struct Place {
        int x, y, w, h, sx, sy;
    };
    // The third place overhangs the right and bottom edges: rows 15 to 23 are asked for, rows 15
    // to 19 are visible, and these read source rows 25 to 29, the last ones the 30-row source has.
    // The fourth starts left of and above the surface.
    const Place places[] = {
        {0, 0, 24, 20, 0, 0}, {3, 5, 10, 7, 11, 2}, {20, 15, 8, 9, 0, 25}, {-4, -3, 9, 8, 6, 6}};
    for (UINT code : {0u, 1000u, 999u, 1002u, 2555u, 4999u, 17002u, 23000u, 24003u, UINT(-5)}) {
        for (const auto &pl : places) {
            SCOPED_TRACE(testing::Message()
                         << "code " << int(code) << " at " << pl.x << "," << pl.y);
            dest.fillCoded(1);
            const auto before = dest.pixels();
            BltArgs a = BltArgs::whole(dest, src, code, 3);
            a.x = pl.x, a.y = pl.y, a.width = pl.w, a.height = pl.h, a.sx = pl.sx, a.sy = pl.sy;
            ASSERT_EQ(a.run(), 1);
            // Pixels outside the surface are clipped away; compare what is inside.
            const int x0 = pl.x < 0 ? 0 : pl.x, y0 = pl.y < 0 ? 0 : pl.y;
            // The place is cut to the surface and the source origin moves by the same amount. For
            // {-4, -3, 9, 8, 6, 6} that leaves a 5 by 5 area at (0, 0) which reads from source
            // (10, 9).
            expectPlainCopy(dest, before, x0, y0, pl.x + pl.w - x0, pl.y + pl.h - y0,
                            pl.sx + x0 - pl.x, pl.sy + y0 - pl.y);
        }
    }
}

TEST_F(EffectBlt, PlainCopyReportsZeroAndHundredAndHonoursStops) {
    Surface &dest = surface(6, 6);
    Surface &src = surface(6, 6);
    src.fillCoded(2);
    {
        // The inner scope ends this recorder before the next one is made.
        StepRecorder rec;
        EXPECT_EQ(BltArgs::whole(dest, src, 1000, 2).run(), 1);
        EXPECT_EQ(rec.percents(), (std::vector<int>{0, 100}));
    }
    // In these cases an answer other than 1 ends the run and comes back as its status, whether it
    // is positive, zero or negative.
    for (int stop : {2, 0, -5}) {
        dest.fill(kOld);
        StepRecorder rec;
        // Report 0 is the one at 0 percent. It comes before the copy, so a stop there must leave
        // the old pixels.
        rec.stopAt(0, stop);
        EXPECT_EQ(BltArgs::whole(dest, src, 1000, 2).run(), stop);
        for (Pixel p : dest.pixels())
            ASSERT_EQ(p, kOld) << "painted after a stop at 0 percent";
    }
    {
        StepRecorder rec;
        rec.stopAt(1, 7);
        EXPECT_EQ(BltArgs::whole(dest, src, 1000, 2).run(), 7); // the 100 report's value
    }
}

TEST_F(EffectBlt, NoPaintingEffectLeavesTheDestinationEvenWithAComposite) {
    Surface &dest = surface(5, 5);
    Surface &src = surface(5, 5);
    src.fillCoded(2);
    StepRecorder rec;
    // Applying SRCINVERT to a copied source would turn the pixels into kOld XOR source, so this
    // round shows that the raster operation is skipped as well.
    for (DWORD rop : {DWORD(SRCCOPY), DWORD(SRCINVERT)}) {
        dest.fill(kOld);
        BltArgs a = BltArgs::whole(dest, src, 1001, 1);
        a.rop = rop;
        EXPECT_EQ(a.run(), 1);
        for (Pixel p : dest.pixels())
            ASSERT_EQ(p, kOld);
    }
    // The recorder spans both raster operations, so neither run may have made a progress report.
    EXPECT_EQ(rec.calls(), 0u);
}

// With a pass brush each pass copies exactly the pixels whose threshold lies
// in its band; later push passes copy everything.
TEST_F(EffectBlt, PassesCopyTheirShareOfPixels) {
    // Indexed by row and then column, repeating every 8 pixels from the destination's origin; the
    // thresholds run from 0 to 63.
    static const int kBayer[8][8] = {
        {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
        {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
        {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
        {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
    Surface &dest = surface(19, 13);
    Surface &src = surface(19, 13);
    src.fillCoded(2);
    for (UINT code : {1000u, 2000u, 2004u, 6004u, 7001u, 8002u})
        for (UINT passes : {2u, 3u, 100u}) {
            SCOPED_TRACE(testing::Message() << "code " << code << ", " << passes << " passes");
#ifdef _WIN32
            // From 5000 on, pieces are read from other offsets than they are
            // painted at; where the system GDI then misplaces the pass pattern
            // (Wine), only the codes below are checked.
            if (code >= 5000 && !sourceBlitAlignsPattern())
                continue;
#endif
            dest.fill(kOld);
            // Counts how often each pixel falls to a pass, to show that the bands neither overlap
            // nor leave gaps.
            std::vector<int> copies(size_t(19 * 13), 0);
            for (UINT pass = 1; pass <= passes; ++pass) {
                // Taken inside the loop because the passes build on each other: pixels outside the
                // current band must keep what earlier passes left there.
                const auto before = dest.pixels();
                BltArgs a = BltArgs::whole(dest, src, code, 4);
                a.passIndex = pass;
                a.passCount = passes;
                ASSERT_EQ(a.run(), 1);
                // The upper bound of one pass is the lower bound of the next, and the last one is
                // 64. Three passes give [0, 21), [21, 42) and [42, 64). With 100 passes some bands
                // are empty: pass 1 gives [0, 0) and must copy nothing, while pass 2 gives [0, 1).
                const uint64_t lo = uint64_t(pass - 1) * 64 / passes,
                               hi = uint64_t(pass) * 64 / passes;
                for (int y = 0; y < 13; ++y)
                    for (int x = 0; x < 19; ++x) {
                        const int t = kBayer[y % 8][x % 8];
                        const bool mine = t >= int(lo) && t < int(hi);
                        const Pixel got = dest.at(x, y);
                        ASSERT_EQ(got, mine ? codedPixel(2, x, y) : before[size_t(y * 19 + x)])
                            << x << "," << y;
                        if (mine)
                            ++copies[size_t(y * 19 + x)];
                    }
            }
            for (int c : copies)
                ASSERT_EQ(c, 1);
        }
    // Push: pass 2 of 3 is one plain pass of everything.
    dest.fill(kOld);
    // Under the band rule pass 2 of 3 would copy only thresholds 21 to 41, so finding every pixel
    // copied shows that no pass brush was used.
    BltArgs a = BltArgs::whole(dest, src, 5001, 4);
    a.passIndex = 2;
    a.passCount = 3;
    ASSERT_EQ(a.run(), 1);
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 19; ++x)
            ASSERT_EQ(dest.at(x, y), codedPixel(2, x, y));
}

TEST_F(EffectBlt, RasterOperationIsAppliedInTheComposite) {
    Surface &dest = surface(9, 7);
    Surface &src = surface(9, 7);
    src.fillCoded(2);
    dest.fillCoded(1);
    BltArgs a = BltArgs::whole(dest, src, 1000, 4);
    // SRCINVERT combines both pictures by XOR, so the expected value needs the old destination
    // pixel as well as the source pixel.
    a.rop = SRCINVERT;
    ASSERT_EQ(a.run(), 1);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
            ASSERT_EQ(dest.at(x, y), codedPixel(1, x, y) ^ codedPixel(2, x, y));
}

// Every tracked creation of the composite and pass-brush paths, failed in
// turn: -1, nothing leaked, the destination untouched.
TEST_F(EffectBlt, CreationFailuresReturnResourceErrorAndLeaveNothing) {
    Surface &dest = surface(8, 8);
    Surface &src = surface(8, 8);
    src.fillCoded(2);
    struct Path {
        const char *what;
        DWORD rop;
        UINT passCount;
    };
    const Path paths[] = {
        {"composite", SRCINVERT, 1}, {"pass brush", SRCCOPY, 2}, {"both", SRCAND, 3}};
    for (const auto &path : paths) {
        // Count the creations of a clean run, then fail each one in turn.
        BltArgs a = BltArgs::whole(dest, src, 1000, 4);
        a.rop = path.rop;
        a.passCount = path.passCount;
        // Measuring a clean run avoids a fixed number that would go stale whenever a path creates
        // more or fewer objects.
        const UINT before = KernelCreationCount();
        ASSERT_EQ(a.run(), 1);
        const UINT creations = KernelCreationCount() - before;
        // With no creations the loop below would not run at all and the path would pass untested.
        ASSERT_GT(creations, 0u) << path.what;
        for (UINT n = 1; n <= creations; ++n) {
            SCOPED_TRACE(testing::Message() << path.what << ": creation " << n);
            dest.fill(kOld);
            const int tracked = KernelTrackedCount();
            // The count starts at 1 and is armed just before the run, so n picks the n-th creation
            // of this run.
            KernelFailNthCreation(int(n));
            EXPECT_EQ(a.run(), -1);
            // Faults are cleared before anything else is done, so an armed failure cannot reach
            // later code.
            KernelClearFaults();
            // An equal count means that whatever the run made before the n-th creation failed has
            // been released again.
            EXPECT_EQ(KernelTrackedCount(), tracked);
            for (Pixel p : dest.pixels())
                ASSERT_EQ(p, kOld);
        }
    }
}

} // namespace

namespace {

// A handle that is not a live DC, as the destination or as the source, is
// refused with -13 before anything is made or painted: a deleted DC, the
// handles of other objects, garbage. A null source is let through.
TEST_F(EffectBlt, HandlesThatAreNotLiveDcsAreRefused) {
    Surface &dest = surface(8, 6);
    Surface &src = surface(8, 6);
    src.fillCoded(2);
    HDC deleted = CreateCompatibleDC(nullptr);
    DeleteDC(deleted);
    HBITMAP bitmap = CreateCompatibleBitmap(dest.dc(), 2, 2);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    // The list mixes a deleted DC, live objects of other kinds and made-up values, among them the
    // very small 1 and the value with all bits set.
    const HDC notDcs[] = {deleted,
                          reinterpret_cast<HDC>(bitmap),
                          reinterpret_cast<HDC>(brush),
                          reinterpret_cast<HDC>(uintptr_t(0x12345678)),
                          reinterpret_cast<HDC>(uintptr_t(1)),
                          reinterpret_cast<HDC>(~uintptr_t(0))};
    for (HDC bad : notDcs) {
        // Two passes need a pass brush, so this case shows that the handle is checked before the
        // brush is made.
        for (UINT passCount : {1u, 2u}) {
            for (bool asSource : {false, true}) {
                SCOPED_TRACE(testing::Message() << "handle " << bad << " passes " << passCount
                                                << (asSource ? " as source" : " as destination"));
                BltArgs a = BltArgs::whole(dest, src, 2000, 3);
                a.passCount = passCount;
                (asSource ? a.src : a.dest) = bad;
                dest.fillCoded(1);
                const auto before = dest.pixels();
                // Read directly before the call, so any creation counted afterwards belongs to
                // this run.
                const UINT made = KernelCreationCount();
                EXPECT_EQ(a.run(), EFX_ERR_BAD_ARGUMENT);
                EXPECT_EQ(KernelCreationCount(), made);
                EXPECT_EQ(dest.pixels(), before);
            }
        }
    }
    // Null is the exception to the refusals above, and only as a source; a null destination is
    // refused in ChecksInOrder.
    BltArgs nullSource = BltArgs::whole(dest, src, 2000, 3);
    nullSource.src = nullptr;
    EXPECT_EQ(nullSource.run(), EFX_OK);
    DeleteObject(bitmap);
    DeleteObject(brush);
}

} // namespace
