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
            dest.fillCoded(1);
            const UINT before = KernelCreationCount();
            const int clean = a.run();
            const UINT creations = KernelCreationCount() - before;
            ASSERT_EQ(clean, 1) << code << " " << v.what;
            const auto cleanPicture = dest.pixels();
            for (UINT n = 1; n <= creations; ++n) {
                SCOPED_TRACE(testing::Message() << "code " << code << ", " << v.what
                                                << ", creation " << n << " of " << creations);
                dest.fillCoded(1);
                const auto untouched = dest.pixels();
                const int tracked = KernelTrackedCount();
                const long gdi = liveGdiObjects();
                KernelFailNthCreation(int(n));
                const int status = a.run();
                KernelClearFaults();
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
                ASSERT_EQ(dest.pixels(), untouched);
            }
        }
    }
}

} // namespace
