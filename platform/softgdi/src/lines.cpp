// Stroking: the thin line walk, wide lines, polylines and dashed outlines,
// and the MoveToEx / LineTo / Polyline calls.
#include "paths.h"
#include "raster.h"
#include "stroke.h"

#include <softgdi/api.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sg {

using i128 = __int128;

namespace {

// Collects the pixels of one stroke as runs along the major axis.
class RunCollector {
  public:
    RunCollector(StrokeAccumulator &acc, bool xMajor) : acc_(acc), xMajor_(xMajor) {}
    ~RunCollector() { flush(); }
    void add(int64_t major, int64_t minor, bool on) {
        if (open_ && on == on_ && minor == minor_ && major == end_) {
            ++end_;
            return;
        }
        flush();
        open_ = true;
        on_ = on;
        minor_ = minor;
        start_ = major;
        end_ = major + 1;
    }

  private:
    void flush() {
        if (!open_)
            return;
        auto lo = int32_t(start_), hi = int32_t(end_), m = int32_t(minor_);
        pixman_box32_t b =
            xMajor_ ? pixman_box32_t{lo, m, hi, m + 1} : pixman_box32_t{m, lo, m + 1, hi};
        (on_ ? acc_.on : acc_.off).push_back(b);
        open_ = false;
    }
    StrokeAccumulator &acc_;
    bool xMajor_;
    bool open_ = false, on_ = false;
    int64_t minor_ = 0, start_ = 0, end_ = 0;
};

} // namespace

