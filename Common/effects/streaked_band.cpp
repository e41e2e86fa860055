// Streaked bands 22000-22001: the new picture shows in a band along a
// diagonal of the rectangle (22000 the rising one, 22001 the falling one)
// that widens by 10 pixels a step. Outside the band the old picture is
// averaged half and half with a fan of 360 one-degree wedges from the centre,
// each in the colour of the new picture where its direction meets the band's
// edge on its own side. The grain is not used; there are no progress reports;
// each shown step is followed by the delay, and a final copy leaves the new
// picture.
//
// The geometry runs in single precision (pi as the float nearest it); a
// direction parallel to the band edge has no meeting point and its wedges
// are left out, and a meeting point outside the rectangle is moved to the
// nearest pixel inside it, so every wedge takes a colour of the picture.
#include "streaked_band.h"

#include "../engine/step_surfaces.h"
#include "effects.h"
#include "paint.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace efx {

StreakEdge streakEdge(int32_t W, int32_t H, float fx, float fy, bool rising, int32_t t) {
    StreakEdge e{};
    const float tfx = float(t) * fx, tfy = float(t) * fy;
    const float rest = float(W) - tfx;
    e.x1 = int32_t(rest > 0.0f ? rest : 0.0f);
    const int32_t farX = int32_t(tfx < float(W) ? tfx : float(W));
    if (rising) {
        const float left = float(H) - tfy;
        e.y1 = 0;
        e.y2 = int32_t(left > 0.0f ? left : 0.0f);
        const int32_t right = int32_t(tfy < float(H) ? tfy : float(H));
        const POINT band[6] = {{0, H}, {0, e.y2}, {e.x1, 0}, {W, 0}, {W, right}, {farX, H}};
        std::memcpy(e.band, band, sizeof band);
    } else {
        const float right = float(H) - tfy;
        e.y1 = H;
        e.y2 = int32_t(tfy < float(H) ? tfy : float(H));
        const POINT band[6] = {{0, 0},
                               {0, e.y2},
                               {e.x1, H},
                               {W, H},
                               {W, int32_t(right < float(H) ? right : float(H))},
                               {farX, 0}};
        std::memcpy(e.band, band, sizeof band);
    }
    return e;
}

bool streakMeet(int32_t cx, int32_t cy, int32_t x1, int32_t y1, int32_t y2, StreakPoint p,
                StreakPoint &s) {
    const float fcx = float(cx), fcy = float(cy);
    const float dx = fcx - p.x;
    if (dx == 0.0f || x1 == 0)
        return false;
    const float m2 = (fcy - p.y) / dx;
    const float m1 = float(y1 - y2) / float(x1);
    const float b1 = float(y2);
    const float b2 = fcy - fcx * m2;
    const float slope = m2 - m1;
    if (std::fabs(slope) < kStreakParallel)
        return false;
    s.x = (b1 - b2) / slope;
    s.y = m1 * s.x + b1;
    return std::isfinite(s.x) && std::isfinite(s.y);
}

POINT streakSamplePixel(StreakPoint s, int32_t W, int32_t H) {
    const float maxX = float(W - 1), maxY = float(H - 1);
    const float x = s.x < 0.0f ? 0.0f : s.x > maxX ? maxX : s.x;
    const float y = s.y < 0.0f ? 0.0f : s.y > maxY ? maxY : s.y;
    return POINT{int32_t(x), int32_t(y)};
}

