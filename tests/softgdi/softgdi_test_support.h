// The one support header of softgdi's tests: canvases (a DIB section in a
// memory DC, read back from its bits), pixel sets of two kinds (a Mask over
// a window, Ink as a set of points), a fixture that checks no object leaks,
// a naive per-bit ROP3 evaluator, selection guards, fonts and a seeded
// triangle tiling.
#pragma once

#include <platform/dib_surface.h>
#include <softgdi/softgdi.h>
#include <softgdi/testing.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sgtest {

constexpr COLORREF kWhite = RGB(255, 255, 255);

// Every test leaves as many live objects of every kind as it found, and the
// generic-path switch off.
class SoftgdiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int k = 0; k < SG_KIND_COUNT; ++k)
            before_[k] = sg_live_objects(k);
    }
    void TearDown() override {
        sg_use_generic_paths(FALSE);
        for (int k = 0; k < SG_KIND_COUNT; ++k)
            EXPECT_EQ(sg_live_objects(k), before_[k]) << "objects of kind " << k << " leaked";
    }

  private:
    long before_[SG_KIND_COUNT] = {};
};

inline uint32_t maskOf(int bpp) {
    return bpp == 32 ? 0xFFFFFFFFu : bpp == 24 ? 0xFFFFFFu : bpp == 8 ? 0xFFu : 1u;
}

// The ROP byte as a truth table, one bit of the pixel at a time.
inline uint32_t naiveRop(unsigned rop, uint32_t p, uint32_t s, uint32_t d, int bpp) {
    uint32_t r = 0;
    const int bits = bpp == 1 ? 1 : bpp;
    for (int b = 0; b < bits; ++b) {
        unsigned index = (((p >> b) & 1) << 2) | (((s >> b) & 1) << 1) | ((d >> b) & 1);
        r |= uint32_t((rop >> index) & 1) << b;
    }
    return r;
}

