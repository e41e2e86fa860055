// Bitmap records: layout, creation, pixel writes, row order.
#include "kernel_test.h"

#include <cstring>
#include <vector>

namespace {

using kerneltest::KernelTest;

// Pins down how bitmap records are laid out, created, written and freed, down to byte offsets and
// stored pixel values. Tests typically build a record with create, change it or write through
// SetImagePixel, and then read its fields and pixel memory directly. Where no pixels are needed,
// InitImageRecord fills in a description alone. Pixels stay tracked until FreeImage, so a test has
// to free its images before KernelTest counts at the end.
int32_t int32At(const EfxImage &rec, size_t offset) {
    int32_t value;
    std::memcpy(&value, reinterpret_cast<const BYTE *>(&rec) + offset, 4);
    return value;
}

// Copies the bytes out, so the record is not read through a pointer of another type. The size
// copied is that of a pointer in the current build.
const void *pointerAt(const EfxImage &rec, size_t offset) {
    const void *value;
    std::memcpy(&value, reinterpret_cast<const BYTE *>(&rec) + offset, sizeof value);
    return value;
}

// Defaults to a top-down BGR image so that a test names only what it varies. The library's status
// is passed on unchanged, so failures can be tested through it as well.
int create(EfxImage &rec, int width, int height, int bpp, int order = EFX_IMAGE_ORDER_BGR,
           int rowOrder = EFX_IMAGE_TOP_DOWN) {
    return CreateImage(&rec, EFX_IMAGE_RECORD_SIZE, EFX_IMAGE_MEMORY_CONVENTIONAL, width, height,
                       bpp, order, rowOrder);
}

using ImageTest = KernelTest;

TEST_F(ImageTest, TheLibraryReadsTheFieldsAtTheirOffsets) {
    EfxImage rec;
    // Width 7, height 5 and depth 8 all differ, so two swapped fields could not go unnoticed in
    // the checks by offset.
    ASSERT_EQ(create(rec, 7, 5, 8, EFX_IMAGE_ORDER_BGR, EFX_IMAGE_BOTTOM_UP), EFXK_OK);
    BYTE table[256] = {};
    rec.lookupTable = table;
    rec.flags |= EFX_IMAGE_LUT_IN_USE;
    EXPECT_EQ(int32At(rec, 12), 7);
    EXPECT_EQ(int32At(rec, 16), 5);
    EXPECT_EQ(int32At(rec, 20), 8);
    EXPECT_EQ(uint32_t(int32At(rec, 36)), EFX_IMAGE_ALLOCATED | EFX_IMAGE_LUT_IN_USE);
    EXPECT_EQ(int32At(rec, 48), EFX_IMAGE_BOTTOM_UP);
    EXPECT_EQ(pointerAt(rec, 152), table);
    EXPECT_EQ(FreeImage(&rec), EFXK_OK);
    EXPECT_EQ(rec.lookupTable, table) << "the caller's table is left alone";
}

TEST_F(ImageTest, CreatesZeroedImagesOfEveryDepth) {
    struct Case {
        int bpp, width, stride, colors;
    };
    // Rows are padded to 4 bytes, (width * bpp + 31) / 32 * 4. At 1 bpp, 33 pixels need 33 bits,
    // one more than a 4-byte unit, hence 8. At 24 bpp, 3 pixels need 72 bits and give 12; at 32
    // bpp, 96 bits fill 12 bytes exactly.
    const Case cases[] = {
        {1, 33, 8, 2}, {4, 9, 8, 16}, {8, 5, 8, 256}, {24, 3, 12, 0}, {32, 3, 12, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bpp);
        EfxImage rec;
        std::memset(&rec, 0xA5, sizeof rec); // whatever the record held is ignored
        ASSERT_EQ(create(rec, c.width, 4, c.bpp, EFX_IMAGE_ORDER_RGB), EFXK_OK);
        EXPECT_EQ(rec.recordSize, 168);
        EXPECT_EQ(rec.bytesPerRow, c.stride);
        EXPECT_EQ(rec.colorCount, c.colors);
        EXPECT_EQ(rec.colorOrder, EFX_IMAGE_ORDER_RGB);
        EXPECT_EQ(rec.rowOrder, EFX_IMAGE_TOP_DOWN);
        EXPECT_EQ(rec.flags, EFX_IMAGE_ALLOCATED);
        // Counts the pixel rows only, 4 rows of stride bytes; the palette of an indexed image is
        // not included.
        EXPECT_EQ(rec.dataSize, uint64_t(c.stride) * 4);
        EXPECT_EQ(rec.lookupTable, nullptr);
        EXPECT_EQ(rec.palette == nullptr, c.colors == 0);
        for (int i = 0; i < c.stride * 4; ++i)
            ASSERT_EQ(rec.pixels[i], 0) << i;
        EXPECT_EQ(CheckImageRecord(&rec), EFXK_OK);
        // An image is one tracked entry, known by the address of its pixels, even at the depths
        // that also have a palette.
        EfxTrackedEntry entry{};
        ASSERT_EQ(KernelTrackedList(&entry, 1), 1);
        EXPECT_EQ(entry.kind, EFX_TRACK_IMAGE);
        EXPECT_EQ(entry.handle, rec.pixels);

        EXPECT_EQ(FreeImage(&rec), EFXK_OK);
        EXPECT_EQ(rec.flags & EFX_IMAGE_ALLOCATED, 0u);
        EXPECT_EQ(rec.pixels, nullptr);
        EXPECT_EQ(rec.width, c.width) << "the description stays";
        EXPECT_EQ(FreeImage(&rec), EFXK_OK) << "nothing held: nothing to do";
    }
}

TEST_F(ImageTest, DefaultPalettes) {
    EfxImage mono, vga, cube;
    ASSERT_EQ(create(mono, 1, 1, 1), EFXK_OK);
    ASSERT_EQ(create(vga, 1, 1, 4), EFXK_OK);
    ASSERT_EQ(create(cube, 1, 1, 8), EFXK_OK);
    auto rgb = [](const RGBQUAD &q) { return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue); };
    EXPECT_EQ(rgb(mono.palette[0]), RGB(0, 0, 0));
    EXPECT_EQ(rgb(mono.palette[1]), RGB(255, 255, 255));
    EXPECT_EQ(rgb(vga.palette[1]), RGB(128, 0, 0));
    EXPECT_EQ(rgb(vga.palette[7]), RGB(192, 192, 192));
    EXPECT_EQ(rgb(vga.palette[12]), RGB(0, 0, 255));
    EXPECT_EQ(rgb(vga.palette[15]), RGB(255, 255, 255));
    EXPECT_EQ(rgb(cube.palette[0]), RGB(0, 0, 0));
    // The entries up to 215 are a cube of 6 * 6 * 6 colours with levels 51 apart, indexed 36 * red
    // + 6 * green + blue. Levels 5, 2 and 1 give entry 193, which is (255, 102, 51).
    EXPECT_EQ(rgb(cube.palette[36 * 5 + 6 * 2 + 1]), RGB(255, 102, 51));
    EXPECT_EQ(rgb(cube.palette[215]), RGB(255, 255, 255));
    // Greys follow the cube, from 6 here to 248 at the last entry; black and white are already the
    // cube's corners at 0 and 215.
    EXPECT_EQ(rgb(cube.palette[216]), RGB(6, 6, 6));
    EXPECT_EQ(rgb(cube.palette[255]), RGB(248, 248, 248));
    FreeImage(&mono);
    FreeImage(&vga);
    FreeImage(&cube);
}

