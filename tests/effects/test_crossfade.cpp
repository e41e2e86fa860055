// Cross-fades 24000-24002: every frame is the stage's start picture with
// the frame's picture blended over it by a constant alpha, shown whole,
// then the delay. Frames are watched through softgdi's paint observer and
// checked against the blend d = (s a + d (255 - a) + 127) / 255 per channel;
// end states, passes, failures and the missing blend function are checked
// on every GDI where they can be caused.
#include "transition_log.h"

#include <efx/kernel.h>

#include <climits>
#include <functional>

using namespace efxtest;

namespace {

constexpr UINT kCrossFade = EFX_EFFECT_CROSSFADE_FIRST;

class CrossFade : public TransitionTest {};

#ifndef _WIN32
Pixel blendPixel(Pixel over, Pixel under, int alpha) {
    Pixel out = 0;
    for (int shift : {0, 8, 16}) {
        const uint32_t s = (over >> shift) & 0xFF, d = (under >> shift) & 0xFF;
        out |= ((s * uint32_t(alpha) + d * uint32_t(255 - alpha) + 127) / 255) << shift;
    }
    return out;
}

// The tinted picture of 24002: grey levels (299 r + 587 g + 114 b) / 1000
// rounded, each channel mapped linearly from 0 to the tint's value (nearest,
// halves up).
Pixel tintedPixel(Pixel p, COLORREF tint) {
    const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    const uint32_t grey = (299 * r + 587 * g + 114 * b + 500) / 1000;
    auto ramp = [&](uint32_t end) { return (2 * end * grey + 255) / 510; };
    return ramp(GetRValue(tint)) << 16 | ramp(GetGValue(tint)) << 8 | ramp(GetBValue(tint));
}

TEST_F(CrossFade, EveryFrameIsTheDocumentedBlend) {
    const int w = 7, h = 5;
    const COLORREF tints[] = {RGB(255, 128, 0), RGB(0, 0, 0), RGB(90, 200, 255)};
    for (int variant = 0; variant < 3; ++variant) {
        for (COLORREF tint : tints) {
            if (variant != 2 && tint != tints[0])
                continue;
            SCOPED_TRACE(testing::Message()
                         << "code " << kCrossFade + variant << " tint " << std::hex << tint);
            BltArgs a = scene(kCrossFade + UINT(variant), w, h, 4);
            a.delay = 1;
            a.bandColor = tint;
            const std::vector<Pixel> old = dest().pixels();
            TransitionLog log(dest());
            ASSERT_EQ(a.run(), 1);
            const int frames = variant == 0 ? 12 : 25;
            ASSERT_EQ(log.order(), repeatedOrder("PW", frames).substr(1)) << "no reports";
            const auto &events = log.events();
            // The picture each frame blends over the stage's start.
            auto picture = [&](int stage, int x, int y) {
                const Pixel fresh = codedPixel(2, kSrcX + x - kDestX, kSrcY + y - kDestY);
                if (stage == 2 || variant == 1)
                    return fresh;
                return tintedPixel(fresh, tint);
            };
            std::vector<Pixel> start = old;
            int frame = 0;
            for (int stage = variant == 0 ? 2 : 1; stage <= 2; ++stage) {
                const int count = stage == 1 ? 13 : 12, step = stage == 1 ? 20 : 25;
                for (int i = 0; i < count; ++i, ++frame) {
                    const int alpha = std::min(i * step, 255);
                    std::vector<Pixel> want = start;
                    for (int y = kDestY; y < kDestY + h; ++y)
                        for (int x = kDestX; x < kDestX + w; ++x) {
                            Pixel &p = want[size_t(y * dest().width() + x)];
                            p = blendPixel(picture(stage, x, y), p, alpha);
                        }
                    EXPECT_EQ(events[size_t(2 * frame)].pixels, want)
                        << "stage " << stage << " alpha " << alpha;
                }
                start = events[size_t(2 * frame - 2)].pixels; // where the next stage starts
            }
            // The last frame blends at 255: exactly the new picture.
            Expected plain(dest().width(), old);
            plain.copy(0, 0, w, h, 0, 0);
            EXPECT_TRUE(samePicture(dest().pixels(), plain.pixels, dest().width()));
        }
    }
}

// Without MSIMG32's AlphaBlend nothing is painted, and the library is
// released again when only the function is missing.
TEST_F(CrossFade, MissingBlendFunctionPaintsNothingAndKeepsNothing) {
    for (int variant = 0; variant < 3; ++variant) {
        for (bool moduleMissing : {true, false}) {
            SCOPED_TRACE(testing::Message() << "code " << kCrossFade + variant
                                            << (moduleMissing ? " no module" : " no function"));
            BltArgs a = scene(kCrossFade + UINT(variant), 6, 4, 4);
            a.bandColor = RGB(10, 20, 30);
            const auto before = dest().pixels();
            const long modules = sg_live_objects(SG_KIND_MODULE);
            if (moduleMissing)
                sg_fail_module_load(u"MSIMG32.DLL", TRUE);
            else
                sg_fail_proc_lookup("AlphaBlend", TRUE);
            const int status = a.run();
            sg_fail_module_load(nullptr, FALSE);
            sg_fail_proc_lookup(nullptr, FALSE);
            EXPECT_EQ(status, EFX_ERR_NO_BLEND);
            EXPECT_EQ(dest().pixels(), before);
            EXPECT_EQ(sg_live_objects(SG_KIND_MODULE), modules);
            EXPECT_EQ(KernelTrackedCount(), 0);
        }
    }
}
#endif

// However many passes a caller paints in, each is a whole cross-fade ending
// in the new picture; the raster operation is applied once, by the frame.
TEST_F(CrossFade, PassesAndRasterOperationsEndInTheirCopy) {
    for (int variant = 0; variant < 3; ++variant) {
        for (DWORD rop : {DWORD(SRCCOPY), DWORD(SRCAND), DWORD(SRCINVERT)}) {
            for (UINT passCount : {1u, 3u}) {
                SCOPED_TRACE(testing::Message()
                             << "code " << kCrossFade + variant << " rop " << std::hex << rop
                             << std::dec << " passes " << passCount);
                BltArgs a = scene(kCrossFade + UINT(variant), 6, 5, 2);
                a.rop = rop;
                a.bandColor = RGB(0, 90, 0);
                Surface &reference = surface(dest().width(), dest().height());
                reference.fillCoded(1);
                for (UINT pass = 1; pass <= passCount; ++pass) {
                    a.passIndex = pass, a.passCount = passCount;
                    ASSERT_EQ(a.run(), 1);
                    BitBlt(reference.dc(), kDestX, kDestY, 6, 5, src().dc(), kSrcX, kSrcY, rop);
                    ASSERT_EQ(dest().pixels(), reference.pixels()) << "pass " << pass;
                }
            }
        }
    }
}

// A blend that fails (here: the source area reaches beyond the source
// bitmap, which AlphaBlend refuses) ends the run with the plain copy and -1.
TEST_F(CrossFade, FailedBlendFinishesWithThePlainCopy) {
    Surface &dest = surface(10, 8);
    Surface &small = surface(4, 3);
    small.fillCoded(2);
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(testing::Message() << "code " << kCrossFade + variant);
        dest.fillCoded(1);
        BltArgs a;
        a.dest = dest.dc(), a.src = small.dc();
        a.x = 2, a.y = 1, a.width = 6, a.height = 5, a.sx = 1, a.sy = 1;
        a.code = kCrossFade + UINT(variant), a.grain = 3, a.bandColor = RGB(200, 0, 0);
        EXPECT_EQ(a.run(), EFX_ERR_RESOURCE);
        // The part the source holds shows the new picture.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(dest.at(2 + x, 1 + y), codedPixel(2, 1 + x, 1 + y)) << x << "," << y;
        // Outside the rectangle nothing changed; inside it but beyond the
        // source, a plain cross-fade leaves the old picture.
        for (int y = 0; y < dest.height(); ++y)
            for (int x = 0; x < dest.width(); ++x) {
                const bool inRect = x >= 2 && x < 8 && y >= 1 && y < 6;
                const bool fromSource = x >= 2 && x < 5 && y >= 1 && y < 3;
                if (!inRect || (variant == 0 && !fromSource)) {
                    EXPECT_EQ(dest.at(x, y), codedPixel(1, x, y)) << x << "," << y;
                }
            }
    }
}

