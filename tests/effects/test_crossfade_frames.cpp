// Cross-fade frames against the plain routine that composes every frame the
// long way (the start image read back from the destination at each stage,
// copied into the work image before every blend): on softgdi every frame of
// 24000-24002 is compared; on every GDI the three rules the short way rests
// on are checked on destinations of 8 to 32 bits, clipped and unclipped.
#include "transition_log.h"

#include <efx/imageutil.h>
#include <efx/kernel.h>
#include <platform/dib_surface.h>

#include <memory>
#include <random>

using namespace efxtest;

namespace {

#ifdef _WIN32
#define TEST_WIDE(s) L##s
#else
#define TEST_WIDE(s) u##s
#endif

constexpr UINT kCrossFade = EFX_EFFECT_CROSSFADE_FIRST;

using AlphaBlendFn = BOOL(WINAPI *)(HDC, int, int, int, int, HDC, int, int, int, int,
                                    BLENDFUNCTION);

// MSIMG32's AlphaBlend with a constant alpha, loaded for the blender's life.
class Blender {
  public:
    Blender() : module_(LoadLibraryW(TEST_WIDE("MSIMG32.DLL"))) {
        if (module_)
            fn_ = reinterpret_cast<AlphaBlendFn>(
                reinterpret_cast<void (*)()>(GetProcAddress(module_, "AlphaBlend")));
    }
    ~Blender() {
        if (module_)
            FreeLibrary(module_);
    }
    Blender(const Blender &) = delete;
    Blender &operator=(const Blender &) = delete;
    bool ok() const { return fn_ != nullptr; }
    // w x h of `src` at (sx, sy) onto `dest` at (0, y).
    bool blend(HDC dest, int y, int w, int h, HDC src, int sx, int sy, int alpha) const {
        const BLENDFUNCTION how{AC_SRC_OVER, 0, BYTE(alpha), 0};
        return fn_(dest, 0, y, w, h, src, sx, sy, w, h, how) != FALSE;
    }

  private:
    HMODULE module_;
    AlphaBlendFn fn_ = nullptr;
};

// A memory DC holding a w x h bitmap compatible with `like`.
class Work {
  public:
    Work(HDC like, int w, int h)
        : dc_(CreateCompatibleDC(like)), bitmap_(CreateCompatibleBitmap(like, w, h)) {
        if (dc_ && bitmap_)
            old_ = SelectObject(dc_, bitmap_);
    }
    ~Work() {
        if (old_)
            SelectObject(dc_, old_);
        if (bitmap_)
            DeleteObject(bitmap_);
        if (dc_)
            DeleteDC(dc_);
    }
    Work(const Work &) = delete;
    Work &operator=(const Work &) = delete;
    bool ok() const { return old_ != nullptr; }
    HDC dc() const { return dc_; }

