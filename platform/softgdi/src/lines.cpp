// Stroking: the thin line walk, wide lines, polylines and dashed outlines,
// and the MoveToEx / LineTo / Polyline calls.
#include "core.h"
#include "paths.h"
#include "raster.h"
#include "stroke.h"

#include <softgdi/api.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <type_traits>

namespace sg {

using i128 = __int128;
using u128 = unsigned __int128;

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
        acc_.addRun(b, on_);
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
//
// walkThinLine calls visit(major, minor, index) for every pixel of a line
// with n > 0 inside the window, in growing major coordinate; index is the
// pixel's position along the line from a. It returns whether the line is x-major.
namespace {

// Before walking, whole(pMajor, pMinor, dMinor, from, to) may take the
// steps from..to of the walk (pixel k at major pMajor + k) as a whole and
// return true; the walk is left out then.
template <class Visit, class Whole>
bool walkThinLine(POINT a, POINT b, int64_t n, bool includeLast, const Box64 &window, Visit &&visit,
                  Whole &&whole) {
    const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
    const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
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
        return xMajor;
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
    if (from > to || !inMinor(from) || whole(pMajor, pMinor, dMinor, from, to))
        return xMajor;
    // Walk: minor = pMinor + q with v = 2 k dMinor - n = q (2n) + rem,
    // -2n < rem <= 0.
    const int64_t twoN = 2 * n, step = 2 * dMinor;
    int64_t q0 = minorAt(from) - pMinor;
    int64_t rem = int64_t(i128(2) * from * dMinor - n - i128(q0) * twoN);
    for (int64_t k = from; k <= to; ++k) {
        visit(pMajor + k, pMinor + q0, aFirst ? k : n - k);
        rem += step;
        if (rem > 0) {
            ++q0;
            rem -= twoN;
        } else if (rem <= -twoN) {
            --q0;
            rem += twoN;
        }
    }
    return xMajor;
}

template <class Visit>
bool walkThinLine(POINT a, POINT b, int64_t n, bool includeLast, const Box64 &window,
                  Visit &&visit) {
    return walkThinLine(a, b, n, includeLast, window, visit,
                        [](int64_t, int64_t, int64_t, int64_t, int64_t) { return false; });
}

} // namespace

void strokeThinLine(const PenInfo &pen, POINT a, POINT b, bool includeLast, const Box64 &window,
                    StrokeAccumulator &acc) {
    const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
    const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const int64_t n = adx >= ady ? adx : ady;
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
    RunCollector runs(acc, adx >= ady);
    walkThinLine(a, b, n, includeLast, window, [&](int64_t major, int64_t minor, int64_t index) {
        runs.add(major, minor, pen.dashOn(base + index));
    });
}

// The fast path of a thin solid line: the same walk, each run of pixels
// clipped against the DC's clip rectangles and filled in place, with no
// region built. A cursor follows the walk through the clip's bands (the runs
// come in monotonic rows), so a line costs in proportion to its length.
namespace {

class ClippedFill {
  public:
    ClippedFill(Bitmap &bm, uint32_t raw, const pixman_box32_t *clip, int count)
        : bm_(bm), raw_(raw), clip_(clip), count_(count) {}
    bool painted() const { return painted_; }
    // Pixels [x0, x1) of row y (inside the surface).
    void span(int64_t y, int64_t x0, int64_t x1) {
        if (!clip_) {
            fill(int(y), int(x0), int(x1));
            return;
        }
        const int32_t row = int32_t(y);
        seek(row);
        for (int i = at_; i < count_ && clip_[i].y1 <= row; ++i) {
            const int64_t l = std::max<int64_t>(x0, clip_[i].x1);
            const int64_t r = std::min<int64_t>(x1, clip_[i].x2);
            if (l < r)
                fill(row, int(l), int(r));
        }
    }

