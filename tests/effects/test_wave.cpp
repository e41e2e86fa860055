// Wave transitions 18000-18003: the new picture at once, then frames in
// which rows (columns) show the line the wave moves them to, then the
// undistorted picture. Frames are watched through softgdi's paint observer;
// the end states, rejections and raster operations are checked on every GDI.
#include <support/blt.h>
#include <support/leak_check.h>

#include <efx/kernel.h>

#ifndef _WIN32
#include <softgdi/testing.h>
#endif

#include <climits>
#include <cmath>
#include <vector>

using namespace efxtest;

namespace {

constexpr UINT kRowWave = EFX_EFFECT_WAVE_FIRST;

// The raw values of a surface's pixels, rows top first: palette indices up
// to 8 bits per pixel, the 16-bit word at 16, 0x00RRGGBB above (the top byte
// of 32 bits dropped).
std::vector<uint32_t> rawPixels(const DibSurface &s) {
#ifdef _WIN32
    GdiFlush();
#endif
    std::vector<uint32_t> out;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            out.push_back(s.bpp() == 32 ? s.raw(x, y) & 0xFFFFFFu : s.raw(x, y));
    return out;
}
// Distinct values for every pixel where the depth allows (tag 1 the old
// picture, tag 2 the new one); at 1 bpp a pattern whose rows and columns
// all differ.
uint32_t codedRaw(int bpp, int tag, int x, int y) {
    switch (bpp) {
    case 1:
        return uint32_t((x * 5 + y * 3 + x * y + tag) % 3 == 0);
    case 4:
        return uint32_t(x * 5 + y * 3 + tag * 7) & 0xFu;
    case 8:
        return uint32_t(x * 16 + y * 3 + tag * 128) & 0xFFu;
    case 16:
        return uint32_t(x * 37 + y * 1031 + tag * 20011) & 0xFFFFu;
    default:
        return codedPixel(tag, x, y);
    }
}
void fillRaw(DibSurface &s, int tag) {
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            s.setRaw(x, y, codedRaw(s.bpp(), tag, x, y));
}

class Wave : public EfxTest {};

#ifndef _WIN32
// The wave as documented: line i moves to trunc(i + A sin(i / (L + |i| L /
// 100) + f) + 0.5), i counted from the destination's origin (from the far
// edge of the rectangle when mirrored), clamped to the rectangle's lines.
int sourceLine(bool mirrored, int origin, int extent, int k, double a, double l, double f) {
    const double i = mirrored ? extent - 1 - k : origin + k;
    const double d = a * std::sin(i / (l + std::fabs(i) * (l / 100.0)) + f);
    const long m = long(std::trunc(i + d + 0.5));
    long s = mirrored ? extent - 1 - m : m - origin;
    return int(s < 0 ? 0 : s >= extent ? extent - 1 : s);
}

struct Scene {
    int x, y, w, h, sx, sy;
};

// The destination after a frame of phase f: outside the rectangle the old
// picture, inside the new picture with its lines displaced.
std::vector<uint32_t> expectedFrame(const DibSurface &dest, int bpp, const Scene &s, int variant,
                                    double a, double l, double f) {
    std::vector<uint32_t> want;
    const bool rows = variant <= 1, mirrored = variant == 1 || variant == 3;
    for (int y = 0; y < dest.height(); ++y)
        for (int x = 0; x < dest.width(); ++x) {
            const int kx = x - s.x, ky = y - s.y;
            if (kx < 0 || ky < 0 || kx >= s.w || ky >= s.h) {
                want.push_back(codedRaw(bpp, 1, x, y));
                continue;
            }
            int ux = kx, uy = ky;
            if (rows)
                uy = sourceLine(mirrored, s.y, s.h, ky, a, l, f);
            else
                ux = sourceLine(mirrored, s.x, s.w, kx, a, l, f);
            want.push_back(codedRaw(bpp, 2, s.sx + ux, s.sy + uy));
        }
    return want;
}

// Copies of the destination after every painting call into it.
struct FrameLog {
    const DibSurface *watched;
    std::vector<std::vector<uint32_t>> frames;
    static void painted(HDC dc, void *self) {
        auto *log = static_cast<FrameLog *>(self);
        if (dc == log->watched->dc())
            log->frames.push_back(rawPixels(*log->watched));
    }
};

TEST_F(Wave, FramesDisplaceRowsAndColumnsAtEveryDepth) {
    const Scene scene{2, 1, 6, 5, 1, 2};
    for (int bpp : {1, 4, 8, 16, 24, 32}) {
        DibSurface dest(10, 8, bpp), src(9, 9, bpp);
        ASSERT_TRUE(dest.ok() && src.ok());
        fillRaw(src, 2);
        for (int variant = 0; variant < 4; ++variant) {
            for (int amplitude : {1, 2}) {
                SCOPED_TRACE(testing::Message() << bpp << " bpp, code " << kRowWave + variant
                                                << ", amplitude " << amplitude);
                fillRaw(dest, 1);
                BltArgs b;
                b.dest = dest.dc(), b.src = src.dc();
                b.x = scene.x, b.y = scene.y, b.width = scene.w, b.height = scene.h;
                b.sx = scene.sx, b.sy = scene.sy;
                b.code = kRowWave + UINT(variant);
                b.grain = 2; // wavelength
                b.delay = 0; // speed 0: the phase falls by 1 per frame
                b.amplitude = amplitude, b.cycles = 1;
                FrameLog log{&dest, {}};
                sg_set_paint_observer(&FrameLog::painted, &log);
                const int status = b.run();
                sg_set_paint_observer(nullptr, nullptr);
                ASSERT_EQ(status, 1);
                // The new picture, the frames of phases 0, -1, ..., -6 (the
                // loop ends at -7 > 2 pi), the undistorted picture.
                ASSERT_EQ(log.frames.size(), 9u);
                const auto plain = expectedFrame(dest, bpp, scene, variant, 0, 2, 0);
                EXPECT_EQ(log.frames.front(), plain);
                bool moved = false;
                for (int k = 0; k < 7; ++k) {
                    const auto want = expectedFrame(dest, bpp, scene, variant, amplitude, 2, -k);
                    EXPECT_EQ(log.frames[size_t(k) + 1], want) << "frame " << k;
                    moved = moved || want != plain;
                }
                EXPECT_TRUE(moved) << "the fixture shows no displacement";
                EXPECT_EQ(log.frames.back(), plain);
            }
        }
    }
}

// Painting calls into one DC during a run.
size_t paintsInto(HDC dc, const BltArgs &b, int *status) {
    struct Count {
        HDC dc;
        size_t paints = 0;
    } count{dc};
    sg_set_paint_observer(
        [](HDC painted, void *self) {
            auto *n = static_cast<Count *>(self);
            n->paints += painted == n->dc;
        },
        &count);
    *status = b.run();
    sg_set_paint_observer(nullptr, nullptr);
    return count.paints;
}

// The frame count follows the speed (the delay argument) and the cycles.
TEST_F(Wave, FrameCountFollowsSpeedAndCycles) {
    Surface &dest = surface(6, 5);
    Surface &src = surface(6, 5);
    src.fillCoded(2);
    struct Case {
        UINT speed;
        int cycles;
        size_t frames;
    };
    const Case cases[] = {
        {0, 1, 7},
        {0, 0, 1},
        {0, -40, 1},
        {500, 1, 14},
        {750, 1, 28},
        {0, 2, 13},
        {0, EFX_WAVE_CYCLES_MAX, 101},
        {999, 0, 1},
        {4294967295u, 0, 1},
        {1200, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " cycles " << c.cycles);
        dest.fillCoded(1);
        BltArgs b = BltArgs::whole(dest, src, kRowWave + 2, 4);
        b.delay = c.speed, b.amplitude = 3, b.cycles = c.cycles;
        int status = 0;
        EXPECT_EQ(paintsInto(dest.dc(), b, &status), c.frames + 2); // + the new and settled picture
        ASSERT_EQ(status, 1);
    }
    // The slowest speed, also for speeds above 999 and negative ones: phase
    // steps of 0.001 until the phase passes 2 pi.
    size_t slowest = 0;
    for (UINT speed : {999u, 5000u, 4294967295u}) {
        dest.fillCoded(1);
        BltArgs b = BltArgs::whole(dest, src, kRowWave, 4);
        b.delay = speed, b.amplitude = 3, b.cycles = 1;
        int status = 0;
        const size_t paints = paintsInto(dest.dc(), b, &status);
        ASSERT_EQ(status, 1);
        EXPECT_GE(paints, 7000u + 2u);
        EXPECT_LE(paints, 7001u + 2u);
        if (slowest) {
            EXPECT_EQ(paints, slowest) << "speed " << speed;
        }
        slowest = paints;
    }
}
#endif

// Whatever the raster operation and the number of frames, it is applied
// once: the run ends as one BitBlt of the source with that operation.
TEST_F(Wave, RasterOperationIsAppliedOnce) {
    Surface &dest = surface(9, 7);
    Surface &src = surface(9, 7);
    Surface &reference = surface(9, 7);
    src.fillCoded(2);
    for (DWORD rop : {DWORD(SRCAND), DWORD(SRCINVERT), DWORD(SRCPAINT), DWORD(NOTSRCCOPY)}) {
        for (int cycles : {0, 1, 2}) { // 1, 7 and 13 frames
            for (UINT variant = 0; variant < 4; ++variant) {
                SCOPED_TRACE(testing::Message() << "rop " << std::hex << rop << std::dec
                                                << " cycles " << cycles << " variant " << variant);
                dest.fillCoded(1);
                reference.fillCoded(1);
                BitBlt(reference.dc(), 1, 2, 6, 4, src.dc(), 2, 1, rop);
                BltArgs b;
                b.dest = dest.dc(), b.src = src.dc();
                b.x = 1, b.y = 2, b.width = 6, b.height = 4, b.sx = 2, b.sy = 1;
                b.code = kRowWave + variant, b.grain = 3, b.amplitude = 2, b.cycles = cycles;
                b.rop = rop;
                ASSERT_EQ(b.run(), 1);
                ASSERT_EQ(dest.pixels(), reference.pixels());
            }
        }
    }
}

// Every rejection comes before anything is painted.
TEST_F(Wave, RejectionsPaintNothing) {
    Surface &dest = surface(8, 6);
    Surface &src = surface(8, 6);
    src.fillCoded(2);
    struct Case {
        UINT variant;
        int amplitude, cycles, width;
        int status;
    };
    const Case cases[] = {
        {3, 0, 1, 8, EFX_ERR_BAD_ARGUMENT},                       // amplitude 0 (18003)
        {1, 0, 1, 8, EFX_ERR_BAD_ARGUMENT},                       // amplitude 0 (18001)
        {2, 257, 1, 8, EFX_ERR_BAD_ARGUMENT},                     // above 256
        {0, 4, EFX_WAVE_CYCLES_MAX + 1, 8, EFX_ERR_BAD_ARGUMENT}, // too many cycles
        {3, 4, INT_MAX, 8, EFX_ERR_BAD_ARGUMENT},
        {0, 4, 1, 0, EFX_OK}, // an empty rectangle: nothing to do
        {3, 4, 1, 0, EFX_OK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "variant " << c.variant << " amplitude " << c.amplitude
                                        << " cycles " << c.cycles << " width " << c.width);
        dest.fillCoded(1);
        const auto before = dest.pixels();
        BltArgs b = BltArgs::whole(dest, src, kRowWave + c.variant, 4);
        b.width = c.width, b.amplitude = c.amplitude, b.cycles = c.cycles;
        EXPECT_EQ(b.run(), c.status);
        EXPECT_EQ(dest.pixels(), before);
    }
    // 18003 clamps amplitudes outside 1 to 256 instead of refusing them.
    dest.fillCoded(1);
    BltArgs b = BltArgs::whole(dest, src, kRowWave + 3, 4);
    b.amplitude = -5, b.cycles = 1;
    EXPECT_EQ(b.run(), 1);
    EXPECT_EQ(dest.pixels(), src.pixels());
}

// The capture holds the visible part of the rectangle only, wherever the
// rectangle lies: far away, across the corner, or far larger than the DC.
TEST_F(Wave, CaptureFollowsWhatCanBeSeen) {
    Surface &dest = surface(8, 6);
    Surface &src = surface(20, 20);
    src.fillCoded(2);
    struct Case {
        int x, y, w, h;
    };
    const Case cases[] = {{1000000, 3, 50, 4},    {-1000000, -1000000, 30, 30},
                          {-3, -2, 7, 5},         {-5, -4, 1 << 30, 1 << 30},
                          {INT_MAX - 2, 0, 2, 6}, {0, 0, INT_MAX, INT_MAX}};
    for (const Case &c : cases) {
        for (UINT variant = 0; variant < 4; ++variant) {
            SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h
                                            << " variant " << variant);
            dest.fillCoded(1);
            BltArgs b;
            b.dest = dest.dc(), b.src = src.dc();
            b.x = c.x, b.y = c.y, b.width = c.w, b.height = c.h, b.sx = 0, b.sy = 0;
            b.code = kRowWave + variant, b.grain = 3, b.amplitude = 2, b.cycles = 1;
            ASSERT_EQ(b.run(), 1);
            // Ends as the plain copy over the visible part.
            for (int y = 0; y < dest.height(); ++y)
                for (int x = 0; x < dest.width(); ++x) {
                    const int64_t kx = int64_t(x) - c.x, ky = int64_t(y) - c.y;
                    const bool inside = kx >= 0 && ky >= 0 && kx < c.w && ky < c.h;
                    const Pixel want =
                        inside ? codedPixel(2, int(kx), int(ky)) : codedPixel(1, x, y);
                    ASSERT_EQ(dest.at(x, y), want) << x << "," << y;
                }
        }
    }
}

