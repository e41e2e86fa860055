// The page peels repaint, at each step after a piece's first, only the pixels
// that can change since its last step. Every step's work image and every
// shown destination must be those of the routine that repaints the whole
// corner box and flap each step, kept here as the reference: whole, split,
// quadrant and mirrored peels at odd and even sizes and grains (grains that
// do not divide the full distance, wide and tall pieces), at 8 and 32 bits
// per pixel, with raster operations that ignore the destination (the
// limited path) and that read it (every step whole).
#include "peel_shading.h"
#include <effects/effects.h>
#include <effects/page_peel.h>
#include <engine/context.h>
#include <platform/dib_surface.h>
#include <support/leak_check.h>

#ifndef _WIN32
#include <softgdi/testing.h>
#endif

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace efx;
using namespace efxtest;

namespace {

class PagePeelSteps : public EfxTest {};

// ---- The reference: every step paints the whole corner box and flap ----

void referenceBlankFlap(HDC work, HRGN flap, const PeelPiece &p, int64_t t) {
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRgn(work, flap, white);
    DeleteObject(white);
    for (int i = 0; i < 44; ++i) {
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(kPeelShading[i], kPeelShading[i], kPeelShading[i]));
        HGDIOBJ previous = SelectObject(work, pen);
        const POINT from = p.pixel(t + i, 0), to = p.pixel(-1, t + i + 1);
        MoveToEx(work, from.x, from.y, nullptr);
        LineTo(work, to.x, to.y);
        SelectObject(work, previous);
        DeleteObject(pen);
    }
}

void referenceMirroredFlap(HDC work, HDC picture, const PeelPiece &p, int64_t t) {
    const int64_t W = p.w, H = p.h;
    const int64_t left = p.flipU() ? W - t : t - H;
    const int64_t top = p.flipV() ? H - t : t - W;
    BitBlt(work, int(left), int(top), int(H), int(W), picture, 0, 0, SRCCOPY);
}

void referenceStep(const EffectContext &c, HDC work, const PeelPiece &p, int64_t t, HDC flap) {
    SelectClipRgn(work, nullptr);
    const int64_t bw = t < p.w ? t : p.w, bh = t < p.h ? t : p.h;
    if (bw > 0 && bh > 0) {
        const int64_t bx = p.flipU() ? p.w - bw : 0, by = p.flipV() ? p.h - bh : 0;
        BitBlt(work, int(p.x + bx), int(p.y + by), int(bw), int(bh), c.SourceDC,
               int(c.SourceX + p.sx + bx), int(c.SourceY + p.sy + by), c.RasterOp);
    }
    const POINT corners[3] = {p.grid(bw, t - bw), p.grid(t - bh, bh), p.grid(bw, bh)};
    HRGN region = CreatePolygonRgn(corners, 3, WINDING);
    ASSERT_NE(region, nullptr);
    SelectClipRgn(work, region);
    if (flap)
        referenceMirroredFlap(work, flap, p, t);
    else
        referenceBlankFlap(work, region, p, t);
    SelectClipRgn(work, nullptr);
    DeleteObject(region);
}

// The distances of a run: 0, g, 2g, ... below the limit, then the largest
// full distance when the last fell short of it.
std::vector<int64_t> distances(const PeelPieces &pieces, int64_t g) {
    std::vector<int64_t> out;
    int64_t full = 0;
    for (int i = 0; i < pieces.count; ++i)
        full = std::max(full, pieces.piece[i].full());
    for (int64_t t = 0; t < pieces.limit; t += g)
        out.push_back(t);
    if (out.back() < full)
        out.push_back(full);
    return out;
}

// ---- Scenes ----

struct Case {
    bool mirrored;
    int32_t variant;
    int w, h, grain, bpp;
    DWORD rop;
};

// Pictures of distinct values: a colour table of 256 entries at 8 bits.
const RGBQUAD *palette() {
    static RGBQUAD table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = RGBQUAD{BYTE(i * 37 & 255), BYTE(255 - i), BYTE(i * 11 & 255), 0};
    return table;
}

std::unique_ptr<DibSurface> picture(int w, int h, int bpp, uint32_t seed) {
    auto s = std::make_unique<DibSurface>(w, h, bpp, palette(), 256);
    std::mt19937 rng{seed};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s->setRaw(x, y, bpp == 8 ? uint32_t(rng() & 255) : uint32_t(rng() & 0xFFFFFF));
    return s;
}