  private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_ = nullptr;
};

void copy(HDC to, int x, int y, int w, int h, HDC from, int sx, int sy) {
    BitBlt(to, x, y, w, h, from, sx, sy, SRCCOPY);
}

// Destinations of every depth the family meets: an 8-bit table (Wine's
// blend onto it moves pixels to other entries, even at alpha 0), 5-6-5, 24
// bits and bottom-up 32 bits.
std::unique_ptr<DibSurface> makeDestination(int kind, int w, int h) {
    switch (kind) {
    case 0: {
        std::vector<RGBQUAD> table(256);
        for (int i = 0; i < 256; ++i)
            table[size_t(i)] = RGBQUAD{BYTE(i / 4 * 4), BYTE(255 - i / 2 * 2), BYTE(i % 5 * 60), 0};
        return std::make_unique<DibSurface>(w, h, 8, table.data(), table.size(), false);
    }
    case 1:
        return std::make_unique<DibSurface>(w, h, 16, DibSurface::kRgb565);
    case 2:
        return std::make_unique<DibSurface>(w, h, 24);
    default:
        return std::make_unique<DibSurface>(w, h, 32, nullptr, 0, true);
    }
}

void scramble(DibSurface &s, std::mt19937 &rng) {
    const uint32_t mask = s.bpp() == 32 ? 0xFFFFFFFFu : (1u << s.bpp()) - 1;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            s.setRaw(x, y, uint32_t(rng()) & mask);
}

// How many pixels of two equal-sized surfaces differ.
int differing(const DibSurface &a, const DibSurface &b) {
    const std::vector<uint32_t> pa = a.rawPixels(), pb = b.rawPixels();
    int n = 0;
    for (size_t i = 0; i < pa.size(); ++i)
        n += pa[i] != pb[i];
    return n;
}

HRGN clipOf(int kind, int w, int h) {
    switch (kind) {
    case 1:
        return CreateEllipticRgn(1, 0, w - 1, h);
    case 2:
        return CreateRectRgn(w / 3, 1, w, h - 1);
    default:
        return nullptr;
    }
}

class CrossFadeFrames : public EfxTest {};

// The rules the short way rests on, each as the long and the short form on
// two equal destinations:
//   a frame composed in bands of rows is the frame composed whole;
//   alpha 255 covers whatever the work image held;
//   a start image read back from the destination after the work image was
//   shown blends like the work image itself.
TEST_F(CrossFadeFrames, ShortcutsMatchTheLongForm) {
    Blender lib;
    ASSERT_TRUE(lib.ok());
    const int w = 19, h = 7, sx = 2, sy = 1;
    for (int kind = 0; kind < 4; ++kind) {
        for (int clip = 0; clip < 3; ++clip) {
            for (int srcBpp : {32, 24}) {
                SCOPED_TRACE(testing::Message() << "destination " << kind << " clip " << clip
                                                << " source " << srcBpp << " bits");
                std::mt19937 rng{unsigned(kind * 10 + clip + srcBpp)};
                DibSurface src(w + 4, h + 3, srcBpp);
                scramble(src, rng);
                auto longD = makeDestination(kind, w, h), shortD = makeDestination(kind, w, h);
                ASSERT_TRUE(src.ok() && longD->ok() && shortD->ok());
                scramble(*longD, rng);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        shortD->setRaw(x, y, longD->raw(x, y));
                HRGN region = clipOf(clip, w, h);
                SelectClipRgn(longD->dc(), region);
                SelectClipRgn(shortD->dc(), region);
                Work lStart(longD->dc(), w, h), lWork(longD->dc(), w, h);
                Work sStart(shortD->dc(), w, h), sWork(shortD->dc(), w, h),
                    other(shortD->dc(), w, h);
                ASSERT_TRUE(lStart.ok() && lWork.ok() && sStart.ok() && sWork.ok() && other.ok());

                // Bands of two rows (the last one shorter) against the whole.
                copy(lStart.dc(), 0, 0, w, h, longD->dc(), 0, 0);
                copy(sStart.dc(), 0, 0, w, h, shortD->dc(), 0, 0);
                for (const int alpha : {0, 77, 200}) {
                    copy(lWork.dc(), 0, 0, w, h, lStart.dc(), 0, 0);
                    ASSERT_TRUE(lib.blend(lWork.dc(), 0, w, h, src.dc(), sx, sy, alpha));
                    copy(longD->dc(), 0, 0, w, h, lWork.dc(), 0, 0);
                    for (int y = 0; y < h; y += 2) {
                        const int rows = std::min(2, h - y);
                        copy(sWork.dc(), 0, y, w, rows, sStart.dc(), 0, y);
                        ASSERT_TRUE(lib.blend(sWork.dc(), y, w, rows, src.dc(), sx, sy + y, alpha));
                    }
                    copy(shortD->dc(), 0, 0, w, h, sWork.dc(), 0, 0);
                    EXPECT_EQ(differing(*longD, *shortD), 0) << "bands, alpha " << alpha;
                }

                // A middle frame shown, then the next stage started from it.
                for (const int alpha : {1, 100, 240}) {
                    copy(lWork.dc(), 0, 0, w, h, lStart.dc(), 0, 0);
                    copy(sWork.dc(), 0, 0, w, h, sStart.dc(), 0, 0);
                    ASSERT_TRUE(lib.blend(lWork.dc(), 0, w, h, src.dc(), sx, sy, alpha));
                    ASSERT_TRUE(lib.blend(sWork.dc(), 0, w, h, src.dc(), sx, sy, alpha));
                    copy(longD->dc(), 0, 0, w, h, lWork.dc(), 0, 0);
                    copy(shortD->dc(), 0, 0, w, h, sWork.dc(), 0, 0);
                    EXPECT_EQ(differing(*longD, *shortD), 0) << "alpha " << alpha;
                }
                copy(lStart.dc(), 0, 0, w, h, longD->dc(), 0, 0); // read back
                for (const int alpha : {0, 25, 250}) {
                    copy(lWork.dc(), 0, 0, w, h, lStart.dc(), 0, 0);
                    ASSERT_TRUE(lib.blend(lWork.dc(), 0, w, h, src.dc(), 0, 0, alpha));
                    copy(longD->dc(), 0, 0, w, h, lWork.dc(), 0, 0);
                    // The short form starts from its work image (the last
                    // frame shown) and composes in the other one.
                    copy(other.dc(), 0, 0, w, h, sWork.dc(), 0, 0);
                    ASSERT_TRUE(lib.blend(other.dc(), 0, w, h, src.dc(), 0, 0, alpha));
                    copy(shortD->dc(), 0, 0, w, h, other.dc(), 0, 0);
                    EXPECT_EQ(differing(*longD, *shortD), 0)
                        << "from the shown frame, alpha " << alpha;
                }

                // Alpha 255 over the start image and over a different picture.
                copy(lWork.dc(), 0, 0, w, h, lStart.dc(), 0, 0);
                ASSERT_TRUE(lib.blend(lWork.dc(), 0, w, h, src.dc(), sx, sy, 255));
                copy(longD->dc(), 0, 0, w, h, lWork.dc(), 0, 0);
                copy(other.dc(), 0, 0, w, h, src.dc(), 1, 2);
                ASSERT_TRUE(lib.blend(other.dc(), 0, w, h, src.dc(), sx, sy, 255));
                copy(shortD->dc(), 0, 0, w, h, other.dc(), 0, 0);
                EXPECT_EQ(differing(*longD, *shortD), 0) << "alpha 255";

                SelectClipRgn(longD->dc(), nullptr);
                SelectClipRgn(shortD->dc(), nullptr);
                if (region)
                    DeleteObject(region);
            }
        }
    }
}

#ifndef _WIN32
// The tinted picture as the family makes it, through the image operations.
bool makeTinted(HDC into, HDC src, int sx, int sy, int w, int h, COLORREF tint) {
    EfxImage rec{};
    bool ok = CreateImage(&rec, EFX_IMAGE_RECORD_SIZE, EFX_IMAGE_MEMORY_CONVENTIONAL, w, h, 24,
                          EFX_IMAGE_ORDER_BGR, EFX_IMAGE_TOP_DOWN) == EFX_OK;
    HDC image = ok ? CreateImageDC(&rec) : nullptr;
    ok = image != nullptr;
    if (ok) {
        copy(image, 0, 0, w, h, src, sx, sy);
        DeleteImageDC(image);
    }
    ok = ok && ConvertImageToGray(&rec, 8) == EFX_OK &&
         ChangeImageColorDepth(&rec, &rec, EFX_IMAGE_RECORD_SIZE, 24) == EFX_OK;
    const int ends[3] = {GetRValue(tint), GetGValue(tint), GetBValue(tint)};
    const int channels[3] = {EFX_CHANNEL_RED, EFX_CHANNEL_GREEN, EFX_CHANNEL_BLUE};
    for (int k = 0; ok && k < 3; ++k) {
        int32_t table[256] = {};
        table[255] = ends[k];
        ok = FillLinearTable(table, 256, 0, 255) == EFX_OK &&
             RemapImageChannel(&rec, table, 256, channels[k]) == EFX_OK;
    }
    image = ok ? CreateImageDC(&rec) : nullptr;
    ok = ok && image;
    if (ok) {
        copy(into, 0, 0, w, h, image, 0, 0);
        DeleteImageDC(image);
    }
    FreeImage(&rec);
    return ok;
}

// The long form of a whole run over a rectangle inside the destination.
void longFade(const Blender &lib, HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy,
              int variant, COLORREF tint) {
    Work picture(dest, w, h), work(dest, w, h), start(dest, w, h);
    ASSERT_TRUE(picture.ok() && work.ok() && start.ok());
    if (variant == 1)
        copy(picture.dc(), 0, 0, w, h, src, sx, sy);
    if (variant == 2) {
        ASSERT_TRUE(makeTinted(picture.dc(), src, sx, sy, w, h, tint));
    }
    auto stage = [&](HDC from, int px, int py, int count, int step) {
        copy(start.dc(), 0, 0, w, h, dest, x, y);
        for (int i = 0; i < count; ++i) {
            copy(work.dc(), 0, 0, w, h, start.dc(), 0, 0);
            ASSERT_TRUE(lib.blend(work.dc(), 0, w, h, from, px, py, std::min(i * step, 255)));
            copy(dest, x, y, w, h, work.dc(), 0, 0);
        }
    };
    if (variant != 0)
        stage(picture.dc(), 0, 0, 13, 20);
    stage(src, sx, sy, 12, 25);
}

// The destination's pixels after every painting call into it.
class Frames {
  public:
    explicit Frames(const DibSurface &watched) : watched_(watched) {
        sg_set_paint_observer(&Frames::painted, this);
    }
    ~Frames() { sg_set_paint_observer(nullptr, nullptr); }
    Frames(const Frames &) = delete;
    Frames &operator=(const Frames &) = delete;
    const std::vector<std::vector<uint32_t>> &list() const { return frames_; }

