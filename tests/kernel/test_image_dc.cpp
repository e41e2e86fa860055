// Image DCs: a record's pixels copied in, drawn on with GDI, copied back.
#include "kernel_test.h"

namespace {

using kerneltest::KernelTest;

// Checks the round trip between a record and a GDI device context. CreateImageDC gives a DC
// showing the record's pixels, GDI draws on that separate surface, and DeleteImageDC copies the
// result back and releases the DC with its section. Until that last call the record keeps its old
// pixels, so tests look at the DC with GetPixel first and at the record afterwards. The later
// tests cover refused handles, a record freed while its DC is alive, and creations that fail
// halfway.
class ImageDc : public KernelTest {};

// Frees its image at the end of the scope. Freeing is separate from releasing the DC, so
// DeleteImageDC has to run first if the drawing is to reach the record.
struct Record {
    EfxImage rec;
    Record(int w, int h, int bpp, int order, int rowOrder) {
        EXPECT_EQ(CreateImage(&rec, EFX_IMAGE_RECORD_SIZE, 0, w, h, bpp, order, rowOrder), 1);
    }
    ~Record() { FreeImage(&rec); }
};

// Reads pixel (x, y), y from the top, of a 24-bit record.
COLORREF pixelOf(const EfxImage &rec, int x, int y) {
    // A bottom-up record stores its last row first: with height 4, y = 0 is stored row 3.
    const int stored = rec.rowOrder == EFX_IMAGE_TOP_DOWN ? y : rec.height - 1 - y;
    const BYTE *p = rec.pixels + size_t(stored) * size_t(rec.bytesPerRow) + size_t(x) * 3;
    return rec.colorOrder == EFX_IMAGE_ORDER_RGB ? RGB(p[0], p[1], p[2]) : RGB(p[2], p[1], p[0]);
}

TEST_F(ImageDc, PixelsGoInAndComeBackInEveryLayout) {
    for (int order : {EFX_IMAGE_ORDER_BGR, EFX_IMAGE_ORDER_RGB}) {
        for (int rowOrder : {EFX_IMAGE_TOP_DOWN, EFX_IMAGE_BOTTOM_UP}) {
            SCOPED_TRACE(testing::Message() << "order " << order << " rows " << rowOrder);
            Record r(5, 4, 24, order, rowOrder);
            // SetImagePixel counts rows in the record's order.
            const int top = rowOrder == EFX_IMAGE_TOP_DOWN ? 0 : 3;
            ASSERT_EQ(SetImagePixel(&r.rec, 1, top, RGB(10, 20, 30)), 1);
            HDC dc = CreateImageDC(&r.rec);
            ASSERT_NE(dc, nullptr);
            EXPECT_EQ(KernelTrackedCount(), 3); // image, DC, section
            // In the DC y = 0 is the top row for both row orders, and colours read the same for
            // both colour orders.
            EXPECT_EQ(GetPixel(dc, 1, 0), RGB(10, 20, 30));
            EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
            SetPixel(dc, 4, 3, RGB(200, 100, 50));
            HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
            HGDIOBJ old = SelectObject(dc, brush);
            PatBlt(dc, 0, 1, 5, 1, PATCOPY);
            // The brush has to be out of the DC before it is deleted, as GDI does not delete a
            // selected object properly.
            SelectObject(dc, old);
            DeleteObject(brush);
            // Nothing reaches the record before the DC is released.
            EXPECT_EQ(pixelOf(r.rec, 4, 3), RGB(0, 0, 0));
            EXPECT_EQ(DeleteImageDC(dc), 1);
            EXPECT_EQ(pixelOf(r.rec, 4, 3), RGB(200, 100, 50));
            EXPECT_EQ(pixelOf(r.rec, 1, 0), RGB(10, 20, 30));
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(pixelOf(r.rec, x, 1), RGB(1, 2, 3));
            // This pixel was neither set nor drawn on, so it shows that the copy back brings no
            // stray changes.
            EXPECT_EQ(pixelOf(r.rec, 2, 2), RGB(0, 0, 0));
        }
    }
}

TEST_F(ImageDc, IndexedImagesKeepTheirPalette) {
    // Ten 1-bit pixels need two bytes per row, so column 9 tests the crossing into the second
    // byte.
    Record r(10, 3, 1, EFX_IMAGE_ORDER_BGR, EFX_IMAGE_TOP_DOWN);
    SetImagePixel(&r.rec, 9, 2, RGB(255, 255, 255));
    HDC dc = CreateImageDC(&r.rec);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetPixel(dc, 9, 2), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 8, 2), RGB(0, 0, 0));
    PatBlt(dc, 0, 0, 3, 1, WHITENESS);
    EXPECT_EQ(DeleteImageDC(dc), 1);
    // The highest bit is the leftmost column: columns 0 to 2 give 11100000, or 0xE0. Column 9 is
    // the second bit of byte 1, or 0x40.
    EXPECT_EQ(r.rec.pixels[0], 0xE0);                         // columns 0 to 2 of row 0 set
    EXPECT_EQ(r.rec.pixels[2 * r.rec.bytesPerRow + 1], 0x40); // column 9 of row 2
}