  private:
    // at_ becomes the first clip rectangle whose band ends below row: the
    // bands are sorted and their bottoms never fall, so the cursor moves a
    // little way from where the last run left it.
    void seek(int32_t row) {
        if (!started_) {
            at_ = int(std::partition_point(clip_, clip_ + count_,
                                           [&](const pixman_box32_t &b) { return b.y2 <= row; }) -
                      clip_);
            started_ = true;
            return;
        }
        while (at_ < count_ && clip_[at_].y2 <= row)
            ++at_;
        while (at_ > 0 && clip_[at_ - 1].y2 > row)
            --at_;
    }

  public:
    // One pixel (inside the surface).
    void plot(int y, int x) {
        painted_ = true;
        uint8_t *row = bm_.row(y);
        if (bm_.bitsPerPixel == 32)
            reinterpret_cast<uint32_t *>(row)[x] = raw_;
        else if (bm_.bitsPerPixel == 8)
            row[x] = uint8_t(raw_);
        else
            bm_.ops->fill(bm_, x, y, 1, raw_);
    }
    // The pixels (x0 + k, y0 + s k) for k = k0 .. k1 of a diagonal, clipped:
    // band by band, each clip rectangle met as one interval of k.
    void diagonal(int64_t x0, int64_t y0, int64_t s, int64_t k0, int64_t k1) {
        if (!clip_) {
            run(x0, y0, s, k0, k1);
            return;
        }
        if (bm_.bitsPerPixel == 32)
            clippedDiagonal<uint32_t>(x0, y0, s, k0, k1);
        else if (bm_.bitsPerPixel == 8)
            clippedDiagonal<uint8_t>(x0, y0, s, k0, k1);
        else
            clippedDiagonal<void>(x0, y0, s, k0, k1);
    }

  private:
    // Each clip rectangle meets the diagonal in the steps of both its rows
    // and its columns; a rectangle of one row (the common case of a clip
    // with slanted edges) in at most one pixel.
    template <class Px>
    void clippedDiagonal(int64_t x0, int64_t y0, int64_t s, int64_t k0, int64_t k1) {
        const int64_t ya = y0 + s * k0, yb = y0 + s * k1;
        const int64_t lo = ya < yb ? ya : yb, hi = ya < yb ? yb : ya;
        int i = int(std::partition_point(clip_, clip_ + count_,
                                         [&](const pixman_box32_t &b) { return b.y2 <= lo; }) -
                    clip_);
        for (; i < count_ && clip_[i].y1 <= hi; ++i) {
            const pixman_box32_t &r = clip_[i];
            if constexpr (!std::is_void_v<Px>) {
                if (r.y2 - r.y1 == 1) {
                    const int64_t k = s * (r.y1 - y0), x = x0 + k;
                    if (k >= k0 && k <= k1 && x >= r.x1 && x < r.x2) {
                        reinterpret_cast<Px *>(bm_.row(r.y1))[x] = Px(raw_);
                        painted_ = true;
                    }
                    continue;
                }
            }
            const int64_t ka = s * (r.y1 - y0), kb = s * (r.y2 - 1 - y0);
            int64_t from = std::max<int64_t>(k0, r.x1 - x0);
            int64_t to = std::min<int64_t>(k1, r.x2 - 1 - x0);
            from = std::max(from, ka < kb ? ka : kb);
            to = std::min(to, ka < kb ? kb : ka);
            if (from <= to)
                run(x0, y0, s, from, to);
        }
    }

    // The pixels (x0 + k, y0 + s k), k = from .. to, inside the surface.
    void run(int64_t x0, int64_t y0, int64_t s, int64_t from, int64_t to) {
        if (bm_.bitsPerPixel != 32 && bm_.bitsPerPixel != 8) {
            for (int64_t k = from; k <= to; ++k)
                plot(int(y0 + s * k), int(x0 + k));
            return;
        }
        painted_ = true;
        const int bytes = bm_.bitsPerPixel / 8;
        uint8_t *p = bm_.row(int(y0 + s * from)) + (x0 + from) * bytes;
        const ptrdiff_t step = (s > 0 ? bm_.stride : -bm_.stride) + bytes;
        if (bytes == 4)
            for (int64_t k = from; k <= to; ++k, p += step)
                *reinterpret_cast<uint32_t *>(p) = raw_;
        else
            for (int64_t k = from; k <= to; ++k, p += step)
                *p = uint8_t(raw_);
    }

