// DibSurface, the DIB section in a memory DC that the tests, benchmarks,
// fuzzers and the efx command share: its row orders, the raw values of every
// depth as GDI reads them, and sizes and depths it cannot make.
#include "softgdi_test_support.h"

#include <climits>

using namespace sgtest;

namespace {

class DibSurfaces : public SoftgdiTest {};

// Every depth in both row orders: a value written with setRaw is the colour
// GetPixel reports and lands in the memory row of its order, and SetPixel of
// that colour stores that value.
TEST_F(DibSurfaces, RawValuesAreThePixelsGdiSeesInBothRowOrders) {
    const RGBQUAD table[3] = {{0, 0, 0, 0}, {10, 20, 30, 0}, {200, 150, 100, 0}};
    const struct {
        int bpp;
        uint32_t value;
        COLORREF colour;
    } cases[] = {
        {1, 1, RGB(30, 20, 10)}, // the first two entries of the table
        {8, 2, RGB(100, 150, 200)},
        {24, 0x00123456, RGB(0x12, 0x34, 0x56)},
        {32, 0x00ABCDEF, RGB(0xAB, 0xCD, 0xEF)},
    };
    for (const auto &c : cases) {
        for (bool bottomUp : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.bpp << " bpp" << (bottomUp ? " bottom-up" : ""));
            DibSurface s(5, 3, c.bpp, table, 3, bottomUp);
            ASSERT_TRUE(s.ok());
            EXPECT_EQ(s.bottomUp(), bottomUp);
            EXPECT_EQ(s.row(0), s.bytes() + (bottomUp ? 2 * s.stride() : 0));
            s.setRaw(3, 0, c.value);
            EXPECT_EQ(s.raw(3, 0), c.value);
            EXPECT_EQ(s.raw(2, 0), 0u);
            EXPECT_EQ(s.raw(3, 1), 0u);
            EXPECT_EQ(GetPixel(s.dc(), 3, 0), c.colour);
            SetPixel(s.dc(), 1, 2, c.colour);
            EXPECT_EQ(s.raw(1, 2), c.value);
            EXPECT_EQ(s.raw(0, 2), 0u);
        }
    }
}

// No surface for sizes or depths GDI refuses, nor for a negative height
// (once a bottom-up bitmap with a negative height()) or a depth that wraps
// to a good one in the header's WORD; never a crash (a depth of 0 once
// divided by zero making the grey ramp).
TEST_F(DibSurfaces, SizesAndDepthsThatCannotBeMade) {
    const struct {
        int w, h, bpp;
    } cases[] = {{4, 4, 0},       {4, 4, -1},       {4, 4, INT_MIN},   {4, 4, 64}, {4, 4, 257},
                 {0, 4, 32},      {4, 0, 32},       {-4, 4, 32},       {4, -4, 8}, {4, INT_MIN, 32},
                 {INT_MIN, 1, 1}, {INT_MAX, 2, 24}, {4, 4, 65536 + 32}};
    for (const auto &c : cases) {
        DibSurface s(c.w, c.h, c.bpp);
        EXPECT_FALSE(s.ok()) << c.w << "x" << c.h << "x" << c.bpp;
        EXPECT_EQ(s.bytes(), nullptr);
    }
}

} // namespace