// The flap picture of a mirrored peel made of the old picture at (x, y).
struct Flap {
    EfxImage record;
    HDC dc = nullptr;
    Flap(HDC from, int x, int y, int w, int h, int corner) {
        EXPECT_EQ(CreateImage(&record, EFX_IMAGE_RECORD_SIZE, 0, w, h, 24, EFX_IMAGE_ORDER_BGR,
                              EFX_IMAGE_TOP_DOWN),
                  1);
        HDC old = CreateImageDC(&record);
        BitBlt(old, 0, 0, w, h, from, x, y, SRCCOPY);
        DeleteImageDC(old);
        EXPECT_TRUE(turnIntoFlap(record, corner));
        dc = CreateImageDC(&record);
    }
    ~Flap() {
        DeleteImageDC(dc);
        FreeImage(&record);
    }
};

PeelPieces piecesOf(const Case &k) {
    if (!k.mirrored)
        return peelPieces(k.variant, k.w, k.h);
    PeelPieces p;
    p.add(0, 0, k.w, k.h, k.variant);
    p.limit = int64_t(k.w) + k.h + 1;
    return p;
}

const Case kCases[] = {
    {false, 0, 37, 23, 1, 32, SRCCOPY},
    {false, 3, 23, 37, 4, 32, SRCCOPY},
    {false, 1, 60, 11, 7, 8, SRCCOPY},
    {false, 2, 11, 60, 3, 32, NOTSRCCOPY},
    {false, 7, 41, 29, 5, 32, SRCCOPY},
    {false, 12, 30, 50, 2, 8, SRCCOPY},
    {false, 93, 45, 33, 3, 32, SRCCOPY},
    {false, 255, 26, 19, 6, 8, MERGECOPY},
    {false, 0, 70, 70, 1, 32, SRCINVERT},
    {false, 20, 17, 13, 1, 32, SRCAND},
    {false, 3, 90, 52, 9, 32, PATCOPY},
    {true, 0, 37, 23, 1, 32, SRCCOPY},
    {true, 1, 29, 41, 4, 32, SRCCOPY},
    {true, 2, 50, 20, 3, 8, SRCCOPY},
    {true, 3, 23, 37, 5, 32, NOTSRCCOPY},
    {true, 0, 31, 17, 2, 32, SRCPAINT},
    // Pieces large enough for every grey diagonal and several slabs of rows.
    {false, 0, 130, 97, 1, 32, SRCCOPY},
    {false, 3, 97, 150, 2, 32, SRCCOPY},
    {false, 93, 301, 205, 3, 8, SRCCOPY},
    {true, 2, 140, 101, 1, 32, SRCCOPY},
};

EffectContext contextFor(const DibSurface &dest, const DibSurface &src, const Case &k) {
    EffectContext c{};
    c.DestDC = dest.dc();
    c.X = 2, c.Y = 1, c.Width = k.w, c.Height = k.h;
    c.SourceDC = src.dc();
    c.SourceX = 3, c.SourceY = 2;
    c.Grain = k.grain;
    c.RasterOp = k.rop;
    return c;
}

void stepWorkImage(const Case &k, bool cropped, bool direct);

// The work image after every step, stepped as the routine steps a run
// (each piece from its previous distance) and by the reference: on a work
// image holding the whole rectangle, and on one holding only part of it,
// the pieces reaching beyond it on every side (as when the rectangle is
// larger than the destination's surface).
TEST_F(PagePeelSteps, EveryStepOfTheWorkImageMatchesTheReference) {
    for (const Case &k : kCases)
        for (const bool cropped : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << (k.mirrored ? "mirrored " : "peel ") << k.variant << " " << k.w << "x"
                         << k.h << " g " << k.grain << " at " << k.bpp << " rop " << std::hex
                         << k.rop << (cropped ? " cropped" : ""));
            stepWorkImage(k, cropped, false);
            // The blank flap's greys written straight into plain 24- and
            // 32-bit rows.
            if (k.bpp >= 24 && !k.mirrored)
                stepWorkImage(k, cropped, true);
        }
}

