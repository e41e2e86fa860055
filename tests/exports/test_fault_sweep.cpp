// Fault sweep: every tracked creation an export makes, failed in turn, for a
// representative code of every built family and each way the frame builds
// objects (composite, transparent composite, pass brush, edge band). Each
// time: the documented status, nothing leaked, the destination untouched.
// The codes come from the code map: a sample of every row, so a new family
// is swept by adding its row.
#include <support/blt.h>
#include <support/code_map.h>
#include <support/leak_check.h>

#include <efx/kernel.h>
#include <platform/dib_surface.h>

#include <cstring>

#include <string>

using namespace efxtest;

namespace {

struct Variant {
    const char *what;
    DWORD rop;
    UINT passCount;
    BOOL useKey;
    UINT band;
};
const Variant kVariants[] = {
    {"plain", SRCCOPY, 1, FALSE, 0},
    {"raster operation", SRCINVERT, 1, FALSE, 0},
    {"transparent colour", SRCCOPY, 1, TRUE, 0},
    {"transparent colour and raster operation", SRCAND, 1, TRUE, 0},
    {"pass brush", SRCCOPY, 3, FALSE, 0},
    {"edge band", SRCCOPY, 1, FALSE, 3},
    {"everything", SRCPAINT, 2, TRUE, 2},
};

// Up to this many codes of every row, spread over the row.
constexpr int32_t kCodesPerRow = 6;

// Runs of up to this many creations fail every one of them. The page peels
// and streaked bands create a region, brushes and pens for every step
// (hundreds of creations per run); their runs fail a deterministic sample:
// the first and last kEnds creations and kSpread spread evenly between,
// at most 2 * kEnds + kSpread = 40 failure points per run.
constexpr UINT kFailEvery = 64, kEnds = 8, kSpread = 24;

std::vector<UINT> failurePoints(UINT creations) {
    std::vector<UINT> points;
    if (creations <= kFailEvery) {
        for (UINT n = 1; n <= creations; ++n)
            points.push_back(n);
        return points;
    }
    for (UINT n = 1; n <= kEnds; ++n)
        points.push_back(n);
    for (UINT k = 1; k <= kSpread; ++k)
        points.push_back(kEnds + k * (creations - 2 * kEnds) / (kSpread + 1));
    for (UINT n = creations - kEnds + 1; n <= creations; ++n)
        points.push_back(n);
    return points;
}

// The callback-less families that compose their steps in a work image and
// create objects while stepping: a failure after their setup ends the run
// with -1 after the steps shown so far (nothing leaks). Their setup
// creations (after the frame's own) fail before anything is painted:
// the page peel's work image; the mirrored peel's work image, flap picture,
// its DC, its turn and its second DC; the streaked band's capture of the
// old picture, its buffer, the work image and, where the work image keeps
// the fan's colours exactly, the wedge map (its DC and section). On the
// true-colour DIB sections swept here the band needs no exchange section;
// on the palette depths it draws every fan and exchanges pixels through a
// DIB section (its DC and bitmap) instead of a map: seven either way.
struct Stepping {
    const char *row;
    UINT setup;
};
const Stepping kStepping[] = {{"PEEL", 2}, {"MIRROR_PEEL", 8}, {"STREAK", 7}};

const MapRow *rowOf(UINT code) {
    for (const MapRow &row : mapRows())
        if (int32_t(code) >= row.first && int32_t(code) <= row.last)
            return &row;
    return nullptr;
}

// The setup creations of `code`'s row, or 0 for rows that create nothing
// while painting.
UINT steppingSetup(UINT code) {
    const MapRow *row = rowOf(code);
    for (const Stepping &s : kStepping)
        if (row && std::string(row->id) == s.row)
            return s.setup;
    return 0;
}

struct SweptCode {
    UINT code;
    bool completes; // its own failed creations leave a step unpainted, not the run
};
std::vector<SweptCode> sweptCodes() {
    std::vector<SweptCode> codes;
    for (const MapRow &row : mapRows())
        if (!row.has(EFX_MAP_REJECTS))
            for (int32_t code : sampleCodes(row, kCodesPerRow))
                codes.push_back({UINT(code), row.has(EFX_MAP_COMPLETES)});
    return codes;
}

class FaultSweep : public EfxTest {};

// A status callback that sees every report of a run: a report after the
// failed creation (the run must stop at the failure, not carry on) counts.
struct ReportWatch {
    UINT start = 0;  // KernelCreationCount() when the run began
    UINT failAt = 0; // the creation that fails (0: none)
    int reports = 0;
    int afterFailure = 0;