#ifndef _WIN32
// A rectangle across the DC's corner: the frames show the visible lines
// displaced by their indices from the DC's origin (negative ones included),
// clamped to the visible lines.
TEST_F(Wave, FramesOfAPartlyVisibleRectangle) {
    DibSurface dest(7, 6, 32), src(16, 16, 32);
    fillRaw(src, 2);
    const int x = -3, y = -2, w = 9, h = 7, sx = 4, sy = 5;
    for (int variant = 0; variant < 4; ++variant) {
        SCOPED_TRACE(testing::Message() << "variant " << variant);
        fillRaw(dest, 1);
        BltArgs b;
        b.dest = dest.dc(), b.src = src.dc();
        b.x = x, b.y = y, b.width = w, b.height = h, b.sx = sx, b.sy = sy;
        b.code = kRowWave + UINT(variant), b.grain = 2, b.amplitude = 2, b.cycles = 1;
        FrameLog log{&dest, {}};
        sg_set_paint_observer(&FrameLog::painted, &log);
        ASSERT_EQ(b.run(), 1);
        sg_set_paint_observer(nullptr, nullptr);
        ASSERT_EQ(log.frames.size(), 9u);
        const bool rows = variant <= 1, mirrored = variant == 1 || variant == 3;
        for (int k = 0; k < 7; ++k) {
            std::vector<uint32_t> want;
            for (int py = 0; py < dest.height(); ++py)
                for (int px = 0; px < dest.width(); ++px) {
                    int kx = px - x, ky = py - y;
                    if (kx >= w || ky >= h) {
                        want.push_back(codedRaw(32, 1, px, py));
                        continue;
                    }
                    // The visible lines are columns 3..8 and rows 2..6 of
                    // the rectangle: the displaced line is clamped to them.
                    if (rows) {
                        const int s = sourceLine(mirrored, y, h, ky, 2, 2, -k);
                        ky = s < -y ? -y : s;
                    } else {
                        const int s = sourceLine(mirrored, x, w, kx, 2, 2, -k);
                        kx = s < -x ? -x : s;
                    }
                    want.push_back(codedRaw(32, 2, sx + kx, sy + ky));
                }
            EXPECT_EQ(log.frames[size_t(k) + 1], want) << "frame " << k;
        }
    }
}
#endif