namespace {

constexpr float kPi = 3.1415927410125732f;
constexpr int32_t kBandStep = 10;

// The 24-bit, top-row-first layout of the work image's pixels.
struct Layout {
    int32_t bw = 0, bh = 0, bpp = 0;
    uint64_t size = 0; // S: the row length times bh
    BITMAPINFO info{};
};

bool describe(HBITMAP bitmap, Layout &l) {
    BITMAP bm{};
    if (!GetObjectW(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return false;
    l.bw = bm.bmWidth;
    l.bh = bm.bmHeight;
    l.bpp = bm.bmBitsPixel;
    const uint64_t row = ((uint64_t(24) * uint64_t(l.bw) + 31) >> 3) & ~uint64_t(3);
    l.size = row * uint64_t(l.bh);
    l.info = topDownDibInfo(l.bw, l.bh, 24);
    return l.size <= uint64_t(INT32_MAX);
}

} // namespace

// Bytes are averaged eight at a time: for bytes a and b,
// (a + b) >> 1 = (a & b) + ((a ^ b) >> 1), and the shift of a whole word
// moves each byte's low bit into its neighbour's top bit, which the mask
// clears.
void streakAverage(BYTE *frame, const BYTE *old, size_t count) {
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t a, b;
        std::memcpy(&a, frame + i, 8);
        std::memcpy(&b, old + i, 8);
        a = (a & b) + (((a ^ b) >> 1) & kLow7);
        std::memcpy(frame + i, &a, 8);
    }
    for (; i < count; ++i)
        frame[i] = BYTE((unsigned(frame[i]) + unsigned(old[i])) >> 1);
}

namespace {

// The pixels of the work image in the 24-bit layout. A 24-bit bitmap is
// read and written directly with GetDIBits and SetDIBits; any other goes
// through one 24-bit DIB section of the same layout, made once for the run:
// BitBlt copies the picture into it or back out of it.
class Exchange {
  public:
    explicit Exchange(const Layout &layout) : l_(layout) {}
    bool direct() const { return l_.bpp == 24; }

    // Makes the section (not needed for a 24-bit bitmap): 1, or -1 when it
    // cannot be made.
    int32_t open(HDC like) {
        if (direct())
            return EFX_OK;
        void *bits = nullptr;
        if (section_.create(like, [&] {
                return CreateTrackedDIBSection(like, &l_.info, DIB_RGB_COLORS, &bits, EFX_AT);
            }) != EFX_OK)
            return EFX_ERR_RESOURCE;
        if (!bits) {
            section_.release();
            return EFX_ERR_RESOURCE;
        }
        bits_ = static_cast<BYTE *>(bits);
        return EFX_OK;
    }

    // The pixels of the bitmap selected into `dc` put in the section (those
    // in `only` alone, when given).
    void load(HDC dc, HRGN only = nullptr) {
        if (only)
            SelectClipRgn(section_.dc(), only);
        BitBlt(section_.dc(), 0, 0, l_.bw, l_.bh, dc, 0, 0, SRCCOPY);
        if (only)
            SelectClipRgn(section_.dc(), nullptr);
        flushGdi();
    }
    // The section's pixels put back into the bitmap selected into `dc`.
    void store(HDC dc) { BitBlt(dc, 0, 0, l_.bw, l_.bh, section_.dc(), 0, 0, SRCCOPY); }
    BYTE *bits() const { return bits_; }

    // Reads or writes `bytes` directly (24-bit bitmaps): 1, or 0 when fewer
    // than bh lines pass.
    int32_t read(HBITMAP bitmap, HDC dc, BYTE *bytes) const {
        const int lines = GetDIBits(dc, bitmap, 0, UINT(l_.bh), bytes,
                                    const_cast<BITMAPINFO *>(&l_.info), DIB_RGB_COLORS);
        return lines == l_.bh ? EFX_OK : EFX_ERR_PIXELS;
    }
    int32_t write(HBITMAP bitmap, HDC dc, const BYTE *bytes) const {
        const int lines = SetDIBits(dc, bitmap, 0, UINT(l_.bh), bytes, &l_.info, DIB_RGB_COLORS);
        return lines == l_.bh ? EFX_OK : EFX_ERR_PIXELS;
    }

  private:
    const Layout &l_;
    WorkSurface section_;
    BYTE *bits_ = nullptr;
};

struct Band {
    const EffectContext &c;
    HDC work;
    HBITMAP bitmap;
    BYTE *old, *frame; // frame: the 24-bit direct exchange only
    const Layout &layout;
    Exchange &exchange;
    float fx, fy;
    bool rising; // 22000
    int32_t cx, cy, radius;

    // The band edge's ends for t: (x1, y1) on the top (rising) or bottom
    // side, (0, y2) on the left side.
    int32_t x1 = 0, y1 = 0, y2 = 0;

    StreakPoint onCircle(float theta) const {
        return StreakPoint{float(cx) + float(radius) * std::cos(theta),
                           float(cy) + float(radius) * std::sin(theta)};
    }

    bool meet(StreakPoint p, StreakPoint &s) const { return streakMeet(cx, cy, x1, y1, y2, p, s); }

