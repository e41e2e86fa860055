// Fault sweep: every tracked creation an export makes, failed in turn, for a
// representative code of every built family and each way the frame builds
// objects (composite, transparent composite, pass brush, edge band). Each
// time: the documented status, nothing leaked, the destination untouched.
// Each new family or export adds rows to the tables.
#include <support/blt.h>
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

// One code per family and per generated range.
const UINT kCodes[] = {1000, 1001, 2000, 2001, 2002, 2003, 2004,  2008,  2012, 2020,
                       2022, 2027, 2030, 2032, 2038, 2040, 2042,  2100,  2400, 3000,
                       3001, 3004, 5000, 5004, 5035, 6000, 6004,  6008,  6010, 6041,
                       6297, 7000, 7004, 7035, 8000, 8031, 12000, 15000, 24000};

class FaultSweep : public EfxTest {};

TEST_F(FaultSweep, EffectBltFailsCleanlyAtEveryCreation) {
    Surface &dest = surface(12, 9);
    Surface &src = surface(12, 9);
    src.fillCoded(2);
    for (UINT code : kCodes) {
        for (const Variant &v : kVariants) {
            BltArgs a = BltArgs::whole(dest, src, code, 4);
            a.rop = v.rop;
            a.passCount = v.passCount;
            a.useKey = v.useKey;
            a.key = codedPixel(2, 3, 3); // the colour of one source pixel
            a.band = v.band;
            a.bandColor = RGB(200, 0, 0);
            dest.fillCoded(1);
            const UINT before = KernelCreationCount();
            const int clean = a.run();
            const UINT creations = KernelCreationCount() - before;
            ASSERT_EQ(clean, 1) << code << " " << v.what;
            for (UINT n = 1; n <= creations; ++n) {
                SCOPED_TRACE(testing::Message() << "code " << code << ", " << v.what
                                                << ", creation " << n << " of " << creations);
                dest.fillCoded(1);
                const auto untouched = dest.pixels();
                const int tracked = KernelTrackedCount();
                const long gdi = liveGdiObjects();
                KernelFailNthCreation(int(n));
                EXPECT_EQ(a.run(), EFX_ERR_RESOURCE);
                KernelClearFaults();
                EXPECT_EQ(KernelTrackedCount(), tracked);
                EXPECT_EQ(liveGdiObjects(), gdi);
                ASSERT_EQ(dest.pixels(), untouched);
            }
        }
    }
}

} // namespace