// At every depth the run ends in the undistorted new picture: the capture's
// device-dependent bytes are read and written back whole.
TEST_F(Wave, EndsUndistortedAtEveryDepth) {
    for (int bpp : {1, 4, 8, 16, 24, 32}) {
        DibSurface dest(11, 7, bpp), src(9, 9, bpp);
        ASSERT_TRUE(dest.ok() && src.ok());
        fillRaw(src, 2);
        for (UINT variant = 0; variant < 4; ++variant) {
            SCOPED_TRACE(testing::Message() << bpp << " bpp, variant " << variant);
            fillRaw(dest, 1);
            BltArgs b;
            b.dest = dest.dc(), b.src = src.dc();
            b.x = 3, b.y = 1, b.width = 7, b.height = 5, b.sx = 1, b.sy = 2;
            b.code = kRowWave + variant, b.grain = 2, b.amplitude = 3, b.cycles = 1;
            ASSERT_EQ(b.run(), 1);
            const auto got = rawPixels(dest);
            for (int y = 0; y < dest.height(); ++y)
                for (int x = 0; x < dest.width(); ++x) {
                    const bool inside = x >= 3 && x < 10 && y >= 1 && y < 6;
                    const uint32_t want =
                        inside ? codedRaw(bpp, 2, x - 3 + 1, y - 1 + 2) : codedRaw(bpp, 1, x, y);
                    ASSERT_EQ(got[size_t(y * dest.width() + x)], want) << x << "," << y;
                }
        }
    }
}

} // namespace