TEST_F(ImageTest, RejectsBadArgumentsAndSizesThatOverflow) {
    struct Case {
        const char *why;
        int recordSize, memoryKind, width, height, bpp, order, rowOrder;
    };
    const int T = EFX_IMAGE_TOP_DOWN, B = EFX_IMAGE_BOTTOM_UP, M = EFX_IMAGE_MEMORY_CONVENTIONAL;
    // The last two cases pass the row check and fail on the total. 65536 rows of 65536 bytes are 4
    // GiB, and 0x8000 rows of 0x4000 * 4 = 65536 bytes are 2^31 bytes, one more than a signed
    // 32-bit size can hold.
    const Case cases[] = {
        {"record size", 160, M, 4, 4, 24, 0, T},
        {"memory kind", 168, 7, 4, 4, 24, 0, T},
        {"zero width", 168, M, 0, 4, 24, 0, T},
        {"negative height", 168, M, 4, -4, 24, 0, B},
        {"depth 16", 168, M, 4, 4, 16, 0, T},
        {"depth 0", 168, M, 4, 4, 0, 0, T},
        {"colour order", 168, M, 4, 4, 24, 2, T},
        {"row order", 168, M, 4, 4, 24, 0, 0},
        {"row bytes overflow", 168, M, 0x7FFFFFFF, 1, 32, 0, T},
        {"total over 2 GiB", 168, M, 65536, 65536, 8, 0, T},
        {"total just over 2 GiB", 168, M, 0x4000, 0x8000, 32, 0, T},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EfxImage rec;
        std::memset(&rec, 0, sizeof rec);
        // A width that no case asks for, so a write to the record before the arguments are refused
        // would show.
        rec.width = 12345;
        EXPECT_EQ(CreateImage(&rec, c.recordSize, c.memoryKind, c.width, c.height, c.bpp, c.order,
                              c.rowOrder),
                  EFXK_ERR_BAD_ARGUMENT);
        EXPECT_EQ(rec.width, 12345) << "the record is untouched";
    }
    EXPECT_EQ(CreateImage(nullptr, 168, M, 4, 4, 24, 0, T), EFXK_ERR_BAD_ARGUMENT);
}