  private:
    void fill(int y, int x0, int x1) {
        painted_ = true;
        uint8_t *row = bm_.row(y);
        if (bm_.bitsPerPixel == 32) {
            std::fill(reinterpret_cast<uint32_t *>(row) + x0,
                      reinterpret_cast<uint32_t *>(row) + x1, raw_);
        } else if (bm_.bitsPerPixel == 8) {
            std::memset(row + x0, int(raw_ & 0xFF), size_t(x1 - x0));
        } else {
            bm_.ops->fill(bm_, x0, y, x1 - x0, raw_);
        }
    }
    Bitmap &bm_;
    uint32_t raw_;
    const pixman_box32_t *clip_;
    int count_;
    int at_ = 0;
    bool started_ = false, painted_ = false;
};

} // namespace

bool paintThinSolidLine(Dc &dc, const PenInfo &pen, POINT a, POINT b) {
    if (!dc.st.bitmap || pen.null || !pen.thin() || pen.dashes)
        return false;
    Bitmap &bm = dc.surface();
    // The walk is limited to the surface and the clip's extents; the clip
    // rectangles themselves decide each pixel.
    Box64 window{0, 0, bm.width, bm.height};
    const pixman_box32_t *clip = nullptr;
    int count = 0;
    if (dc.st.clip) {
        clip = dc.st.clip->rects(&count);
        if (count == 0)
            return false;
        const RECT e = dc.st.clip->box();
        window = Box64{std::max<int64_t>(window.left, e.left), std::max<int64_t>(window.top, e.top),
                       std::min<int64_t>(window.right, e.right),
                       std::min<int64_t>(window.bottom, e.bottom)};
    }
    const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
    const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const int64_t n = adx >= ady ? adx : ady;
    if (window.empty() || n == 0)
        return false; // LineTo leaves out its last pixel: nothing to paint
    ClippedFill out(bm, dcRawOfColor(dc, pen.color), clip, count);
    if (adx == ady) {
        // A diagonal: pixel k of the walk is (pMajor + k, pMinor +- k).
        walkThinLine(
            a, b, n, false, window, [](int64_t, int64_t, int64_t) {},
            [&](int64_t pMajor, int64_t pMinor, int64_t dMinor, int64_t from, int64_t to) {
                out.diagonal(pMajor, pMinor, dMinor > 0 ? 1 : -1, from, to);
                return true;
            });
    } else if (adx >= ady) {
        // Rows of consecutive pixels become one span each.
        bool open = false;
        int64_t row = 0, x0 = 0, x1 = 0;
        walkThinLine(a, b, n, false, window, [&](int64_t major, int64_t minor, int64_t) {
            if (open && minor == row && major == x1) {
                ++x1;
                return;
            }
            if (open)
                out.span(row, x0, x1);
            open = true;
            row = minor, x0 = major, x1 = major + 1;
        });
        if (open)
            out.span(row, x0, x1);
    } else {
        walkThinLine(a, b, n, false, window, [&](int64_t major, int64_t minor, int64_t) {
            out.span(major, minor, minor + 1);
        });
    }
    return out.painted();
}

// Wide pens (width w > 1, round ends and joins) are built from two pieces,
// as GDI builds them: a body per segment and a round dot at every end point
// and vertex. Their union is the stroke, so a polyline's joins are round.
//
// The body of a segment p-q is the parallelogram p + a, q + a, q - b, p - b,
// filled by the polygon rule (a pixel belongs when its top-left corner lies
// inside, left edges in, right edges out). The offsets are whole pixels:
// the perpendicular of length w, (-dy, dx) w / |pq|, is taken per component
// as floor(|c|) + 1 (a component of 0 stays 0, and an axis-aligned segment
// keeps exactly w), and a = f / 2 rounded towards zero, b = f - a. The
// segment is first put in the direction of growing y (of falling x when
// horizontal), so a segment has the same pixels whichever way it is drawn,
// and a horizontal one covers the rows y - w/2 .. y - w/2 + w - 1.
//
// The dot of a point c is the circle of the pixels c - w/2 .. c - w/2 + w - 1
// in x and y, on the integer grid: in doubled coordinates about its centre
// (X = 2x - (x0 + x1), radius A = w - 1, the same for Y) a pixel belongs when
// the nearest-pixel stepping of the circle reaches it along its row or along
// its column: |X| <= 1 or (|X| - 1)^2 < A^2 - Y^2, or |Y| <= 1 or
// (|Y| - 1)^2 < A^2 - X^2. This is the dot the reference GDI paints (and the
// elliptic region it makes of the box one pixel larger); it differs from the
// disc of the pixel centres within w/2 on a few boundary pixels for some
// widths (3, 6, 9, ...).
namespace {

uint64_t isqrtU128(u128 v) {
    auto r = uint64_t(std::sqrt((long double)v));
    while (r > 0 && u128(r) * r > v)
        --r;
    while (u128(r + 1) * (r + 1) <= v)
        ++r;
    return r;
}

// The offset component of a wide segment: floor(|d| w / len) + 1, d != 0.
int64_t wideComponent(int64_t d, int64_t w, u128 len2) {
    const u128 ad = u128(d < 0 ? -d : d);
    return int64_t(isqrtU128(ad * ad * u128(w) * u128(w) / len2)) + 1;
}

// Fills the quadrilateral of the four corners (in order) by the polygon rule
// (alternate crossings), row by row inside the window.
void fillQuad(const int64_t (&qx)[4], const int64_t (&qy)[4], const Box64 &window,
              StrokeAccumulator &acc) {
    const int64_t yMin = std::min({qy[0], qy[1], qy[2], qy[3]});
    const int64_t yMax = std::max({qy[0], qy[1], qy[2], qy[3]});
    const int64_t from = std::max(yMin, window.top), to = std::min(yMax, window.bottom);
    for (int64_t y = from; y < to; ++y) {
        int64_t cross[4];
        int count = 0;
        for (int i = 0; i < 4; ++i) {
            int64_t x0 = qx[i], y0 = qy[i], x1 = qx[(i + 1) % 4], y1 = qy[(i + 1) % 4];
            if (y0 == y1)
                continue;
            if (y0 > y1) {
                std::swap(x0, x1);
                std::swap(y0, y1);
            }
            if (y < y0 || y >= y1)
                continue;
            // ceil(x0 + (y - y0) (x1 - x0) / (y1 - y0))
            const i128 num = i128(y - y0) * (x1 - x0), den = y1 - y0;
            i128 q = num / den;
            if (q * den < num)
                ++q;
            cross[count++] = x0 + int64_t(q);
        }
        // An insertion sort: std::sort of so small an array trips a false
        // array-bounds warning of GCC 12.
        for (int i = 1; i < count; ++i)
            for (int j = i; j > 0 && cross[j] < cross[j - 1]; --j)
                std::swap(cross[j], cross[j - 1]);
        for (int i = 0; i + 1 < count; i += 2) {
            const int64_t x0 = std::max(cross[i], window.left);
            const int64_t x1 = std::min(cross[i + 1], window.right);
            if (x1 > x0)
                acc.on.push_back(
                    pixman_box32_t{int32_t(x0), int32_t(y), int32_t(x1), int32_t(y + 1)});
        }
    }
}

void wideBody(int64_t w, POINT a, POINT b, const Box64 &window, StrokeAccumulator &acc) {
    int64_t x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
    if (y1 < y0 || (y1 == y0 && x1 > x0)) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const int64_t dx = x1 - x0, dy = y1 - y0;
    if (dx == 0 && dy == 0)
        return;
    int64_t fx = 0, fy = 0;
    if (dx == 0) {
        fx = -w;
    } else if (dy == 0) {
        fy = dx > 0 ? w : -w;
    } else {
        const u128 len2 = u128(i128(dx) * dx) + u128(i128(dy) * dy);
        fx = -wideComponent(dy, w, len2);
        fy = dx > 0 ? wideComponent(dx, w, len2) : -wideComponent(dx, w, len2);
    }
    const int64_t ax = fx / 2, ay = fy / 2, bx = fx - ax, by = fy - ay;
    const int64_t qx[4] = {x0 + ax, x1 + ax, x1 - bx, x0 - bx};
    const int64_t qy[4] = {y0 + ay, y1 + ay, y1 - by, y0 - by};
    fillQuad(qx, qy, window, acc);
}

void wideDot(int64_t w, POINT c, const Box64 &window, StrokeAccumulator &acc) {
    const int64_t lo = int64_t(c.x) - w / 2, top = int64_t(c.y) - w / 2;
    const int64_t a = w - 1, a2 = a * a;
    const int64_t from = std::max(top, window.top), to = std::min(top + w, window.bottom);
    for (int64_t y = from; y < to; ++y) {
        const int64_t yy = 2 * (y - top) - a, ay = yy < 0 ? -yy : yy;
        // The largest |X| of the row (of the parity of A).
        int64_t xmax = a & 1;
        if (ay <= 1) {
            xmax = a;
        } else {
            const int64_t s1 = a2 - ay * ay;             // (|X| - 1)^2 < s1
            const int64_t s2 = a2 - (ay - 1) * (ay - 1); // |X|^2 < s2
            if (s1 > 0)
                xmax = std::max(xmax, int64_t(isqrtU128(u128(s1 - 1))) + 1);
            if (s2 > 0)
                xmax = std::max(xmax, int64_t(isqrtU128(u128(s2 - 1))));
            xmax = std::min(xmax, a);
            if ((xmax - a) & 1)
                --xmax;
        }
        // Pixels with |2 (x - lo) - a| <= xmax.
        const int64_t x0 = std::max(lo + (a - xmax) / 2, window.left);
        const int64_t x1 = std::min(lo + (a + xmax) / 2 + 1, window.right);
        if (x1 > x0)
            acc.on.push_back(pixman_box32_t{int32_t(x0), int32_t(y), int32_t(x1), int32_t(y + 1)});
    }
}

} // namespace

void strokeWideLine(const PenInfo &pen, POINT a, POINT b, const Box64 &window,
                    StrokeAccumulator &acc) {
    wideBody(pen.width, a, b, window, acc);
    wideDot(pen.width, a, window, acc);
    if (a.x != b.x || a.y != b.y)
        wideDot(pen.width, b, window, acc);
}

void strokeWideChain(const PenInfo &pen, const std::vector<POINT> &chain, bool closed,
                     const Box64 &window, StrokeAccumulator &acc) {
    const size_t n = chain.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + 1 == n && !closed)
            break;
        const POINT a = chain[i], b = chain[(i + 1) % n];
        const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
        if (dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1)
            wideBody(pen.width, a, b, window, acc);
    }
    for (const POINT &p : chain)
        wideDot(pen.width, p, window, acc);
}