    // The new picture's colour at s, moved into the rectangle.
    COLORREF colourAt(StreakPoint s) const {
        const POINT at = streakSamplePixel(s, c.Width, c.Height);
        const COLORREF colour =
            GetPixel(c.SourceDC, addClamped(c.SourceX, at.x), addClamped(c.SourceY, at.y));
        return colour == CLR_INVALID ? RGB(0, 0, 0) : colour;
    }

    bool wedge(COLORREF colour, StreakPoint from, StreakPoint to) const {
        HBRUSH brush = CreateTrackedSolidBrush(colour, EFX_AT);
        if (!brush)
            return false;
        HPEN pen = CreateTrackedPen(PS_SOLID, 1, colour, EFX_AT);
        if (!pen) {
            DeleteTrackedObject(brush, EFX_AT);
            return false;
        }
        HGDIOBJ oldBrush = SelectObject(work, brush);
        HGDIOBJ oldPen = SelectObject(work, pen);
        const POINT points[4] = {
            {cx, cy}, {int32_t(from.x), int32_t(from.y)}, {int32_t(to.x), int32_t(to.y)}, {cx, cy}};
        Polygon(work, points, 4);
        SelectObject(work, oldPen);
        SelectObject(work, oldBrush);
        DeleteTrackedObject(pen, EFX_AT);
        DeleteTrackedObject(brush, EFX_AT);
        return true;
    }

    // The 360 wedges; false when a brush or pen cannot be made.
    bool fan() const {
        const int a0 = rising ? 45 : 135;
        const int swapFrom = rising ? 45 : 225, swapTo = rising ? 135 : 315;
        for (int a = a0; a < a0 + 180; ++a) {
            const float theta = float(a) * kPi / 180.0f;
            const float next = float(a + 1) * kPi / 180.0f;
            const StreakPoint pa = onCircle(theta), pb = onCircle(theta + kPi);
            const StreakPoint pc = onCircle(next), pd = onCircle(next + kPi);
            StreakPoint s1{}, s2{};
            if (!meet(pa, s1) || !meet(pc, s2))
                continue;
            s2 = StreakPoint{2.0f * float(cx) - s2.x, 2.0f * float(cy) - s2.y};
            if (a >= swapFrom && a < swapTo)
                std::swap(s1, s2);
            if (!wedge(colourAt(s1), pc, pa) || !wedge(colourAt(s2), pd, pb))
                return false;
        }
        return true;
    }

    // The fan averaged with the old picture, byte by byte (padding too):
    // in the section where there is one, else in F. With `only` (the work
    // image's clip region too), the section takes and gives back the pixels
    // of that region alone.
    int32_t blend(HRGN only) const {
        const size_t size = size_t(layout.size);
        if (!exchange.direct()) {
            exchange.load(work, only);
            streakAverage(exchange.bits(), old, size);
            exchange.store(work);
            return EFX_OK;
        }
        const int32_t r = exchange.read(bitmap, work, frame);
        if (r != EFX_OK)
            return r;
        streakAverage(frame, old, size);
        return exchange.write(bitmap, work, frame);
    }

    // With a raster operation that does not read the destination, the
    // band's blit replaces every pixel of the band whatever the work image
    // held there, so the fan and the exchange leave the band out: they are
    // clipped to the rest of the rectangle, and what is shown is the same.
    bool bandReplaces() const {
        const unsigned rop = (c.RasterOp >> 16) & 0xFF;
        return ((rop >> 1) & 0x55) == (rop & 0x55);
    }

