// Grey levels, depth changes, memory fills, linear tables and channel maps
// of the kernel and image-utility libraries.
#include "kernel_test.h"

#include <efx/imageutil.h>

#include <vector>

namespace {

using kerneltest::KernelTest;

// Exercises in-memory image conversions: grey levels, depth changes, byte fills, straight-line
// table fills and per-channel maps. Tests that need pixels build a Record, paint it with
// SetImagePixel, convert it and read it back through colourOf, so the expected values come from
// what the record really holds. The conversions can work in place, so anything needed from the old
// image must be read before the call. KernelTrackedCount then shows whether the replaced image was
// released. Refused or failed calls must leave the record's pixels as they were.
class ImageConvert : public KernelTest {};

// Owns one image for a test's scope. The destructor frees whatever image rec holds at that moment,
// so a conversion in place needs no extra clean-up. Pass it by reference: a copy would share the
// pixel pointer and free it a second time.
struct Record {
    EfxImage rec{};
    Record(int w, int h, int bpp, int order = EFX_IMAGE_ORDER_BGR,
           int rowOrder = EFX_IMAGE_TOP_DOWN) {
        // EXPECT, because googletest's fatal assertions cannot be used in a constructor. A failed
        // creation is reported, but the test body still runs.
        EXPECT_EQ(CreateImage(&rec, EFX_IMAGE_RECORD_SIZE, 0, w, h, bpp, order, rowOrder), 1);
    }
    ~Record() { FreeImage(&rec); }
};

// The colour of pixel (x, stored row y) of a 24- or 32-bit record, or
// through the palette of an indexed one.
COLORREF colourOf(const EfxImage &rec, int x, int y) {
    const BYTE *row = rec.pixels + size_t(y) * size_t(rec.bytesPerRow);
    if (rec.bitsPerPixel <= 8) {
        // The leftmost pixel sits in the highest bits. At 4 bits x = 0 takes the high nibble and x
        // = 1 the low one; at 1 bit x = 9 is bit 6 of the second byte.
        int index = rec.bitsPerPixel == 8   ? row[x]
                    : rec.bitsPerPixel == 4 ? (row[x / 2] >> ((x & 1) ? 0 : 4)) & 15
                                            : (row[x / 8] >> (7 - x % 8)) & 1;
        const RGBQUAD &q = rec.palette[index];
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    const BYTE *p = row + size_t(x) * size_t(rec.bitsPerPixel / 8);
    return rec.colorOrder == EFX_IMAGE_ORDER_RGB ? RGB(p[0], p[1], p[2]) : RGB(p[2], p[1], p[0]);
}

int luma(COLORREF c) {
    // The weights add up to 1000, so white stays 255, and the 500 rounds to nearest. Pure red
    // gives (76245 + 500) / 1000 = 76.
    return (299 * GetRValue(c) + 587 * GetGValue(c) + 114 * GetBValue(c) + 500) / 1000;
}

TEST_F(ImageConvert, FillMemorySetsExactlyTheBytesAsked) {
    std::vector<BYTE> bytes(16, 0xAA);
    // Writes bytes 3 to 7. The untouched 0xAA on both sides reveals a write that starts early or
    // runs long.
    FillMemory(bytes.data() + 3, 0x1234, 5); // the low byte only
    for (size_t i = 0; i < bytes.size(); ++i)
        EXPECT_EQ(bytes[i], i >= 3 && i < 8 ? 0x34 : 0xAA) << i;
    FillMemory(bytes.data(), 0, 0);
    EXPECT_EQ(bytes[0], 0xAA);
    FillMemory(nullptr, 0, 100); // ignored
}

TEST_F(ImageConvert, GreyLevelsFollowLuminanceAtEveryDepth) {
    const COLORREF colours[] = {RGB(255, 0, 0),   RGB(0, 255, 0),     RGB(0, 0, 255),
                                RGB(10, 200, 90), RGB(255, 255, 255), RGB(0, 0, 0)};
    for (int bpp : {1, 4, 8, 24, 32}) {
        for (int order : {EFX_IMAGE_ORDER_BGR, EFX_IMAGE_ORDER_RGB}) {
            for (int rowOrder : {EFX_IMAGE_TOP_DOWN, EFX_IMAGE_BOTTOM_UP}) {
                SCOPED_TRACE(testing::Message()
                             << bpp << " bpp, order " << order << ", rows " << rowOrder);
                Record r(6, 3, bpp, order, rowOrder);
                // The diagonal pattern puts all six colours in each row and shifts them by one per
                // row, so mixed-up rows or columns change the result.
                for (int y = 0; y < 3; ++y)
                    for (int x = 0; x < 6; ++x)
                        SetImagePixel(&r.rec, x, y, colours[(x + y) % 6]);
                // Read back before converting, since the conversion overwrites the record and a
                // shallow depth may not hold the exact colour that was asked for.
                std::vector<COLORREF> before;
                for (int y = 0; y < 3; ++y)
                    for (int x = 0; x < 6; ++x)
                        before.push_back(colourOf(r.rec, x, y));
                // Only the pixels and palette may change; the record must keep the very same
                // lookup table pointer.
                BYTE *lookup = r.rec.lookupTable;
                ASSERT_EQ(ConvertImageToGray(&r.rec, 8), 1);
                EXPECT_EQ(r.rec.bitsPerPixel, 8);
                EXPECT_EQ(r.rec.rowOrder, rowOrder);
                EXPECT_EQ(r.rec.lookupTable, lookup);
                EXPECT_EQ(CheckImageRecord(&r.rec), 1);
                EXPECT_EQ(KernelTrackedCount(), 1) << "the old image is freed";
                // Steps of 51 land on both 0 and 255, sampling the ramp in which entry i has level
                // i. That ramp is what lets the pixel byte itself be compared with the grey level
                // below.
                for (int i = 0; i < 256; i += 51)
                    EXPECT_EQ(r.rec.palette[i].rgbRed, i);
                for (int y = 0; y < 3; ++y)
                    for (int x = 0; x < 6; ++x) {
                        const int want = luma(before[size_t(y * 6 + x)]);
                        EXPECT_EQ(r.rec.pixels[y * r.rec.bytesPerRow + x], want) << x << "," << y;
                    }
            }
        }
    }
}

TEST_F(ImageConvert, DepthChangesKeepEveryColour) {
    for (int from : {1, 8, 24, 32}) {
        for (int to : {24, 32}) {
            for (int order : {EFX_IMAGE_ORDER_BGR, EFX_IMAGE_ORDER_RGB}) {
                SCOPED_TRACE(testing::Message() << from << " to " << to << " order " << order);
                Record src(5, 4, from, order, EFX_IMAGE_BOTTOM_UP);
                // Each component stays within a byte: red and green reach 240, and blue falls no
                // lower than 255 - 4 * 3 * 10 = 135.
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 5; ++x)
                        SetImagePixel(&src.rec, x, y, RGB(x * 60, y * 80, 255 - x * y * 10));
                EfxImage out{};
                ASSERT_EQ(ChangeImageColorDepth(&out, &src.rec, EFX_IMAGE_RECORD_SIZE, to), 1);
                EXPECT_EQ(out.bitsPerPixel, to);
                EXPECT_EQ(out.rowOrder, EFX_IMAGE_BOTTOM_UP);
                // A source of 24 or 32 bits passes its colour order on; an indexed source comes
                // out as BGR whatever order it was created with.
                EXPECT_EQ(out.colorOrder, from >= 24 ? order : EFX_IMAGE_ORDER_BGR);
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 5; ++x)
                        EXPECT_EQ(colourOf(out, x, y), colourOf(src.rec, x, y)) << x << "," << y;
                // out is a plain EfxImage with no destructor behind it, so each pass has to free
                // it here.
                EXPECT_EQ(FreeImage(&out), 1);
            }
        }
    }
    // In place: the record's image is replaced, nothing else stays alive.
    Record grey(3, 2, 8);
    SetImagePixel(&grey.rec, 2, 1, RGB(255, 0, 0));
    // Taken from the record rather than assumed to be RGB(255, 0, 0), because an 8-bit pixel can
    // only show a palette entry.
    const COLORREF red = colourOf(grey.rec, 2, 1);
    ASSERT_EQ(ChangeImageColorDepth(&grey.rec, &grey.rec, EFX_IMAGE_RECORD_SIZE, 24), 1);
    EXPECT_EQ(grey.rec.bitsPerPixel, 24);
    EXPECT_EQ(colourOf(grey.rec, 2, 1), red);
    EXPECT_EQ(KernelTrackedCount(), 1);
}