void strokePolyline(const PenInfo &pen, const POINT *points, int64_t count, bool closed,
                    const Box64 &window, StrokeAccumulator &acc) {
    if (pen.null || count < 1)
        return;
    const int64_t segments = closed ? count : count - 1;
    if (!pen.thin()) {
        for (int64_t i = 0; i < segments; ++i)
            wideBody(pen.width, points[i], points[(i + 1) % count], window, acc);
        for (int64_t i = 0; i < count; ++i)
            wideDot(pen.width, points[i], window, acc);
        return;
    }
    for (int64_t i = 0; i < segments; ++i)
        strokeThinLine(pen, points[i], points[(i + 1) % count], false, window, acc);
}

std::vector<POINT> orderedPixels(const PixRegion &pixels, int64_t cx2, int64_t cy2, int64_t dirX,
                                 int64_t dirY) {
    struct Px {
        double angle;
        int32_t x, y;
    };
    std::vector<Px> list;
    const double start = std::atan2(-double(dirY), double(dirX));
    int n = 0;
    const pixman_box32_t *rects = pixels.rects(&n);
    for (int i = 0; i < n; ++i)
        for (int32_t y = rects[i].y1; y < rects[i].y2; ++y)
            for (int32_t x = rects[i].x1; x < rects[i].x2; ++x) {
                double vx = double(2 * int64_t(x) + 1 - cx2), vy = double(2 * int64_t(y) + 1 - cy2);
                double angle = std::atan2(-vy, vx) - start;
                while (angle < 0)
                    angle += 2 * std::numbers::pi;
                list.push_back(Px{angle, x, y});
            }
    std::sort(list.begin(), list.end(), [](const Px &p, const Px &q) {
        return p.angle != q.angle ? p.angle < q.angle : (p.y != q.y ? p.y < q.y : p.x < q.x);
    });
    std::vector<POINT> out;
    out.reserve(list.size());
    for (const Px &p : list)
        out.push_back(POINT{p.x, p.y});
    return out;
}