// Only what the destination can show is composed: a rectangle far larger
// than the DC, or mostly outside it, runs at the DC's size.
TEST_F(CrossFade, WorkImagesFollowWhatCanBeSeen) {
    Surface &dest = surface(8, 6);
    Surface &src = surface(24, 24);
    src.fillCoded(2);
    struct Case {
        int x, y, w, h;
    };
    const Case cases[] = {{-3, -2, INT_MAX, INT_MAX},
                          {5, 4, 1 << 30, 3},
                          {1000000, 0, 10, 10},
                          {-1000000, -5, 999999, 9}};
    for (const Case &c : cases) {
        for (int variant = 0; variant < 3; ++variant) {
            SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h
                                            << " code " << kCrossFade + variant);
            dest.fillCoded(1);
            BltArgs a;
            a.dest = dest.dc(), a.src = src.dc();
            a.x = c.x, a.y = c.y, a.width = c.w, a.height = c.h;
            a.code = kCrossFade + UINT(variant), a.grain = 5;
            ASSERT_EQ(a.run(), 1);
            for (int y = 0; y < dest.height(); ++y)
                for (int x = 0; x < dest.width(); ++x) {
                    const int64_t kx = int64_t(x) - c.x, ky = int64_t(y) - c.y;
                    const bool inside = kx >= 0 && ky >= 0 && kx < c.w && ky < c.h;
                    ASSERT_EQ(dest.at(x, y),
                              inside ? codedPixel(2, int(kx), int(ky)) : codedPixel(1, x, y))
                        << x << "," << y;
                }
        }
    }
}

// The image operations behind the tinted picture fail like every other
// creation (the fault sweep fails each creation in turn): -1, nothing
// painted, nothing kept.
TEST_F(CrossFade, TintedPictureFailuresPaintNothing) {
    BltArgs a = scene(kCrossFade + 2, 5, 4, 4);
    a.bandColor = RGB(0, 255, 255);
    const auto before = dest().pixels();
    const int tracked = KernelTrackedCount();
    KernelFailNextOfKind(EFX_TRACK_IMAGE);
    EXPECT_EQ(a.run(), EFX_ERR_RESOURCE);
    KernelClearFaults();
    EXPECT_EQ(dest().pixels(), before);
    EXPECT_EQ(KernelTrackedCount(), tracked);
}

} // namespace
