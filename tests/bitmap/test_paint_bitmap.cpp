// The bitmap painting exports: every record format through the three
// exports and several transition families, checked at the first, a middle
// and the last step; what may change (R, the clips); the transparent colour
// in the record's terms; the caller's DC state.
#include "bitmap_support.h"

#include <support/recorder.h>

using namespace efxtest;

namespace {

// Paints coded pictures through the exports and compares the destination, pixel by pixel, with
// what the mapping from source to destination says. The usual path is a coded fill, a copy of its
// pixels, a PaintCall filled in and run, then a check by paintedAsPlaced or by a loop over
// shownPixel and recordPixel. Where the course of a transition matters, a StepRecorder made before
// the run supplies the reports and snapshots. Clip region, stretching mode and display flags are
// set before a run and read back after it.
class PaintBitmap : public BitmapTest {};

const Export kExports[] = {Export::PaintBitmap, Export::PaintDC, Export::PaintRgnDC};

// Each pixel of `snapshot` is either the old picture's or the final one's;
// returns how many show the final picture.
::testing::AssertionResult oldOrFinal(const std::vector<Pixel> &snapshot,
                                      const std::vector<Pixel> &old,
                                      const std::vector<Pixel> &final, int width, size_t *count) {
    *count = 0;
    // The three vectors must be equally long. A pixel whose old and final colours agree passes but
    // is not counted, so the count is of visibly changed pixels. With old A and final B, a
    // snapshot of B counts, A passes uncounted and C fails.
    for (size_t i = 0; i < snapshot.size(); ++i) {
        if (snapshot[i] == final[i] && final[i] != old[i])
            ++*count;
        else if (snapshot[i] != old[i])
            return ::testing::AssertionFailure()
                   << "pixel " << i % size_t(width) << "," << i / size_t(width)
                   << " is neither the old nor the final picture";
    }
    return ::testing::AssertionSuccess();
}

// Five depths, two colour orders, two row orders and three exports make 60 runs. The finished
// picture is checked against the mapping first and then serves as the reference for the snapshots
// taken on the way.
TEST_F(PaintBitmap, EveryFormatThroughEveryExportAtFirstMiddleAndLastStep) {
    // Codes of four families whose steps each lay pixels at their own place.
    const UINT codes[] = {2000, 3000, 2100, 2008};
    Surface &dest = surface(30, 24);
    int run = 0;
    for (int bpp : {1, 4, 8, 24, 32}) {
        for (int order : {EFX_IMAGE_ORDER_BGR, EFX_IMAGE_ORDER_RGB}) {
            for (int rowOrder : {EFX_IMAGE_TOP_DOWN, EFX_IMAGE_BOTTOM_UP}) {
                Record record(16, 12, bpp, order, rowOrder);
                ASSERT_TRUE(record.ok()) << record.describe();
                // 12 by 10 pixels, the same size as the destination below, so nothing is stretched
                // and picture pixel (2,1) lands at (5,4).
                const RECT src{2, 1, 14, 11};
                for (Export which : kExports) {
                    // The counter runs on across all the loops. As 3 exports and 4 codes have no
                    // common factor, each export meets each code, five times in 60 runs; with a
                    // fourth export in kExports each would stay tied to a single code.
                    const UINT code = codes[run++ % 4];
                    SCOPED_TRACE(testing::Message() << record.describe() << ", "
                                                    << exportName(which) << ", code " << code);
                    dest.fillCoded(1);
                    const auto old = dest.pixels();
                    PaintCall call;
                    call.which = which;
                    call.dc = dest.dc();
                    call.rec = record.get();
                    call.at.src = &src;
                    call.at.dest = RECT{5, 4, 17, 14};
                    call.code = code;
                    call.grain = 3;
                    // Has to exist before the run to catch the report that precedes the first
                    // step.
                    StepRecorder steps(&dest);
                    ASSERT_EQ(call.run(), EFX_OK);
                    // Asserted before `final` is used: a wrong final picture would make the step
                    // checks below meaningless.
                    ASSERT_TRUE(paintedAsPlaced(dest, old, record, call.at, true));
                    const auto final = dest.pixels();
                    const auto &shots = steps.snapshots();
                    // Index 0 is the untouched picture and index 1 the state after the first step,
                    // so three reports mean at least two steps.
                    ASSERT_GE(shots.size(), 3u) << "a report before the first step and after each";
                    EXPECT_EQ(steps.percents().back(), 100);
                    size_t first = 0, middle = 0, last = 0;
                    ASSERT_TRUE(oldOrFinal(shots[1], old, final, dest.width(), &first));
                    // With just three shots the middle index is 3 / 2 = 1, the same shot as the
                    // first, which is why the counts are compared with "not more than" further
                    // down.
                    ASSERT_TRUE(
                        oldOrFinal(shots[shots.size() / 2], old, final, dest.width(), &middle));
                    ASSERT_TRUE(oldOrFinal(shots.back(), old, final, dest.width(), &last));
                    EXPECT_GT(first, 0u);
                    EXPECT_LT(first, size_t(12 * 10)) << "the first step paints a part";
                    EXPECT_LE(first, middle);
                    // All 120 pixels must count as changed, which also requires that the coded
                    // fill differs from the picture at each place in the destination.
                    EXPECT_EQ(last, size_t(12 * 10));
                }
            }
        }
    }
}

// Nothing outside R and D ever changes, and what changes shows the image
// pixel the mapping puts there, over a table of source rectangles, source
// clips, destination rectangles and destination clips.
TEST_F(PaintBitmap, NothingOutsideTheDestinationAndItsClipChanges) {
    // The has... flags decide whether a rectangle is passed or null. `exact` is off in the two
    // rows where a source clip cuts into a stretched picture; there a pixel the mapping reaches
    // may stay old. In "a source beyond the image" the 60 by 40 source starts at (-10,-5), so
    // picture pixel (0,0) lands at (10,5). In "a huge stretch" each source pixel covers 1000000
    // destination pixels each way and the boundary falls at 0, so the whole surface shows picture
    // pixel (11,11).
    struct Case {
        const char *what;
        bool hasSrc;
        RECT src;
        bool hasClip;
        RECT clip;
        RECT dest;
        bool hasDestClip;
        RECT destClip;
        bool exact; // every pixel the mapping reaches is painted
    } cases[] = {
        {"the clip's own corner",
         true,
         {10, 10, 30, 30},
         true,
         {10, 10, 30, 30},
         {30, 20, 50, 40},
         false,
         {},
         true},
        {"a source clip, one to one",
         false,
         {},
         true,
         {5, 5, 25, 25},
         {0, 0, 40, 30},
         false,
         {},
         true},
        {"a source clip, stretched",
         false,
         {},
         true,
         {5, 5, 25, 25},
         {0, 0, 80, 30},
         false,
         {},
         false},
        {"shrunk into a destination clip",
         true,
         {0, 0, 40, 30},
         false,
         {},
         {10, 5, 30, 20},
         true,
         {12, 6, 25, 18},
         true},
        {"mirrored across", false, {}, false, {}, {50, 5, 10, 35}, false, {}, true},
        {"upside down", true, {0, 30, 40, 0}, false, {}, {4, 4, 44, 34}, false, {}, true},
        {"a source beyond the image",
         true,
         {-10, -5, 50, 35},
         false,
         {},
         {0, 0, 60, 40},
         false,
         {},
         true},
        {"partly off the surface", false, {}, false, {}, {-20, -10, 20, 20}, false, {}, true},
        {"a destination clip apart from R",
         false,
         {},
         false,
         {},
         {0, 0, 20, 20},
         true,
         {50, 40, 64, 48},
         true},
        {"a source clip apart from S",
         true,
         {0, 0, 10, 10},
         true,
         {20, 20, 30, 30},
         {0, 0, 20, 20},
         false,
         {},
         true},
        {"a reversed source clip",
         false,
         {},
         true,
         {30, 5, 5, 25},
         {0, 0, 40, 30},
         false,
         {},
         true},
        {"a huge stretch",
         true,
         {10, 10, 12, 12},
         false,
         {},
         {-1000000, -1000000, 1000000, 1000000},
         false,
         {},
         true},
        {"a clip on both sides, stretched",
         true,
         {4, 2, 36, 28},
         true,
         {7, 6, 30, 20},
         {3, 2, 61, 45},
         true,
         {10, 8, 50, 40},
         false},
    };
    Surface &dest = surface(64, 48);
    for (int rowOrder : {EFX_IMAGE_TOP_DOWN, EFX_IMAGE_BOTTOM_UP}) {
        // The depth changes along with the row order, so each runs over the whole table without
        // doubling the number of runs.
        Record record(40, 30, rowOrder == EFX_IMAGE_TOP_DOWN ? 24 : 8, EFX_IMAGE_ORDER_BGR,
                      rowOrder);
        ASSERT_TRUE(record.ok());
        for (const Case &c : cases) {
            for (Export which : {Export::PaintBitmap, Export::PaintRgnDC}) {
                SCOPED_TRACE(testing::Message()
                             << c.what << ", " << record.describe() << ", " << exportName(which));
                dest.fillCoded(1);
                const auto old = dest.pixels();
                PaintCall call;
                call.which = which;
                call.dc = dest.dc();
                call.rec = record.get();
                // The call holds addresses into the table, not copies; the entry must outlive the
                // run, as it does here.
                call.at.src = c.hasSrc ? &c.src : nullptr;
                call.at.srcClip = c.hasClip ? &c.clip : nullptr;
                call.at.dest = c.dest;
                call.at.destClip = c.hasDestClip ? &c.destClip : nullptr;
                call.grain = 7;
                // Rows in which nothing can land, such as a destination clip apart from R, must
                // also succeed; the check after it then expects the old picture throughout.
                ASSERT_EQ(call.run(), EFX_OK);
                EXPECT_TRUE(paintedAsPlaced(dest, old, record, call.at, c.exact));
            }
        }
    }
}

// The caller's clip region narrows the painting and is the DC's again
// afterwards, as is its stretching mode.
TEST_F(PaintBitmap, TheCallersClipIsIntersectedAndItsStateKept) {
    Surface &dest = surface(40, 30);
    Record record(20, 16, 24);
    ASSERT_TRUE(record.ok());
    // The ellipse lies within the destination's width and height, while the rectangle reaches past
    // its right and top edges, so there both limits matter: with the destination below it leaves x
    // 12 to 33 and y 2 to 13.
    HRGN clips[] = {CreateEllipticRgn(6, 4, 30, 24), CreateRectRgn(12, 0, 40, 14)};
    for (HRGN clip : clips) {
        for (Export which : kExports) {
            SCOPED_TRACE(exportName(which));
            // Selected again for each export, so that a clip spoiled by one does not disturb the
            // next.
            ASSERT_NE(SelectClipRgn(dest.dc(), clip), ERROR);
            // The pixels expected below are plain picture pixels, not averaged ones, so the
            // caller's HALFTONE must survive the painting without governing it.
            SetStretchBltMode(dest.dc(), HALFTONE);
            dest.fillCoded(1);
            const auto old = dest.pixels();
            PaintCall call;
            call.which = which;
            call.dc = dest.dc();
            call.rec = record.get();
            call.at.dest = RECT{2, 2, 34, 26}; // stretched
            call.code = 2002;
            ASSERT_EQ(call.run(), EFX_OK);
            // The whole surface is walked, not just the destination, so paint outside it is found
            // as well.
            for (int y = 0; y < dest.height(); ++y) {
                for (int x = 0; x < dest.width(); ++x) {
                    int px, py;
                    const bool lands = shownPixel(record.rec(), call.at, x, y, &px, &py);
                    // px and py are used only when the pixel lands, and the order of the && keeps
                    // it so. The 40 in the index is the surface's width and must change with it.
                    const Pixel want = lands && PtInRegion(clip, x, y)
                                           ? recordPixel(24, px, py)
                                           : old[size_t(y) * 40 + size_t(x)];
                    ASSERT_EQ(dest.at(x, y), want) << "pixel " << x << "," << y;
                }
            }
            EXPECT_EQ(GetStretchBltMode(dest.dc()), HALFTONE);
            HRGN now = CreateRectRgn(0, 0, 0, 0);
            EXPECT_EQ(GetClipRgn(dest.dc(), now), 1);
            EXPECT_TRUE(EqualRgn(now, clip)) << "the DC's clip region is the caller's again";
            DeleteObject(now);
        }
        // The region is deselected before it is deleted; SelectClipRgn had copied it, so the DC
        // did not depend on this handle.
        SelectClipRgn(dest.dc(), nullptr);
        DeleteObject(clip);
    }
    SetStretchBltMode(dest.dc(), BLACKONWHITE);
}

// With an empty clip region nothing can be seen: 1, nothing painted, no
// report, and no working object made.
TEST_F(PaintBitmap, AnEmptyClipRegionMakesNothingAndReportsNothing) {
    Surface &dest = surface(20, 20);
    Record record(10, 10, 8);
    ASSERT_TRUE(record.ok());
    HRGN empty = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(SelectClipRgn(dest.dc(), empty), ERROR);
    RECT box;
    // Makes sure of the premise: if the DC's visible area were not empty, the zero counts below
    // would prove nothing.
    ASSERT_EQ(GetClipBox(dest.dc(), &box), NULLREGION);
    dest.fillCoded(1);
    const auto old = dest.pixels();
    for (Export which : kExports) {
        SCOPED_TRACE(exportName(which));
        PaintCall call;
        call.which = which;
        call.dc = dest.dc();
        call.rec = record.get();
        // Covers the whole surface, so the clip region alone is what stops the painting.
        call.at.dest = RECT{0, 0, 20, 20};
        call.code = 2000;
        StepRecorder steps(&dest);
        const UINT before = KernelCreationCount();
        EXPECT_EQ(call.run(), EFX_OK);
        // The region export asks for the record's region first, nothing else.
        EXPECT_EQ(KernelCreationCount() - before, which == Export::PaintRgnDC ? 1u : 0u);
        // Even the report before the first step is left out, which a normal run does make.
        EXPECT_EQ(steps.calls(), 0u);
        EXPECT_EQ(dest.pixels(), old);
    }
    SelectClipRgn(dest.dc(), nullptr);
    DeleteObject(empty);
}

// Sends each of the three colour bytes through the same 256-entry table and leaves the top byte
// zero. With the inverting table used below, 0x102030 becomes 0xEFDFCF.
Pixel throughTable(Pixel p, const BYTE *lut) {
    return (Pixel(lut[(p >> 16) & 0xFF]) << 16) | (Pixel(lut[(p >> 8) & 0xFF]) << 8) |
           lut[p & 0xFF];
}

// The transparent colour is a colour of the record: as RGB or as a palette
// index, matched to the nearest entry of indexed records, through the
// record's lookup table when it is in use.
TEST_F(PaintBitmap, TheTransparentColourIsTakenInTheRecordsTerms) {
    BYTE invert[256];
    for (int i = 0; i < 256; ++i)
        invert[i] = BYTE(255 - i);
    const int k = 3 * 16 + 5; // 8 bpp: entry k shows picture pixels (5 + 16 i, 3 + 16 j)
    // `transparent` says which picture pixels must keep the old destination. In the 20 by 18
    // picture the 8 bpp rule holds for the single pixel (5,3), the 4 bpp rule for 25 pixels and
    // the 1 bpp rule for half of them. The "near" row adds 2 to the blue byte, which is bits 16 to
    // 23 of a COLORREF, so the key equals that entry only after matching to the nearest.
    struct Case {
        const char *what;
        int bpp;
        bool lut;
        COLORREF key;
        bool (*transparent)(int x, int y);
    } cases[] = {
        {"8 bpp, an entry's colour", 8, false, toColorref(codedPixel(kImageTag, 5, 3)),
         [](int x, int y) { return x % 16 == 5 && y % 16 == 3; }},
        {"8 bpp, near an entry's colour", 8, false,
         toColorref(codedPixel(kImageTag, 5, 3)) + (2u << 16),
         [](int x, int y) { return x % 16 == 5 && y % 16 == 3; }},
        {"8 bpp, a palette index", 8, false, EFX_KEY_PALETTE_INDEX | COLORREF(k),
         [](int x, int y) { return x % 16 == 5 && y % 16 == 3; }},
        {"4 bpp, an entry's colour", 4, false, toColorref(codedPixel(kImageTag, 2, 1)),
         [](int x, int y) { return x % 4 == 2 && y % 4 == 1; }},
        {"1 bpp, a palette index", 1, false, EFX_KEY_PALETTE_INDEX | 1,
         [](int x, int y) { return (x + y) % 2 == 1; }},
        {"24 bpp, a pixel's colour", 24, false, toColorref(codedPixel(kImageTag, 3, 2)),
         [](int x, int y) { return x == 3 && y == 2; }},
        {"24 bpp with a table, a pixel's colour", 24, true, toColorref(codedPixel(kImageTag, 3, 2)),
         [](int x, int y) { return x == 3 && y == 2; }},
        {"8 bpp with a table, a palette index", 8, true, EFX_KEY_PALETTE_INDEX | COLORREF(k),
         [](int x, int y) { return x % 16 == 5 && y % 16 == 3; }},
    };
    Surface &dest = surface(24, 20);
    for (const Case &c : cases) {
        for (int rowOrder : {EFX_IMAGE_TOP_DOWN, EFX_IMAGE_BOTTOM_UP}) {
            SCOPED_TRACE(testing::Message()
                         << c.what
                         << (rowOrder == EFX_IMAGE_TOP_DOWN ? ", top-down" : ", bottom-up"));
            Record record(20, 18, c.bpp, EFX_IMAGE_ORDER_RGB, rowOrder);
            ASSERT_TRUE(record.ok());
            if (c.lut) {
                // The record points at the test's own array, which therefore has to live until the
                // run is over.
                record.get()->lookupTable = invert;
                record.get()->flags |= EFX_IMAGE_LUT_IN_USE;
            }
            dest.fillCoded(1);
            const auto old = dest.pixels();
            PaintCall call;
            call.dc = dest.dc();
            call.rec = record.get();
            call.at.dest = RECT{2, 1, 22, 19};
            call.code = 3001;
            call.useKey = TRUE;
            call.key = c.key;
            // Taken after the record is made, so the record's own objects are in both counts.
            const int tracked = KernelTrackedCount();
            ASSERT_EQ(call.run(), EFX_OK);
            EXPECT_EQ(KernelTrackedCount(), tracked) << "the painting palette is released";
            for (int y = 0; y < 18; ++y) {
                for (int x = 0; x < 20; ++x) {
                    // The key is given in the colours stored in the record, while the destination
                    // shows them after the table; comparing the key with shown colours would make
                    // the wrong pixels transparent.
                    const Pixel shown = c.lut ? throughTable(recordPixel(c.bpp, x, y), invert)
                                              : recordPixel(c.bpp, x, y);
                    // The picture sits at (2,1) on a surface 24 wide, so picture pixel (5,3) is
                    // looked up at 4 * 24 + 7 = 103 in the old pixels.
                    const Pixel want =
                        c.transparent(x, y) ? old[size_t(y + 1) * 24 + size_t(x + 2)] : shown;
                    ASSERT_EQ(dest.at(x + 2, y + 1), want) << "picture pixel " << x << "," << y;
                }
            }
        }
    }
}

// With colour matching on (display mode flag 4) the DC's own palette is
// used and nothing is made for it; the flags are the caller's afterwards.
TEST_F(PaintBitmap, ColourMatchingUsesTheDCsPaletteAndKeepsTheFlags) {
    Surface &dest = surface(20, 16);
    Record record(16, 12, 8);
    ASSERT_TRUE(record.ok());
    // The second bit is there so that the later comparison also catches a call that puts back the
    // matching flag alone.
    SetDisplayModeFlags(0xFFFFFFFFu, EFX_DISPLAY_DITHER | 0x100u);
    dest.fillCoded(1);
    const auto old = dest.pixels();
    PaintCall call;
    call.dc = dest.dc();
    call.rec = record.get();
    call.at.dest = RECT{2, 2, 18, 14};
    call.code = 2001;
    ASSERT_EQ(call.run(), EFX_OK);
    // The same colours are expected as without matching, pixel for pixel.
    EXPECT_TRUE(paintedAsPlaced(dest, old, record, call.at, true));
    EXPECT_EQ(GetDisplayModeFlags(), EFX_DISPLAY_DITHER | 0x100u);
}

// A transition stopped by the callback returns the callback's value, with
// everything released.
TEST_F(PaintBitmap, AStoppedTransitionReturnsTheCallbacksValue) {
    Surface &dest = surface(20, 16);
    Record record(16, 12, 4, EFX_IMAGE_ORDER_BGR, EFX_IMAGE_BOTTOM_UP);
    ASSERT_TRUE(record.ok());
    for (Export which : kExports) {
        SCOPED_TRACE(exportName(which));
        dest.fillCoded(1);
        const auto old = dest.pixels();
        PaintCall call;
        call.which = which;
        call.dc = dest.dc();
        call.rec = record.get();
        call.at.dest = RECT{0, 0, 16, 12};
        call.code = 2000;
        StepRecorder steps(&dest);
        // Reports count from 0, so stopping at 3 makes four calls. The first comes before any
        // step, so three steps have painted by then. The value 7 can't be mistaken for EFX_OK,
        // which is 1.
        steps.stopAt(3, 7);
        EXPECT_EQ(call.run(), 7);
        EXPECT_EQ(steps.calls(), 4u);
        // Not exact, since the steps that were cut off leave pixels old; what did change must
        // still be the right picture pixel. The next check makes sure that something was painted
        // at all.
        EXPECT_TRUE(paintedAsPlaced(dest, old, record, call.at, false));
        EXPECT_NE(dest.pixels(), old);
    }
}

} // namespace