    static int WINAPI report(int, LPARAM user) {
        auto *w = reinterpret_cast<ReportWatch *>(user);
        ++w->reports;
        if (w->failAt && KernelCreationCount() - w->start >= w->failAt)
            ++w->afterFailure;
        return 1;
    }
    void arm(UINT failing) {
        start = KernelCreationCount();
        failAt = failing;
        reports = afterFailure = 0;
        SetStatusCallback(&ReportWatch::report, reinterpret_cast<LPARAM>(this));
    }
};

TEST_F(FaultSweep, EffectBltFailsCleanlyAtEveryCreation) {
    Surface &dest = surface(12, 9);
    Surface &src = surface(12, 9);
    src.fillCoded(2);
    for (const auto [code, completes] : sweptCodes()) {
        for (const Variant &v : kVariants) {
            BltArgs a = BltArgs::whole(dest, src, code, 4);
            a.rop = v.rop;
            a.passCount = v.passCount;
            a.useKey = v.useKey;
            a.key = codedPixel(2, 3, 3); // the colour of one source pixel
            a.band = v.band;
            a.amplitude = 4; // valid for the wave codes, ignored by the others
            a.cycles = 1;
            a.bandColor = RGB(200, 0, 0);
            // The frame's own creations, counted on the code that paints
            // nothing.
            BltArgs none = a;
            none.code = EFX_EFFECT_NONE;
            if (rowOf(code) && rowOf(code)->has(EFX_MAP_SINGLE_PASS))
                none.passCount = 1; // no pass brush for the single-pass classes
            UINT before = KernelCreationCount();
            ASSERT_EQ(none.run(), 1);
            const UINT frame = KernelCreationCount() - before;
            const UINT setup = steppingSetup(code);
            dest.fillCoded(1);
            ReportWatch watch;
            watch.arm(0);
            before = KernelCreationCount();
            const int clean = a.run();
            const UINT creations = KernelCreationCount() - before;
            ASSERT_EQ(clean, 1) << code << " " << v.what;
            const auto cleanPicture = dest.pixels();
            for (UINT n : failurePoints(creations)) {
                SCOPED_TRACE(testing::Message() << "code " << code << ", " << v.what
                                                << ", creation " << n << " of " << creations);
                dest.fillCoded(1);
                const auto untouched = dest.pixels();
                const int tracked = KernelTrackedCount();
                const long gdi = liveGdiObjects();
                watch.arm(n);
                KernelFailNthCreation(int(n));
                const int status = a.run();
                KernelClearFaults();
                // A routine that completes absorbs the failure and carries on
                // reporting; any other run stops at the failure.
                if (!(completes && status == EFX_OK)) {
                    EXPECT_EQ(watch.afterFailure, 0) << "a report followed the failure";
                }
                EXPECT_EQ(KernelTrackedCount(), tracked);
                EXPECT_EQ(liveGdiObjects(), gdi);
                // The frame's own creations fail the call untouched; a routine
                // that completes absorbs a failure of its own and still ends
                // in the whole picture.
                if (completes && status == EFX_OK) {
#ifdef _WIN32
                    // Wine aligns a pattern brush to the clip region instead of
                    // the brush origin when it blits through a complex clip, so
                    // the region-clipped steps of a pass-brush run land other
                    // pixels than the unclipped final copy; documented GDI
                    // aligns both alike. Only the status and the release are
                    // checked there.
                    if (v.passCount > 1)
                        continue;
#endif
                    ASSERT_EQ(dest.pixels(), cleanPicture);
                    continue;
                }
                EXPECT_EQ(status, EFX_ERR_RESOURCE);
                if (setup == 0 || n <= frame + setup) {
                    ASSERT_EQ(dest.pixels(), untouched);
                }
            }
        }
    }
}

// The same on 1- and 8-bpp destinations and with a palette-index key on an
// 8-bpp source whose DC holds a palette of its own (fewer codes per row:
// the depths multiply the sweep).
TEST_F(FaultSweep, EffectBltFailsCleanlyOnPaletteDepthsAndIndexKeys) {
    DibSurface indexed(12, 9, 8);
    ASSERT_TRUE(indexed.ok());
    for (int y = 0; y < indexed.height(); ++y)
        for (int x = 0; x < indexed.width(); ++x)
            indexed.row(y)[x] = uint8_t((x * 5 + y * 3) % 6);
    HPALETTE palette = createSixColourPalette();
    ASSERT_NE(palette, nullptr);
    HPALETTE kept = SelectPalette(indexed.dc(), palette, FALSE);
    Surface &coded = surface(12, 9);
    coded.fillCoded(2);
    // Rows that complete absorb a failure of their own and still end in the
    // whole picture: only what they release is checked here.
    std::vector<UINT> codes;
    for (const MapRow &row : mapRows())
        if (!row.has(EFX_MAP_REJECTS) && !row.has(EFX_MAP_COMPLETES))
            for (int32_t code : sampleCodes(row, 2))
                codes.push_back(UINT(code));
    struct Case {
        const char *what;
        int destBpp;
        bool paletteKey;
    };
    const Case cases[] = {{"1 bpp", 1, false},
                          {"8 bpp", 8, false},
                          {"palette-index key", 32, true},
                          {"palette-index key on 8 bpp", 8, true}};
    size_t points = 0, reportingRuns = 0;
    for (const Case &k : cases) {
        DibSurface dest(12, 9, k.destBpp);
        ASSERT_TRUE(dest.ok());
        const size_t bytes = dest.stride() * size_t(dest.height());
        auto fill = [&] {
            for (size_t i = 0; i < bytes; ++i)
                dest.bytes()[i] = uint8_t(i * 37 + 11);
        };
        auto snapshot = [&] { return std::vector<uint8_t>(dest.bytes(), dest.bytes() + bytes); };
        for (UINT code : codes) {
            BltArgs a;
            a.dest = dest.dc();
            a.src = k.paletteKey ? indexed.dc() : coded.dc();
            a.width = 12, a.height = 9;
            a.code = code, a.grain = 4;
            a.amplitude = 4, a.cycles = 1;
            a.passCount = 2;
            a.band = 2, a.bandColor = RGB(200, 0, 0);
            a.useKey = TRUE;
            a.key = k.paletteKey ? (EFX_KEY_PALETTE_INDEX | 3) : codedPixel(2, 3, 3);
            // The frame's own creations, counted on the code that paints
            // nothing; past them and the routine's setup a stepping routine
            // may have painted steps before a failure.
            BltArgs none = a;
            none.code = EFX_EFFECT_NONE;
            if (rowOf(code) && rowOf(code)->has(EFX_MAP_SINGLE_PASS))
                none.passCount = 1;
            UINT frameStart = KernelCreationCount();
            ASSERT_EQ(none.run(), 1);
            const UINT frame = KernelCreationCount() - frameStart;
            const UINT setup = steppingSetup(code);
            fill();
            ReportWatch watch;
            watch.arm(0);
            const UINT before = KernelCreationCount();
            ASSERT_EQ(a.run(), 1) << code << " " << k.what;
            const UINT creations = KernelCreationCount() - before;
            reportingRuns += watch.reports > 0;
            for (UINT n = 1; n <= creations; ++n, ++points) {
                SCOPED_TRACE(testing::Message() << "code " << code << ", " << k.what
                                                << ", creation " << n << " of " << creations);
                fill();
                const auto untouched = snapshot();
                const int tracked = KernelTrackedCount();
                const long gdi = liveGdiObjects();
                watch.arm(n);
                KernelFailNthCreation(int(n));
                EXPECT_EQ(a.run(), EFX_ERR_RESOURCE);
                KernelClearFaults();
                EXPECT_EQ(watch.afterFailure, 0) << "a report followed the failure";
                EXPECT_EQ(KernelTrackedCount(), tracked);
                EXPECT_EQ(liveGdiObjects(), gdi);
                if (setup == 0 || n <= frame + setup) {
                    EXPECT_TRUE(snapshot() == untouched);
                }
            }
            SetStatusCallback(nullptr, 0);
        }
    }
    SelectPalette(indexed.dc(), kept, FALSE);
    DeleteObject(palette);
    // The sweep did fail creations, and the callback did see reports.
    EXPECT_GT(points, codes.size());
    EXPECT_GT(reportingRuns, codes.size());
}

} // namespace