// An 8-bit colour table whose entries are all different (red = index).
inline const RGBQUAD *distinctTable() {
    static RGBQUAD table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = RGBQUAD{BYTE((i * 7 + 3) & 0xFF), BYTE(255 - i), BYTE(i), 0};
    return table;
}
inline COLORREF tableColor(int index) {
    const RGBQUAD &q = distinctTable()[index];
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// A pixel as 0x00RRGGBB in a 24/32-bit DIB.
inline uint32_t rgbRaw(COLORREF c) {
    return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}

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

// A set of pixels as points (x, y), for sets that are moved about and
// joined (the ink of text).
using Point = std::pair<int, int>;
using Ink = std::set<Point>;

// The pixels of a mask as points.
inline Ink pointsOf(const Mask &m) {
    Ink out;
    for (int y = m.oy; y < m.oy + m.h; ++y)
        for (int x = m.ox; x < m.ox + m.w; ++x)
            if (m.at(x, y))
                out.insert({x, y});
    return out;
}

// How a canvas is made beyond its size and depth.
struct Paper {
    // Painted over the whole canvas when it is made, and by clear(); without
    // it the bits stay as the bitmap was made (all zero).
    std::optional<COLORREF> fill{};
    // The colour table of 1 and 8 bits per pixel; black and white at 1 bit
    // and distinctTable() at 8 when empty.
    std::vector<RGBQUAD> table{};
    bool bottomUp = false;
    // A device bitmap of CreateBitmap (WORD-aligned rows, black and white
    // at 1 bit) in place of the DIB section.
    bool deviceBitmap = false;
};

// A bitmap of `bpp` bits per pixel selected into its own memory DC, its
// pixels read and written directly. By default a top-down DIB section
// (DibSurface).
class Canvas {
  public:
    Canvas(int width, int height, int bpp = 32, const Paper &paper = {})
        : width_(width), height_(height), bpp_(bpp), paper_(paper.fill.value_or(RGB(0, 0, 0))) {
        if (paper.deviceBitmap) {
            dc_ = CreateCompatibleDC(nullptr);
            device_ = CreateBitmap(width, height, 1, UINT(bpp), nullptr);
            if (dc_ && device_)
                previous_ = SelectObject(dc_, device_);
        } else {
            const RGBQUAD *table = paper.table.data();
            size_t count = paper.table.size();
            if (count == 0 && bpp == 8)
                table = distinctTable(), count = 256;
            dib_.emplace(width, height, bpp, table, count, paper.bottomUp);
            dc_ = dib_->dc();
        }
        if (paper.fill && ok())
            clear(*paper.fill);
    }
    ~Canvas() {
        if (!dib_) {
            if (previous_)
                SelectObject(dc_, previous_);
            if (device_)
                DeleteObject(device_);
            if (dc_)
                DeleteDC(dc_);
        }
    }
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;

    bool ok() const { return dib_ ? dib_->ok() : previous_ != nullptr; }
    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return dib_ ? dib_->bitmap() : device_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int bpp() const { return bpp_; }
    // Row y of a DIB section's picture (0 the top one); null for a device
    // bitmap, whose bits are copies.
    uint8_t *row(int y) const { return dib_ ? dib_->row(y) : nullptr; }

    // The stored pixel value (DibSurface::raw): the index at 1 and 8 bits,
    // 0x00RRGGBB at 24, the whole word at 32.
    uint32_t raw(int x, int y) const {
        if (dib_)
            return dib_->raw(x, y);
        const std::vector<uint8_t> bits = deviceBits();
        return DibSurface::rawIn(bits.data() + size_t(y) * deviceStride(), x, bpp_);
    }
    void setRaw(int x, int y, uint32_t v) {
        if (dib_)
            return dib_->setRaw(x, y, v);
        std::vector<uint8_t> bits = deviceBits();
        DibSurface::setRawIn(bits.data() + size_t(y) * deviceStride(), x, bpp_, v);
        SetBitmapBits(device_, LONG(bits.size()), bits.data());
    }
    // Every stored value, rows top first.
    std::vector<uint32_t> pixels() const {
        std::vector<uint32_t> out;
        out.reserve(size_t(width_) * size_t(height_));
        const std::vector<uint8_t> bits = dib_ ? std::vector<uint8_t>() : deviceBits();
        for (int y = 0; y < height_; ++y) {
            const uint8_t *row = dib_ ? dib_->row(y) : bits.data() + size_t(y) * deviceStride();
            for (int x = 0; x < width_; ++x)
                out.push_back(DibSurface::rawIn(row, x, bpp_));
        }
        return out;
    }
    void setPixels(const std::vector<uint32_t> &px) {
        size_t i = 0;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                setRaw(x, y, px[i++]);
    }
    void fill(uint32_t v) { setPixels(std::vector<uint32_t>(size_t(width_) * size_t(height_), v)); }
    void randomize(std::mt19937 &rng) {
        std::vector<uint32_t> px(size_t(width_) * size_t(height_));
        for (uint32_t &p : px)
            p = uint32_t(rng()) & maskOf(bpp_);
        setPixels(px);
    }

    // The colour of a pixel: its table entry at 1 and 8 bits (black and
    // white in a monochrome device bitmap), its bits above.
    COLORREF color(int x, int y) const { return colorOf(raw(x, y)); }
    // Paints the whole canvas with a solid brush.
    void clear(COLORREF c) {
        HBRUSH b = CreateSolidBrush(c);
        RECT all{0, 0, width_, height_};
        HRGN r = CreateRectRgnIndirect(&all);
        FillRgn(dc_, r, b);
        DeleteObject(r);
        DeleteObject(b);
    }
    // Paints it with the paper's fill (black for a canvas made without one).
    void clear() { clear(paper_); }
    // Pixels that are not the paper's fill.
    Mask painted() const {
        return where([&](COLORREF c) { return c != paper_; });
    }
    Mask ofColor(COLORREF want) const {
        return where([&](COLORREF c) { return c == want; });
    }
    // The painted pixels as points.
    Ink ink() const { return pointsOf(painted()); }

  private:
    size_t deviceStride() const { return ((size_t(width_) * size_t(bpp_) + 15) / 16) * 2; }
    std::vector<uint8_t> deviceBits() const {
        std::vector<uint8_t> bits(deviceStride() * size_t(height_));
        GetBitmapBits(device_, LONG(bits.size()), bits.data());
        return bits;
    }
    COLORREF colorOf(uint32_t v) const {
        if (bpp_ > 8)
            return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
        if (!dib_)
            return v ? kWhite : RGB(0, 0, 0);
        RGBQUAD q{};
        GetDIBColorTable(dc_, UINT(v), 1, &q);
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    template <class Keep> Mask where(Keep keep) const {
        const std::vector<uint32_t> px = pixels();
        Mask m(width_, height_);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                m.at(x, y) = keep(colorOf(px[size_t(y) * size_t(width_) + size_t(x)])) ? 1 : 0;
        return m;
    }

    int width_, height_, bpp_;
    COLORREF paper_;
    std::optional<DibSurface> dib_;
    HDC dc_ = nullptr;
    HBITMAP device_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

// A region's pixels as FillRgn renders them into a 1-bit mask: a black brush
// on a white monochrome DIB (the canvas origin at (ox, oy) of the region).
inline Mask renderedMask(HRGN region, int w, int h, int ox = 0, int oy = 0) {
    Canvas mono(w, h, 1, {.fill = kWhite});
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

inline HGDIOBJ stock(int i) {
    return GetStockObject(i);
}

inline LOGFONTW logfont(int height, const char16_t *face = u"DejaVu Sans", int escapement = 0,
                        int weight = FW_NORMAL, bool italic = false) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfEscapement = escapement;
    lf.lfOrientation = escapement;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    for (int i = 0; face && face[i] && i < LF_FACESIZE - 1; ++i)
        lf.lfFaceName[i] = face[i];
    return lf;
}

// Selects an object for the lifetime of the guard (a null one is not
// selected), deleting it afterwards when owned.
class Selected {
  public:
    Selected(HDC dc, HGDIOBJ obj, bool owned = true) : dc_(dc), obj_(obj), owned_(owned) {
        if (obj_)
            old_ = SelectObject(dc, obj);
    }
    // A font made from `lf`, selected and owned.
    Selected(HDC dc, const LOGFONTW &lf) : Selected(dc, CreateFontIndirectW(&lf)) {}
    ~Selected() {
        if (!obj_)
            return;
        SelectObject(dc_, old_);
        if (owned_)
            DeleteObject(obj_);
    }
    Selected(const Selected &) = delete;
    Selected &operator=(const Selected &) = delete;
    HGDIOBJ get() const { return obj_; }

  private:
    HDC dc_;
    HGDIOBJ obj_, old_ = nullptr;
    bool owned_;
};

inline Ink shifted(const Ink &ink, int dx, int dy) {
    Ink out;
    for (auto [x, y] : ink)
        out.insert({x + dx, y + dy});
    return out;
}

inline Ink united(Ink a, const Ink &b) {
    a.insert(b.begin(), b.end());
    return a;
}

inline Ink insideRect(const Ink &ink, const RECT &rc) {
    Ink out;
    for (auto [x, y] : ink)
        if (x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom)
            out.insert({x, y});
    return out;
}

inline RECT boundsOf(const Ink &ink) {
    RECT rc{0, 0, 0, 0};
    bool first = true;
    for (auto [x, y] : ink) {
        if (first) {
            rc = RECT{x, y, x + 1, y + 1};
            first = false;
        }
        rc.left = std::min<LONG>(rc.left, x);
        rc.top = std::min<LONG>(rc.top, y);
        rc.right = std::max<LONG>(rc.right, x + 1);
        rc.bottom = std::max<LONG>(rc.bottom, y + 1);
    }
    return rc;
}

inline SIZE extentOf(HDC dc, const std::u16string &s) {
    SIZE size{-1, -1};
    GetTextExtentPoint32W(dc, s.c_str(), int(s.size()), &size);
    return size;
}

inline TEXTMETRICW metricsOf(HDC dc) {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    return tm;
}

// The ink of one TextOutW on a cleared canvas (the canvas is cleared again
// afterwards).
inline Ink textOutInk(Canvas &canvas, int x, int y, const std::u16string &s) {
    canvas.clear();
    TextOutW(canvas.dc(), x, y, s.c_str(), int(s.size()));
    Ink ink = canvas.ink();
    canvas.clear();
    return ink;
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

} // namespace sgtest
