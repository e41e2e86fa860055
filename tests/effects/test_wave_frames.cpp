// Wave frames written straight into a destination's pixels (a memory DC
// holding a plain 24- or 32-bit DIB section) must show what the plain way of
// painting them shows, kept here as the reference: the visible part of the
// rectangle captured, every frame composed whole from the capture and shown
// with one BitBlt, the capture shown again at the end. Both run on the same
// random pictures, rows top-down and bottom-up, with no clip, a rectangular
// clip and an elliptic one (which the frames must not paint outside of), at
// fast and slow speeds; every paint into the destination is compared. The
// frames read the source's own pixels where the new picture is a plain copy
// of all of them, else a capture: a source of another depth or one that
// holds only part of the rectangle (the rest keeps the old picture).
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

#ifndef _WIN32
using Shots = std::vector<std::vector<uint32_t>>;

std::unique_ptr<DibSurface> randomSurface(int w, int h, int bpp, bool bottomUp, uint32_t seed) {
    auto s = std::make_unique<DibSurface>(w, h, bpp, nullptr, 0, bottomUp);
    std::mt19937 rng(seed);
    for (size_t i = 0; i < s->stride() * size_t(h); ++i)
        s->bytes()[i] = uint8_t(rng());
    return s;
}

struct Watch {
    const DibSurface *dest;
    Shots shots;
    static void painted(HDC dc, void *self) {
        auto *w = static_cast<Watch *>(self);
        if (dc == w->dest->dc())
            w->shots.push_back(w->dest->rawPixels());
    }
};

enum Clip { kNone, kRect, kEllipse };

struct Case {
    int bpp;
    bool bottomUp;
    int destW, destH, x, y, w, h;
    Clip clip;
    UINT speed;
    int amplitude;
    UINT wavelength;
    int srcBpp = 0;        // the destination's when 0
    bool srcShort = false; // the source two columns short of the rectangle
};

// The scene of one run: equal pictures for both runs, the clip selected.
struct Scene {
    std::unique_ptr<DibSurface> dest, src;
    HRGN clip = nullptr;
    Scene(const Case &k, uint32_t seed) {
        dest = randomSurface(k.destW, k.destH, k.bpp, k.bottomUp, seed);
        src = randomSurface(k.srcShort ? k.w - 1 : k.w + 4, k.h + 3, k.srcBpp ? k.srcBpp : k.bpp,
                            false, seed + 1);
        if (k.clip == kRect)
            clip = CreateRectRgn(2, 1, k.destW - 3, k.destH - 2);
        else if (k.clip == kEllipse)
            clip = CreateEllipticRgn(1, 0, k.destW - 1, k.destH - 1);
        if (clip)
            SelectClipRgn(dest->dc(), clip);
    }
    ~Scene() {
        if (clip) {
            SelectClipRgn(dest->dc(), nullptr);
            DeleteObject(clip);
        }
    }
};

// The reference: the wave's frames composed whole in a frame image from the
// captured visible part and shown with one BitBlt each.
void referenceWave(const Scene &s, const Case &k, int variant) {
    HDC dest = s.dest->dc();
    BitBlt(dest, k.x, k.y, k.w, k.h, s.src->dc(), 1, 2, SRCCOPY);
    RECT box{};
    GetClipBox(dest, &box);
    const int x0 = std::max<int>(box.left, k.x), y0 = std::max<int>(box.top, k.y);
    const int x1 = std::min<int>(box.right, k.x + k.w), y1 = std::min<int>(box.bottom, k.y + k.h);
    ASSERT_LT(x0, x1);
    ASSERT_LT(y0, y1);
    const int cw = x1 - x0, ch = y1 - y0;
    DibSurface capture(cw, ch, k.bpp), frame(cw, ch, k.bpp);
    BitBlt(capture.dc(), 0, 0, cw, ch, dest, x0, y0, SRCCOPY);
    const bool rows = variant <= 1, mirrored = variant == 1 || variant == 3;
    // Lines of the rectangle from its edge; the captured ones are
    // [first, first + count).
    const int origin = rows ? k.y : k.x, extent = rows ? k.h : k.w;
    const int first = rows ? y0 - k.y : x0 - k.x, count = rows ? ch : cw;
    const double a = k.amplitude, l = k.wavelength, step = (1000.0 - k.speed) / 1000.0;
    auto shown = [&](int j, double f) { // the captured line that captured line j shows
        const int line = first + j;
        const double i = mirrored ? extent - 1 - line : origin + line;
        const double d = a * std::sin(i / (l + std::fabs(i) * (l / 100.0)) + f);
        const long m = long(std::trunc(i + d + 0.5));
        const long t = (mirrored ? extent - 1 - m : m - origin) - first;
        return int(t < 0 ? 0 : t >= count ? count - 1 : t);
    };
    double f = 0.0;
    do {
        for (int v = 0; v < ch; ++v)
            for (int u = 0; u < cw; ++u)
                frame.setRaw(u, v,
                             rows ? capture.raw(u, shown(v, f)) : capture.raw(shown(u, f), v));
        BitBlt(dest, x0, y0, cw, ch, frame.dc(), 0, 0, SRCCOPY);
        f -= step;
    } while (std::fabs(std::trunc(f)) < 2.0 * 3.1415926535);
    BitBlt(dest, x0, y0, cw, ch, capture.dc(), 0, 0, SRCCOPY);
}