    // The steps; the status of the first step that failed, or 1.
    int32_t run() {
        const int32_t W = c.Width, H = c.Height;
        const int32_t limit = W < H ? W : H;
        const bool skipBand = bandReplaces();
        int32_t status = EFX_OK;
        auto fail = [&](int32_t r) {
            if (status == EFX_OK)
                status = r;
        };
        for (int32_t t = 0; t < limit; t += kBandStep) {
            const StreakEdge edge = streakEdge(W, H, fx, fy, rising, t);
            x1 = edge.x1, y1 = edge.y1, y2 = edge.y2;
            HRGN region = CreateTrackedPolygonRegion(edge.band, 6, WINDING, EFX_AT);
            if (!region) {
                fail(EFX_ERR_RESOURCE);
                break;
            }
            // A band edge through the centre's column paints nothing.
            if (x1 == cx) {
                DeleteTrackedObject(region, EFX_AT);
                continue;
            }
            HRGN outside = nullptr;
            if (skipBand) {
                outside = CreateTrackedRectRegion(0, 0, W, H, EFX_AT);
                if (!outside) {
                    DeleteTrackedObject(region, EFX_AT);
                    fail(EFX_ERR_RESOURCE);
                    break;
                }
                CombineRgn(outside, outside, region, RGN_DIFF);
            }
            auto release = [&] {
                if (outside)
                    DeleteTrackedObject(outside, EFX_AT);
                DeleteTrackedObject(region, EFX_AT);
            };
            SelectClipRgn(work, outside);
            if (!fan()) {
                release();
                fail(EFX_ERR_RESOURCE);
                break;
            }
            const int32_t blended = blend(outside);
            if (blended != EFX_OK)
                fail(blended);
            if (blended == EFX_ERR_PIXELS) {
                release();
                break;
            }
            SelectClipRgn(work, region);
            BitBlt(work, 0, 0, W, H, c.SourceDC, c.SourceX, c.SourceY, c.RasterOp);
            SelectClipRgn(work, nullptr);
            BitBlt(c.DestDC, c.X, c.Y, W, H, work, 0, 0, c.RasterOp);
            release();
            busyWait(c.Delay);
        }
        return status;
    }
};

// Tracked zero-filled bytes, freed with the scope.
struct Bytes {
    BYTE *data = nullptr;
    explicit Bytes(uint64_t size)
        : data(size ? static_cast<BYTE *>(AllocTrackedArray(UINT(size), 1, EFX_AT)) : nullptr) {}
    ~Bytes() {
        if (data)
            FreeTrackedArray(data, EFX_AT);
    }
    Bytes(const Bytes &) = delete;
    Bytes &operator=(const Bytes &) = delete;
};

} // namespace

int32_t effectStreakedBand(const EffectCall &call) {
    const EffectContext &c = call.context;
    const int32_t W = c.Width, H = c.Height;
    if (W <= 0 || H <= 0)
        return EFX_OK;
    float fx = 1.0f, fy = 1.0f;
    if (H < W)
        fx = float(W) / float(H);
    else
        fy = float(H) / float(W);

    // The old picture is captured and read before the work image is made,
    // so the capture and the work image never live at once. Both are W x H
    // and compatible with the destination: the capture's layout is the work
    // image's.
    WorkSurface capture;
    if (capture.createCompatible(c.DestDC, W, H) != EFX_OK)
        return EFX_ERR_RESOURCE;
    BitBlt(capture.dc(), 0, 0, W, H, c.DestDC, c.X, c.Y, SRCCOPY);

    Layout layout;
    if (!describe(capture.bitmap(), layout))
        return EFX_ERR_RESOURCE;
    Bytes old(layout.size);
    if (!old.data)
        return EFX_ERR_RESOURCE;
    Exchange exchange(layout);
    // F is only needed where pixels are exchanged directly; otherwise the
    // section is the frame buffer.
    Bytes frame(exchange.direct() ? layout.size : 0);
    if (exchange.direct() && !frame.data)
        return EFX_ERR_RESOURCE;
    if (exchange.open(capture.dc()) != EFX_OK)
        return EFX_ERR_RESOURCE;
    if (exchange.direct()) {
        const int32_t read = exchange.read(capture.bitmap(), capture.dc(), old.data);
        if (read != EFX_OK)
            return read;
    } else {
        exchange.load(capture.dc());
        std::memcpy(old.data, exchange.bits(), size_t(layout.size));
    }
    capture.release();

    WorkSurface work;
    if (work.createCompatible(c.DestDC, W, H) != EFX_OK)
        return EFX_ERR_RESOURCE;

    const int32_t cx = W / 2, cy = H / 2;
    const int32_t radius = int32_t(std::sqrt(float(cx) * float(cx) + float(cy) * float(cy)));
    Band band{c,  work.dc(), work.bitmap(),     old.data, frame.data, layout, exchange,
              fx, fy,        call.variant == 0, cx,       cy,         radius};
    const int32_t status = band.run();
    BitBlt(c.DestDC, c.X, c.Y, W, H, c.SourceDC, c.SourceX, c.SourceY, c.RasterOp);
    return status;
}

} // namespace efx
