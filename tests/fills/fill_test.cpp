/*
 * Gives the fill and frame tests two kinds of evidence: what a call did to a DC, and which colour
 * a gradient pixel should have. For the first, a DcState built before a call is asked afterwards
 * for its differences, while outsideUnchanged compares pixels with an earlier copy. For the
 * second, modelBand finds the topmost band at a pixel by integer geometry alone, and modelColour
 * turns that band's index into a colour.
 */
#include "fill_test.h"

#include <algorithm>

namespace efxtest {

DcState::DcState(HDC dc) {
    bkMode = GetBkMode(dc);
    bkColor = GetBkColor(dc);
    textColor = GetTextColor(dc);
    GetBrushOrgEx(dc, &brushOrigin);
    brush = GetCurrentObject(dc, OBJ_BRUSH);
    pen = GetCurrentObject(dc, OBJ_PEN);
    // GetClipRgn copies into a region that must already exist, so an empty one is created first.
    // It returns 1 only when the DC has a clip region.
    clip = CreateRectRgn(0, 0, 0, 0);
    hasClip = GetClipRgn(dc, clip) == 1;
}

DcState::~DcState() {
    DeleteObject(clip);
}

std::string DcState::differences(HDC dc) const {
    std::string out;
    if (GetBkMode(dc) != bkMode)
        out += " background mode;";
    if (GetBkColor(dc) != bkColor)
        out += " background colour;";
    if (GetTextColor(dc) != textColor)
        out += " text colour;";
    POINT origin{};
    GetBrushOrgEx(dc, &origin);
    if (origin.x != brushOrigin.x || origin.y != brushOrigin.y)
        out += " brush origin;";
    if (GetCurrentObject(dc, OBJ_BRUSH) != brush)
        out += " brush;";
    if (GetCurrentObject(dc, OBJ_PEN) != pen)
        out += " pen;";
    HRGN now = CreateRectRgn(0, 0, 0, 0);
    const bool clipped = GetClipRgn(dc, now) == 1;
    // Regions are compared by shape, because the two copies have different handles. With no clip
    // either then or now, the shapes are not compared.
    if (clipped != hasClip || (clipped && !EqualRgn(now, clip)))
        out += " clip region;";
    DeleteObject(now);
    return out;
}

std::vector<Pixel> snapshot(const Surface &s) {
    return s.pixels();
}

namespace {

bool swaps(uint32_t code) {
    return (code >= 1000 && code <= 1015 && (code & 1)) || (code >= 2004 && code <= 2007) ||
           code == 3001 || code == 4001;
}

bool inBox(int64_t c, int64_t r, int64_t x, int64_t y, int64_t w, int64_t h) {
    return c >= x && c < x + w && r >= y && r < y + h;
}

// Tells whether band i covers column c, row r, both counted from the rectangle's corner. Edges
// come from W * i / N, not a repeated step, so rounding leaves no gaps: W 10 and N 4 give 0, 2, 5,
// 7, 10.
bool inBand(uint32_t code, int64_t W, int64_t H, int64_t N, int64_t i, int64_t c, int64_t r) {
    switch (code) {
    case 1000:
    case 1001:
        return c >= W * i / N && c < W * (i + 1) / N;
    case 1002:
    case 1003:
        return r >= H * i / N && r < H * (i + 1) / N;
    case 1004:
    case 1005:
    case 1006:
    case 1007: {
        const int64_t a = (W + H) * i / (2 * N);
        // Doubling both start and size keeps the diagonals even: W 6, H 4, N 5, i 1 give a = 1, b
        // = 2, so sums 2 and 3.
        const int64_t b = ((W + H) * (i + 1) / (2 * N) - a) * 2;
        const int64_t col = (code == 1005 || code == 1006) ? W - 1 - c : c;
        return col + r >= 2 * a && col + r < 2 * a + b;
    }
    case 1008:
    case 1009: {
        const int64_t x = W * i / (2 * N);
        return c >= x && c < W - x;
    }
    case 1010:
    case 1011: {
        const int64_t y = H * i / (2 * N);
        return r >= y && r < H - y;
    }
    case 1012:
    case 1013:
    case 1014:
    case 1015: {
        // Stripes from one corner and their point mirror from the opposite.
        const int64_t a = (W + H) * i / (2 * N);
        const int64_t b = (W + H) * (i + 1) / (2 * N) - a;
        const int64_t col = code >= 1014 ? W - 1 - c : c;
        const int64_t fromNear = col + r, fromFar = (W - 1 - col) + (H - 1 - r);
        return (fromNear >= a && fromNear < a + b) || (fromFar >= a && fromFar < a + b);
    }
    case 3000:
    case 3001: {
        const int64_t x = W * i / (2 * N), y = H * i / (2 * N);
        return inBox(c, r, x, y, W - 2 * x, H - 2 * y);
    }
    default:
        break;
    }
    // 2000-2007: an L of a horizontal and a vertical leg.
    const int64_t xs = W * i / N, xw = W * (i + 1) / N - xs;
    const int64_t ys = H * i / N, yh = H * (i + 1) / N - ys;
    // Each leg reaches back to the preceding band's start. For code 2000 with W = H = 10, N = 5, i
    // = 2, px is 2: rows 4-5 span columns 0-7, overwriting part of band 1.
    const int64_t px = i ? W * (i - 1) / N : 0, py = i ? H * (i - 1) / N : 0;
    switch ((code - 2000) % 4) {
    case 0:
        return inBox(c, r, 0, H - ys - yh, W - px, yh) || inBox(c, r, W - xs - xw, 0, xw, H - py);
    case 1:
        return inBox(c, r, 0, ys, W - px, yh) || inBox(c, r, W - xs - xw, py, xw, H);
    case 2:
        return inBox(c, r, px, H - ys - yh, W, yh) || inBox(c, r, xs, 0, xw, H - py);
    default:
        return inBox(c, r, px, ys, W, yh) || inBox(c, r, xs, py, xw, H);
    }
}

} // namespace

int64_t modelBand(uint32_t code, int64_t W, int64_t H, int64_t N, int64_t c, int64_t r) {
    // Bands overlap and later ones lie on top, so the search runs downwards and its first hit is
    // the visible band.
    for (int64_t i = N - 1; i >= 0; --i) {
        if (inBand(code, W, H, N, i, c, r))
            return i;
    }
    return -1;
}

COLORREF modelColour(uint32_t code, COLORREF start, COLORREF end, int64_t i, int64_t N) {
    if (swaps(code))
        std::swap(start, end);
    auto ch = [&](int shift) {
        // Signed values let a channel fall. From 10 to 0 with N = 4, band 1 gets 10 - 3 = 7, as
        // division truncates towards zero. N must be at least 2.
        const int64_t s = (start >> shift) & 0xFF, e = (end >> shift) & 0xFF;
        return int(s + (e - s) * i / (N - 1));
    };
    return RGB(ch(0), ch(8), ch(16));
}

std::string outsideUnchanged(const Surface &s, const std::vector<Pixel> &before,
                             const RECT &inside) {
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x) {
            const bool in =
                x >= inside.left && x < inside.right && y >= inside.top && y < inside.bottom;
            // The copy is indexed row by row with this surface's width, so it must come from a
            // surface of the same size.
            if (!in && s.at(x, y) != before[size_t(y) * size_t(s.width()) + size_t(x)])
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                       ") outside the area changed";
        }
    }
    return {};
}

} // namespace efxtest