// The walk always runs from the end point with the smaller major coordinate
// (x when |dx| >= |dy|, else y), so a line has the same pixels in both
// directions. Step k of n (0 <= k <= n) has the minor coordinate
//   minor(k) = p.minor + ceil((2 k dminor - n) / (2 n)),
// the exact line rounded to the nearest pixel, halves towards smaller
// coordinates (as GDI breaks the tie, whichever way the line runs). minor(k) is monotonic, so the
// steps inside the window form one interval, found by bisection; only those steps are walked.
void strokeThinLine(const PenInfo &pen, POINT a, POINT b, bool includeLast, const Box64 &window,
                    StrokeAccumulator &acc) {
    const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
    const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const bool xMajor = adx >= ady;
    const int64_t n = xMajor ? adx : ady;
    const int64_t base = acc.index;
    acc.index += includeLast ? n + 1 : n;
    if (n == 0) {
        if (includeLast && a.x >= window.left && a.x < window.right && a.y >= window.top &&
            a.y < window.bottom) {
            RunCollector runs(acc, true);
            runs.add(a.x, a.y, pen.dashOn(base));
        }
        return;
    }
    const bool aFirst = xMajor ? a.x < b.x : a.y < b.y;
    const POINT p = aFirst ? a : b, q = aFirst ? b : a;
    const int64_t pMajor = xMajor ? p.x : p.y, pMinor = xMajor ? p.y : p.x;
    const int64_t dMinor = xMajor ? int64_t(q.y) - p.y : int64_t(q.x) - p.x;
    const int64_t majorLo = xMajor ? window.left : window.top;
    const int64_t majorHi = xMajor ? window.right : window.bottom;
    const int64_t minorLo = xMajor ? window.top : window.left;
    const int64_t minorHi = xMajor ? window.bottom : window.right;
    auto minorAt = [&](int64_t k) {
        i128 v = i128(2) * k * dMinor - n;
        i128 d = i128(2) * n;
        i128 c = v / d;
        if (c * d < v)
            ++c;
        return pMinor + int64_t(c);
    };
    int64_t k0 = std::max<int64_t>(0, majorLo - pMajor);
    int64_t k1 = std::min<int64_t>(n, majorHi - 1 - pMajor);
    // Which step is b: the last pixel, left out unless includeLast.
    if (!includeLast) {
        if (aFirst)
            k1 = std::min(k1, n - 1);
        else
            k0 = std::max<int64_t>(k0, 1);
    }
    if (k0 > k1)
        return;
    auto inMinor = [&](int64_t k) {
        int64_t m = minorAt(k);
        return m >= minorLo && m < minorHi;
    };
    // The window's minor range is met on an interval of k; bisect for its ends.
    auto firstWhere = [&](int64_t lo, int64_t hi, auto pred) { // pred monotone false..true
        while (lo < hi) {
            int64_t mid = lo + (hi - lo) / 2;
            if (pred(mid))
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    };
    const bool rising = dMinor >= 0;
    int64_t from, to;
    if (rising) {
        from = firstWhere(k0, k1 + 1, [&](int64_t k) { return minorAt(k) >= minorLo; });
        to = firstWhere(k0, k1 + 1, [&](int64_t k) { return minorAt(k) >= minorHi; }) - 1;
    } else {
        from = firstWhere(k0, k1 + 1, [&](int64_t k) { return minorAt(k) < minorHi; });
        to = firstWhere(k0, k1 + 1, [&](int64_t k) { return minorAt(k) < minorLo; }) - 1;
    }
    if (from > to || !inMinor(from))
        return;
    // Walk: minor = pMinor + q with v = 2 k dMinor - n = q (2n) + rem,
    // -2n < rem <= 0.
    const int64_t twoN = 2 * n, step = 2 * dMinor;
    int64_t q0 = minorAt(from) - pMinor;
    int64_t rem = int64_t(i128(2) * from * dMinor - n - i128(q0) * twoN);
    RunCollector runs(acc, xMajor);
    for (int64_t k = from; k <= to; ++k) {
        int64_t index = aFirst ? k : n - k;
        runs.add(pMajor + k, pMinor + q0, pen.dashOn(base + index));
        rem += step;
        if (rem > 0) {
            ++q0;
            rem -= twoN;
        } else if (rem <= -twoN) {
            --q0;
            rem += twoN;
        }
    }
}

// A wide line covers the pixel centres within r = width / 2 of the segment
// (a capsule). An odd width centres the segment on the pixel centres; an
// even width on the pixels' top-left corners, so that it covers exactly
// `width` rows or columns when axis-aligned. Each row meets the capsule in
// one interval: the union of the row's intervals in the two end discs and in
// the band between them.
void strokeWideLine(const PenInfo &pen, POINT a, POINT b, const Box64 &window,
                    StrokeAccumulator &acc) {
    const double off = (pen.width & 1) ? 0.5 : 0.0;
    const double ax = a.x + off, ay = a.y + off, bx = b.x + off, by = b.y + off;
    const double r = double(pen.width) / 2.0;
    const double ux0 = bx - ax, uy0 = by - ay;
    const double len = std::sqrt(ux0 * ux0 + uy0 * uy0);
    const double ux = len > 0 ? ux0 / len : 0, uy = len > 0 ? uy0 / len : 0;
    const double top = std::min(ay, by) - r, bottom = std::max(ay, by) + r;
    const int64_t rowFrom = std::max<int64_t>(window.top, int64_t(std::floor(top)) - 1);
    const int64_t rowTo = std::min<int64_t>(window.bottom, int64_t(std::ceil(bottom)) + 1);
    const double winLeft = double(window.left) - 1, winRight = double(window.right) + 1;
    for (int64_t y = rowFrom; y < rowTo; ++y) {
        const double yc = double(y) + 0.5;
        double lo = INFINITY, hi = -INFINITY;
        auto disc = [&](double cx, double cy) {
            double d = yc - cy;
            if (d * d <= r * r) {
                double h = std::sqrt(r * r - d * d);
                lo = std::min(lo, cx - h);
                hi = std::max(hi, cx + h);
            }
        };
        disc(ax, ay);
        disc(bx, by);
        if (len > 0) {
            // |n.(p - a)| <= r and 0 <= u.(p - a) <= len, with n = (-uy, ux),
            // both linear in x on the row.
            double bandLo = -INFINITY, bandHi = INFINITY;
            auto limit = [&](double alpha, double beta, double min, double max) {
                // min <= alpha x + beta <= max
                if (alpha == 0) {
                    if (beta < min || beta > max)
                        bandLo = INFINITY;
                    return;
                }
                double x0 = (min - beta) / alpha, x1 = (max - beta) / alpha;
                if (x0 > x1)
                    std::swap(x0, x1);
                bandLo = std::max(bandLo, x0);
                bandHi = std::min(bandHi, x1);
            };
            const double dyc = yc - ay;
            limit(-uy, ax * uy + ux * dyc, -r, r);
            limit(ux, -ax * ux + uy * dyc, 0, len);
            if (bandLo <= bandHi) {
                lo = std::min(lo, bandLo);
                hi = std::max(hi, bandHi);
            }
        }
        if (lo > hi)
            continue;
        lo = std::clamp(lo, winLeft, winRight);
        hi = std::clamp(hi, winLeft, winRight);
        const int64_t x0 = std::max<int64_t>(window.left, int64_t(std::ceil(lo - 0.5)));
        const int64_t x1 = std::min<int64_t>(window.right, int64_t(std::floor(hi - 0.5)) + 1);
        if (x1 > x0)
            acc.on.push_back(pixman_box32_t{int32_t(x0), int32_t(y), int32_t(x1), int32_t(y + 1)});
    }
}

void strokePolyline(const PenInfo &pen, const POINT *points, int64_t count, bool closed,
                    const Box64 &window, StrokeAccumulator &acc) {
    if (pen.null || count < 1)
        return;
    const int64_t segments = closed ? count : count - 1;
    for (int64_t i = 0; i < segments; ++i) {
        POINT a = points[i], b = points[(i + 1) % count];
        if (pen.thin())
            strokeThinLine(pen, a, b, false, window, acc);
        else
            strokeWideLine(pen, a, b, window, acc);
    }
}

void strokeOrderedOutline(const PenInfo &pen, const PixRegion &outline, int64_t cx2, int64_t cy2,
                          int64_t dirX, int64_t dirY, StrokeAccumulator &acc) {
    struct Px {
        double angle;
        int32_t x, y;
    };
    std::vector<Px> pixels;
    const double start = std::atan2(-double(dirY), double(dirX));
    int n = 0;
    const pixman_box32_t *rects = outline.rects(&n);
    for (int i = 0; i < n; ++i)
        for (int32_t y = rects[i].y1; y < rects[i].y2; ++y)
            for (int32_t x = rects[i].x1; x < rects[i].x2; ++x) {
                double vx = double(2 * int64_t(x) + 1 - cx2), vy = double(2 * int64_t(y) + 1 - cy2);
                double angle = std::atan2(-vy, vx) - start;
                while (angle < 0)
                    angle += 2 * std::numbers::pi;
                pixels.push_back(Px{angle, x, y});
            }
    std::sort(pixels.begin(), pixels.end(), [](const Px &p, const Px &q) {
        return p.angle != q.angle ? p.angle < q.angle : (p.y != q.y ? p.y < q.y : p.x < q.x);
    });
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixman_box32_t b{pixels[i].x, pixels[i].y, pixels[i].x + 1, pixels[i].y + 1};
        (pen.dashOn(acc.index + int64_t(i)) ? acc.on : acc.off).push_back(b);
    }
    acc.index += int64_t(pixels.size());
}