void stepWorkImage(const Case &k, bool cropped, bool direct) {
    {
        auto dest = picture(k.w + 5, k.h + 4, k.bpp, 1);
        auto src = picture(k.w + 6, k.h + 5, k.bpp, 2);
        const int ww = cropped ? k.w / 2 + 1 : k.w, wh = cropped ? k.h / 2 + 1 : k.h;
        auto fast = picture(ww, wh, k.bpp, 3), slow = picture(ww, wh, k.bpp, 3);
        const WorkBits rows{fast->bytes(), ptrdiff_t(fast->stride()), ww, wh, k.bpp / 8};
        const EffectContext c = contextFor(*dest, *src, k);
        PeelPieces pieces = piecesOf(k);
        if (cropped)
            for (int i = 0; i < pieces.count; ++i)
                pieces.piece[i].x -= k.w / 4, pieces.piece[i].y -= k.h / 5;
        std::unique_ptr<Flap> flap;
        if (k.mirrored)
            flap = std::make_unique<Flap>(fast->dc(), 0, 0, k.w, k.h, k.variant);
        const HDC flapDc = flap ? flap->dc : nullptr;
        struct Regions {
            HRGN dirty = CreateRectRgn(0, 0, 0, 0), scratch = CreateRectRgn(0, 0, 0, 0);
            ~Regions() {
                DeleteObject(dirty);
                DeleteObject(scratch);
            }
        } regions;
        const HRGN dirty = regions.dirty, scratch = regions.scratch;
        const bool limited = ignoresDestination(k.rop);
        int64_t before[4] = {-1, -1, -1, -1};
        for (int64_t t : distances(pieces, k.grain)) {
            for (int i = 0; i < pieces.count; ++i) {
                const PeelPiece &p = pieces.piece[i];
                const int64_t at = std::min(t, p.full());
                PeelChange change{dirty, scratch, before[i], false};
                ASSERT_EQ(peelPieceStepFrom(c, fast->dc(), p, at,
                                            limited && before[i] >= 0 ? &change : nullptr, flapDc,
                                            direct ? &rows : nullptr),
                          1);
                referenceStep(c, slow->dc(), p, at, flapDc);
                before[i] = at;
            }
            ASSERT_EQ(fast->rawPixels(), slow->rawPixels()) << "t " << t;
        }
    }
}

#ifndef _WIN32
// Every shown step of a run through the routine, as it stands in the
// destination when the step's delay begins, against the reference run. The
// virtual clock numbers the delays: the destination's paints between two of
// them belong to one step.
struct Shots {
    HDC dest;
    const DibSurface *surface;
    std::vector<LONGLONG> when;
    std::vector<std::vector<uint32_t>> frames;
};

void onPaint(HDC dc, void *user) {
    auto *s = static_cast<Shots *>(user);
    if (dc != s->dest)
        return;
    const LONGLONG now = sg_clock_reads();
    if (!s->when.empty() && s->when.back() == now) {
        s->frames.back() = s->surface->rawPixels();
        return;
    }
    s->when.push_back(now);
    s->frames.push_back(s->surface->rawPixels());
}

TEST_F(PagePeelSteps, EveryShownStepMatchesTheReference) {
    for (const Case &k : kCases) {
        SCOPED_TRACE(testing::Message()
                     << (k.mirrored ? "mirrored " : "peel ") << k.variant << " " << k.w << "x"
                     << k.h << " g " << k.grain << " at " << k.bpp << " rop " << std::hex << k.rop);
        auto src = picture(k.w + 6, k.h + 5, k.bpp, 2);
        // The reference run, its destination snapshotted after every show.
        auto dest = picture(k.w + 5, k.h + 4, k.bpp, 1);
        std::vector<std::vector<uint32_t>> want;
        {
            const EffectContext c = contextFor(*dest, *src, k);
            // A work image made as the routine makes its own.
            HDC work = CreateCompatibleDC(dest->dc());
            HBITMAP bits = CreateCompatibleBitmap(dest->dc(), k.w, k.h);
            HGDIOBJ saved = SelectObject(work, bits);
            BitBlt(work, 0, 0, k.w, k.h, dest->dc(), c.X, c.Y, SRCCOPY);
            std::unique_ptr<Flap> flap;
            if (k.mirrored)
                flap = std::make_unique<Flap>(dest->dc(), c.X, c.Y, k.w, k.h, k.variant);
            const PeelPieces pieces = piecesOf(k);
            for (int64_t t : distances(pieces, k.grain)) {
                for (int i = 0; i < pieces.count; ++i)
                    referenceStep(c, work, pieces.piece[i], std::min(t, pieces.piece[i].full()),
                                  flap ? flap->dc : nullptr);
                BitBlt(dest->dc(), c.X, c.Y, k.w, k.h, work, 0, 0, c.RasterOp);
                want.push_back(dest->rawPixels());
            }
            BitBlt(dest->dc(), c.X, c.Y, k.w, k.h, work, 0, 0, c.RasterOp);
            want.push_back(dest->rawPixels());
            SelectObject(work, saved);
            DeleteObject(bits);
            DeleteDC(work);
        }
        auto shown = picture(k.w + 5, k.h + 4, k.bpp, 1);
        EffectContext c = contextFor(*shown, *src, k);
        c.Delay = 1;
        WaveRecord wave{};
        const EffectCall call{c, wave, k.variant, 0, {0, 0, 0, 0}};
        Shots shots{shown->dc(), shown.get(), {}};
        sg_clock_virtual(TRUE, 1000);
        sg_set_paint_observer(&onPaint, &shots);
        const int32_t status = k.mirrored ? effectMirroredPeel(call) : effectPagePeel(call);
        sg_set_paint_observer(nullptr, nullptr);
        sg_clock_virtual(FALSE, 0);
        ASSERT_EQ(status, 1);
        ASSERT_EQ(shots.frames.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i)
            ASSERT_EQ(shots.frames[i], want[i]) << "shown step " << i;
    }
}

