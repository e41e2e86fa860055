// K_EfxTileRect: every destination pixel shows the tile pixel at its offset
// from the destination's corner modulo the tile size, with partial last rows
// and columns, huge destinations over a small DC, and the argument checks.
#include "fill_test.h"

#include <climits>

using namespace efxtest;

namespace {

class Tile : public EfxTest {};

// The source picture is coded with tag 2, the destination with tag 1.
// Pixel (x, y) inside `dest` shows the source pixel (tx + (x - left) mod tw,
// ty + (y - top) mod th); outside it keeps its own code.
std::string checkTiled(const Surface &d, const RECT &dest, int tx, int ty, int64_t tw, int64_t th) {
    for (int y = 0; y < d.height(); ++y)
        for (int x = 0; x < d.width(); ++x) {
            const bool in = x >= dest.left && x < dest.right && y >= dest.top && y < dest.bottom;
            Pixel want = codedPixel(1, x, y);
            if (in) {
                const int64_t ox = (int64_t(x) - dest.left) % tw, oy = (int64_t(y) - dest.top) % th;
                want = codedPixel(2, tx + int(ox), ty + int(oy));
            }
            if (d.at(x, y) != want) {
                const Decoded got = decodePixel(d.at(x, y));
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") shows tag " +
                       std::to_string(got.tag) + " at (" + std::to_string(got.x) + ", " +
                       std::to_string(got.y) + ")";
            }
        }
    return {};
}

TEST_F(Tile, RowsAndColumnsWithCutLastCopies) {
    Surface &d = surface(260, 130);
    Surface &src = surface(120, 70);
    src.fillCoded(2);
    struct Case {
        RECT dest;
        RECT tile;
    };
    const Case cases[] = {
        {{0, 0, 250, 120}, {0, 0, 100, 50}},   // rows 50, 50, 20; columns 100, 100, 50
        {{5, 3, 258, 127}, {7, 9, 107, 59}},   // offset on both sides
        {{1, 1, 9, 6}, {3, 4, 4, 5}},          // 1 x 1 tile
        {{0, 0, 260, 130}, {10, 20, 120, 70}}, // a tile reaching the source's far corner
        {{2, 2, 60, 40}, {0, 0, 120, 70}},     // a tile larger than the destination
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "dest " << c.dest.left << "," << c.dest.top << " tile "
                                        << c.tile.right - c.tile.left);
        d.fillCoded(1);
        ASSERT_EQ(K_EfxTileRect(d.dc(), &c.dest, src.dc(), &c.tile), EFX_OK);
        EXPECT_EQ(checkTiled(d, c.dest, c.tile.left, c.tile.top, c.tile.right - c.tile.left,
                             c.tile.bottom - c.tile.top),
                  "");
    }
}

// A destination given bottom-up covers the rows between its edges, and a
// tile given bottom-up is read from its upper edge: both as the same
// rectangles given top-down.
TEST_F(Tile, BottomUpRectanglesCoverTheirOwnRows) {
    Surface &d = surface(40, 30);
    Surface &src = surface(20, 20);
    src.fillCoded(2);
    const RECT dest{3, 25, 37, 4}, tile{2, 9, 9, 3};
    d.fillCoded(1);
    ASSERT_EQ(K_EfxTileRect(d.dc(), &dest, src.dc(), &tile), EFX_OK);
    EXPECT_EQ(checkTiled(d, RECT{3, 4, 37, 25}, 2, 3, 7, 6), "");
}

TEST_F(Tile, HugeDestinationOverASmallDc) {
    Surface &d = surface(64, 48);
    Surface &src = surface(8, 8);
    src.fillCoded(2);
    const RECT dests[] = {{-60000, -60000, 60000, 60000}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}};
    const RECT tiles[] = {{0, 0, 1, 1}, {1, 2, 4, 7}};
    for (const RECT &dest : dests)
        for (const RECT &tile : tiles) {
            d.fillCoded(1);
            ASSERT_EQ(K_EfxTileRect(d.dc(), &dest, src.dc(), &tile), EFX_OK);
            EXPECT_EQ(checkTiled(d, dest, tile.left, tile.top, tile.right - tile.left,
                                 tile.bottom - tile.top),
                      "")
                << dest.left;
        }
}

TEST_F(Tile, ChecksAndEmptyDestinations) {
    Surface &d = surface(10, 10);
    Surface &src = surface(10, 10);
    src.fillCoded(2);
    d.fillCoded(1);
    const auto before = d.pixels();
    const RECT dest{0, 0, 10, 10}, tile{0, 0, 4, 4};
    EXPECT_EQ(K_EfxTileRect(nullptr, &dest, src.dc(), &tile), EFX_ERR_BAD_ARGUMENT);
    EXPECT_EQ(K_EfxTileRect(d.dc(), nullptr, src.dc(), &tile), EFX_ERR_BAD_ARGUMENT);
    EXPECT_EQ(K_EfxTileRect(d.dc(), &dest, nullptr, &tile), EFX_ERR_BAD_ARGUMENT);
    EXPECT_EQ(K_EfxTileRect(d.dc(), &dest, src.dc(), nullptr), EFX_ERR_BAD_ARGUMENT);
    // Tiles that would never advance.
    for (RECT bad : {RECT{4, 0, 4, 4}, RECT{5, 0, 4, 4}, RECT{0, 3, 4, 3}, RECT{INT_MAX, 0, 0, 4}})
        EXPECT_EQ(K_EfxTileRect(d.dc(), &dest, src.dc(), &bad), EFX_ERR_BAD_ARGUMENT);
    // Empty destinations copy nothing.
    for (RECT empty : {RECT{3, 3, 3, 9}, RECT{3, 3, 9, 3}, RECT{9, 3, 3, 9}})
        EXPECT_EQ(K_EfxTileRect(d.dc(), &empty, src.dc(), &tile), EFX_OK);
    EXPECT_EQ(d.pixels(), before);
}

TEST_F(Tile, CallersClipIsKept) {
    Surface &d = surface(30, 20);
    Surface &src = surface(8, 8);
    src.fillCoded(2);
    d.fillCoded(1);
    const auto before = d.pixels();
    HRGN clip = CreateRectRgn(4, 5, 17, 13);
    SelectClipRgn(d.dc(), clip);
    const RECT dest{0, 0, 30, 20}, tile{0, 0, 5, 3};
    ASSERT_EQ(K_EfxTileRect(d.dc(), &dest, src.dc(), &tile), EFX_OK);
    EXPECT_EQ(outsideUnchanged(d, before, RECT{4, 5, 17, 13}), "");
    EXPECT_EQ(d.at(10, 7), codedPixel(2, 0, 1));
    SelectClipRgn(d.dc(), nullptr);
    DeleteObject(clip);
}

} // namespace
