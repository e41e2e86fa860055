// Fault injection: the n-th creation, the next of a kind, per thread.
#include "kernel_test.h"

#include <thread>

namespace {

using kerneltest::KernelTest;

// A small operation with one creation of each of three kinds, released on
// every path: the shape of a library routine under a fault sweep.
int threeCreations() {
    // The order is fixed: the DC is creation 1, the array 2 and the region 3. A fault shows as a
    // null result at that step.
    HDC dc = CreateTrackedMemoryDC(nullptr, KT_AT);
    if (!dc)
        return -1;
    void *array = AllocTrackedArray(4, 4, KT_AT);
    if (!array) {
        // The DC already exists when the array fails; without this release the sweep would find
        // one tracked object where it expects none.
        DeleteTrackedDC(dc, KT_AT);
        return -1;
    }
    HRGN region = CreateTrackedRectRegion(0, 0, 2, 2, KT_AT);
    // The status is taken before the region is deleted. The array and the DC are then released the
    // same way whether or not the region was made.
    int status = region ? 1 : -1;
    if (region)
        DeleteTrackedObject(region, KT_AT);
    FreeTrackedArray(array, KT_AT);
    DeleteTrackedDC(dc, KT_AT);
    return status;
}

using FaultTest = KernelTest;

TEST_F(FaultTest, TheNthCreationFailsAndOnlyThatOne) {
    UINT before = KernelCreationCount();
    ASSERT_EQ(threeCreations(), 1);
    ASSERT_EQ(KernelCreationCount() - before, 3u);

    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        KernelFailNthCreation(n);
        before = KernelCreationCount();
        EXPECT_EQ(threeCreations(), -1);
        // The operation stops at its first failure. With n = 2 the DC succeeds and the array
        // fails, so the count moves by 2.
        EXPECT_EQ(KernelCreationCount() - before, UINT(n)) << "failed creations are counted";
        EXPECT_EQ(KernelTrackedCount(), 0);
        EXPECT_EQ(threeCreations(), 1) << "the fault fired once";
    }
}

TEST_F(FaultTest, ANthFaultBeyondTheOperationStaysArmed) {
    // The countdown starts at the moment of arming. Creations 1 to 3 belong to the operation and 4
    // is the first brush, so the fault hits the second brush.
    KernelFailNthCreation(5);
    EXPECT_EQ(threeCreations(), 1);
    HBRUSH fourth = CreateTrackedSolidBrush(0, KT_AT);
    EXPECT_NE(fourth, nullptr);
    EXPECT_EQ(CreateTrackedSolidBrush(0, KT_AT), nullptr) << "the fifth creation fails";
    HBRUSH sixth = CreateTrackedSolidBrush(0, KT_AT);
    EXPECT_NE(sixth, nullptr);
    DeleteTrackedObject(fourth, KT_AT);
    DeleteTrackedObject(sixth, KT_AT);
}

TEST_F(FaultTest, ArmingZeroOrClearingDisarms) {
    KernelFailNthCreation(1);
    KernelFailNthCreation(0);
    EXPECT_EQ(threeCreations(), 1);
    // One fault of each sort is pending here, so KernelClearFaults has to drop both for the
    // operation to succeed.
    KernelFailNthCreation(2);
    KernelFailNextOfKind(EFX_TRACK_DC);
    KernelClearFaults();
    EXPECT_EQ(threeCreations(), 1);
}

TEST_F(FaultTest, TheNextOfAKindFailsWhateverComesBefore) {
    const int kinds[] = {EFX_TRACK_DC, EFX_TRACK_ARRAY, EFX_TRACK_REGION};
    for (int kind : kinds) {
        SCOPED_TRACE(kind);
        KernelFailNextOfKind(EFX_TRACK_PEN); // armed, but never reached
        KernelFailNextOfKind(kind);
        EXPECT_EQ(threeCreations(), -1);
        EXPECT_EQ(threeCreations(), 1);
        // Nothing in this test makes a pen, so the pen fault has to be dropped before the next
        // round.
        KernelClearFaults();
    }
}