class WaveFrames : public EfxTest {};

TEST_F(WaveFrames, StraightFramesMatchTheWholeFrameComposition) {
    const Case cases[] = {
        {32, false, 29, 21, 3, 2, 23, 17, kNone, 0, 4, 3},
        {32, true, 29, 21, 3, 2, 23, 17, kNone, 960, 6, 4},
        {24, true, 27, 19, 2, 1, 21, 15, kRect, 0, 3, 2},
        {24, false, 26, 20, -3, -2, 22, 19, kNone, 900, 5, 3},
        {32, false, 25, 22, 4, 3, 40, 30, kRect, 980, 4, 2},
        {32, true, 31, 23, 1, 1, 27, 20, kEllipse, 0, 5, 3},
        {24, false, 23, 17, 0, 0, 23, 17, kEllipse, 950, 3, 5},
        {32, false, 3, 2, 0, 0, 3, 2, kNone, 0, 2, 2},
        // Through a capture.
        {32, true, 29, 21, 3, 2, 23, 17, kNone, 0, 4, 3, 24},
        {24, false, 27, 19, 2, 1, 21, 15, kRect, 950, 3, 2, 32},
        {32, false, 29, 21, 3, 2, 23, 17, kNone, 0, 4, 3, 0, true},
        {24, true, 26, 20, -3, -2, 22, 19, kEllipse, 900, 5, 3, 0, true},
    };
    uint32_t seed = 500;
    for (const Case &k : cases)
        for (int variant = 0; variant < 4; ++variant) {
            SCOPED_TRACE(testing::Message() << "case " << (&k - cases) << " code "
                                            << 18000 + variant << " seed " << seed);
            Shots want;
            {
                Scene s(k, seed);
                Watch w{s.dest.get(), {}};
                sg_set_paint_observer(&Watch::painted, &w);
                referenceWave(s, k, variant);
                sg_set_paint_observer(nullptr, nullptr);
                want = std::move(w.shots);
            }
            Scene s(k, seed);
            Watch got{s.dest.get(), {}};
            sg_set_paint_observer(&Watch::painted, &got);
            const int r = K_EfxEffectBlt(s.dest->dc(), k.x, k.y, k.w, k.h, s.src->dc(), 1, 2,
                                         UINT(18000 + variant), k.wavelength, k.speed, k.amplitude,
                                         1, 1, 1, FALSE, 0, 0, 0, SRCCOPY);
            sg_set_paint_observer(nullptr, nullptr);
            ASSERT_EQ(r, 1);
            ASSERT_EQ(got.shots.size(), want.size());
            size_t moving = 0;
            for (size_t i = 0; i < want.size(); ++i) {
                ASSERT_TRUE(got.shots[i] == want[i]) << "paint " << i;
                moving += i > 1 && want[i] != want[i - 1];
            }
            EXPECT_GT(moving, 0u) << "the case shows no motion between frames";
            seed += 2;
        }
}
#endif

} // namespace