TEST_F(ImageTest, AFailedAllocationLeavesAnEmptyRecord) {
    // Left without a value on purpose: the failing call itself has to set flags and pixels, so
    // that FreeImage finds a record holding nothing. A refused argument, by contrast, leaves the
    // record as it was.
    EfxImage rec;
    KernelFailNextOfKind(EFX_TRACK_IMAGE);
    EXPECT_EQ(create(rec, 4, 4, 24), EFXK_ERR_RESOURCE);
    EXPECT_EQ(rec.flags, 0u);
    EXPECT_EQ(rec.pixels, nullptr);
    EXPECT_EQ(FreeImage(&rec), EFXK_OK);
}

TEST_F(ImageTest, InitDescribesWithoutAllocating) {
    EfxImage rec;
    ASSERT_EQ(InitImageRecord(&rec, 168, 10, 3, 24), EFXK_OK);
    EXPECT_EQ(rec.width, 10);
    EXPECT_EQ(rec.height, 3);
    EXPECT_EQ(rec.bitsPerPixel, 24);
    // 10 pixels of 3 bytes are 30 bytes, padded to 32.
    EXPECT_EQ(rec.bytesPerRow, 32);
    EXPECT_EQ(rec.flags, 0u);
    EXPECT_EQ(rec.pixels, nullptr);
    EXPECT_EQ(rec.rowOrder, EFX_IMAGE_TOP_DOWN);
    EXPECT_EQ(KernelTrackedCount(), 0);
    // The description is valid but has no pixels, and CheckImageRecord accepts only records that
    // have them.
    EXPECT_EQ(CheckImageRecord(&rec), EFXK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(FreeImage(&rec), EFXK_OK);

    // A bare description may have zero sizes and depth 0, although CreateImage refuses a zero
    // width and depth 0.
    EXPECT_EQ(InitImageRecord(&rec, 168, 0, 0, 0), EFXK_OK) << "an empty description";
    EXPECT_EQ(InitImageRecord(nullptr, 168, 1, 1, 24), EFXK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(InitImageRecord(&rec, 100, 1, 1, 24), EFXK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(InitImageRecord(&rec, 168, -1, 1, 24), EFXK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(InitImageRecord(&rec, 168, 1, 1, 2), EFXK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(InitImageRecord(&rec, 168, 0x7FFFFFFF, 1, 32), EFXK_ERR_BAD_ARGUMENT);
}

TEST_F(ImageTest, FreeAndPixelWritesRefuseRecordsThisLibraryDidNotAllocate) {
    EfxImage rec, copy;
    ASSERT_EQ(create(rec, 4, 4, 24), EFXK_OK);
    // The copy keeps the allocated flag and the old pixel address after rec is freed. Its fields
    // are those of a valid record, so refusing it takes more than reading the record.
    std::memcpy(&copy, &rec, sizeof rec);
    EXPECT_EQ(FreeImage(&rec), EFXK_OK);
    EXPECT_EQ(FreeImage(&copy), EFXK_ERR_BAD_ARGUMENT) << "a stale copy";
    EXPECT_EQ(SetImagePixel(&copy, 0, 0, 0), EFXK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(CheckImageRecord(&copy), EFXK_ERR_BAD_ARGUMENT);

    // The 64 bytes are more than the 4 rows of 12 bytes that the copy describes, so the refusal is
    // about who allocated the memory and not about its size.
    BYTE foreign[64] = {};
    copy.pixels = foreign;
    EXPECT_EQ(FreeImage(&copy), EFXK_ERR_BAD_ARGUMENT) << "foreign pixels";
    EXPECT_EQ(SetImagePixel(&copy, 0, 0, 0), EFXK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(FreeImage(nullptr), EFXK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(CheckImageRecord(nullptr), EFXK_ERR_BAD_ARGUMENT);
}

TEST_F(ImageTest, ADescriptionLargerThanItsMemoryIsRefused) {
    EfxImage rec;
    ASSERT_EQ(create(rec, 4, 4, 8), EFXK_OK);
    struct Damage {
        const char *why;
        void (*apply)(EfxImage &);
    };
    // The image has 4 rows of 4 bytes, 16 in all. Height 5 would need 20 bytes, and 9 pixels do
    // not fit a 4-byte row. The others make the depth, row length, colour count or palette
    // disagree with what was allocated.
    const Damage damages[] = {
        {"taller", [](EfxImage &r) { r.height = 5; }},
        {"wider", [](EfxImage &r) { r.width = 9; }},
        {"deeper", [](EfxImage &r) { r.bitsPerPixel = 32; }},
        {"shorter rows", [](EfxImage &r) { r.bytesPerRow = 2; }},
        {"longer rows", [](EfxImage &r) { r.bytesPerRow = 8; }},
        {"more colours", [](EfxImage &r) { r.colorCount = 300; }},
        {"other palette", [](EfxImage &r) { r.palette = nullptr; }},
    };
    for (const Damage &d : damages) {
        SCOPED_TRACE(d.why);
        // The damage goes into a copy, so rec stays intact for the next case and for FreeImage at
        // the end.
        EfxImage damaged = rec;
        d.apply(damaged);
        EXPECT_EQ(CheckImageRecord(&damaged), EFXK_ERR_BAD_ARGUMENT);
        // Pixel (3, 3) lies within the original image, so the refusal comes from the damaged
        // record and not from the bounds of the pixel.
        EXPECT_EQ(SetImagePixel(&damaged, 3, 3, 0), EFXK_ERR_BAD_ARGUMENT);
    }
    EXPECT_EQ(FreeImage(&rec), EFXK_OK);
}

TEST_F(ImageTest, SetPixelChecksBounds) {
    EfxImage rec;
    ASSERT_EQ(create(rec, 5, 3, 24), EFXK_OK);
    // Besides the first values past each edge, the extremes of int are tried, which would overflow
    // an offset computed before the bounds check.
    const POINT outside[] = {{-1, 0}, {0, -1}, {5, 0}, {0, 3}, {INT32_MIN, 0}, {0, INT32_MAX}};
    for (POINT p : outside)
        EXPECT_EQ(SetImagePixel(&rec, p.x, p.y, RGB(1, 2, 3)), EFXK_ERR_BAD_ARGUMENT)
            << p.x << "," << p.y;
    // dataSize includes the row padding: 5 pixels take 15 bytes, padded to 16, so all 48 bytes are
    // checked.
    for (uint64_t i = 0; i < rec.dataSize; ++i)
        ASSERT_EQ(rec.pixels[i], 0) << "nothing written";
    // The last column and the last row are still inside, which fixes the upper bound from the
    // other side.
    EXPECT_EQ(SetImagePixel(&rec, 4, 2, RGB(1, 2, 3)), EFXK_OK);
    EXPECT_EQ(SetImagePixel(nullptr, 0, 0, 0), EFXK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(FreeImage(&rec), EFXK_OK);
}

TEST_F(ImageTest, SetPixelStoresInTheRecordsFormat) {
    const COLORREF color = RGB(0x10, 0x20, 0x30);
    struct Case {
        int bpp, order, x;
        size_t offset; // byte of row 1 that changes first
        std::vector<BYTE> bytes;
    };
    // Pixel 2 starts at byte 2 * 3 = 6 at 24 bpp, and pixel 1 at byte 4 at 32 bpp. BGR puts blue,
    // 0x30, first, and the fourth byte of a 32-bit pixel is 0.
    const Case cases[] = {
        {24, EFX_IMAGE_ORDER_BGR, 2, 6, {0x30, 0x20, 0x10}},
        {24, EFX_IMAGE_ORDER_RGB, 2, 6, {0x10, 0x20, 0x30}},
        {32, EFX_IMAGE_ORDER_BGR, 1, 4, {0x30, 0x20, 0x10, 0x00}},
        {32, EFX_IMAGE_ORDER_RGB, 1, 4, {0x10, 0x20, 0x30, 0x00}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bpp * 10 + c.order);
        EfxImage rec;
        ASSERT_EQ(create(rec, 4, 2, c.bpp, c.order), EFXK_OK);
        ASSERT_EQ(SetImagePixel(&rec, c.x, 1, color), EFXK_OK);
        // Row 1 is used so that the position depends on the stride as well as on the column.
        const BYTE *row = rec.pixels + rec.bytesPerRow;
        for (size_t i = 0; i < c.bytes.size(); ++i)
            EXPECT_EQ(row[c.offset + i], c.bytes[i]) << i;
        // A 24 or 32 bit image has no palette, so an index has nothing to refer to and is refused.
        EXPECT_EQ(SetImagePixel(&rec, 0, 0, PALETTEINDEX(1)), EFXK_ERR_BAD_ARGUMENT);
        FreeImage(&rec);
    }
}

TEST_F(ImageTest, SetPixelOnIndexedImagesTakesTheNearestEntryOrTheGivenIndex) {
    EfxImage mono, vga, cube;
    ASSERT_EQ(create(mono, 16, 1, 1), EFXK_OK);
    ASSERT_EQ(create(vga, 4, 1, 4), EFXK_OK);
    ASSERT_EQ(create(cube, 4, 1, 8), EFXK_OK);

    EXPECT_EQ(SetImagePixel(&mono, 9, 0, RGB(200, 200, 200)), EFXK_OK);
    EXPECT_EQ(SetImagePixel(&mono, 0, 0, RGB(255, 255, 255)), EFXK_OK);
    EXPECT_EQ(SetImagePixel(&mono, 1, 0, RGB(100, 100, 100)), EFXK_OK); // nearer black
    // The leftmost pixel is the highest bit of its byte. Pixel 0 is white and pixel 1 black,
    // giving 0x80. Pixel 9 is the second bit of byte 1, and 200 is nearer white, giving 0x40.
    EXPECT_EQ(mono.pixels[0], 0x80);
    EXPECT_EQ(mono.pixels[1], 0x40);

    EXPECT_EQ(SetImagePixel(&vga, 0, 0, RGB(250, 5, 5)), EFXK_OK);  // red, 9
    EXPECT_EQ(SetImagePixel(&vga, 1, 0, PALETTEINDEX(7)), EFXK_OK); // silver
    EXPECT_EQ(SetImagePixel(&vga, 3, 0, RGB(0, 0, 120)), EFXK_OK);  // navy, 4
    // Two pixels share a byte with the left one in the high half: entries 9 and 7 give 0x97. In
    // the next byte pixel 2 is still 0 and pixel 3 holds 4, giving 0x04.
    EXPECT_EQ(vga.pixels[0], 0x97);
    EXPECT_EQ(vga.pixels[1], 0x04);
    // A 4-bit image has entries 0 to 15, so 16 is the first index refused; at 8 bits it is 256.
    EXPECT_EQ(SetImagePixel(&vga, 2, 0, PALETTEINDEX(16)), EFXK_ERR_BAD_ARGUMENT);

    // The nearest cube levels are 255, 102 and 51, that is 5, 2 and 1, so the pixel holds entry
    // 193.
    EXPECT_EQ(SetImagePixel(&cube, 0, 0, RGB(250, 100, 60)), EFXK_OK);
    EXPECT_EQ(cube.pixels[0], 36 * 5 + 6 * 2 + 1);
    EXPECT_EQ(SetImagePixel(&cube, 1, 0, RGB(7, 7, 7)), EFXK_OK);
    EXPECT_EQ(cube.pixels[1], 216) << "the grey (6, 6, 6)";
    EXPECT_EQ(SetImagePixel(&cube, 2, 0, PALETTEINDEX(255)), EFXK_OK);
    EXPECT_EQ(cube.pixels[2], 255);
    EXPECT_EQ(SetImagePixel(&cube, 3, 0, PALETTEINDEX(256)), EFXK_ERR_BAD_ARGUMENT);

    FreeImage(&mono);
    FreeImage(&vga);
    FreeImage(&cube);
}

TEST_F(ImageTest, SetPixelCountsRowsInTheRecordsRowOrder) {
    EfxImage rec;
    ASSERT_EQ(create(rec, 1, 3, 8, EFX_IMAGE_ORDER_BGR, EFX_IMAGE_BOTTOM_UP), EFXK_OK);
    ASSERT_EQ(SetImagePixel(&rec, 0, 0, PALETTEINDEX(9)), EFXK_OK);
    // Rows are 4 bytes long here, so a write mirrored to the last of the three rows would have
    // gone to pixels[8].
    EXPECT_EQ(rec.pixels[0], 9) << "row 0 is the first stored row";
    FreeImage(&rec);
}

TEST_F(ImageTest, RowOrderConversionMirrorsRowsOfBottomUpRecords) {
    EfxImage rec;
    ASSERT_EQ(InitImageRecord(&rec, 168, 100, 80, 24), EFXK_OK);
    rec.rowOrder = EFX_IMAGE_BOTTOM_UP;
    struct Case {
        RECT given, expected;
    };
    // Top and bottom swap roles: the new top is height - bottom and the new bottom is height -
    // top. For rows 0 to 20 of 80 that gives 60 to 80, and for the inverted 30 to 20 it gives 60
    // to 50. Columns do not change.
    const Case cases[] = {
        {{0, 0, 100, 80}, {0, 0, 100, 80}},  // the whole image
        {{10, 0, 50, 20}, {10, 60, 50, 80}}, // the first stored rows are the bottom ones
        {{0, 70, 5, 80}, {0, 0, 5, 10}},     // the last stored rows are the top ones
        {{0, -10, 5, 100}, {0, -20, 5, 90}}, // outside the image: mirrored alike
        {{0, 30, 5, 20}, {0, 60, 5, 50}},    // an inverted rectangle stays inverted
    };
    for (const Case &c : cases) {
        RECT r = c.given;
        ASSERT_EQ(ConvertRectRowOrder(&rec, EFX_IMAGE_TOP_DOWN, &r), EFXK_OK);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
        // The conversion changes the rectangle and not the record, which is still bottom-up.
        // Asking for the record's own order therefore leaves the converted values in r as they
        // are.
        ASSERT_EQ(ConvertRectRowOrder(&rec, EFX_IMAGE_BOTTOM_UP, &r), EFXK_OK);
        EXPECT_EQ(r.top, c.expected.top) << "already in that order: unchanged";
    }
}

TEST_F(ImageTest, RowOrderConversionIsIdentityForTopDownRecordsAndChecksItsArguments) {
    EfxImage rec;
    ASSERT_EQ(InitImageRecord(&rec, 168, 10, 10, 8), EFXK_OK);
    RECT r = {1, 2, 3, 4};
    EXPECT_EQ(ConvertRectRowOrder(&rec, EFX_IMAGE_TOP_DOWN, &r), EFXK_OK);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.bottom, 4);
    EXPECT_EQ(ConvertRectRowOrder(&rec, 0, &r), EFXK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(ConvertRectRowOrder(nullptr, EFX_IMAGE_TOP_DOWN, &r), EFXK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(ConvertRectRowOrder(&rec, EFX_IMAGE_TOP_DOWN, nullptr), EFXK_ERR_BAD_ARGUMENT);
    // The record's own row order is checked too, not only the one asked for.
    rec.rowOrder = 7;
    EXPECT_EQ(ConvertRectRowOrder(&rec, EFX_IMAGE_TOP_DOWN, &r), EFXK_ERR_BAD_ARGUMENT);

    rec.rowOrder = EFX_IMAGE_BOTTOM_UP;
    rec.height = INT32_MAX;
    // The mirrored bottom would be INT32_MAX - INT32_MIN = 2^32 - 1, which no LONG can hold. The
    // call has to find this out before it writes any edge.
    r = {0, INT32_MIN, 1, 0};
    EXPECT_EQ(ConvertRectRowOrder(&rec, EFX_IMAGE_TOP_DOWN, &r), EFXK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(r.top, INT32_MIN) << "unchanged on failure";
}

} // namespace
