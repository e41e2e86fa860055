// The cell line of the sweeps: which grain cells a segment paints.
#include <effects/cell_line.h>
#include <support/leak_check.h>
#include <support/surface.h>

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace efx;
using namespace efxtest;

namespace {

class CellLine : public EfxTest {};

// The rectangle at (1, 2) of the destination, its source point at (3, 1).
constexpr int kX = 1, kY = 2, kSx = 3, kSy = 1;

TEST_F(CellLine, PaintsTheCellsOfTheWorkedSegments) {
    struct Case {
        int64_t x1, y1, x2, y2;
        int32_t g;
        std::vector<std::array<int, 2>> cells; // top-left corners, offsets
    };
    const Case cases[] = {
        // x major: q = 1, r = 2.
        {0, 0, 10, 3, 4, {{0, 0}, {4, 1}, {8, 2}}},
        // The same cells from the other end: the end points are exchanged.
        {10, 3, 0, 0, 4, {{0, 0}, {4, 1}, {8, 2}}},
        // y major.
        {0, 0, 3, 10, 4, {{0, 0}, {1, 4}, {2, 8}}},
        // q = 1, r = 1: the carry reaches 2 after the second cell, not 5.
        {0, 0, 5, 3, 2, {{0, 0}, {2, 1}, {4, 2}}},
        // q = 3, r = 6: the carry reaches 12 >= 10 before the third cell.
        {0, 0, 10, 9, 4, {{0, 0}, {4, 3}, {8, 7}}},
        // q = -3, r = -6 (the sign of dy * g): the carry reaches -12 <= -10.
        {0, 9, 10, 0, 4, {{0, 9}, {4, 6}, {8, 2}}},
        // The end point's cell is painted when the distance is a multiple
        // of g, and a cell is one grain square.
        {0, 0, 8, 0, 4, {{0, 0}, {4, 0}, {8, 0}}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << "(" << k.x1 << "," << k.y1 << ")-(" << k.x2 << ","
                                        << k.y2 << ") g " << k.g);
        Surface dest(20, 20), src(20, 20);
        dest.fillCoded(1);
        src.fillCoded(2);
        EffectContext c{};
        c.DestDC = dest.dc();
        c.X = kX, c.Y = kY, c.Width = 16, c.Height = 16;
        c.SourceDC = src.dc();
        c.SourceX = kSx, c.SourceY = kSy;
        c.Grain = k.g;
        c.RasterOp = SRCCOPY;
        paintCellLine(c, k.x1, k.y1, k.x2, k.y2);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const int ox = x - kX, oy = y - kY;
                bool inCell = false;
                for (const auto &cell : k.cells)
                    inCell |= ox >= cell[0] && ox < cell[0] + k.g && oy >= cell[1] &&
                              oy < cell[1] + k.g && ox < 16 && oy < 16;
                const Pixel want = inCell ? codedPixel(2, ox + kSx, oy + kSy) : codedPixel(1, x, y);
                ASSERT_EQ(dest.at(x, y), want) << "pixel " << x << "," << y;
            }
    }
}

// A cell that starts left of the rectangle is clamped to it: at x = -3 with
// g = 4 only column 0 is painted. A segment of length zero paints nothing.
TEST_F(CellLine, ClampsCellsAndIgnoresPoints) {
    Surface dest(10, 12), src(10, 12);
    dest.fillCoded(1);
    src.fillCoded(2);
    EffectContext c{};
    c.DestDC = dest.dc();
    c.Width = 10, c.Height = 12;
    c.SourceDC = src.dc();
    c.Grain = 4;
    c.RasterOp = SRCCOPY;
    paintCellLine(c, 5, 5, 5, 5);
    paintCellLine(c, -3, 0, -3, 4);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(dest.at(x, y), x == 0 && y < 8 ? codedPixel(2, x, y) : codedPixel(1, x, y))
                << "pixel " << x << "," << y;
}

// A segment 2^33 long whose visible part lies near offset 2^31: the walk
// starts at the first visible cell, with the minor coordinate the carry loop
// would have reached there (the slope (2^33 - 1) / 2^33 keeps every cell one
// row below the diagonal), and ends past the visible part.
TEST_F(CellLine, StartsAtTheFirstVisibleCellOfALongSegment) {
    Surface dest(30, 30), src(30, 30);
    dest.fillCoded(1);
    src.fillCoded(2);
    EffectContext c{};
    c.DestDC = dest.dc();
    c.X = -(INT32_MAX - 40), c.Y = -(INT32_MAX - 40);
    c.Width = INT32_MAX, c.Height = INT32_MAX;
    c.SourceDC = src.dc();
    c.SourceX = c.X, c.SourceY = c.Y;
    c.Grain = 1;
    c.RasterOp = SRCCOPY;
    const int64_t reach = int64_t(1) << 32;
    paintCellLine(c, -reach, -reach, reach, reach - 1);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(dest.at(x, y), y == x - 1 ? codedPixel(2, x, y) : codedPixel(1, x, y))
                << "pixel " << x << "," << y;
}

} // namespace
