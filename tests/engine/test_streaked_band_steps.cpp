// The streaked bands' steps against a reference routine kept here: the band
// run painted the plain way (every pixel exchange through a DIB section
// made for it, the frame buffer averaged byte by byte, the whole fan drawn
// and the whole band blitted into the work image, the whole work image
// copied out, the capture and the work image made first). The library's
// run must show the same pictures at every step: on softgdi every picture
// shown is compared (a step the library shows in pieces shows, between the
// steps' pictures, only pictures whose every pixel is the step's or the
// one's before); everywhere (Wine too) the raster operation SRCINVERT folds
// every picture shown into the destination, so the final destination alone
// tells any step apart.
#include <effects/effects.h>
#include <effects/streaked_band.h>
#include <efx/efx.h>
#include <engine/step_surfaces.h>
#include <support/leak_check.h>
#include <support/surface.h>

#include <platform/dib_surface.h>
#ifndef _WIN32
#include <softgdi/testing.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace efx;
using namespace efxtest;

namespace {

class StreakedBandSteps : public EfxTest {};

struct Layout {
    int bw = 0, bh = 0, bpp = 0;
    size_t size = 0;
    BITMAPINFO info{};
};

void exchange(HBITMAP bitmap, HDC dc, BYTE *bytes, const Layout &l, bool write) {
    if (l.bpp == 24) {
        if (write)
            SetDIBits(dc, bitmap, 0, UINT(l.bh), bytes, &l.info, DIB_RGB_COLORS);
        else
            GetDIBits(dc, bitmap, 0, UINT(l.bh), bytes, const_cast<BITMAPINFO *>(&l.info),
                      DIB_RGB_COLORS);
        return;
    }
    void *bits = nullptr;
    HDC temp = CreateCompatibleDC(dc);
    HBITMAP section = CreateDIBSection(dc, &l.info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(temp && section && bits);
    HGDIOBJ previous = SelectObject(temp, section);
    if (write) {
        std::memcpy(bits, bytes, l.size);
        BitBlt(dc, 0, 0, l.bw, l.bh, temp, 0, 0, SRCCOPY);
    } else {
        BitBlt(temp, 0, 0, l.bw, l.bh, dc, 0, 0, SRCCOPY);
#ifdef _WIN32
        GdiFlush();
#endif
        std::memcpy(bytes, bits, l.size);
    }
    SelectObject(temp, previous);
    DeleteObject(section);
    DeleteDC(temp);
}

struct BandRun {
    HDC dest;
    int x, y, w, h;
    HDC src;
    int sx, sy;
    bool rising;
    DWORD rop;
};

void wedge(HDC dc, COLORREF colour, POINT c, StreakPoint from, StreakPoint to) {
    HBRUSH brush = CreateSolidBrush(colour);
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    const POINT points[4] = {c, {LONG(from.x), LONG(from.y)}, {LONG(to.x), LONG(to.y)}, c};
    Polygon(dc, points, 4);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

void referenceRun(const BandRun &r) {
    const int W = r.w, H = r.h;
    const float fx = H < W ? float(W) / float(H) : 1.0f;
    const float fy = H < W ? 1.0f : float(H) / float(W);
    HDC a = CreateCompatibleDC(r.dest), b = CreateCompatibleDC(r.dest);
    HBITMAP abm = CreateCompatibleBitmap(r.dest, W, H), bbm = CreateCompatibleBitmap(r.dest, W, H);
    HGDIOBJ aOld = SelectObject(a, abm), bOld = SelectObject(b, bbm);
    BitBlt(b, 0, 0, W, H, r.dest, r.x, r.y, SRCCOPY);
    BITMAP bm{};
    GetObjectW(abm, sizeof bm, &bm);
    Layout l;
    l.bw = bm.bmWidth, l.bh = bm.bmHeight, l.bpp = bm.bmBitsPixel;
    l.size = size_t((24 * l.bw + 31) >> 3 & ~3) * size_t(l.bh);
    l.info = topDownDibInfo(l.bw, l.bh, 24);
    std::vector<BYTE> old(l.size), frame(l.size);
    exchange(bbm, b, old.data(), l, false);
    SelectObject(b, bOld);
    DeleteObject(bbm);
    DeleteDC(b);

    const float pi = 3.1415927410125732f;
    const int cx = W / 2, cy = H / 2;
    const int radius = int(std::sqrt(float(cx) * float(cx) + float(cy) * float(cy)));
    auto onCircle = [&](float theta) {
        return StreakPoint{float(cx) + float(radius) * std::cos(theta),
                           float(cy) + float(radius) * std::sin(theta)};
    };
    auto colourAt = [&](StreakPoint s) {
        const POINT at = streakSamplePixel(s, W, H);
        const COLORREF c = GetPixel(r.src, r.sx + at.x, r.sy + at.y);
        return c == CLR_INVALID ? RGB(0, 0, 0) : c;
    };
    for (int t = 0; t < (W < H ? W : H); t += 10) {
        const StreakEdge e = streakEdge(W, H, fx, fy, r.rising, t);
        HRGN region = CreatePolygonRgn(e.band, 6, WINDING);
        ASSERT_NE(region, nullptr);
        if (e.x1 == cx) {
            DeleteObject(region);
            continue;
        }
        SelectClipRgn(a, nullptr);
        const int a0 = r.rising ? 45 : 135;
        const int swapFrom = r.rising ? 45 : 225, swapTo = r.rising ? 135 : 315;
        for (int deg = a0; deg < a0 + 180; ++deg) {
            const float theta = float(deg) * pi / 180.0f, next = float(deg + 1) * pi / 180.0f;
            const StreakPoint pa = onCircle(theta), pb = onCircle(theta + pi);
            const StreakPoint pc = onCircle(next), pd = onCircle(next + pi);
            StreakPoint s1{}, s2{};
            if (!streakMeet(cx, cy, e.x1, e.y1, e.y2, pa, s1) ||
                !streakMeet(cx, cy, e.x1, e.y1, e.y2, pc, s2))
                continue;
            s2 = StreakPoint{2.0f * float(cx) - s2.x, 2.0f * float(cy) - s2.y};
            if (deg >= swapFrom && deg < swapTo)
                std::swap(s1, s2);
            wedge(a, colourAt(s1), POINT{cx, cy}, pc, pa);
            wedge(a, colourAt(s2), POINT{cx, cy}, pd, pb);
        }
        exchange(abm, a, frame.data(), l, false);
        for (size_t i = 0; i < l.size; ++i)
            frame[i] = BYTE((unsigned(frame[i]) + unsigned(old[i])) >> 1);
        exchange(abm, a, frame.data(), l, true);
        SelectClipRgn(a, region);
        BitBlt(a, 0, 0, W, H, r.src, r.sx, r.sy, r.rop);
        SelectClipRgn(a, nullptr);
        BitBlt(r.dest, r.x, r.y, W, H, a, 0, 0, r.rop);
        DeleteObject(region);
    }
    BitBlt(r.dest, r.x, r.y, W, H, r.src, r.sx, r.sy, r.rop);
    SelectObject(a, aOld);
    DeleteObject(abm);
    DeleteDC(a);
}

// A destination of 8, 24 or 32 bits, of one of three kinds: a DIB
// section, its bytes read and written directly; a 32-bit DIB section with
// colour masks; or a memory DC holding a 32-bit device-dependent bitmap,
// its bytes read with GetBitmapBits (`dib` then gives it its pixels).
enum class Kind { Dib, Masked, DeviceBitmap };
struct Dest {
    DibSurface dib;
    HDC ddbDC = nullptr;
    HBITMAP ddb = nullptr;
    HGDIOBJ ddbPrevious = nullptr;
    Dest(int w, int h, int bpp, Kind kind)
        : dib(kind == Kind::Masked
                  ? DibSurface(w, h, 32, DibSurface::Bitfields{0xFF0000, 0xFF00, 0xFF})
                  : DibSurface(w, h, bpp)) {
        if (kind != Kind::DeviceBitmap || !dib.ok())
            return;
        ddbDC = CreateCompatibleDC(nullptr);
        ddb = CreateBitmap(w, h, 1, 32, nullptr);
        if (ddbDC && ddb)
            ddbPrevious = SelectObject(ddbDC, ddb);
    }
    ~Dest() {
        if (ddbPrevious)
            SelectObject(ddbDC, ddbPrevious);
        if (ddb)
            DeleteObject(ddb);
        if (ddbDC)
            DeleteDC(ddbDC);
    }
    bool ok() const { return dib.ok() && (!ddbDC || ddbPrevious); }
    HDC dc() const { return ddbDC ? ddbDC : dib.dc(); }
    size_t bytes() const { return dib.stride() * size_t(dib.height()); }
    std::vector<uint8_t> snapshot() const {
        if (ddb) {
            BITMAP bm{};
            GetObjectW(ddb, sizeof bm, &bm);
            std::vector<uint8_t> out(size_t(bm.bmWidthBytes) * size_t(bm.bmHeight));
            GetBitmapBits(ddb, LONG(out.size()), out.data());
            return out;
        }
        return std::vector<uint8_t>(dib.bytes(), dib.bytes() + bytes());
    }
    void fill(uint32_t seed) {
        std::mt19937 rng(seed);
        for (size_t i = 0; i < bytes(); ++i)
            dib.bytes()[i] = uint8_t(rng());
        if (ddb)
            BitBlt(ddbDC, 0, 0, dib.width(), dib.height(), dib.dc(), 0, 0, SRCCOPY);
    }
};

#ifndef _WIN32
// The destination's bytes after every drawing call that painted it.
struct Shown {
    const Dest *dest;
    std::vector<std::vector<uint8_t>> pictures;
    static void notice(HDC dc, void *user) {
        auto *s = static_cast<Shown *>(user);
        if (dc == s->dest->dc())
            s->pictures.push_back(s->dest->snapshot());
    }
};

// The pictures of `all` that differ from the one before (the first from
// `first`).
std::vector<std::vector<uint8_t>> changes(const std::vector<uint8_t> &first,
                                          const std::vector<std::vector<uint8_t>> &all) {
    std::vector<std::vector<uint8_t>> out;
    for (const std::vector<uint8_t> &p : all)
        if (p != (out.empty() ? first : out.back()))
            out.push_back(p);
    return out;
}

// Whether the pictures `shownAll`, starting from `first`, show the steps
// `stepsAll` in order, a picture painted again as it was left out of both:
// each step's picture appears, and any picture between two of them has
// every pixel as the earlier or the later step has it (the pictures' rows
// of `width` pixels of `unit` bytes are `stride` bytes apart; each byte
// after a row's pixels is taken alone). Describes the first fault in
// `fault`.
bool showsTheSteps(const std::vector<uint8_t> &first,
                   const std::vector<std::vector<uint8_t>> &shownAll,
                   const std::vector<std::vector<uint8_t>> &stepsAll, size_t width, size_t unit,
                   size_t stride, std::string &fault) {
    const std::vector<std::vector<uint8_t>> shown = changes(first, shownAll);
    const std::vector<std::vector<uint8_t>> steps = changes(first, stepsAll);
    const std::vector<uint8_t> *before = &first;
    size_t next = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        const std::vector<uint8_t> &p = shown[i];
        if (next < steps.size() && p == steps[next]) {
            before = &steps[next++];
            continue;
        }
        if (next == steps.size()) {
            fault = "picture " + std::to_string(i) + " after the last step";
            return false;
        }
        const std::vector<uint8_t> &after = steps[next];
        if (p.size() != after.size() || p.size() != before->size()) {
            fault = "picture " + std::to_string(i) + " of another size";
            return false;
        }
        for (size_t at = 0; at < p.size();) {
            const size_t n = at % stride < width * unit ? unit : 1;
            const size_t next_at = at + n;
            if (next_at > p.size())
                break;
            if (std::memcmp(&p[at], &after[at], n) != 0 &&
                std::memcmp(&p[at], &(*before)[at], n) != 0) {
                fault = "picture " + std::to_string(i) + ", byte " + std::to_string(at) +
                        ": neither step " + std::to_string(next) + " nor the one before";
                return false;
            }
            at = next_at;
        }
    }
    if (next != steps.size()) {
        fault =
            "step " + std::to_string(next) + " of " + std::to_string(steps.size()) + " never shown";
        return false;
    }
    return true;
}
#endif

// The library's run of `call` on `library` against the reference's `run`
// on `reference` (the same pictures), as the file's head describes.
void expectSameSteps(Dest &library, const Dest &reference, const EffectCall &call,
                     const BandRun &run, int bpp) {
#ifndef _WIN32
    Shown fromLibrary{&library, {}}, fromReference{&reference, {}};
    const std::vector<uint8_t> first = library.snapshot();
    sg_set_paint_observer(&Shown::notice, &fromLibrary);
    ASSERT_EQ(effectStreakedBand(call), 1);
    sg_set_paint_observer(&Shown::notice, &fromReference);
    referenceRun(run);
    sg_set_paint_observer(nullptr, nullptr);
    std::string fault;
    const size_t unit = size_t(bpp / 8), width = size_t(library.dib.width());
    ASSERT_TRUE(showsTheSteps(first, fromLibrary.pictures, fromReference.pictures, width, unit,
                              first.size() / size_t(library.dib.height()), fault))
        << fault;
#else
    (void)bpp;
    ASSERT_EQ(effectStreakedBand(call), 1);
    referenceRun(run);
#endif
    ASSERT_EQ(library.snapshot(), reference.snapshot());
}

TEST_F(StreakedBandSteps, EveryStepShowsWhatTheReferenceShows) {
    const struct {
        int w, h;
        int sourceW, sourceH; // 0: the large source
        bool everyKind;       // also on the destinations that are not plain DIB sections
    } sizes[] = {{200, 100, 0, 0, false},
                 {40, 20, 0, 0, true},
                 {64, 64, 0, 0, false},
                 {60, 130, 0, 0, false},
                 {33, 17, 0, 0, true},
                 {7, 45, 0, 0, false},
                 // Band edges parallel to a wedge at some steps only.
                 {61, 60, 0, 0, true},
                 {60, 61, 0, 0, false},
                 // A wedge left out from a later step on (22000): the
                 // pixels it coloured before blend their own value from then.
                 {150, 192, 0, 0, false},
                 // Sources that hold only part of the rectangle: the band's
                 // blit leaves the rest of the band as the work image has it.
                 {40, 30, 30, 20, true},
                 {50, 24, 220, 20, false}};
    const DWORD rops[] = {SRCCOPY, SRCINVERT, NOTSRCCOPY};
    Surface &large = surface(220, 150);
    large.fillCoded(2);
    // Plain DIB sections of each depth, and true-colour bitmaps that are not
    // plain DIB sections (their pixels go through the exchange).
    const struct {
        int bpp;
        Kind kind;
    } kinds[] = {{32, Kind::Dib},
                 {24, Kind::Dib},
                 {8, Kind::Dib},
                 {32, Kind::Masked},
                 {32, Kind::DeviceBitmap}};
    for (const auto [bpp, kind] : kinds) {
        for (const auto &s : sizes) {
            if (kind != Kind::Dib && !s.everyKind)
                continue;
            Surface &src = s.sourceW ? surface(s.sourceW, s.sourceH) : large;
            if (s.sourceW)
                src.fillCoded(3);
            for (UINT code = EFX_EFFECT_STREAK_FIRST; code <= EFX_EFFECT_STREAK_LAST; ++code) {
                for (DWORD rop : rops) {
                    SCOPED_TRACE(testing::Message()
                                 << code << " on " << s.w << "x" << s.h << "x" << bpp << " kind "
                                 << int(kind) << " rop " << std::hex << rop);
                    Dest library(s.w + 5, s.h + 3, bpp, kind),
                        reference(s.w + 5, s.h + 3, bpp, kind);
                    ASSERT_TRUE(library.ok() && reference.ok());
                    library.fill(uint32_t(s.w * 31 + s.h));
                    reference.fill(uint32_t(s.w * 31 + s.h));
                    EffectContext c{};
                    c.DestDC = library.dc();
                    c.X = 3, c.Y = 2, c.Width = s.w, c.Height = s.h;
                    c.SourceDC = src.dc(), c.SourceX = 5, c.SourceY = 4;
                    c.EffectCode = int32_t(code), c.Grain = 4, c.RasterOp = rop;
                    WaveRecord wave{};
                    const EffectCall call{c, wave, int32_t(code - EFX_EFFECT_STREAK_FIRST), 0, {}};
                    const BandRun run{reference.dc(),
                                      3,
                                      2,
                                      s.w,
                                      s.h,
                                      src.dc(),
                                      5,
                                      4,
                                      code == EFX_EFFECT_STREAK_FIRST,
                                      rop};
                    expectSameSteps(library, reference, call, run, bpp);
                }
            }
        }
    }
}

// Runs that write only what each step changes, where what they may leave
// out differs: a destination clipped to an ellipse, a destination brush
// (read by MERGECOPY, left alone by PATCOPY, which reads no source), and a
// source that is the destination itself, whose pixels change as the run
// paints it.
TEST_F(StreakedBandSteps, ClippedBrushedAndSelfSourcedRunsShowWhatTheReferenceShows) {
    const struct { int w, h; } sizes[] = {{200, 100}, {33, 17}, {24, 61}};
    const DWORD rops[] = {SRCCOPY, NOTSRCCOPY, MERGECOPY, PATCOPY};
    Surface &src = surface(220, 150);
    src.fillCoded(2);
    for (int bpp : {32, 24}) {
        for (const auto &s : sizes) {
            for (int setting = 0; setting < 3; ++setting) { // clip, brush, source
                for (DWORD rop : rops) {
                    const UINT code = s.w % 2 ? EFX_EFFECT_STREAK_LAST : EFX_EFFECT_STREAK_FIRST;
                    SCOPED_TRACE(testing::Message()
                                 << code << " on " << s.w << "x" << s.h << "x" << bpp << " setting "
                                 << setting << " rop " << std::hex << rop);
                    Dest library(s.w + 8, s.h + 8, bpp, Kind::Dib),
                        reference(s.w + 8, s.h + 8, bpp, Kind::Dib);
                    ASSERT_TRUE(library.ok() && reference.ok());
                    library.fill(uint32_t(s.w * 7 + s.h));
                    reference.fill(uint32_t(s.w * 7 + s.h));
                    HBRUSH brush = CreateHatchBrush(HS_DIAGCROSS, RGB(200, 40, 90));
                    HGDIOBJ brushes[2] = {};
                    if (setting == 0) {
                        HRGN clip = CreateEllipticRgn(-4, 1, s.w + 2, s.h + 6);
                        SelectClipRgn(library.dc(), clip);
                        SelectClipRgn(reference.dc(), clip);
                        DeleteObject(clip);
                    } else if (setting == 1) {
                        brushes[0] = SelectObject(library.dc(), brush);
                        brushes[1] = SelectObject(reference.dc(), brush);
                    }
                    const bool self = setting == 2;
                    EffectContext c{};
                    c.DestDC = library.dc();
                    c.X = 3, c.Y = 2, c.Width = s.w, c.Height = s.h;
                    c.SourceDC = self ? library.dc() : src.dc(), c.SourceX = self ? 6 : 5,
                    c.SourceY = self ? 7 : 4;
                    c.EffectCode = int32_t(code), c.Grain = 4, c.RasterOp = rop;
                    WaveRecord wave{};
                    const EffectCall call{c, wave, int32_t(code - EFX_EFFECT_STREAK_FIRST), 0, {}};
                    const BandRun run{reference.dc(),
                                      3,
                                      2,
                                      s.w,
                                      s.h,
                                      self ? reference.dc() : src.dc(),
                                      c.SourceX,
                                      c.SourceY,
                                      code == EFX_EFFECT_STREAK_FIRST,
                                      rop};
                    expectSameSteps(library, reference, call, run, bpp);
                    if (brushes[0]) {
                        SelectObject(library.dc(), brushes[0]);
                        SelectObject(reference.dc(), brushes[1]);
                    }
                    DeleteObject(brush);
                }
            }
        }
    }
}

// The compose of a row span in the widest vector unit against the portable
// code and a model of it, on seeded rows: runs of every length from 1 to 70
// (some running past the span's ends, some without a wedge's colour), spans
// of every alignment, composed in place and into another row.
TEST(StreakComposeSpan, WideAndPortableCodeMatchTheModel) {
    std::mt19937 rng(11);
    const uint32_t width = 400;
    std::vector<uint32_t> colours(2 * 180 + 1);
    for (uint32_t &v : colours)
        v = uint32_t(rng()) & 0xFFFFFF;
    for (int trial = 0; trial < 200; ++trial) {
        std::vector<uint32_t> line(width), old(width);
        for (uint32_t x = 0; x < width; ++x)
            line[x] = uint32_t(rng()), old[x] = uint32_t(rng()) & 0xFFFFFF;
        std::vector<StreakRun> runs;
        for (uint32_t x = 0; x < width;) {
            x = std::min(width, x + 1 + uint32_t(rng() % 70));
            const uint32_t pick = uint32_t(rng() % 10);
            // Entry 0 and entries past the colours keep their own value.
            const uint32_t id = pick == 0   ? 0
                                : pick == 1 ? 361 + uint32_t(rng() % 5)
                                            : 1 + uint32_t(rng() % 360);
            runs.push_back(StreakRun{x, id});
        }
        const uint32_t x0 = uint32_t(rng() % width), x1 = x0 + uint32_t(rng() % (width - x0 + 1));
        // The first run reaching past x0, as the caller passes it.
        size_t first = 0;
        while (runs[first].end <= x0 && first + 1 < runs.size())
            ++first;
        // want: the span composed; wantLine: the row where the span went
        // elsewhere (its pixels without a colour composed, the rest kept).
        std::vector<uint32_t> want = line, wantLine = line;
        for (uint32_t x = x0, k = uint32_t(first); x < x1; ++x) {
            while (runs[k].end <= x)
                ++k;
            const uint32_t id = runs[k].id;
            const bool coloured = id >= 1 && id <= 360;
            const uint32_t a = coloured ? colours[id] : line[x], b = old[x];
            uint32_t v = 0;
            for (int byte = 0; byte < 3; ++byte)
                v |= ((((a >> (8 * byte)) & 0xFF) + ((b >> (8 * byte)) & 0xFF)) >> 1) << (8 * byte);
            want[x] = v;
            if (!coloured)
                wantLine[x] = v;
        }
        for (bool wide : {false, true}) {
            SCOPED_TRACE(testing::Message() << "trial " << trial << " span " << x0 << ".." << x1
                                            << (wide ? " wide" : " portable"));
            std::vector<uint32_t> got = line, tint(width + 32, 0xDEADBEEF);
            streakComposeSpan(got.data(), got.data(), old.data(), tint.data(), runs.data() + first,
                              runs.data() + runs.size(), x0, x1, colours.data(), 360, wide);
            ASSERT_EQ(got, want);
            std::vector<uint32_t> out(width, 0x5A5A5A5A), row = line;
            streakComposeSpan(out.data(), row.data(), old.data(), tint.data(), runs.data() + first,
                              runs.data() + runs.size(), x0, x1, colours.data(), 360, wide);
            ASSERT_TRUE(std::equal(out.begin() + x0, out.begin() + x1, want.begin() + x0));
            ASSERT_EQ(row, wantLine);
        }
    }
    if (!streakWideCompose())
        GTEST_SKIP() << "no wider vector unit here: the portable code alone was checked";
}

// The average of every byte pair, whatever the length and alignment.
TEST(StreakAverage, IsTheTruncatedMeanOfEveryBytePair) {
    std::mt19937 rng(7);
    std::vector<BYTE> a(203), b(203);
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = BYTE(rng()), b[i] = BYTE(rng());
    a[0] = 255, b[0] = 255, a[1] = 255, b[1] = 0, a[2] = 0, b[2] = 1, a[9] = 1, b[9] = 1;
    for (size_t offset : {0, 1, 3}) {
        for (size_t count : {0, 1, 7, 8, 9, 64, 199}) {
            std::vector<BYTE> got = a;
            streakAverage(got.data() + offset, b.data() + offset, count);
            for (size_t i = 0; i < a.size(); ++i) {
                const bool in = i >= offset && i < offset + count;
                const BYTE want = in ? BYTE((unsigned(a[i]) + unsigned(b[i])) >> 1) : a[i];
                ASSERT_EQ(got[i], want)
                    << "offset " << offset << " count " << count << " byte " << i;
            }
        }
    }
}

} // namespace
