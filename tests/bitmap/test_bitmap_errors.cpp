// Argument errors of the bitmap painting exports, in their order, and every
// creation failure: the documented status, nothing painted, nothing leaked,
// the caller's DC state as it was.
#include "bitmap_support.h"

using namespace efxtest;

namespace {

// Runs the painting exports with arguments they must refuse, with values refused at a later stage,
// and with each counted creation made to fail, then checks what is left behind. Each test lays a
// coded fill on the destination, keeps a copy of its pixels and compares the two afterwards, so a
// stray pixel shows. Counter baselines are read after the test's own objects exist. The failure
// test first makes one good run to learn how many creations there are, then repeats the same call
// with the fault moved one further each time.
class BitmapErrors : public BitmapTest {};

TEST_F(BitmapErrors, ArgumentsAreCheckedInOrderBeforeAnythingIsMade) {
    Surface &dest = surface(16, 12);
    Record record(8, 8, 8);
    ASSERT_TRUE(record.ok());
    // Set up by the library's own initialiser, so the record is well formed and the missing image
    // is what its cases are about.
    EfxImage empty{};
    ASSERT_EQ(InitImageRecord(&empty, EFX_IMAGE_RECORD_SIZE, 8, 8, 8), EFXK_OK);
    const RECT r{0, 0, 8, 8};
    HDC dc = dest.dc();
    const EfxImage *rec = record.get();
    struct Case {
        const char *what;
        int got, want;
    };
    // A handle that was good once: unlike the null DC, it can't be told from a usable one by its
    // value.
    HDC deleted = CreateCompatibleDC(nullptr);
    DeleteDC(deleted);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    dest.fillCoded(1);
    const auto old = dest.pixels();
    // Read after the record, the DC and the brush exist, so that a difference later comes from the
    // exports.
    const UINT before = KernelCreationCount();
    // The exports run while this array is being initialised, in the order written, and the loop
    // below just compares results. The order of checks shows in the region effect: with DC and
    // record both null it gives EFX_ERR_BAD_ARGUMENT, with the DC good and the record null
    // EFX_ERR_NO_IMAGE, so the DC has to be looked at first.
    const Case cases[] = {
        {"no record",
         K_EfxPaintBitmap(dc, nullptr, nullptr, nullptr, &r, nullptr, 2000, 1, 0, 0, 0, 1, 1, FALSE,
                          0, 0, 0, SRCCOPY),
         EFX_ERR_BAD_ARGUMENT},
        {"no DC",
         K_EfxPaintBitmap(nullptr, rec, nullptr, nullptr, &r, nullptr, 2000, 1, 0, 0, 0, 1, 1,
                          FALSE, 0, 0, 0, SRCCOPY),
         EFX_ERR_BAD_ARGUMENT},
        {"no destination",
         K_EfxPaintBitmap(dc, rec, nullptr, nullptr, nullptr, nullptr, 2000, 1, 0, 0, 0, 1, 1,
                          FALSE, 0, 0, 0, SRCCOPY),
         EFX_ERR_BAD_ARGUMENT},
        {"a record without an image",
         K_EfxPaintBitmap(dc, &empty, nullptr, nullptr, &r, nullptr, 2000, 1, 0, 0, 0, 1, 1, FALSE,
                          0, 0, 0, SRCCOPY),
         EFX_ERR_BAD_ARGUMENT},
        {"grain 0",
         K_EfxPaintBitmap(dc, rec, nullptr, nullptr, &r, nullptr, 2000, 0, 0, 0, 0, 1, 1, FALSE, 0,
                          0, 0, SRCCOPY),
         EFX_ERR_BAD_ARGUMENT},
        {"grain above 2^31 - 1",
         K_EfxPaintBitmap(dc, rec, nullptr, nullptr, &r, nullptr, 2000, 0x80000000u, 0, 0, 0, 1, 1,
                          FALSE, 0, 0, 0, SRCCOPY),
         EFX_ERR_BAD_ARGUMENT},
        {"a deleted DC",
         K_EfxPaintBitmap(deleted, rec, nullptr, nullptr, &r, nullptr, 2000, 1, 0, 0, 0, 1, 1,
                          FALSE, 0, 0, 0, SRCCOPY),
         EFX_ERR_BAD_ARGUMENT},
        {"a brush for a DC",
         K_EfxPaintBitmap(reinterpret_cast<HDC>(brush), rec, nullptr, nullptr, &r, nullptr, 2000, 1,
                          0, 0, 0, 1, 1, FALSE, 0, 0, 0, SRCCOPY),
         EFX_ERR_BAD_ARGUMENT},
        {"region effect: a deleted DC",
         K_PaintRgnDCEffect(deleted, rec, nullptr, nullptr, &r, nullptr, SRCCOPY, 2000),
         EFX_ERR_BAD_ARGUMENT},
        {"DC effect: no DC",
         K_PaintDCEffect(nullptr, rec, nullptr, nullptr, &r, nullptr, SRCCOPY, 2000),
         EFX_ERR_BAD_ARGUMENT},
        {"DC effect: no record",
         K_PaintDCEffect(dc, nullptr, nullptr, nullptr, &r, nullptr, SRCCOPY, 2000),
         EFX_ERR_BAD_ARGUMENT},
        {"region effect: no DC comes first",
         K_PaintRgnDCEffect(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, SRCCOPY, 2000),
         EFX_ERR_BAD_ARGUMENT},
        {"region effect: no record",
         K_PaintRgnDCEffect(dc, nullptr, nullptr, nullptr, nullptr, nullptr, SRCCOPY, 2000),
         EFX_ERR_NO_IMAGE},
        {"region effect: no destination",
         K_PaintRgnDCEffect(dc, rec, nullptr, nullptr, nullptr, nullptr, SRCCOPY, 2000),
         EFX_ERR_BAD_ARGUMENT},
        {"region effect: a record without an image",
         K_PaintRgnDCEffect(dc, &empty, nullptr, nullptr, &r, nullptr, SRCCOPY, 2000),
         EFX_ERR_BAD_ARGUMENT},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
    // One count covers all the calls above: a failure here says that some case made an object, not
    // which one.
    EXPECT_EQ(KernelCreationCount(), before) << "nothing was made";
    EXPECT_EQ(dest.pixels(), old);
    DeleteObject(brush);
}

// Errors found later, by the frame or the display library, are returned
// unchanged with nothing painted, everything released and the DC's
// stretching mode as it was.
TEST_F(BitmapErrors, LaterRefusalsArePassedThroughWithNothingPainted) {
    Surface &dest = surface(16, 12);
    Record record(8, 8, 24);
    ASSERT_TRUE(record.ok());
    const RECT r{0, 0, 8, 8};
    // The width is 2^30 + 8 = 1073741832, which still fits a signed 32-bit coordinate, so the
    // rectangle itself is valid and not reversed.
    const RECT huge{0, 0, (1 << 30) + 8, 8};
    // Each row spoils one value and keeps the rest usable. Passes count from 1, which makes index
    // 0 and index 3 of 2 the two ways out of range.
    struct Case {
        const char *what;
        const RECT *dest;
        UINT code, passIndex, passCount;
        int amplitude;
    } cases[] = {
        {"pass 0", &r, 2000, 0, 1, 0},
        {"pass 3 of 2", &r, 2000, 3, 2, 0},
        {"a wave without amplitude", &r, 18000, 1, 1, 0},
        {"a destination beyond 2^30 pixels", &huge, 2000, 1, 1, 0},
    };
    // A new DC starts with BLACKONWHITE, so an export that put back the default instead of the
    // caller's mode would be noticed.
    SetStretchBltMode(dest.dc(), WHITEONBLACK);
    dest.fillCoded(1);
    const auto old = dest.pixels();
    for (const Case &c : cases) {
        EXPECT_EQ(K_EfxPaintBitmap(dest.dc(), record.get(), nullptr, nullptr, c.dest, nullptr,
                                   c.code, 2, 0, c.amplitude, 1, c.passIndex, c.passCount, FALSE, 0,
                                   0, 0, SRCCOPY),
                  EFX_ERR_BAD_ARGUMENT)
            << c.what;
        EXPECT_EQ(dest.pixels(), old) << c.what;
        EXPECT_EQ(GetStretchBltMode(dest.dc()), WHITEONBLACK) << c.what;
    }
    SetStretchBltMode(dest.dc(), BLACKONWHITE);
}

// Every tracked creation of every export, failed in turn.
TEST_F(BitmapErrors, EveryCreationFailureGivesResourceAndLeavesTheDCAsItWas) {
    // The variants differ in depth, key, raster operation, passes and display flags so that
    // different sets of working objects get made, each then failed one by one.
    struct Variant {
        const char *what;
        Export which;
        int bpp;
        BOOL useKey;
        DWORD rop;
        UINT passCount;
        DWORD modeFlags;
    } variants[] = {
        {"plain", Export::PaintBitmap, 24, FALSE, SRCCOPY, 1, 0},
        {"indexed, transparent colour", Export::PaintBitmap, 8, TRUE, SRCCOPY, 1, 0},
        {"raster operation and passes", Export::PaintBitmap, 4, FALSE, SRCINVERT, 2, 0},
        {"colour matching", Export::PaintBitmap, 8, TRUE, SRCCOPY, 1, EFX_DISPLAY_DITHER},
        {"DC effect", Export::PaintDC, 1, FALSE, SRCPAINT, 1, 0},
        {"region effect", Export::PaintRgnDC, 32, FALSE, SRCCOPY, 1, 0},
    };
    Surface &dest = surface(14, 10);
    // An ellipse, so that a clip put back merely as its bounding box would fail EqualRgn.
    // SelectClipRgn works with a copy, hence the test still owns this region and deletes it at the
    // end.
    HRGN clip = CreateEllipticRgn(0, 0, 14, 10);
    for (const Variant &v : variants) {
        Record record(10, 8, v.bpp, EFX_IMAGE_ORDER_BGR, EFX_IMAGE_BOTTOM_UP);
        ASSERT_TRUE(record.ok());
        SetDisplayModeFlags(0xFFFFFFFFu, v.modeFlags);
        ASSERT_NE(SelectClipRgn(dest.dc(), clip), ERROR);
        SetStretchBltMode(dest.dc(), HALFTONE);
        // Filled once per variant and run again unchanged, because the nth creation must mean the
        // same object in the measuring run and in the failing ones.
        PaintCall call;
        call.which = v.which;
        call.dc = dest.dc();
        call.rec = record.get();
        // 12 by 8 pixels for a 10 by 8 picture, so the painting has to stretch across.
        call.at.dest = RECT{1, 1, 13, 9};
        call.code = 2000;
        call.useKey = v.useKey;
        // The colour of a pixel that is in the picture, so the key has something to match where
        // useKey is set.
        call.key = toColorref(recordPixel(v.bpp, 2, 2));
        call.rop = v.rop;
        call.passCount = v.passCount;
        dest.fillCoded(1);
        const UINT before = KernelCreationCount();
        ASSERT_EQ(call.run(), EFX_OK) << v.what;
        // The good run sets the bound of the loop below. Were a later run to make fewer objects,
        // the last faults would not be reached and the call would succeed where EFX_ERR_RESOURCE
        // is expected.
        const UINT creations = KernelCreationCount() - before;
        ASSERT_GT(creations, 2u) << v.what;
        for (UINT n = 1; n <= creations; ++n) {
            SCOPED_TRACE(testing::Message() << v.what << ", creation " << n << " of " << creations);
            // Laid again each round: the measuring run has painted over the first fill.
            dest.fillCoded(1);
            const auto untouched = dest.pixels();
            // Both baselines are taken anew for each n, so a leak is reported at the creation that
            // caused it and not in the rounds after.
            const int tracked = KernelTrackedCount();
            const long gdi = liveGdiObjects();
            KernelFailNthCreation(int(n));
            EXPECT_EQ(call.run(), EFX_ERR_RESOURCE);
            // Disarmed straight after the call, so a fault that did not fire can't carry over into
            // the next round.
            KernelClearFaults();
            EXPECT_EQ(KernelTrackedCount(), tracked);
            EXPECT_EQ(liveGdiObjects(), gdi);
            EXPECT_EQ(GetStretchBltMode(dest.dc()), HALFTONE);
            EXPECT_EQ(GetDisplayModeFlags(), v.modeFlags);
            // Made after the GDI count was compared and deleted before the next baseline, so it is
            // in neither. GetClipRgn returns 1 when the DC has a clip region and 0 when it has
            // none.
            HRGN now = CreateRectRgn(0, 0, 0, 0);
            EXPECT_EQ(GetClipRgn(dest.dc(), now), 1);
            EXPECT_TRUE(EqualRgn(now, clip));
            DeleteObject(now);
            ASSERT_EQ(dest.pixels(), untouched);
        }
    }
    SelectClipRgn(dest.dc(), nullptr);
    DeleteObject(clip);
    SetStretchBltMode(dest.dc(), BLACKONWHITE);
}

} // namespace
