// Plain copies and pixel storage: the direct SRCCOPY path (narrow rows
// copied inline, unclipped blits straight to the rows) against the generic
// per-pixel path on seeded random inputs, large bitmaps on aligned zeroed
// storage, and scratch buffers grown on threads that end.
#include "softgdi_test_support.h"

#include <climits>
#include <iterator>
#include <thread>

using namespace sgtest;

namespace {

class Copy : public SoftgdiTest {};

struct Move {
    int x, y, w, h, sx, sy;
};

// Blits every move on a copy of `dst` from `src` (or from dst itself when
// src is null), through `clip` when given, on the path chosen.
std::vector<uint32_t> blitAll(const std::vector<Move> &moves, Canvas &dst,
                              const std::vector<uint32_t> &start, const Canvas *src, HRGN clip,
                              DWORD rop, bool generic) {
    dst.setPixels(start);
    SelectClipRgn(dst.dc(), clip);
    sg_use_generic_paths(generic ? TRUE : FALSE);
    for (const Move &m : moves)
        EXPECT_TRUE(
            BitBlt(dst.dc(), m.x, m.y, m.w, m.h, src ? src->dc() : dst.dc(), m.sx, m.sy, rop));
    sg_use_generic_paths(FALSE);
    SelectClipRgn(dst.dc(), nullptr);
    return dst.pixels();
}

// Widths 1..70 bytes and beyond cover every size class of the inline row
// copy; rectangles reach past every edge; a source in the same bitmap
// overlaps in every direction, within a row too (rows then run bottom-up,
// the pattern's rows with them).
TEST_F(Copy, DirectCopiesMatchTheGenericPath) {
    for (int bpp : {8, 24, 32})
        for (bool self : {false, true})
            for (bool clipped : {false, true})
                for (DWORD rop : {DWORD(SRCCOPY), DWORD(NOTSRCCOPY), DWORD(0x00B8074A)}) {
                    const uint32_t seed =
                        uint32_t(bpp * 97 + (self ? 7 : 0) + (clipped ? 3 : 0) + (rop & 0xFF));
                    SCOPED_TRACE(testing::Message()
                                 << bpp << " bpp, seed " << seed << (self ? ", self" : "")
                                 << (clipped ? ", clipped" : ""));
                    std::mt19937 rng(seed);
                    constexpr int kW = 90, kH = 40;
                    Canvas dst(kW, kH, bpp), src(kW, kH, bpp);
                    ASSERT_TRUE(dst.ok() && src.ok());
                    dst.randomize(rng);
                    src.randomize(rng);
                    const std::vector<uint32_t> start = dst.pixels();
                    std::vector<Move> moves;
                    for (int i = 0; i < 200; ++i) {
                        const int w = i < 80 ? i % 80 + 1 : int(rng() % 100) - 10;
                        const int h = int(rng() % 12) + 1;
                        const int x = int(rng() % (kW + 20)) - 10, y = int(rng() % (kH + 10)) - 5;
                        // Same-bitmap sources mostly near their destination.
                        const int sx = self ? x + int(rng() % 7) - 3 : int(rng() % kW) - 5;
                        const int sy = self ? y + int(rng() % 5) - 2 : int(rng() % kH) - 3;
                        moves.push_back(Move{x, y, w, h, sx, sy});
                    }
                    HRGN clip = clipped ? CreateEllipticRgn(5, 3, 80, 37) : nullptr;
                    const Canvas *from = self ? nullptr : &src;
                    const WORD bits[5] = {0x15, 0x0A, 0x1B, 0x04, 0x11};
                    HBITMAP pattern = CreateBitmap(5, 5, 1, 1, bits);
                    HBRUSH brush = CreatePatternBrush(pattern);
                    HGDIOBJ oldBrush = SelectObject(dst.dc(), brush);
                    SetBrushOrgEx(dst.dc(), int(rng() % 9) - 4, int(rng() % 9) - 4, nullptr);
                    const auto fast = blitAll(moves, dst, start, from, clip, rop, false);
                    const auto generic = blitAll(moves, dst, start, from, clip, rop, true);
                    if (clip)
                        DeleteObject(clip);
                    SelectObject(dst.dc(), oldBrush);
                    DeleteObject(brush);
                    DeleteObject(pattern);
                    ASSERT_EQ(fast.size(), generic.size());
                    for (size_t i = 0; i < fast.size(); ++i)
                        ASSERT_EQ(fast[i], generic[i]) << "pixel " << i % kW << "," << i / kW;
                }
}

// Fills straight to the rows (unclipped, solid or no pattern) and the
// ROPs beside them, narrow and wide, against the generic path.
TEST_F(Copy, DirectFillsMatchTheGenericPath) {
    const DWORD rops[] = {PATCOPY,   BLACKNESS,  WHITENESS, PATINVERT,
                          DSTINVERT, 0x000F0001, 0x00500325};
    for (int bpp : {1, 8, 24, 32})
        for (bool clipped : {false, true}) {
            const uint32_t seed = uint32_t(bpp * 31 + (clipped ? 1 : 0));
            SCOPED_TRACE(testing::Message()
                         << bpp << " bpp, seed " << seed << (clipped ? ", clipped" : ""));
            std::mt19937 rng(seed);
            constexpr int kW = 70, kH = 30;
            Canvas d(kW, kH, bpp);
            ASSERT_TRUE(d.ok());
            d.randomize(rng);
            const std::vector<uint32_t> start = d.pixels();
            HBRUSH brush = CreateSolidBrush(RGB(rng() & 0xFF, rng() & 0xFF, rng() & 0xFF));
            HGDIOBJ old = SelectObject(d.dc(), brush);
            HRGN clip = clipped ? CreateEllipticRgn(3, 2, 60, 28) : nullptr;
            struct Fill {
                int x, y, w, h;
                DWORD rop;
            };
            std::vector<Fill> fills;
            for (int i = 0; i < 120; ++i)
                fills.push_back(Fill{int(rng() % (kW + 10)) - 5, int(rng() % (kH + 6)) - 3,
                                     i < 40 ? i % 20 + 1 : int(rng() % 90) - 10,
                                     int(rng() % 10) + 1, rops[rng() % std::size(rops)]});
            std::vector<uint32_t> results[2];
            for (int generic = 0; generic < 2; ++generic) {
                d.setPixels(start);
                SelectClipRgn(d.dc(), clip);
                sg_use_generic_paths(generic ? TRUE : FALSE);
                for (const Fill &f : fills)
                    EXPECT_TRUE(PatBlt(d.dc(), f.x, f.y, f.w, f.h, f.rop));
                sg_use_generic_paths(FALSE);
                SelectClipRgn(d.dc(), nullptr);
                results[generic] = d.pixels();
            }
            SelectObject(d.dc(), old);
            DeleteObject(brush);
            if (clip)
                DeleteObject(clip);
            for (size_t i = 0; i < results[0].size(); ++i)
                ASSERT_EQ(results[0][i], results[1][i]) << "pixel " << i % kW << "," << i / kW;
        }
}

// Small blits and fills, the calls of cell transitions, in every format,
// against the generic path: rectangles of -9..9 pixels either way (negative
// extents, empty ones) at and past every edge of both surfaces, sources in
// the same bitmap overlapping in every direction, bottom-up rows, sources
// of another format or colour table, clipped and not; fills with RGB and
// palette-index solid brushes, a pattern brush and no pattern. The fast
// pass says before each call which copy comes next, mostly wrongly: the
// next call's rectangle, another one, one of extreme numbers, other or
// stale handles, so that a hint can be seen to change nothing. Every
// call's result and every pixel must agree.
TEST_F(Copy, SmallBlitsAndFillsMatchTheGenericPathInEveryFormat) {
    struct Pair {
        int bpp, srcBpp; // srcBpp 0: the destination itself is the source
        bool bottomUp, srcBottomUp, otherTable;
    };
    const Pair pairs[] = {
        {32, 32, false, false, false}, {32, 32, true, false, false}, {32, 0, false, false, false},
        {32, 0, true, false, false},   {24, 24, false, true, false}, {24, 0, false, false, false},
        {16, 16, false, false, false}, {16, 0, true, false, false},  {8, 8, false, false, false},
        {8, 8, false, false, true},    {8, 0, false, false, false},  {4, 4, false, false, false},
        {1, 1, false, false, false},   {1, 0, false, false, false},  {32, 24, false, false, false},
        {8, 32, true, false, false},
    };
    std::vector<RGBQUAD> otherTable(256);
    for (int i = 0; i < 256; ++i)
        otherTable[size_t(i)] = RGBQUAD{BYTE(i), BYTE(i * 3), BYTE(255 - i), 0};
    for (const Pair &pair : pairs)
        for (bool clipped : {false, true}) {
            const uint32_t seed = uint32_t(pair.bpp * 131 + pair.srcBpp * 7 +
                                           (pair.bottomUp ? 3 : 0) + (clipped ? 1 : 0));
            SCOPED_TRACE(testing::Message()
                         << pair.bpp << " bpp from " << pair.srcBpp << (pair.bottomUp ? " up" : "")
                         << (pair.otherTable ? ", other table" : "") << (clipped ? ", clipped" : "")
                         << ", seed " << seed);
            std::mt19937 rng(seed);
            constexpr int kW = 23, kH = 17, kSw = 19, kSh = 13;
            Paper paper, srcPaper;
            paper.bottomUp = pair.bottomUp;
            srcPaper.bottomUp = pair.srcBottomUp;
            if (pair.otherTable)
                srcPaper.table = otherTable;
            Canvas dst(kW, kH, pair.bpp, paper);
            std::optional<Canvas> other;
            if (pair.srcBpp)
                other.emplace(kSw, kSh, pair.srcBpp, srcPaper);
            const Canvas &src = other ? *other : dst;
            ASSERT_TRUE(dst.ok() && src.ok());
            auto randomize = [&](Canvas &c) {
                const uint32_t mask = c.bpp() >= 32 ? ~0u : (1u << c.bpp()) - 1;
                for (int y = 0; y < c.height(); ++y)
                    for (int x = 0; x < c.width(); ++x)
                        c.setRaw(x, y, uint32_t(rng()) & mask);
            };
            randomize(dst);
            if (other)
                randomize(*other);
            const std::vector<uint32_t> start = dst.pixels();
            struct Call {
                bool fill;
                int x, y, w, h, sx, sy;
                DWORD rop;
                int brush;
                int hint; // 0 none, 1 this call, 2 random, 3 extreme, 4 other handles
                int hx, hy, hw, hh, hsx, hsy;
            };
            HDC stale = CreateCompatibleDC(nullptr);
            DeleteDC(stale);
            const int extremes[] = {INT_MIN, INT_MIN + 1, -1, 0, INT_MAX - 1, INT_MAX};
            const DWORD fillRops[] = {PATCOPY, BLACKNESS, WHITENESS, PATINVERT, 0x000F0001};
            std::vector<Call> calls;
            for (int i = 0; i < 300; ++i) {
                Call c{};
                c.fill = rng() % 4 == 0;
                c.w = int(rng() % 19) - 9;
                c.h = int(rng() % 19) - 9;
                c.x = int(rng() % (kW + 16)) - 8;
                c.y = int(rng() % (kH + 16)) - 8;
                c.sx = other ? int(rng() % (kSw + 16)) - 8 : c.x + int(rng() % 9) - 4;
                c.sy = other ? int(rng() % (kSh + 16)) - 8 : c.y + int(rng() % 9) - 4;
                c.rop = c.fill ? fillRops[rng() % std::size(fillRops)] : SRCCOPY;
                c.brush = int(rng() % 3);
                c.hint = int(rng() % 5);
                const int *e = extremes;
                const size_t ne = std::size(extremes);
                c.hx = c.hint == 3 ? e[rng() % ne] : int(rng() % (kW + 16)) - 8;
                c.hy = c.hint == 3 ? e[rng() % ne] : int(rng() % (kH + 16)) - 8;
                c.hw = c.hint == 3 ? e[rng() % ne] : int(rng() % 19) - 9;
                c.hh = c.hint == 3 ? e[rng() % ne] : int(rng() % 19) - 9;
                c.hsx = c.hint == 3 ? e[rng() % ne] : int(rng() % (kSw + 16)) - 8;
                c.hsy = c.hint == 3 ? e[rng() % ne] : int(rng() % (kSh + 16)) - 8;
                if (c.hint == 1)
                    c.hx = c.x, c.hy = c.y, c.hw = c.w, c.hh = c.h, c.hsx = c.sx, c.hsy = c.sy;
                calls.push_back(c);
            }
            const WORD bits[4] = {0x5, 0xA, 0x3, 0xC};
            HBITMAP pattern = CreateBitmap(4, 4, 1, 1, bits);
            HBRUSH brushes[3] = {CreateSolidBrush(RGB(rng() & 0xFF, rng() & 0xFF, rng() & 0xFF)),
                                 CreateSolidBrush(PALETTEINDEX(rng() % 20)),
                                 CreatePatternBrush(pattern)};
            HRGN clip = clipped ? CreateEllipticRgn(2, 1, kW - 3, kH - 2) : nullptr;
            std::vector<uint32_t> pixels[2];
            std::vector<BOOL> results[2];
            HGDIOBJ oldBrush = SelectObject(dst.dc(), brushes[0]);
            for (int generic = 0; generic < 2; ++generic) {
                dst.setPixels(start);
                SelectClipRgn(dst.dc(), clip);
                sg_use_generic_paths(generic ? TRUE : FALSE);
                for (const Call &c : calls) {
                    SelectObject(dst.dc(), brushes[c.brush]);
                    if (!generic && c.hint != 0)
                        sg_expect_blit(c.hint == 4 ? stale : dst.dc(), c.hx, c.hy, c.hw, c.hh,
                                       c.hint == 4 ? nullptr : src.dc(), c.hsx, c.hsy);
                    results[generic].push_back(
                        c.fill ? PatBlt(dst.dc(), c.x, c.y, c.w, c.h, c.rop)
                               : BitBlt(dst.dc(), c.x, c.y, c.w, c.h, src.dc(), c.sx, c.sy, c.rop));
                }
                sg_use_generic_paths(FALSE);
                SelectClipRgn(dst.dc(), nullptr);
                pixels[generic] = dst.pixels();
            }
            SelectObject(dst.dc(), oldBrush);
            for (HBRUSH b : brushes)
                DeleteObject(b);
            DeleteObject(pattern);
            if (clip)
                DeleteObject(clip);
            EXPECT_EQ(results[0], results[1]);
            EXPECT_EQ(std::count(results[0].begin(), results[0].end(), TRUE),
                      ptrdiff_t(results[0].size()));
            for (size_t i = 0; i < pixels[0].size(); ++i)
                ASSERT_EQ(pixels[0][i], pixels[1][i]) << "pixel " << i % kW << "," << i / kW;
        }
}

// Storage of 2 MiB or more starts on a 2 MiB boundary; every size starts
// zeroed, and writes reach the last byte.
TEST_F(Copy, BitmapsOfEverySizeStartZeroedAndLargeOnesAligned) {
    constexpr size_t kHuge = size_t(2) << 20;
    struct Size {
        int w, h;
    } sizes[] = {{1, 1}, {1023, 512}, {1024, 512}, {1025, 512}, {1920, 1080}, {3000, 2001}};
    for (const Size &s : sizes) {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
        Canvas d(s.w, s.h, 32);
        ASSERT_TRUE(d.ok());
        const size_t bytes = size_t(s.w) * size_t(s.h) * 4;
        const uint8_t *bits = d.row(0);
        if (bytes >= kHuge) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(bits) % kHuge, 0u);
        }
        size_t nonzero = 0;
        for (size_t i = 0; i < bytes; ++i)
            nonzero += bits[i] != 0;
        EXPECT_EQ(nonzero, 0u);
        d.setRaw(s.w - 1, s.h - 1, 0x12345678);
        EXPECT_EQ(d.raw(s.w - 1, s.h - 1), 0x12345678u);
        DIBSECTION ds{};
        ASSERT_EQ(GetObjectW(d.bitmap(), sizeof ds, &ds), int(sizeof ds));
        EXPECT_EQ(size_t(ds.dsBmih.biSizeImage), bytes);
    }
    // Device-dependent bitmaps too: a large one reads back as zeros.
    HBITMAP big = CreateBitmap(2048, 1024, 1, 32, nullptr);
    ASSERT_NE(big, nullptr);
    std::vector<uint32_t> row(2048, 0xFFFFFFFFu);
    ASSERT_EQ(GetBitmapBits(big, LONG(row.size() * 4), row.data()), LONG(row.size() * 4));
    for (uint32_t v : row)
        ASSERT_EQ(v, 0u);
    DeleteObject(big);
}

// Patterned and converting blits grow the thread's scratch buffers; threads
// that end free them (the sanitizer build checks), and a later thread starts
// afresh with the same results.
TEST_F(Copy, ScratchBuffersServeEveryThread) {
    auto paint = [](std::vector<uint32_t> &out) {
        Canvas dst(300, 20, 24), src(300, 20, 8);
        std::mt19937 rng(5);
        src.randomize(rng);
        const WORD rows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xF0, 0x0F, 0xCC, 0x33};
        HBITMAP pattern = CreateBitmap(8, 8, 1, 1, rows);
        HBRUSH brush = CreatePatternBrush(pattern);
        HGDIOBJ old = SelectObject(dst.dc(), brush);
        BitBlt(dst.dc(), 0, 0, 300, 20, src.dc(), 0, 0, 0x00CA0749);
        SelectObject(dst.dc(), old);
        DeleteObject(brush);
        DeleteObject(pattern);
        out = dst.pixels();
    };
    std::vector<uint32_t> here, first, second;
    paint(here);
    std::thread([&] { paint(first); }).join();
    std::thread([&] { paint(second); }).join();
    EXPECT_EQ(first, here);
    EXPECT_EQ(second, here);
}

} // namespace
