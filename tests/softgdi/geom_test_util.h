// Helpers of the geometry tests (regions, pens, shapes, paths, palettes,
// blending): DIB canvases read back directly, pixel masks, a leak-checking
// fixture and a small seeded generator.
#pragma once

#include <softgdi/softgdi.h>
#include <softgdi/testing.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace geomtest {

// Every test must leave as many softgdi objects alive as it found.
class GeomTest : public ::testing::Test {
  protected:
    void SetUp() override { before_ = sg_live_objects(SG_KIND_COUNT); }
    void TearDown() override { EXPECT_EQ(sg_live_objects(SG_KIND_COUNT), before_); }

  private:
    long before_ = 0;
};

// A set of pixels of a w x h window at (ox, oy).
struct Mask {
    int w = 0, h = 0, ox = 0, oy = 0;
    std::vector<uint8_t> on;
    Mask() = default;
    Mask(int w_, int h_, int ox_ = 0, int oy_ = 0)
        : w(w_), h(h_), ox(ox_), oy(oy_), on(size_t(w_) * size_t(h_), 0) {}
    uint8_t &at(int x, int y) { return on[size_t(y - oy) * size_t(w) + size_t(x - ox)]; }
    uint8_t at(int x, int y) const { return on[size_t(y - oy) * size_t(w) + size_t(x - ox)]; }
    bool inside(int x, int y) const { return x >= ox && x < ox + w && y >= oy && y < oy + h; }
    bool get(int x, int y) const { return inside(x, y) && at(x, y) != 0; }
    long count() const {
        long n = 0;
        for (uint8_t v : on)
            n += v != 0;
        return n;
    }
    bool operator==(const Mask &o) const { return w == o.w && h == o.h && on == o.on; }
    // The first pixel where two masks differ, as "(x, y) a/b", or "".
    std::string firstDifference(const Mask &o) const {
        for (int y = oy; y < oy + h; ++y)
            for (int x = ox; x < ox + w; ++x)
                if ((at(x, y) != 0) != (o.at(x, y) != 0))
                    return "(" + std::to_string(x) + ", " + std::to_string(y) + ") " +
                           std::to_string(at(x, y)) + "/" + std::to_string(o.at(x, y));
        return "";
    }
    // Pixels of this mask set outside `o`.
    long countOutside(const Mask &o) const {
        long n = 0;
        for (int y = oy; y < oy + h; ++y)
            for (int x = ox; x < ox + w; ++x)
                n += at(x, y) && !o.get(x, y);
        return n;
    }
};

// A region's pixels inside a window, by PtInRegion.
inline Mask regionMask(HRGN region, int w, int h, int ox = 0, int oy = 0) {
    Mask m(w, h, ox, oy);
    for (int y = oy; y < oy + h; ++y)
        for (int x = ox; x < ox + w; ++x)
            m.at(x, y) = PtInRegion(region, x, y) ? 1 : 0;
    return m;
}

// A DIB section selected into a memory DC, read back from its bits; top-down
// unless bottomUp.
class Canvas {
  public:
    Canvas(int w, int h, int bpp = 32, COLORREF fill = RGB(255, 255, 255),
           const std::vector<RGBQUAD> &table = {}, bool bottomUp = false)
        : width_(w), height_(h), bpp_(bpp), bottomUp_(bottomUp) {
        std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
        auto *hdr = reinterpret_cast<BITMAPINFOHEADER *>(info.data());
        hdr->biSize = sizeof(BITMAPINFOHEADER);
        hdr->biWidth = w;
        hdr->biHeight = bottomUp ? h : -h;
        hdr->biPlanes = 1;
        hdr->biBitCount = WORD(bpp);
        hdr->biCompression = BI_RGB;
        std::vector<RGBQUAD> colors = table;
        if (bpp == 1 && colors.empty())
            colors = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
        if (bpp <= 8) {
            hdr->biClrUsed = DWORD(colors.size());
            std::memcpy(info.data() + sizeof(BITMAPINFOHEADER), colors.data(),
                        colors.size() * sizeof(RGBQUAD));
        }
        dc_ = CreateCompatibleDC(nullptr);
        void *bits = nullptr;
        bitmap_ = CreateDIBSection(dc_, reinterpret_cast<BITMAPINFO *>(info.data()), DIB_RGB_COLORS,
                                   &bits, nullptr, 0);
        bits_ = static_cast<uint8_t *>(bits);
        old_ = SelectObject(dc_, bitmap_);
        stride_ = ((size_t(w) * size_t(bpp) + 31) / 32) * 4;
        fill_ = fill;
        clear(fill);
    }
    ~Canvas() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;

    bool ok() const { return dc_ && bitmap_ && bits_; }
    HDC dc() const { return dc_; }
    int width() const { return width_; }
    int height() const { return height_; }
    uint8_t *bits() const { return bits_; }
    size_t stride() const { return stride_; }