TEST_F(FaultTest, EveryKindCanBeFailed) {
    struct Case {
        int kind;
        // Makes one object of the kind and releases it, and returns true only if that worked. In
        // the handle cases && keeps a null handle from reaching the delete call.
        bool (*made)();
    };
    const Case cases[] = {
        {EFX_TRACK_DC,
         [] {
             HDC dc = CreateTrackedDC(KT_WIDE("DISPLAY"), nullptr, nullptr, nullptr, KT_AT);
             return dc && DeleteTrackedDC(dc, KT_AT);
         }},
        {EFX_TRACK_BITMAP,
         [] {
             HBITMAP b = CreateTrackedBitmap(2, 2, 1, 1, nullptr, KT_AT);
             return b && DeleteTrackedObject(b, KT_AT);
         }},
        {EFX_TRACK_BRUSH,
         [] {
             HBRUSH b = CreateTrackedHatchBrush(HS_CROSS, 0, KT_AT);
             return b && DeleteTrackedObject(b, KT_AT);
         }},
        {EFX_TRACK_PEN,
         [] {
             HPEN p = CreateTrackedPen(PS_SOLID, 1, 0, KT_AT);
             return p && DeleteTrackedObject(p, KT_AT);
         }},
        {EFX_TRACK_REGION,
         [] {
             HRGN r = CreateTrackedEllipticRegion(0, 0, 4, 4, KT_AT);
             return r && DeleteTrackedObject(r, KT_AT);
         }},
        {EFX_TRACK_FONT,
         [] {
             LOGFONTW lf{};
             lf.lfHeight = -10;
             HFONT f = CreateTrackedFontIndirect(&lf, KT_AT);
             return f && DeleteTrackedObject(f, KT_AT);
         }},
        {EFX_TRACK_PALETTE,
         [] {
             // Has the layout of a LOGPALETTE with a single entry: version, entry count, then the
             // entry itself.
             struct {
                 WORD version, count;
                 PALETTEENTRY entry;
             } lp = {0x300, 1, {1, 2, 3, 0}};
             HPALETTE p = CreateTrackedPalette(reinterpret_cast<LOGPALETTE *>(&lp), KT_AT);
             return p && DeleteTrackedObject(p, KT_AT);
         }},
        {EFX_TRACK_ARRAY,
         [] {
             void *a = AllocTrackedArray(1, 1, KT_AT);
             FreeTrackedArray(a, KT_AT);
             return a != nullptr;
         }},
        {EFX_TRACK_GLOBAL,
         [] {
             HGLOBAL g = AllocTrackedGlobal(1, 1, KT_AT);
             FreeTrackedGlobal(g, KT_AT);
             return g != nullptr;
         }},
        {EFX_TRACK_IMAGE,
         [] {
             EfxImage rec;
             if (CreateImage(&rec, 168, EFX_IMAGE_MEMORY_CONVENTIONAL, 2, 2, 24,
                             EFX_IMAGE_ORDER_BGR, EFX_IMAGE_TOP_DOWN) != EFXK_OK)
                 return false;
             return FreeImage(&rec) == EFXK_OK;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        KernelFailNextOfKind(c.kind);
        EXPECT_FALSE(c.made());
        EXPECT_EQ(KernelTrackedCount(), 0);
        // The same call must now succeed, which shows that the fault was used up and that the
        // failure before came from it.
        EXPECT_TRUE(c.made());
    }
}

TEST_F(FaultTest, FaultsBelongToTheThreadThatArmedThem) {
    KernelFailNthCreation(1);
    KernelFailNextOfKind(EFX_TRACK_REGION);
    int otherThread = 0;
    UINT otherCount = 0;
    // The new thread makes a region among its three creations while both faults are pending on
    // this thread, so either one leaking across would turn the result into -1.
    std::thread([&] {
        otherThread = threeCreations();
        otherCount = KernelCreationCount();
    }).join();
    EXPECT_EQ(otherThread, 1) << "another thread's creations are not failed";
    EXPECT_EQ(otherCount, 3u) << "a fresh thread starts counting at 0";

    // The brush is this thread's first creation since arming and uses up the nth fault. The region
    // after it still fails, so the two sorts of fault are kept apart.
    EXPECT_EQ(CreateTrackedSolidBrush(0, KT_AT), nullptr) << "this thread's nth fault";
    EXPECT_EQ(CreateTrackedRectRegion(0, 0, 1, 1, KT_AT), nullptr) << "this thread's kind fault";
}

TEST_F(FaultTest, AnUnknownKindArmsNothing) {
    KernelFailNextOfKind(0);
    KernelFailNextOfKind(99);
    KernelFailNextOfKind(-1);
    EXPECT_EQ(threeCreations(), 1);
}

} // namespace
