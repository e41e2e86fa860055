// Fixtures of the text tests: white canvases in memory DCs whose ink (every
// pixel that is no longer white) the tests compare as sets, and fonts
// selected for the length of a scope.
#pragma once

#include <softgdi/softgdi.h>
#include <softgdi/testing.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace texttest {

using Point = std::pair<int, int>; // (x, y)
using Ink = std::set<Point>;

// A memory DC holding a white bitmap: 32 bpp (a top-down DIB section) or
// 1 bpp (a monochrome bitmap).
class Canvas {
  public:
    Canvas(int width, int height, int bitsPerPixel = 32)
        : w_(width), h_(height), bpp_(bitsPerPixel) {
        dc_ = CreateCompatibleDC(nullptr);
        if (bpp_ == 1) {
            bitmap_ = CreateBitmap(width, height, 1, 1, nullptr);
        } else {
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            info.bmiHeader.biWidth = width;
            info.bmiHeader.biHeight = -height;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            void *bits = nullptr;
            bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
            bits_ = static_cast<uint32_t *>(bits);
        }
        previous_ = SelectObject(dc_, bitmap_);
        clear();
    }
    ~Canvas() {
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;

    HDC dc() const { return dc_; }
    int width() const { return w_; }
    int height() const { return h_; }
    bool ready() const { return dc_ && bitmap_ && previous_ && (bpp_ == 1 || bits_); }

    void clear() { PatBlt(dc_, 0, 0, w_, h_, WHITENESS); }
    // 0x00RRGGBB of a 32-bpp canvas.
    uint32_t pixel(int x, int y) const {
        return bits_[size_t(y) * size_t(w_) + size_t(x)] & 0xFFFFFF;
    }

    // Every pixel that is not white.
    Ink ink() const {
        Ink out;
        if (bpp_ == 1) {
            const size_t stride = size_t((w_ + 15) / 16) * 2; // WORD-aligned rows
            std::vector<uint8_t> bits(stride * size_t(h_));
            GetBitmapBits(bitmap_, LONG(bits.size()), bits.data());
            for (int y = 0; y < h_; ++y)
                for (int x = 0; x < w_; ++x)
                    if (!(bits[size_t(y) * stride + size_t(x / 8)] & (0x80 >> (x % 8))))
                        out.insert({x, y});
        } else {
            for (int y = 0; y < h_; ++y)
                for (int x = 0; x < w_; ++x)
                    if (pixel(x, y) != 0xFFFFFF)
                        out.insert({x, y});
        }
        return out;
    }

  private:
    int w_, h_, bpp_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    uint32_t *bits_ = nullptr;
};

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

// A font made from a LOGFONTW and selected into a DC until the scope ends.
class SelectedFont {
  public:
    SelectedFont(HDC dc, const LOGFONTW &lf) : dc_(dc), font_(CreateFontIndirectW(&lf)) {
        if (font_)
            previous_ = SelectObject(dc_, font_);
    }
    ~SelectedFont() {
        if (font_) {
            SelectObject(dc_, previous_);
            DeleteObject(font_);
        }
    }
    SelectedFont(const SelectedFont &) = delete;
    SelectedFont &operator=(const SelectedFont &) = delete;
    HFONT get() const { return font_; }

  private:
    HDC dc_;
    HFONT font_;
    HGDIOBJ previous_ = nullptr;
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

// Checks that no softgdi object outlives a test.
class TextTest : public ::testing::Test {
  protected:
    void SetUp() override { live_ = sg_live_objects(SG_KIND_COUNT); }
    void TearDown() override {
        EXPECT_EQ(sg_live_objects(SG_KIND_COUNT), live_) << "objects leaked";
    }

  private:
    long live_ = 0;
};

} // namespace texttest
