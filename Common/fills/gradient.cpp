// Gradient fills: flat bands of colours interpolated between a start and an
// end colour, in stripes, diagonals, bars, L-shaped corner bands, concentric
// rectangles or ellipses, or the sectors of a conic sweep.
//
// Band geometry is formed in 64 bits (W x i overflows 32 bits on large
// rectangles), and only what meets the visible part of the area is painted:
// a diagonal band is one PatBlt per row, so rows outside the clip box are
// skipped, and pieces are cut to the clip box before they reach GDI. The
// pixels are those of painting every piece whole through the clip.
#include "fills.h"

#include <algorithm>
#include <cmath>

namespace efx {
namespace {

constexpr double kPi = 3.1415926535;

struct POINT64 {
    int64_t x, y;
};

struct Gradient {
    HDC dc;
    Box64 area;    // the rectangle, in DC coordinates
    Box64 visible; // the part of it the DC shows
    int64_t W, H;  // its size
    int64_t N;     // bands
    uint32_t code;
    double phi0;
};

int32_t channel(COLORREF s, COLORREF e, int shift, int64_t i, int64_t n) {
    const int32_t sv = int32_t((s >> shift) & 0xFF);
    const int32_t ev = int32_t((e >> shift) & 0xFF);
    return sv + int32_t(((ev - sv) * i) / (n - 1));
}

COLORREF bandColour(COLORREF s, COLORREF e, int64_t i, int64_t n) {
    return RGB(channel(s, e, 0, i, n), channel(s, e, 8, i, n), channel(s, e, 16, i, n));
}

bool swapsColours(uint32_t code) {
    return (code >= 1000 && code <= 1015 && (code & 1)) || (code >= 2004 && code <= 2007) ||
           code == 3001 || code == 4001;
}

// PatBlt at (x, y) relative to the rectangle's corner.
void bar(const Gradient &g, int64_t x, int64_t y, int64_t w, int64_t h) {
    patBltWithin(g.dc, g.visible, g.area.left + x, g.area.top + y, w, h, PATCOPY);
}

// Rows [first, last) of the rectangle cut to the visible rows.
void visibleRows(const Gradient &g, int64_t &first, int64_t &last) {
    first = std::max(first, g.visible.top - g.area.top);
    last = std::min(last, g.visible.bottom - g.area.top);
}

// Diagonal bands: band i holds the pixels with start <= column + row <
// start + b (mirrored: W - 1 - column), one PatBlt per row; `twin` adds the
// point-mirrored row of the double diagonals.
void diagonalBand(const Gradient &g, int64_t start, int64_t b, bool mirrored, bool twin) {
    const int64_t W = g.W, H = g.H;
    const int64_t r0 = std::max<int64_t>(0, start - (W - 1));
    const int64_t r1 = std::min<int64_t>(H, start + b);
    auto segment = [&](int64_t r, int64_t &xs, int64_t &len) {
        xs = std::max<int64_t>(start - r, 0);
        const int64_t xe = std::min<int64_t>(start - r + b, W);
        len = xe - xs;
        if (mirrored)
            xs = W - xs - len;
    };
    int64_t first = r0, last = r1;
    visibleRows(g, first, last);
    for (int64_t r = first; r < last; ++r) {
        int64_t xs, len;
        segment(r, xs, len);
        bar(g, xs, r, len, 1);
    }
    if (!twin)
        return;
    // The mirrored row of row r lies at H - r - 1: the rows r whose mirror
    // is visible.
    first = std::max(r0, H - (g.visible.bottom - g.area.top));
    last = std::min(r1, H - (g.visible.top - g.area.top));
    for (int64_t r = first; r < last; ++r) {
        int64_t xs, len;
        segment(r, xs, len);
        bar(g, W - xs - len, H - r - 1, len, 1);
    }
}

bool meetsVisible(const Gradient &g, int64_t l, int64_t t, int64_t r, int64_t b) {
    return !intersect(g.visible, Box64{l, t, std::max(l, r), std::max(t, b)}).empty();
}

// The sector vertex at angle index k (angle phi0 + k pi / N) on the circle
// of radius R about the centre, truncated toward zero. The two sectors of the
// last band meet opposite the axis, at k = N and k = -N: one direction whose
// two roundings may differ by a pixel and leave a sliver unpainted, so both
// take the vertex of k = N.
POINT64 conicVertex(const Gradient &g, int64_t k) {
    if (k == -g.N)
        k = g.N;
    const double t = g.phi0 + double(k) * kPi / double(uint32_t(g.N));
    const double R = double(std::max(g.W, g.H));
    const int64_t cx = g.area.left + g.W / 2, cy = g.area.top + g.H / 2;
    return POINT64{cx + int64_t(R * std::cos(t)), cy - int64_t(R * std::sin(t))};
}

void conicSector(const Gradient &g, int64_t k1, int64_t k2) {
    const POINT64 c{g.area.left + g.W / 2, g.area.top + g.H / 2};
    const POINT64 p1 = conicVertex(g, k1), p2 = conicVertex(g, k2);
    const int64_t l = std::min({c.x, p1.x, p2.x}), r = std::max({c.x, p1.x, p2.x});
    const int64_t t = std::min({c.y, p1.y, p2.y}), b = std::max({c.y, p1.y, p2.y});
    if (!meetsVisible(g, l, t, r + 1, b + 1))
        return;
    const POINT points[3] = {{clamp32(c.x), clamp32(c.y)},
                             {clamp32(p1.x), clamp32(p1.y)},
                             {clamp32(p2.x), clamp32(p2.y)}};
    Polygon(g.dc, points, 3);
}

void paintBand(const Gradient &g, int64_t i) {
    const int64_t W = g.W, H = g.H, N = g.N;
    switch (g.code) {
    case 1000:
    case 1001: {
        const int64_t x = W * i / N;
        bar(g, x, 0, W * (i + 1) / N - x, H);
        return;
    }
    case 1002:
    case 1003: {
        const int64_t y = H * i / N;
        bar(g, 0, y, W, H * (i + 1) / N - y);
        return;
    }
    case 1004:
    case 1005:
    case 1006:
    case 1007: {
        const int64_t a = ((W + H) * i) / (2 * N);
        const int64_t b = (((W + H) * (i + 1)) / (2 * N) - a) * 2;
        diagonalBand(g, 2 * a, b, g.code == 1005 || g.code == 1006, false);
        return;
    }
    case 1008:
    case 1009: {
        const int64_t x = W * i / (2 * N);
        bar(g, x, 0, W - 2 * x, H);
        return;
    }
    case 1010:
    case 1011: {
        const int64_t y = H * i / (2 * N);
        bar(g, 0, y, W, H - 2 * y);
        return;
    }
    case 1012:
    case 1013:
    case 1014:
    case 1015: {
        const int64_t a = ((W + H) * i) / (2 * N);
        const int64_t b = ((W + H) * (i + 1)) / (2 * N) - a;
        diagonalBand(g, a, b, g.code >= 1014, true);
        return;
    }
    case 3000:
    case 3001: {
        const int64_t x = W * i / (2 * N), y = H * i / (2 * N);
        bar(g, x, y, W - 2 * x, H - 2 * y);
        return;
    }
    case 4000:
    case 4001: {
        const int64_t x = W * i / (2 * N), y = H * i / (2 * N);
        if (i == 0) {
            bar(g, x, y, W - 2 * x, H - 2 * y);
            return;
        }
        const int64_t l = g.area.left + x, t = g.area.top + y;
        const int64_t r = l + W - 2 * x, b = t + H - 2 * y;
        if (meetsVisible(g, l, t, r, b))
            Ellipse(g.dc, clamp32(l), clamp32(t), clamp32(r), clamp32(b));
        return;
    }
    default:
        break;
    }
    if (g.code >= 2000 && g.code <= 2007) {
        const int64_t xs = W * i / N, xw = W * (i + 1) / N - xs;
        const int64_t ys = H * i / N, yh = H * (i + 1) / N - ys;
        const int64_t px = i == 0 ? 0 : W * (i - 1) / N;
        const int64_t py = i == 0 ? 0 : H * (i - 1) / N;
        switch ((g.code - 2000) % 4) {
        case 0: // bottom-right
            bar(g, 0, H - ys - yh, W - px, yh);
            bar(g, W - xs - xw, 0, xw, H - py);
            return;
        case 1: // top-right
            bar(g, 0, ys, W - px, yh);
            bar(g, W - xs - xw, py, xw, H);
            return;
        case 2: // bottom-left
            bar(g, px, H - ys - yh, W, yh);
            bar(g, xs, 0, xw, H - py);
            return;
        default: // top-left
            bar(g, px, ys, W, yh);
            bar(g, xs, py, xw, H);
            return;
        }
    }
    // 5000-5007: two sectors on either side of the axis.
    conicSector(g, i, i + 1);
    conicSector(g, -i, -(i + 1));
}

double conicAxis(uint32_t code, int64_t W, int64_t H) {
    const double corner = std::atan2(double(H), double(W));
    switch (code) {
    case 5000:
        return kPi;
    case 5001:
        return 0.0;
    case 5002:
        return kPi / 2.0;
    case 5003:
        return 3.0 * kPi / 2.0;
    case 5004:
        return kPi - corner;
    case 5005:
        return kPi + corner;
    case 5006:
        return corner;
    default:
        return 2.0 * kPi - corner;
    }
}

} // namespace

int32_t checkGradientSteps(uint32_t steps) {
    return steps < EFX_GRADIENT_STEPS_MIN || steps > EFX_GRADIENT_STEPS_MAX ? EFX_ERR_BAD_ARGUMENT
                                                                            : EFX_OK;
}

bool isGradientCode(uint32_t style) {
    return (style >= 1000 && style <= 1015) || (style >= 2000 && style <= 2007) || style == 3000 ||
           style == 3001 || style == 4000 || style == 4001 || (style >= 5000 && style <= 5007);
}

int32_t paintGradient(HDC dc, const Box64 &area, uint32_t style, COLORREF startColor,
                      COLORREF endColor, uint32_t steps) {
    if (area.empty())
        return EFX_OK; // nothing is painted, whatever the code
    if (!isGradientCode(style))
        return EFX_ERR_BAD_ARGUMENT;
    Gradient g{};
    g.dc = dc;
    g.area = area;
    g.W = area.width();
    g.H = area.height();
    g.N = steps;
    g.code = style;
    if (swapsColours(style))
        std::swap(startColor, endColor);
    if (style >= 5000)
        g.phi0 = conicAxis(style, g.W, g.H);
    if (!visiblePart(dc, area, g.visible))
        return EFX_ERR_BAD_ARGUMENT;
    if (g.visible.empty())
        return EFX_OK; // nothing of it can be seen

    const int saved = SaveDC(dc);
    if (saved == 0)
        return EFX_ERR_RESOURCE;
    // Every band is cut to the rectangle: the region is intersected with the
    // caller's clip (RestoreDC gives the caller's clip back).
    HRGN region =
        CreateTrackedRectRegion(int32_t(g.visible.left), int32_t(g.visible.top),
                                int32_t(g.visible.right), int32_t(g.visible.bottom), EFX_AT);
    int32_t result = EFX_OK;
    if (!region) {
        result = EFX_ERR_RESOURCE;
    } else {
        ExtSelectClipRgn(dc, region, RGN_AND);
        for (int64_t i = 0; i < g.N; ++i) {
            HBRUSH brush =
                CreateTrackedSolidBrush(bandColour(startColor, endColor, i, g.N), EFX_AT);
            if (!brush) {
                result = EFX_ERR_RESOURCE;
                break;
            }
            HGDIOBJ keptBrush = SelectObject(dc, brush);
            HGDIOBJ keptPen = SelectObject(dc, GetStockObject(NULL_PEN));
            paintBand(g, i);
            SelectObject(dc, keptBrush);
            DeleteTrackedObject(brush, EFX_AT);
            SelectObject(dc, keptPen);
        }
        DeleteTrackedObject(region, EFX_AT);
    }
    RestoreDC(dc, saved);
    return result;
}

} // namespace efx