TEST_F(ImageConvert, ConversionsRefuseBadArgumentsAndFailCleanly) {
    Record r(4, 4, 24);
    EfxImage out{};
    EfxImage empty{};
    // Initialised but never given to CreateImage, this record has the right shape and still must
    // be refused as a source.
    ASSERT_EQ(InitImageRecord(&empty, EFX_IMAGE_RECORD_SIZE, 4, 4, 24), 1);
    EXPECT_EQ(ConvertImageToGray(nullptr, 8), EFXK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(ConvertImageToGray(&empty, 8), EFXK_ERR_BAD_ARGUMENT);
    // The two conversions accept different depths: grey takes 8 and refuses 4, while the depth
    // change below refuses 8.
    EXPECT_EQ(ConvertImageToGray(&r.rec, 4), EFXK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(ChangeImageColorDepth(nullptr, &r.rec, EFX_IMAGE_RECORD_SIZE, 24),
              EFXK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(ChangeImageColorDepth(&out, &empty, EFX_IMAGE_RECORD_SIZE, 24),
              EFXK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(ChangeImageColorDepth(&out, &r.rec, 100, 24), EFXK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(ChangeImageColorDepth(&out, &r.rec, EFX_IMAGE_RECORD_SIZE, 8), EFXK_ERR_BAD_ARGUMENT);
    // A failed creation leaves the record as it was.
    SetImagePixel(&r.rec, 1, 1, RGB(1, 2, 3));
    // A shallow copy that shares the pixel pointer. It serves only for the comparison below and
    // must not be freed.
    const EfxImage saved = r.rec;
    KernelFailNextOfKind(EFX_TRACK_IMAGE);
    EXPECT_EQ(ConvertImageToGray(&r.rec, 8), EFXK_ERR_RESOURCE);
    // Armed again because each request covers just the next image creation, and the grey
    // conversion has used up the first.
    KernelFailNextOfKind(EFX_TRACK_IMAGE);
    EXPECT_EQ(ChangeImageColorDepth(&r.rec, &r.rec, EFX_IMAGE_RECORD_SIZE, 32), EFXK_ERR_RESOURCE);
    EXPECT_EQ(r.rec.pixels, saved.pixels);
    EXPECT_EQ(r.rec.bitsPerPixel, 24);
    EXPECT_EQ(colourOf(r.rec, 1, 1), RGB(1, 2, 3));
    EXPECT_EQ(KernelTrackedCount(), 1);
}

TEST_F(ImageConvert, LinearTablesRoundToTheNearestEntry) {
    std::vector<int32_t> t(256, -1);
    t[0] = 0, t[255] = 200;
    ASSERT_EQ(FillLinearTable(t.data(), 256, 0, 255), 1);
    // Doubling both sides keeps the rounding in whole numbers: 200 * i / 255 + 1/2 equals (400 * i
    // + 255) / 510. For i = 1 that is 655 / 510 = 1, for an exact value of about 0.78.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(t[size_t(i)], (200 * i * 2 + 255) / 510) << i; // nearest, halves up
    // Falling lines, a part of the table, halves upwards on either side.
    std::vector<int32_t> f = {7, 9, 9, 9, 3, 9};
    // The ends 7 and 3 are four steps apart, so each entry drops by 1. The 9 at index 5 lies
    // outside the range and must survive.
    ASSERT_EQ(FillLinearTable(f.data(), 6, 0, 4), 1);
    EXPECT_EQ(f, (std::vector<int32_t>{7, 6, 5, 4, 3, 9}));
    std::vector<int32_t> h = {0, 9, 1};
    ASSERT_EQ(FillLinearTable(h.data(), 3, 0, 2), 1);
    EXPECT_EQ(h[1], 1); // 0.5 goes up
    h = {0, 9, -1};
    ASSERT_EQ(FillLinearTable(h.data(), 3, 0, 2), 1);
    EXPECT_EQ(h[1], 0); // -0.5 goes up too
    // The extremes of 32-bit entries over the longest run do not overflow.
    std::vector<int32_t> wide(3, 0);
    // The ends differ by 2^32 - 1, which does not fit in 32 bits. Their midpoint is -0.5, which
    // rounds up to 0.
    wide[0] = INT32_MIN, wide[2] = INT32_MAX;
    ASSERT_EQ(FillLinearTable(wide.data(), 3, 0, 2), 1);
    EXPECT_EQ(wide[1], 0);
    // Adjacent or equal ends leave the table alone.
    std::vector<int32_t> same = {4, 5};
    // There is no entry between the ends to fill, yet the call still counts as a success.
    EXPECT_EQ(FillLinearTable(same.data(), 2, 0, 1), 1);
    EXPECT_EQ(FillLinearTable(same.data(), 2, 1, 1), 1);
    EXPECT_EQ(same, (std::vector<int32_t>{4, 5}));
    // In turn: last index past the table, negative first index, first after last, and an empty
    // table.
    for (auto bad : {std::vector<int>{256, 0, 256}, {256, -1, 255}, {256, 5, 4}, {0, 0, 0}})
        EXPECT_EQ(FillLinearTable(t.data(), bad[0], bad[1], bad[2]), EFXK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(FillLinearTable(nullptr, 256, 0, 255), EFXK_ERR_BAD_ARGUMENT);
}

TEST_F(ImageConvert, ChannelsAreRedGreenBlueInBothColourOrders) {
    int32_t table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = 255 - i;
    const COLORREF c = RGB(10, 20, 30);
    for (int bpp : {24, 32}) {
        for (int order : {EFX_IMAGE_ORDER_BGR, EFX_IMAGE_ORDER_RGB}) {
            SCOPED_TRACE(testing::Message() << bpp << " bpp, order " << order);
            Record r(3, 2, bpp, order);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x)
                    SetImagePixel(&r.rec, x, y, c);
            // The three maps build on each other, so each check also shows that the other channels
            // were left alone. A different pixel is read each time.
            ASSERT_EQ(RemapImageChannel(&r.rec, table, 256, EFX_CHANNEL_RED), 1);
            EXPECT_EQ(colourOf(r.rec, 2, 1), RGB(245, 20, 30));
            ASSERT_EQ(RemapImageChannel(&r.rec, table, 256, EFX_CHANNEL_GREEN), 1);
            EXPECT_EQ(colourOf(r.rec, 0, 0), RGB(245, 235, 30));
            ASSERT_EQ(RemapImageChannel(&r.rec, table, 256, EFX_CHANNEL_BLUE), 1);
            EXPECT_EQ(colourOf(r.rec, 1, 1), RGB(245, 235, 225));
            if (bpp == 32) {
                // The inverting table would turn this 0 into 255 if the byte were mapped as well.
                EXPECT_EQ(r.rec.pixels[3], 0) << "the fourth byte is no channel";
            }
        }
    }
    // Values beyond a byte are clamped; indexed images map their palette.
    int32_t wild[256];
    for (int i = 0; i < 256; ++i)
        wild[i] = i < 128 ? -1000 : 1000;
    Record indexed(2, 1, 8);
    SetImagePixel(&indexed.rec, 0, 0, RGB(0, 51, 255));
    ASSERT_EQ(RemapImageChannel(&indexed.rec, wild, 256, EFX_CHANNEL_BLUE), 1);
    ASSERT_EQ(RemapImageChannel(&indexed.rec, wild, 256, EFX_CHANNEL_RED), 1);
    // Red 0 and blue 255 map to themselves, and green keeps its 51 because no green map was run.
    EXPECT_EQ(colourOf(indexed.rec, 0, 0), RGB(0, 51, 255));
    EXPECT_EQ(colourOf(indexed.rec, 1, 0), RGB(0, 0, 0));
    EXPECT_EQ(indexed.rec.palette[215].rgbRed, 255);
    EXPECT_EQ(indexed.rec.palette[1].rgbBlue, 0); // 51 maps to 0
}

TEST_F(ImageConvert, ChannelMapsRefuseBadArguments) {
    Record r(2, 2, 24);
    SetImagePixel(&r.rec, 0, 0, RGB(9, 9, 9));
    // All zeros, so a call that wrongly went ahead would darken the (9, 9, 9) pixel checked at the
    // end.
    int32_t table[256] = {};
    EfxImage empty{};
    ASSERT_EQ(InitImageRecord(&empty, EFX_IMAGE_RECORD_SIZE, 2, 2, 24), 1);
    EXPECT_EQ(RemapImageChannel(nullptr, table, 256, 1), EFXK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(RemapImageChannel(&empty, table, 256, 1), EFXK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(RemapImageChannel(&r.rec, nullptr, 256, 1), EFXK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(RemapImageChannel(&r.rec, table, 255, 1), EFXK_ERR_BAD_ARGUMENT);
    // Channel numbers on either side of the accepted range, 0 and 4, are refused.
    EXPECT_EQ(RemapImageChannel(&r.rec, table, 256, 0), EFXK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(RemapImageChannel(&r.rec, table, 256, 4), EFXK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(colourOf(r.rec, 0, 0), RGB(9, 9, 9));
}

} // namespace