    // The raw pixel: 0x00RRGGBB (24 bits), the whole word (32), the index (1, 8).
    uint32_t raw(int x, int y) const {
        const uint8_t *row = bits_ + size_t(bottomUp_ ? height_ - 1 - y : y) * stride_;
        switch (bpp_) {
        case 32: {
            uint32_t v;
            std::memcpy(&v, row + size_t(x) * 4, 4);
            return v;
        }
        case 24:
            return uint32_t(row[x * 3]) | uint32_t(row[x * 3 + 1]) << 8 |
                   uint32_t(row[x * 3 + 2]) << 16;
        case 8:
            return row[x];
        default:
            return (row[x / 8] >> (7 - x % 8)) & 1;
        }
    }
    void setRaw(int x, int y, uint32_t v) {
        uint8_t *row = bits_ + size_t(bottomUp_ ? height_ - 1 - y : y) * stride_;
        switch (bpp_) {
        case 32:
            std::memcpy(row + size_t(x) * 4, &v, 4);
            break;
        case 24:
            row[x * 3] = uint8_t(v);
            row[x * 3 + 1] = uint8_t(v >> 8);
            row[x * 3 + 2] = uint8_t(v >> 16);
            break;
        case 8:
            row[x] = uint8_t(v);
            break;
        default:
            row[x / 8] = uint8_t((row[x / 8] & ~(0x80 >> (x % 8))) | ((v & 1) << (7 - x % 8)));
            break;
        }
    }
    // The colour of a pixel of a 24- or 32-bit canvas.
    COLORREF color(int x, int y) const {
        uint32_t v = raw(x, y);
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    void clear(COLORREF c) {
        HBRUSH b = CreateSolidBrush(c);
        RECT all{0, 0, width_, height_};
        HRGN r = CreateRectRgnIndirect(&all);
        FillRgn(dc_, r, b);
        DeleteObject(r);
        DeleteObject(b);
    }
    // Pixels that are not the fill colour.
    Mask painted() const {
        Mask m(width_, height_);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                m.at(x, y) = color(x, y) != fill_ ? 1 : 0;
        return m;
    }
    Mask ofColor(COLORREF c) const {
        Mask m(width_, height_);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                m.at(x, y) = color(x, y) == c ? 1 : 0;
        return m;
    }

  private:
    int width_, height_, bpp_;
    bool bottomUp_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    uint8_t *bits_ = nullptr;
    size_t stride_ = 0;
    COLORREF fill_ = 0;
};

// A region's pixels as FillRgn renders them into a 1-bit mask: a black brush
// on a white monochrome DIB (the canvas origin at (ox, oy) of the region).
inline Mask renderedMask(HRGN region, int w, int h, int ox = 0, int oy = 0) {
    Canvas mono(w, h, 1, RGB(255, 255, 255));
    HRGN moved = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(moved, region, nullptr, RGN_COPY);
    OffsetRgn(moved, -ox, -oy);
    FillRgn(mono.dc(), moved, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    DeleteObject(moved);
    Mask m(w, h, ox, oy);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            m.at(x + ox, y + oy) = mono.raw(x, y) == 0 ? 1 : 0;
    return m;
}

// Selects an object for the lifetime of the guard, deleting it afterwards
// when owned.
class Selected {
  public:
    Selected(HDC dc, HGDIOBJ obj, bool owned = true) : dc_(dc), obj_(obj), owned_(owned) {
        old_ = SelectObject(dc, obj);
    }
    ~Selected() {
        SelectObject(dc_, old_);
        if (owned_)
            DeleteObject(obj_);
    }
    Selected(const Selected &) = delete;
    Selected &operator=(const Selected &) = delete;

  private:
    HDC dc_;
    HGDIOBJ obj_, old_;
    bool owned_;
};

inline HGDIOBJ stock(int i) {
    return GetStockObject(i);
}

using Triangle = std::array<POINT, 3>;

// Triangles that tile the rectangle (0, 0)-(w, h): for an even seed a grid
// of jittered points split along random diagonals, for an odd seed a fan
// from an inner hub to points all around the border.
inline std::vector<Triangle> triangleTiling(int seed, int w, int h) {
    std::mt19937 rng{unsigned(seed)};
    std::vector<Triangle> tris;
    if (seed % 2 == 0) {
        const int cols = 5, rows = 4;
        std::vector<POINT> grid;
        for (int j = 0; j <= rows; ++j)
            for (int i = 0; i <= cols; ++i) {
                int jx = (i == 0 || i == cols) ? 0 : int(rng() % 9) - 4;
                int jy = (j == 0 || j == rows) ? 0 : int(rng() % 9) - 4;
                grid.push_back(POINT{i * w / cols + jx, j * h / rows + jy});
            }
        auto at = [&](int i, int j) { return grid[size_t(j * (cols + 1) + i)]; };
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < cols; ++i) {
                if (rng() & 1) {
                    tris.push_back({at(i, j), at(i + 1, j), at(i, j + 1)});
                    tris.push_back({at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
                } else {
                    tris.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
                    tris.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
                }
            }
        return tris;
    }
    const POINT hub{1 + int(rng() % unsigned(w - 2)), 1 + int(rng() % unsigned(h - 2))};
    std::vector<POINT> border;
    auto edge = [&](POINT from, POINT to, int count) {
        border.push_back(from);
        std::vector<int> steps;
        for (int k = 0; k < count; ++k)
            steps.push_back(1 + int(rng() % 97));
        std::sort(steps.begin(), steps.end());
        for (int k : steps)
            border.push_back(
                POINT{from.x + (to.x - from.x) * k / 98, from.y + (to.y - from.y) * k / 98});
    };
    edge({0, 0}, {w, 0}, 4);
    edge({w, 0}, {w, h}, 3);
    edge({w, h}, {0, h}, 4);
    edge({0, h}, {0, 0}, 3);
    for (size_t i = 0; i < border.size(); ++i)
        tris.push_back({hub, border[i], border[(i + 1) % border.size()]});
    return tris;
}

} // namespace geomtest