void strokeOrderedOutline(const PenInfo &pen, const PixRegion &outline, int64_t cx2, int64_t cy2,
                          int64_t dirX, int64_t dirY, StrokeAccumulator &acc) {
    const std::vector<POINT> pixels = orderedPixels(outline, cx2, cy2, dirX, dirY);
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixman_box32_t b{pixels[i].x, pixels[i].y, pixels[i].x + 1, pixels[i].y + 1};
        acc.addRun(b, pen.dashOn(acc.index + int64_t(i)));
    }
    acc.index += int64_t(pixels.size());
}

void resolveStrokeOrder(const StrokeAccumulator &acc, PixRegion &on, const PixRegion &off) {
    if (acc.off.empty() || acc.on.empty() || acc.onSeq.size() != acc.on.size() ||
        acc.offSeq.size() != acc.off.size())
        return;
    PixRegion remaining = on;
    remaining.intersect(off);
    if (remaining.empty())
        return;
    // Walk the runs from the last drawn back: each takes the still
    // unresolved pixels it covers, until every shared pixel has its painter.
    PixRegion gapsWin;
    size_t i = acc.on.size(), j = acc.off.size();
    while ((i > 0 || j > 0) && !remaining.empty()) {
        const bool dash = j == 0 || (i > 0 && acc.onSeq[i - 1] > acc.offSeq[j - 1]);
        const pixman_box32_t &b = dash ? acc.on[--i] : acc.off[--j];
        const RECT ext = remaining.box();
        if (b.x2 <= ext.left || b.x1 >= ext.right || b.y2 <= ext.top || b.y1 >= ext.bottom)
            continue;
        PixRegion part(RECT{b.x1, b.y1, b.x2, b.y2});
        part.intersect(remaining);
        if (part.empty())
            continue;
        remaining.subtract(part);
        if (!dash)
            gapsWin.unite(part);
    }
    on.subtract(gapsWin);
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
    PixRegion on = boxesToRegion(acc.on);
    const PixRegion off = boxesToRegion(acc.off);
    if (dc.st.bkMode == OPAQUE)
        resolveStrokeOrder(acc, on, off);
    return paintStrokeRegions(dc, pen, on, off);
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
            if (pen.thin() && !pen.dashes && !useGenericPaths()) {
                if (paintThinSolidLine(*dc, pen, from, to))
                    notifyPainted(*dc);
                dc->st.position = to;
                return TRUE;
            }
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