bool paintStrokeRegions(Dc &dc, const PenInfo &pen, const PixRegion &on, const PixRegion &off) {
    bool painted = false;
    if (dc.st.bkMode == OPAQUE && !off.empty()) {
        PixRegion gaps = off;
        gaps.subtract(on);
        painted = paintSolidArea(dc, gaps, dc.st.bkColor);
    }
    return paintSolidArea(dc, on, pen.color) || painted;
}

bool paintStroke(Dc &dc, const PenInfo &pen, StrokeAccumulator &acc) {
    return paintStrokeRegions(dc, pen, boxesToRegion(acc.on), boxesToRegion(acc.off));
}

} // namespace sg

using namespace sg;

SG_API BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT previous) {
    DcLock dc(hdc);
    if (!dc)
        return FALSE;
    if (previous)
        *previous = dc->st.position;
    return guarded(BOOL(FALSE), [&] {
        if (pathOpen(*dc))
            pathMoveTo(*dc, POINT{x, y});
        dc->st.position = POINT{x, y};
        return TRUE;
    });
}

SG_API BOOL WINAPI LineTo(HDC hdc, int x, int y) {
    DcLock dc(hdc);
    if (!dc)
        return FALSE;
    return guarded(BOOL(FALSE), [&] {
        const POINT from = dc->st.position, to{x, y};
        if (pathOpen(*dc)) {
            pathLineTo(*dc, to);
        } else {
            PenInfo pen = penInfo(*dc);
            Box64 window = paintWindow(*dc);
            if (!pen.null && !window.empty()) {
                StrokeAccumulator acc;
                if (pen.thin())
                    strokeThinLine(pen, from, to, false, window, acc);
                else
                    strokeWideLine(pen, from, to, window, acc);
                if (paintStroke(*dc, pen, acc))
                    notifyPainted(*dc);
            }
        }
        dc->st.position = to;
        return TRUE;
    });
}

// Polyline neither uses nor moves the current position.
SG_API BOOL WINAPI Polyline(HDC hdc, const POINT *points, int count) {
    DcLock dc(hdc);
    if (!dc || !points || count < 2)
        return FALSE;
    return guarded(BOOL(FALSE), [&] {
        if (pathOpen(*dc)) {
            pathAddFigure(*dc, points, count, false);
            return TRUE;
        }
        PenInfo pen = penInfo(*dc);
        Box64 window = paintWindow(*dc);
        if (pen.null || window.empty())
            return TRUE;
        StrokeAccumulator acc;
        strokePolyline(pen, points, count, false, window, acc);
        if (paintStroke(*dc, pen, acc))
            notifyPainted(*dc);
        return TRUE;
    });
}