// A window may be painted over between two steps: on a screen destination
// every step is shown whole. Here the screen's rectangle is blackened after
// every shown step, and each step still shows the reference's picture.
struct Blackened {
    HDC screen;
    DibSurface *view;
    int x, y, w, h;
    bool busy = false;
    std::vector<LONGLONG> when;
    std::vector<std::vector<uint32_t>> frames;
};

void onScreenPaint(HDC dc, void *user) {
    auto *s = static_cast<Blackened *>(user);
    if (dc != s->screen || s->busy)
        return;
    s->busy = true;
    BitBlt(s->view->dc(), 0, 0, s->w, s->h, s->screen, s->x, s->y, SRCCOPY);
    const LONGLONG now = sg_clock_reads();
    if (s->when.empty() || s->when.back() != now) {
        s->when.push_back(now);
        s->frames.emplace_back();
    }
    s->frames.back() = s->view->rawPixels();
    PatBlt(s->screen, s->x, s->y, s->w, s->h, BLACKNESS);
    s->busy = false;
}

TEST_F(PagePeelSteps, AScreenDestinationIsShownWholeEveryStep) {
    const Case k{false, 7, 41, 29, 5, 32, SRCCOPY};
    auto src = picture(k.w + 6, k.h + 5, k.bpp, 2);
    auto old = picture(k.w, k.h, k.bpp, 1);
    // The reference: every step's rectangle as the whole-step routine shows it.
    std::vector<std::vector<uint32_t>> want;
    {
        auto dest = picture(k.w, k.h, k.bpp, 1);
        EffectContext c = contextFor(*dest, *src, k);
        c.X = 0, c.Y = 0;
        auto work = picture(k.w, k.h, k.bpp, 1);
        const PeelPieces pieces = piecesOf(k);
        for (int64_t t : distances(pieces, k.grain)) {
            for (int i = 0; i < pieces.count; ++i)
                referenceStep(c, work->dc(), pieces.piece[i], std::min(t, pieces.piece[i].full()),
                              nullptr);
            BitBlt(dest->dc(), 0, 0, k.w, k.h, work->dc(), 0, 0, SRCCOPY);
            want.push_back(dest->rawPixels());
        }
        want.push_back(dest->rawPixels());
    }
    HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(screen, nullptr);
    const int x0 = 30, y0 = 20;
    BitBlt(screen, x0, y0, k.w, k.h, old->dc(), 0, 0, SRCCOPY);
    DibSurface view(k.w, k.h, 32);
    Blackened watch{screen, &view, x0, y0, k.w, k.h};
    EffectContext c = contextFor(*src, *src, k);
    c.DestDC = screen, c.X = x0, c.Y = y0, c.Delay = 1;
    WaveRecord wave{};
    const EffectCall call{c, wave, k.variant, 0, {0, 0, 0, 0}};
    sg_clock_virtual(TRUE, 1000);
    sg_set_paint_observer(&onScreenPaint, &watch);
    const int32_t status = effectPagePeel(call);
    sg_set_paint_observer(nullptr, nullptr);
    sg_clock_virtual(FALSE, 0);
    DeleteDC(screen);
    ASSERT_EQ(status, 1);
    ASSERT_EQ(watch.frames.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(watch.frames[i], want[i]) << "shown step " << i;
}
#endif

} // namespace
