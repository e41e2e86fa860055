// Three-dimensional text tests: the exports with named arguments, fonts, and
// pictures compared as pixel sets. Glyph shapes differ between softgdi and
// the system's GDI, so the tests compare the library's pictures with what
// plain GDI text calls paint on the same system, never with stored pixels.
#pragma once

#include <support/leak_check.h>

#include <efx/efx.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace efxtest {

constexpr COLORREF kFace = RGB(20, 40, 200);
constexpr COLORREF kHighlight = RGB(250, 220, 40);
constexpr COLORREF kShadow = RGB(30, 160, 30);
constexpr Pixel kPaper = 0x00F0E8D8;

// The surface value of a colour (0x00RRGGBB).
inline Pixel pixelOf(COLORREF c) {
    return (Pixel(GetRValue(c)) << 16) | (Pixel(GetGValue(c)) << 8) | Pixel(GetBValue(c));
}

// A font of `height` pixels (character height), without anti-aliasing so
// that a one-bit mask and a colour drawing cover the same pixels everywhere.
class TestFont {
  public:
    explicit TestFont(int height, int escapement = 0, bool bold = true) {
        LOGFONTW lf;
        std::memset(&lf, 0, sizeof lf);
        lf.lfHeight = -height;
        lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
        lf.lfEscapement = escapement;
        lf.lfOrientation = escapement;
        lf.lfQuality = NONANTIALIASED_QUALITY;
        const WCHAR face[] = WTEXT("DejaVu Sans");
        std::memcpy(lf.lfFaceName, face, sizeof face);
        font_ = CreateFontIndirectW(&lf);
    }
    ~TestFont() { DeleteObject(font_); }
    TestFont(const TestFont &) = delete;
    TestFont &operator=(const TestFont &) = delete;
    HFONT get() const { return font_; }

  private:
    HFONT font_;
};

struct TextArgs {
    HDC dc = nullptr;
    const WCHAR *text = WTEXT("Hello");
    RECT rect{0, 0, 0, 0};
    int angle = 0;
    DWORD style = 0;
    int dx = 0, dy = 0;
    COLORREF face = kFace, highlight = kHighlight, shadow = kShadow;
    HFONT font = nullptr;
    HDC texture = nullptr;

    int draw() const {
        return K_EfxDraw3dText(dc, text, &rect, style, dx, dy, face, highlight, shadow, font,
                               texture);
    }
    int drawRotated() const {
        return K_EfxDrawRotated3dText(dc, text, &rect, angle, style, dx, dy, face, highlight,
                                      shadow, font, texture);
    }
};

// What a DC holds that the text exports touch, to compare before and after.
struct TextDcSnapshot {
    COLORREF text, background;
    int bkMode;
    UINT align;
    HGDIOBJ font;
    explicit TextDcSnapshot(HDC dc)
        : text(GetTextColor(dc)), background(GetBkColor(dc)), bkMode(GetBkMode(dc)),
          align(GetTextAlign(dc)), font(GetCurrentObject(dc, OBJ_FONT)) {}
    bool operator==(const TextDcSnapshot &o) const {
        return text == o.text && background == o.background && bkMode == o.bkMode &&
               align == o.align && font == o.font;
    }
};

// DrawText of `text` in `colour` with `font`, transparent, as one copy of
// three-dimensional text is drawn.
inline void drawTextCopy(HDC dc, HFONT font, const WCHAR *text, RECT r, UINT format,
                         COLORREF colour) {
    HGDIOBJ kept = SelectObject(dc, font);
    const int mode = SetBkMode(dc, TRANSPARENT);
    const COLORREF was = SetTextColor(dc, colour);
    DrawTextW(dc, text, -1, &r, format);
    SetTextColor(dc, was);
    SetBkMode(dc, mode);
    SelectObject(dc, kept);
}

// The height DrawText measures for `text` in a rectangle `r`.
inline int measuredHeight(HDC dc, HFONT font, const WCHAR *text, RECT r, UINT format) {
    HGDIOBJ kept = SelectObject(dc, font);
    DrawTextW(dc, text, -1, &r, format | DT_CALCRECT);
    SelectObject(dc, kept);
    return r.bottom - r.top;
}

// "" when the pictures are equal, else how they differ.
inline std::string pictureDiff(const std::vector<Pixel> &got, const std::vector<Pixel> &want,
                               int width) {
    if (got.size() != want.size())
        return "sizes differ";
    size_t n = 0, first = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i] != want[i] && n++ == 0)
            first = i;
    }
    if (n == 0)
        return "";
    char buf[160];
    std::snprintf(buf, sizeof buf, "%zu pixels differ, first at (%d, %d): %06X, expected %06X", n,
                  int(first % size_t(width)), int(first / size_t(width)), unsigned(got[first]),
                  unsigned(want[first]));
    return buf;
}

// The pixels of one colour, as a set of points.
struct PixelSet {
    int width = 0, height = 0;
    std::vector<bool> on;
    int count = 0;
    bool has(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height && on[size_t(y) * width + x];
    }
    // Bounding box of the set; empty when the set is.
    RECT bounds() const {
        RECT r{width, height, 0, 0};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (has(x, y)) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        return r;
    }
    void centroid(double &cx, double &cy) const {
        double sx = 0, sy = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (has(x, y)) {
                    sx += x;
                    sy += y;
                }
        cx = count ? sx / count : 0;
        cy = count ? sy / count : 0;
    }
};

template <class Pred> PixelSet pixelsWhere(const Surface &s, Pred pred) {
    PixelSet set;
    set.width = s.width();
    set.height = s.height();
    set.on.assign(size_t(s.width()) * s.height(), false);
    const std::vector<Pixel> px = s.pixels();
    for (size_t i = 0; i < px.size(); ++i) {
        if (pred(px[i])) {
            set.on[i] = true;
            ++set.count;
        }
    }
    return set;
}

inline PixelSet pixelsOf(const Surface &s, Pixel p) {
    return pixelsWhere(s, [p](Pixel q) { return q == p; });
}

// True when b is a moved by exactly (dx, dy).
inline bool sameShapeMoved(const PixelSet &a, const PixelSet &b, int dx, int dy) {
    if (a.count != b.count)
        return false;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.has(x, y) && !b.has(x + dx, y + dy))
                return false;
    return true;
}

} // namespace efxtest