  private:
    static void painted(HDC dc, void *self) {
        auto *f = static_cast<Frames *>(self);
        if (dc == f->watched_.dc())
            f->frames_.push_back(f->watched_.rawPixels());
    }
    const DibSurface &watched_;
    std::vector<std::vector<uint32_t>> frames_;
};

// Every frame of every code equals the long form's, on destinations of
// every depth, clipped or not, at odd sizes.
TEST_F(CrossFadeFrames, EveryFrameMatchesTheLongForm) {
    Blender lib;
    ASSERT_TRUE(lib.ok());
    struct Case {
        int w, h, x, y, clip;
    } const cases[] = {
        {7, 5, 2, 1, 0}, {1, 1, 0, 0, 0}, {29, 9, 1, 2, 1}, {17, 12, 3, 0, 2}, {33, 3, 0, 4, 0}};
    for (const Case &c : cases) {
        for (int kind = 0; kind < 4; ++kind) {
            for (int variant = 0; variant < 3; ++variant) {
                SCOPED_TRACE(testing::Message()
                             << c.w << "x" << c.h << " destination " << kind << " clip " << c.clip
                             << " code " << kCrossFade + variant);
                const int dw = c.x + c.w + 3, dh = c.y + c.h + 2;
                std::mt19937 rng{unsigned(c.w * 100 + kind * 10 + variant)};
                DibSurface src(c.w + 5, c.h + 4, variant == 2 ? 24 : 32);
                scramble(src, rng);
                auto mine = makeDestination(kind, dw, dh), theirs = makeDestination(kind, dw, dh);
                ASSERT_TRUE(src.ok() && mine->ok() && theirs->ok());
                scramble(*mine, rng);
                for (int y = 0; y < dh; ++y)
                    for (int x = 0; x < dw; ++x)
                        theirs->setRaw(x, y, mine->raw(x, y));
                HRGN region = clipOf(c.clip, dw, dh);
                SelectClipRgn(mine->dc(), region);
                SelectClipRgn(theirs->dc(), region);
                const COLORREF tint = RGB(200, 90, 255);
                std::vector<std::vector<uint32_t>> want, got;
                {
                    Frames frames(*theirs);
                    ASSERT_NO_FATAL_FAILURE(longFade(lib, theirs->dc(), c.x, c.y, c.w, c.h,
                                                     src.dc(), 4, 3, variant, tint));
                    want = frames.list();
                }
                {
                    Frames frames(*mine);
                    BltArgs a;
                    a.dest = mine->dc(), a.src = src.dc();
                    a.x = c.x, a.y = c.y, a.width = c.w, a.height = c.h, a.sx = 4, a.sy = 3;
                    a.code = kCrossFade + UINT(variant), a.bandColor = tint;
                    ASSERT_EQ(a.run(), 1);
                    got = frames.list();
                }
                ASSERT_EQ(got.size(), want.size());
                for (size_t i = 0; i < got.size(); ++i)
                    ASSERT_EQ(got[i], want[i]) << "frame " << i;
                SelectClipRgn(mine->dc(), nullptr);
                SelectClipRgn(theirs->dc(), nullptr);
                if (region)
                    DeleteObject(region);
            }
        }
    }
}
#endif

} // namespace