// A 4-bit record: its 16-colour table and high-nibble-first pixels go in,
// GDI draws on them by index, and the nibbles come back.
TEST_F(ImageDc, FourBitImagesKeepTheirTableAndNibbles) {
    for (int rowOrder : {EFX_IMAGE_TOP_DOWN, EFX_IMAGE_BOTTOM_UP}) {
        SCOPED_TRACE(rowOrder);
        Record r(5, 2, 4, EFX_IMAGE_ORDER_BGR, rowOrder);
        ASSERT_EQ(r.rec.colorCount, 16);
        // RGBQUAD lists blue, green, red, so this entry reads back as RGB(30, 20, 10).
        r.rec.palette[3] = RGBQUAD{10, 20, 30, 0};
        const int top = rowOrder == EFX_IMAGE_TOP_DOWN ? 0 : 1;
        // PALETTEINDEX stores the index itself, with no search for a matching colour.
        ASSERT_EQ(SetImagePixel(&r.rec, 1, top, PALETTEINDEX(3)), 1);
        ASSERT_EQ(SetImagePixel(&r.rec, 4, top, PALETTEINDEX(12)), 1);
        HDC dc = CreateImageDC(&r.rec);
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(GetPixel(dc, 1, 0), RGB(30, 20, 10));
        EXPECT_EQ(GetPixel(dc, 4, 0), RGB(0, 0, 255));
        EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
        // Colours map to the nearest entry; inverting flips every index bit.
        SetPixel(dc, 2, 1, RGB(250, 250, 5)); // yellow, entry 11
        // Covers column 0 of both rows, turning index 0 into 15.
        PatBlt(dc, 0, 0, 1, 2, DSTINVERT);
        EXPECT_EQ(DeleteImageDC(dc), 1);
        // first and second are the top and lower rows as seen, wherever the row order stores them.
        const BYTE *first = r.rec.pixels + (rowOrder == EFX_IMAGE_TOP_DOWN ? 0 : r.rec.bytesPerRow);
        const BYTE *second =
            r.rec.pixels + (rowOrder == EFX_IMAGE_TOP_DOWN ? r.rec.bytesPerRow : 0);
        EXPECT_EQ(first[0], 0xF3);    // columns 0 (inverted 0) and 1
        // With five columns the low nibble of the third byte is padding, so only the high one is
        // compared.
        EXPECT_EQ(first[2] >> 4, 12); // column 4
        EXPECT_EQ(second[0], 0xF0);
        EXPECT_EQ(second[1] >> 4, 11);
    }
}

TEST_F(ImageDc, InvalidRecordsAndHandles) {
    EXPECT_EQ(CreateImageDC(nullptr), nullptr);
    EfxImage empty;
    ASSERT_EQ(InitImageRecord(&empty, EFX_IMAGE_RECORD_SIZE, 4, 4, 24), 1);
    EXPECT_EQ(CreateImageDC(&empty), nullptr);
    EXPECT_EQ(DeleteImageDC(nullptr), EFXK_ERR_BAD_ARGUMENT);
    // A real memory DC, but not one from CreateImageDC. It must be refused without being deleted,
    // so the test still owns it and deletes it itself.
    HDC plain = CreateCompatibleDC(nullptr);
    EXPECT_EQ(DeleteImageDC(plain), EFXK_ERR_BAD_ARGUMENT);
    EXPECT_NE(GetObjectType(plain), 0u); // left alone
    DeleteDC(plain);
}

TEST_F(ImageDc, RecordFreedFirstGetsNoCopyBack) {
    auto *r = new Record(4, 4, 32, EFX_IMAGE_ORDER_BGR, EFX_IMAGE_TOP_DOWN);
    HDC dc = CreateImageDC(&r->rec);
    ASSERT_NE(dc, nullptr);
    // Frees the image but keeps the struct allocated, so the DC outlives the pixels it would copy
    // back to.
    FreeImage(&r->rec);
    EXPECT_EQ(DeleteImageDC(dc), EFXK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(KernelTrackedCount(), 0); // DC and section released all the same
    // The first call released the DC despite its error result, so the handle is no longer known.
    EXPECT_EQ(DeleteImageDC(dc), EFXK_ERR_BAD_ARGUMENT);
    delete r;
}

TEST_F(ImageDc, EachCreationFailureGivesNullAndLeavesNothing) {
    Record r(4, 4, 8, EFX_IMAGE_ORDER_BGR, EFX_IMAGE_TOP_DOWN);
    // A trial run counts the creations one call makes, so the loop below can fail each in turn.
    const UINT before = KernelCreationCount();
    HDC dc = CreateImageDC(&r.rec);
    ASSERT_NE(dc, nullptr);
    DeleteImageDC(dc);
    const UINT creations = KernelCreationCount() - before;
    ASSERT_EQ(creations, 2u);
    for (UINT n = 1; n <= creations; ++n) {
        KernelFailNthCreation(int(n));
        EXPECT_EQ(CreateImageDC(&r.rec), nullptr) << n;
        // Cleared on every pass so that no fault carries over into the next one.
        KernelClearFaults();
        EXPECT_EQ(KernelTrackedCount(), 1) << n; // the record's image only
    }
}

} // namespace
