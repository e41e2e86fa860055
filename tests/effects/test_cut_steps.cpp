// The spiral drifts and the exchanges paint only what changes between
// steps. Every step must show the pixels of the plain way of painting them,
// kept here as the reference: the work image composed whole and shown
// whole. Both run on the same pictures (random pixel values, so any pixel
// taken from the wrong place or converted differently shows) at several
// sizes, grains, depths, clips and rectangles partly off the surfaces.
#include <support/leak_check.h>

#include <efx/efx.h>
#include <efx/kernel.h>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <softgdi/testing.h>
#endif

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

using namespace efxtest;

namespace {

using Bytes = std::vector<uint8_t>;

// A DIB section of random pixel values (indices at 8 bits), seeded.
std::unique_ptr<DibSurface> randomSurface(int w, int h, int bpp, uint32_t seed) {
    auto s = std::make_unique<DibSurface>(w, h, bpp);
    std::mt19937 rng(seed);
    for (size_t i = 0; i < s->stride() * size_t(h); ++i)
        s->bytes()[i] = uint8_t(rng());
    return s;
}

Bytes bytesOf(const DibSurface &s) {
    return Bytes(s.bytes(), s.bytes() + s.stride() * size_t(s.height()));
}

// One case: a destination and a source of the given depths and sizes, the
// rectangle and source point, the grain, an elliptic clip on the
// destination, a raster operation (composited by the frame), and whether
// the source is the destination itself.
struct Case {
    int destBpp, srcBpp;
    int destW, destH, srcW, srcH;
    int x, y, w, h, sx, sy;
    int grain;
    bool clip = false;
    DWORD rop = SRCCOPY;
    bool sameDc = false;
};

// The two runs of one case on equal pictures.
struct Scene {
    std::unique_ptr<DibSurface> dest, src;
    HRGN clip = nullptr;
    Scene(const Case &k, uint32_t seed) {
        dest = randomSurface(k.destW, k.destH, k.destBpp, seed);
        src = randomSurface(k.srcW, k.srcH, k.srcBpp, seed + 1);
        if (k.clip) {
            clip = CreateEllipticRgn(1, 2, k.destW - 3, k.destH - 1);
            SelectClipRgn(dest->dc(), clip);
        }
    }
    ~Scene() {
        if (clip) {
            SelectClipRgn(dest->dc(), nullptr);
            DeleteObject(clip);
        }
    }
    HDC source(const Case &k) const { return k.sameDc ? dest->dc() : src->dc(); }
};

// A memory DC with a compatible bitmap, plain GDI.
struct Image {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    Image(HDC like, int w, int h) {
        dc = CreateCompatibleDC(like);
        bitmap = CreateCompatibleBitmap(like, w, h);
        previous = SelectObject(dc, bitmap);
    }
    ~Image() {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

// The part of the rectangle the destination's surface holds, as offsets
// and a size (zero size when none).
struct Held {
    int64_t x0 = 0, y0 = 0, w = 0, h = 0;
};
Held heldOf(HDC dest, const Case &k) {
    const int saved = SaveDC(dest);
    SelectClipRgn(dest, nullptr);
    RECT box{};
    const int kind = GetClipBox(dest, &box);
    RestoreDC(dest, saved);
    Held held;
    if (kind == ERROR)
        return held;
    held.x0 = std::max<int64_t>(int64_t(box.left) - k.x, 0);
    held.y0 = std::max<int64_t>(int64_t(box.top) - k.y, 0);
    const int64_t right = std::min<int64_t>(int64_t(box.right) - k.x, k.w);
    const int64_t bottom = std::min<int64_t>(int64_t(box.bottom) - k.y, k.h);
    if (right > held.x0 && bottom > held.y0)
        held.w = right - held.x0, held.h = bottom - held.y0;
    return held;
}

// The frame's composite of a raster operation: the destination with the
// source laid over it.
std::unique_ptr<Image> compositeOf(const Scene &s, const Case &k) {
    auto c = std::make_unique<Image>(s.dest->dc(), k.w, k.h);
    BitBlt(c->dc, 0, 0, k.w, k.h, s.dest->dc(), k.x, k.y, SRCCOPY);
    BitBlt(c->dc, 0, 0, k.w, k.h, s.source(k), k.sx, k.sy, k.rop);
    return c;
}

// --- The spiral drift ------------------------------------------------------

int WINAPI snapshotAtReport(int, LPARAM user) {
    auto *shots = reinterpret_cast<std::pair<const DibSurface *, std::vector<Bytes>> *>(user);
    shots->second.push_back(bytesOf(*shots->first));
    return 1;
}

// The reference spiral drift: every step the new picture into K whole, the
// old one over it at the step's offset, K shown whole; the destination
// after every step (after the start, too).
std::vector<Bytes> referenceSpiral(const Scene &s, const Case &k, bool mirrored) {
    std::vector<Bytes> shots{bytesOf(*s.dest)};
    const int64_t g = std::min(std::max(k.grain, 1), 256);
    std::unique_ptr<Image> composite;
    HDC src = s.source(k);
    int sx = k.sx, sy = k.sy;
    if (k.rop != SRCCOPY)
        composite = compositeOf(s, k), src = composite->dc, sx = sy = 0;
    const Held held = heldOf(s.dest->dc(), k);
    if (held.w == 0)
        return shots;
    const int hw = int(held.w), hh = int(held.h);
    Image capture(s.dest->dc(), hw, hh), work(s.dest->dc(), hw, hh);
    BitBlt(capture.dc, 0, 0, hw, hh, s.dest->dc(), int(k.x + held.x0), int(k.y + held.y0), SRCCOPY);
    const double step = (10 + 10) * 3.1415926535 / 180;
    for (int64_t i = 0;; ++i) {
        const double theta = double(i) * step;
        const int64_t dx = int64_t(std::cos(theta) * double(g) * double(i));
        const int64_t dy = int64_t(std::sin(theta) * double(g) * double(i));
        const int64_t ox = mirrored ? -dx : dx, oy = dy;
        BitBlt(work.dc, 0, 0, hw, hh, src, int(sx + held.x0), int(sy + held.y0), SRCCOPY);
        const int64_t cw = held.w - std::abs(ox), ch = held.h - std::abs(oy);
        if (cw > 0 && ch > 0)
            BitBlt(work.dc, int(std::max<int64_t>(ox, 0)), int(std::max<int64_t>(oy, 0)), int(cw),
                   int(ch), capture.dc, int(std::max<int64_t>(-ox, 0)),
                   int(std::max<int64_t>(-oy, 0)), SRCCOPY);
        BitBlt(s.dest->dc(), int(k.x + held.x0), int(k.y + held.y0), hw, hh, work.dc, 0, 0,
               SRCCOPY);
        shots.push_back(bytesOf(*s.dest));
        if (dx > k.w || dy > k.h)
            return shots;
    }
}

// Cases of at most about 60 steps, so that every step reports.
const Case kSpiralCases[] = {
    // 32 bits on both sides: straight into the destination.
    {32, 32, 45, 30, 45, 30, 2, 1, 37, 23, 3, 2, 3},
    {32, 32, 45, 30, 45, 30, 4, 3, 33, 25, 1, 4, 2, true},
    // A rectangle hanging off the top-left of the destination and a source
    // point off the source (the missing source pixels paint nothing).
    {24, 24, 30, 30, 26, 28, -5, -3, 29, 31, -4, 2, 4},
    // A rectangle past the bottom-right, another depth of source: through K.
    {32, 24, 40, 26, 44, 30, 9, 6, 35, 27, 1, 1, 5, true},
    // Colour-table depths: through K.
    {8, 8, 40, 22, 40, 22, 3, 2, 33, 17, 2, 1, 2},
    {24, 8, 31, 29, 31, 29, 0, 0, 31, 29, 0, 0, 3},
    // A raster operation: the frame's composite as the source.
    {32, 32, 40, 32, 40, 32, 3, 2, 31, 25, 5, 3, 3, false, SRCINVERT},
    // The destination as the source: every step reads it again.
    {32, 32, 48, 40, 48, 40, 2, 1, 30, 27, 9, 6, 3, false, SRCCOPY, true},
    {32, 32, 50, 33, 50, 33, 6, 1, 41, 29, 0, 0, 1024},
};

class CutSteps : public EfxTest {};

TEST_F(CutSteps, SpiralDriftStepsMatchTheWholeStepComposition) {
    uint32_t seed = 1;
    for (const Case &k : kSpiralCases)
        for (UINT code : {17000u, 17001u}) {
            SCOPED_TRACE(testing::Message()
                         << "code " << code << " case " << (&k - kSpiralCases) << " seed " << seed);
            std::vector<Bytes> want;
            {
                Scene s(k, seed);
                want = referenceSpiral(s, k, code == 17001);
            }
            Scene s(k, seed);
            std::pair<const DibSurface *, std::vector<Bytes>> got{s.dest.get(), {}};
            SetStatusCallback(&snapshotAtReport, reinterpret_cast<LPARAM>(&got));
            const int r = K_EfxEffectBlt(s.dest->dc(), k.x, k.y, k.w, k.h, s.source(k), k.sx, k.sy,
                                         code, UINT(k.grain), 0, 0, 0, 1, 1, FALSE, 0, 0, 0, k.rop);
            SetStatusCallback(nullptr, 0);
            EXPECT_EQ(r, 1);
            ASSERT_EQ(got.second.size(), want.size());
            for (size_t i = 0; i < want.size(); ++i)
                ASSERT_TRUE(got.second[i] == want[i]) << "report " << i;
            seed += 2;
        }
}

#ifndef _WIN32
// A window may be painted over between two steps: a destination that is not
// a memory DC gets every step composed and shown whole. Here the status
// callback blackens the rectangle on the screen after every report, and the
// next step shows exactly what the whole composition shows.
TEST_F(CutSteps, AScreenDestinationIsRepaintedWholeEveryStep) {
    const Case k{32, 32, 40, 30, 40, 30, 3, 2, 31, 23, 1, 1, 3};
    std::vector<Bytes> want;
    {
        Scene s(k, 77);
        want = referenceSpiral(s, k, false);
    }
    Scene s(k, 77);
    HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(screen, nullptr);
    const int sx0 = 50, sy0 = 40; // where the destination's picture lies on the screen
    BitBlt(screen, sx0, sy0, k.destW, k.destH, s.dest->dc(), 0, 0, SRCCOPY);
    struct Watch {
        HDC screen;
        DibSurface *view;
        const Case *k;
        int x0, y0;
        std::vector<Bytes> shots;
    } watch{screen, s.dest.get(), &k, sx0, sy0, {}};
    SetStatusCallback(
        [](int, LPARAM user) -> int {
            auto *w = reinterpret_cast<Watch *>(user);
            BitBlt(w->view->dc(), 0, 0, w->k->destW, w->k->destH, w->screen, w->x0, w->y0, SRCCOPY);
            w->shots.push_back(bytesOf(*w->view));
            PatBlt(w->screen, w->x0 + w->k->x, w->y0 + w->k->y, w->k->w, w->k->h, BLACKNESS);
            return 1;
        },
        reinterpret_cast<LPARAM>(&watch));
    const int r = K_EfxEffectBlt(screen, sx0 + k.x, sy0 + k.y, k.w, k.h, s.src->dc(), k.sx, k.sy,
                                 17000, UINT(k.grain), 0, 0, 0, 1, 1, FALSE, 0, 0, 0, SRCCOPY);
    SetStatusCallback(nullptr, 0);
    DeleteDC(screen);
    EXPECT_EQ(r, 1);
    ASSERT_EQ(watch.shots.size(), want.size());
    for (size_t i = 1; i < want.size(); ++i)
        ASSERT_TRUE(watch.shots[i] == want[i]) << "report " << i;
}
#endif

// --- The exchange ----------------------------------------------------------

#ifndef _WIN32
// The destination after every painting call into it, seen through softgdi's
// paint observer (the exchange makes no reports).
struct PaintShots {
    const DibSurface *dest;
    std::vector<Bytes> shots;
    static void painted(HDC dc, void *self) {
        auto *p = static_cast<PaintShots *>(self);
        if (dc == p->dest->dc())
            p->shots.push_back(bytesOf(*p->dest));
    }
};

// The reference exchange: each step composes B from the two pieces of the
// step's table, both laid whole, the old one first, then shows B whole; the
// final copy of the source ends the run.
void referenceExchange(const Scene &s, const Case &k, int variant) {
    HDC src = s.source(k);
    int sx = k.sx, sy = k.sy;
    std::unique_ptr<Image> composite;
    if (k.rop != SRCCOPY)
        composite = compositeOf(s, k), src = composite->dc, sx = sy = 0;
    const bool horizontal = variant < 2, towardsStart = variant % 2 == 0;
    const int64_t e = horizontal ? k.w : k.h, g = k.grain;
    const Held held = heldOf(s.dest->dc(), k);
    std::unique_ptr<Image> a, b;
    if (held.w > 0) {
        a = std::make_unique<Image>(s.dest->dc(), int(held.w), int(held.h));
        b = std::make_unique<Image>(s.dest->dc(), int(held.w), int(held.h));
        BitBlt(a->dc, 0, 0, int(held.w), int(held.h), s.dest->dc(), int(k.x + held.x0),
               int(k.y + held.y0), SRCCOPY);
    }
    const int64_t o = horizontal ? held.x0 : held.y0, he = horizontal ? held.w : held.h;
    // A piece along the motion: len pixels at `at`, read at `from`, cut to
    // the images (and, for A, where it reads).
    auto lay = [&](bool fromA, int64_t at, int64_t len, int64_t from) {
        at -= o;
        from -= fromA ? o : 0;
        const int64_t front = std::max<int64_t>(-at, fromA ? -from : 0);
        if (front > 0)
            at += front, from += front, len -= front;
        len = std::min(len, he - at);
        if (fromA)
            len = std::min(len, he - from);
        if (len <= 0)
            return;
        const int hw = int(held.w), hh = int(held.h);
        HDC fromDc = fromA ? a->dc : src;
        const int64_t fx = fromA ? 0 : sx + held.x0, fy = fromA ? 0 : sy + held.y0;
        if (horizontal)
            BitBlt(b->dc, int(at), 0, int(len), hh, fromDc, int(fromA ? from : sx + from), int(fy),
                   SRCCOPY);
        else
            BitBlt(b->dc, 0, int(at), hw, int(len), fromDc, int(fx), int(fromA ? from : sy + from),
                   SRCCOPY);
    };
    int64_t q = e;
    for (int64_t p = 0; p < e; p += g) {
        const bool second = p > e / 2;
        if (held.w > 0) {
            if (towardsStart) {
                if (second)
                    lay(true, 0, p, e - p), lay(false, e - p, p, 0);
                else
                    lay(true, 0, e - p, p), lay(false, e - p, p, q);
            } else {
                if (second)
                    lay(true, p, e - p, p - q), lay(false, 0, p, e - p);
                else
                    lay(true, p, e - p, 0), lay(false, 0, p, e - q);
            }
            BitBlt(s.dest->dc(), int(k.x + held.x0), int(k.y + held.y0), int(held.w), int(held.h),
                   b->dc, 0, 0, SRCCOPY);
        }
        q -= towardsStart ? 2 * g : g;
    }
    BitBlt(s.dest->dc(), k.x, k.y, k.w, k.h, src, sx, sy, SRCCOPY);
}

const Case kExchangeCases[] = {
    {32, 32, 45, 30, 45, 30, 2, 1, 37, 23, 3, 2, 3},
    {32, 32, 45, 30, 45, 30, 4, 3, 33, 25, 1, 4, 2, true},
    // The source point off the source: the new piece may leave pixels
    // unpainted, so the old one must lie under it.
    {24, 24, 30, 30, 26, 28, -5, -3, 29, 31, -4, -2, 4},
    {32, 24, 40, 26, 44, 30, 9, 6, 35, 27, 12, 7, 5, true},
    {8, 8, 40, 22, 40, 22, 3, 2, 33, 17, 2, 1, 2},
    {32, 32, 40, 32, 40, 32, 3, 2, 31, 25, 5, 3, 3, false, SRCINVERT},
    {32, 32, 48, 40, 48, 40, 2, 1, 30, 27, 9, 6, 4, false, SRCCOPY, true},
    {32, 32, 21, 19, 21, 19, 0, 0, 21, 19, 0, 0, 1},
    // Even extents (the phase change on a step, a multiple of the grain).
    {32, 32, 40, 30, 40, 30, 0, 0, 40, 30, 0, 0, 4},
    {24, 24, 30, 28, 34, 30, 1, 1, 28, 26, 2, 1, 7, true},
};

TEST_F(CutSteps, ExchangeStepsMatchTheWholeStepComposition) {
    uint32_t seed = 100;
    for (const Case &k : kExchangeCases)
        for (int variant = 0; variant < 4; ++variant) {
            SCOPED_TRACE(testing::Message() << "code " << 21000 + variant << " case "
                                            << (&k - kExchangeCases) << " seed " << seed);
            std::vector<Bytes> want;
            {
                Scene s(k, seed);
                PaintShots shots{s.dest.get(), {}};
                sg_set_paint_observer(&PaintShots::painted, &shots);
                referenceExchange(s, k, variant);
                sg_set_paint_observer(nullptr, nullptr);
                want = std::move(shots.shots);
            }
            Scene s(k, seed);
            PaintShots got{s.dest.get(), {}};
            sg_set_paint_observer(&PaintShots::painted, &got);
            const int r = K_EfxEffectBlt(s.dest->dc(), k.x, k.y, k.w, k.h, s.source(k), k.sx, k.sy,
                                         UINT(21000 + variant), UINT(k.grain), 0, 0, 0, 1, 1, FALSE,
                                         0, 0, 0, k.rop);
            sg_set_paint_observer(nullptr, nullptr);
            EXPECT_EQ(r, 1);
            // The frame's composite reads the destination, which paints
            // nothing into it; every paint is a step or the final copy.
            ASSERT_EQ(got.shots.size(), want.size());
            for (size_t i = 0; i < want.size(); ++i)
                ASSERT_TRUE(got.shots[i] == want[i]) << "paint " << i;
            seed += 2;
        }
}

// --- The wave ----------------------------------------------------------------

struct RawShots {
    const DibSurface *dest;
    std::vector<std::vector<uint32_t>> shots;
    static void painted(HDC dc, void *self) {
        auto *p = static_cast<RawShots *>(self);
        if (dc == p->dest->dc())
            p->shots.push_back(p->dest->rawPixels());
    }
};

// Line k of a rectangle of `extent` lines at `origin` shows line
// trunc(i + A sin(i / (L + |i| L / 100) + f) + 0.5), i counted from the
// destination's origin (from the far edge when mirrored), clamped.
int wavedLine(bool mirrored, int origin, int extent, int k, double a, double l, double f) {
    const double i = mirrored ? extent - 1 - k : origin + k;
    const double d = a * std::sin(i / (l + std::fabs(i) * (l / 100.0)) + f);
    const long m = long(std::trunc(i + d + 0.5));
    const long s = mirrored ? extent - 1 - m : m - origin;
    return int(s < 0 ? 0 : s >= extent ? extent - 1 : s);
}

// Every frame moves the lines of the new picture whole, whichever of them
// changed since the frame before: at slow speeds (few lines move from one
// frame to the next) and fast ones, at every depth, odd widths included,
// the frames show the new picture's lines at the wave's places.
TEST_F(CutSteps, WaveFramesShowTheNewPictureDisplaced) {
    struct WaveCase {
        int bpp, w, h, x, y;
        UINT speed, wavelength;
        int amplitude;
    };
    const WaveCase cases[] = {
        {32, 23, 17, 2, 1, 0, 3, 4},   {32, 23, 17, 1, 3, 960, 4, 6}, {24, 13, 9, 0, 2, 900, 2, 3},
        {16, 11, 14, 3, 0, 700, 5, 2}, {8, 19, 12, 1, 1, 980, 3, 5},  {4, 9, 10, 2, 2, 900, 2, 2},
        {1, 21, 8, 1, 0, 950, 3, 3},
    };
    uint32_t seed = 300;
    for (const WaveCase &k : cases)
        for (int variant = 0; variant < 4; ++variant) {
            SCOPED_TRACE(testing::Message() << k.bpp << " bpp, code " << 18000 + variant
                                            << ", speed " << k.speed << " seed " << seed);
            auto dest = randomSurface(k.w + k.x + 2, k.h + k.y + 1, k.bpp, seed);
            auto src = randomSurface(k.w + 3, k.h + 2, k.bpp, seed + 1);
            RawShots got{dest.get(), {}};
            sg_set_paint_observer(&RawShots::painted, &got);
            const int r = K_EfxEffectBlt(dest->dc(), k.x, k.y, k.w, k.h, src->dc(), 1, 2,
                                         UINT(18000 + variant), k.wavelength, k.speed, k.amplitude,
                                         1, 1, 1, FALSE, 0, 0, 0, SRCCOPY);
            sg_set_paint_observer(nullptr, nullptr);
            ASSERT_EQ(r, 1);
            const size_t frames = got.shots.size() - 2;
            ASSERT_GE(frames, 7u);
            const std::vector<uint32_t> &plain = got.shots.front();
            EXPECT_EQ(got.shots.back(), plain);
            const bool rows = variant <= 1, mirrored = variant == 1 || variant == 3;
            const double step = (1000.0 - k.speed) / 1000.0;
            double f = 0.0;
            const int stride = dest->width();
            size_t moving = 0;
            for (size_t n = 0; n < frames; ++n, f -= step) {
                std::vector<uint32_t> want = plain;
                for (int v = 0; v < k.h; ++v)
                    for (int u = 0; u < k.w; ++u) {
                        int su = u, sv = v;
                        if (rows)
                            sv = wavedLine(mirrored, k.y, k.h, v, k.amplitude, k.wavelength, f);
                        else
                            su = wavedLine(mirrored, k.x, k.w, u, k.amplitude, k.wavelength, f);
                        want[size_t((k.y + v) * stride + k.x + u)] =
                            plain[size_t((k.y + sv) * stride + k.x + su)];
                    }
                ASSERT_TRUE(got.shots[n + 1] == want) << "frame " << n;
                moving += n > 0 && got.shots[n + 1] != got.shots[n];
            }
            EXPECT_GT(moving, 0u) << "the case shows no motion between frames";
            seed += 2;
        }
}
#endif

} // namespace
