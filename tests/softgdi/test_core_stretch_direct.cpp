// StretchBlt's direct path between 32-bit surfaces (rows written straight
// from the source rows, columns as runs set up once per call) against the
// generic path on seeded random inputs: every merging mode, mirrored and
// 1:1 extents, slight and heavy shrinks, enlargements, rectangles past every
// edge, clip regions, bottom-up surfaces and a source that is the
// destination surface itself (shrinking towards the centre like a squeeze,
// and overlapping in every direction).
#include "softgdi_test_support.h"

using namespace sgtest;

namespace {

class StretchDirect : public SoftgdiTest {};

struct Stretch {
    int x, y, w, h, sx, sy, sw, sh;
};

// A random extent of magnitude about `base`, scaled to `dest`'s scale
// class: 1:1, a slight or heavy shrink or an enlargement, either sign.
int sourceExtent(std::mt19937 &rng, int dest) {
    const int m = dest < 0 ? -dest : dest;
    int s = m;
    switch (rng() % 5) {
    case 0: // 1:1
        break;
    case 1: // slight shrink
        s = m + 1 + int(rng() % 6);
        break;
    case 2: // heavy shrink
        s = m * (2 + int(rng() % 6)) + int(rng() % 5);
        break;
    case 3: // enlargement
        s = std::max(1, m / (2 + int(rng() % 3)));
        break;
    default:
        s = 1 + int(rng() % 60);
        break;
    }
    return rng() % 3 == 0 ? -s : s;
}

// A w x h merge source: random pixels, or (`sparse`) the mode's neutral
// value with a few bits flipped, so that a long run's AND or OR still
// depends on what it merges.
void fillMergeSource(Canvas &src, int w, int h, int mode, bool sparse, std::mt19937 &rng) {
    if (!sparse) {
        src.randomize(rng);
        return;
    }
    const uint32_t neutral = mode == BLACKONWHITE ? 0x00FFFFFFu : 0u;
    std::vector<uint32_t> px(size_t(w) * size_t(h), neutral);
    for (uint32_t &v : px)
        if (rng() % 16 == 0)
            v ^= 1u << (rng() % 24);
    src.setPixels(px);
}

std::vector<uint32_t> stretchAll(const std::vector<Stretch> &moves, Canvas &dst,
                                 const std::vector<uint32_t> &start, const Canvas *src, HRGN clip,
                                 int mode, bool generic) {
    dst.setPixels(start);
    SelectClipRgn(dst.dc(), clip);
    SetStretchBltMode(dst.dc(), mode);
    sg_use_generic_paths(generic ? TRUE : FALSE);
    for (const Stretch &m : moves)
        EXPECT_TRUE(StretchBlt(dst.dc(), m.x, m.y, m.w, m.h, src ? src->dc() : dst.dc(), m.sx, m.sy,
                               m.sw, m.sh, SRCCOPY));
    sg_use_generic_paths(FALSE);
    SelectClipRgn(dst.dc(), nullptr);
    return dst.pixels();
}

TEST_F(StretchDirect, MatchesTheGenericPath) {
    for (int mode : {COLORONCOLOR, BLACKONWHITE, WHITEONBLACK})
        for (bool self : {false, true})
            for (bool clipped : {false, true})
                for (bool topDown : {true, false}) {
                    const uint32_t seed = uint32_t(mode * 131 + (self ? 17 : 0) +
                                                   (clipped ? 5 : 0) + (topDown ? 2 : 0));
                    SCOPED_TRACE(testing::Message()
                                 << "mode " << mode << ", seed " << seed << (self ? ", self" : "")
                                 << (clipped ? ", clipped" : "") << (topDown ? "" : ", bottom-up"));
                    std::mt19937 rng(seed);
                    constexpr int kW = 97, kH = 61;
                    Canvas dst(kW, kH, 32, {.bottomUp = !topDown}),
                        src(kW + 13, kH - 7, 32, {.bottomUp = topDown});
                    ASSERT_TRUE(dst.ok() && src.ok());
                    dst.randomize(rng);
                    src.randomize(rng);
                    const std::vector<uint32_t> start = dst.pixels();
                    std::vector<Stretch> moves;
                    for (int i = 0; i < 120; ++i) {
                        Stretch m{};
                        if (self && i % 2 == 0) {
                            // A squeeze step: the centre part shrunk into
                            // itself, up to a few pixels smaller a side.
                            const int l = int(rng() % 30), t = int(rng() % 20);
                            const int ow = 8 + int(rng() % 60), oh = 6 + int(rng() % 40);
                            const int a = int(rng() % 4), b = int(rng() % 4);
                            const int c = int(rng() % 4), d = int(rng() % 4);
                            m = Stretch{l + a, t + c, ow - a - b, oh - c - d, l, t, ow, oh};
                        } else {
                            m.w = (1 + int(rng() % 70)) * (rng() % 4 == 0 ? -1 : 1);
                            m.h = (1 + int(rng() % 45)) * (rng() % 4 == 0 ? -1 : 1);
                            m.x = int(rng() % (kW + 20)) - 10;
                            m.y = int(rng() % (kH + 14)) - 7;
                            m.sw = sourceExtent(rng, m.w);
                            m.sh = sourceExtent(rng, m.h);
                            m.sx = self ? m.x + int(rng() % 9) - 4 : int(rng() % kW) - 8;
                            m.sy = self ? m.y + int(rng() % 7) - 3 : int(rng() % kH) - 6;
                            if (i % 4 == 1) {
                                // 1:1 with an axis or both mirrored, the
                                // source often across an edge of its surface.
                                const int mirror = 1 + int(rng() % 3);
                                m.sw = (mirror & 1) ? -m.w : m.w;
                                m.sh = (mirror & 2) ? -m.h : m.h;
                                m.sx = int(rng() % (kW + 40)) - 20;
                                m.sy = int(rng() % (kH + 20)) - 10;
                            }
                        }
                        moves.push_back(m);
                    }
                    HRGN clip = clipped ? CreateEllipticRgn(4, 2, 90, 58) : nullptr;
                    const Canvas *from = self ? nullptr : &src;
                    const auto fast = stretchAll(moves, dst, start, from, clip, mode, false);
                    const auto generic = stretchAll(moves, dst, start, from, clip, mode, true);
                    if (clip)
                        DeleteObject(clip);
                    ASSERT_EQ(fast.size(), generic.size());
                    ASSERT_NE(fast, start); // the stretches painted
                    for (size_t i = 0; i < fast.size(); ++i)
                        ASSERT_EQ(fast[i], generic[i]) << "pixel " << i % kW << "," << i / kW;
                }
}

} // namespace

// Rows merged a pack or eight runs at a time (runs of any length) against
// the generic path: rows wide enough for many packs and a tail, ratios
// from just above 1 to 7 and past, each side of the limits of the pack
// kinds (5/4, 2, 7) and of runs merged eight at a time (8 and more),
// mirrored either side, whole or clipped rows, one or several source rows
// a destination row. Random pixels test the slight shrinks; a long run's
// AND (OR) of random pixels is nearly always 0 (all ones), so sources
// mostly of the mode's neutral value with a few bits flipped test what
// each run merges.
TEST_F(StretchDirect, ShrinksMergeLikeTheGenericPath) {
    constexpr int kSrcW = 2100, kSrcH = 13, kW = 700, kH = 7;
    std::mt19937 rng(8000);
    Canvas src(kSrcW, kSrcH, 32), dst(kW, kH, 32);
    ASSERT_TRUE(src.ok() && dst.ok());
    dst.randomize(rng);
    const std::vector<uint32_t> start = dst.pixels();
    // Destination width, source width.
    const std::pair<int, int> widths[] = {
        {64, 65},    {203, 240},  {400, 499},  {400, 501},  {517, 700},  {600, 1199},
        {600, 1200}, {333, 701},  {400, 1000}, {450, 1349}, {450, 1350}, {211, 843},
        {97, 390},   {690, 2100}, {100, 450},  {120, 700},  {300, 1999}, {250, 1750},
        {211, 1700}, {100, 900},  {30, 2000},  {7, 2000}};
    for (int mode : {BLACKONWHITE, WHITEONBLACK})
        for (bool sparse : {false, true}) {
            fillMergeSource(src, kSrcW, kSrcH, mode, sparse, rng);
            for (const auto &[w, sw] : widths)
                for (int mirror = 0; mirror < 4; ++mirror)
                    for (bool clipped : {false, true}) {
                        SCOPED_TRACE(testing::Message()
                                     << "mode " << mode << (sparse ? ", sparse, " : ", ") << w
                                     << " from " << sw << ", mirror " << mirror
                                     << (clipped ? ", clipped" : ""));
                        // Destination columns [3, 3 + w), source columns
                        // [0, sw); a negative extent counts from the far end.
                        Stretch at{3, 1, w, 5, 0, 0, sw, mirror % 2 ? 5 : 13};
                        if (mirror & 1)
                            at.x = 3 + w, at.w = -w;
                        if (mirror & 2)
                            at.sx = sw - 1, at.sw = -sw;
                        HRGN clip = clipped ? CreateRectRgn(9, 0, 3 + w - 2, kH) : nullptr;
                        const auto fast = stretchAll({at}, dst, start, &src, clip, mode, false);
                        const auto generic = stretchAll({at}, dst, start, &src, clip, mode, true);
                        if (clip)
                            DeleteObject(clip);
                        ASSERT_NE(fast, start);
                        ASSERT_EQ(fast, generic);
                    }
        }
}

// Rows of a shrink merged two at a time (the column runs' packs shared) and
// rows whose columns are 1:1 merged straight into the destination, against
// the generic path: 1 to 13 source rows a destination row (every size of
// the row merge's first pass and of its later ones), odd and even numbers
// of destination rows, widths on and off a vector's multiple, columns 1:1
// or shrunk by each pack kind's ratios, either axis mirrored, whole or
// clipped, random and sparse sources (see above).
TEST_F(StretchDirect, RowRunsMergeLikeTheGenericPath) {
    constexpr int kSrcW = 420, kSrcH = 170, kW = 270, kH = 16;
    std::mt19937 rng(8002);
    Canvas src(kSrcW, kSrcH, 32), dst(kW, kH, 32);
    ASSERT_TRUE(src.ok() && dst.ok());
    dst.randomize(rng);
    const std::vector<uint32_t> start = dst.pixels();
    // Destination height, source height.
    const std::pair<int, int> heights[] = {{7, 7},    {7, 8},  {8, 13},  {8, 20}, {6, 23},
                                           {5, 30},   {9, 50}, {4, 47},  {3, 40}, {11, 131},
                                           {12, 160}, {1, 9},  {13, 169}};
    // Destination width, source width.
    const std::pair<int, int> widths[] = {{37, 37},   {64, 64},  {203, 203}, {200, 250}, {97, 190},
                                          {130, 399}, {66, 400}, {50, 360},  {30, 400}};
    for (int mode : {BLACKONWHITE, WHITEONBLACK})
        for (bool sparse : {false, true}) {
            fillMergeSource(src, kSrcW, kSrcH, mode, sparse, rng);
            for (const auto &[h, sh] : heights)
                for (const auto &[w, sw] : widths)
                    for (int mirror = 0; mirror < 4; ++mirror)
                        for (bool clipped : {false, true}) {
                            SCOPED_TRACE(testing::Message()
                                         << "mode " << mode << (sparse ? ", sparse, " : ", ") << w
                                         << "x" << h << " from " << sw << "x" << sh << ", mirror "
                                         << mirror << (clipped ? ", clipped" : ""));
                            Stretch at{2, 1, w, h, 5, 0, sw, sh};
                            if (mirror & 1)
                                at.y = 1 + h, at.h = -h;
                            if (mirror & 2)
                                at.sx = 5 + sw - 1, at.sw = -sw;
                            HRGN clip = clipped ? CreateRectRgn(4, 0, 2 + w - 1, kH) : nullptr;
                            const auto fast = stretchAll({at}, dst, start, &src, clip, mode, false);
                            const auto generic =
                                stretchAll({at}, dst, start, &src, clip, mode, true);
                            if (clip)
                                DeleteObject(clip);
                            ASSERT_NE(fast, start);
                            ASSERT_EQ(fast, generic);
                        }
        }
}

// Slight shrinks keeping one sample (runs of nearly one length, copied as
// whole vectors, each run's overrun written again by the next) against the
// generic path: from another surface and within one (a squeeze step), runs
// of 16 pixels and longer, rows whole, cut by a clip rectangle at every
// few columns (a part ending inside a run or just past one) or by an
// ellipse (several parts a row).
TEST_F(StretchDirect, SlightShrinksKeepLikeTheGenericPath) {
    constexpr int kW = 330, kH = 40;
    std::mt19937 rng(9000);
    Canvas src(kW, kH, 32), dst(kW, kH, 32);
    ASSERT_TRUE(src.ok() && dst.ok());
    src.randomize(rng);
    dst.randomize(rng);
    const std::vector<uint32_t> start = dst.pixels();
    // Destination width, source width.
    const std::pair<int, int> widths[] = {{290, 300}, {256, 272}, {100, 103}, {64, 66},
                                          {47, 48},   {200, 211}, {311, 314}, {31, 33}};
    for (const auto &[w, sw] : widths)
        for (bool self : {false, true})
            for (int clipRight = 0; clipRight <= 40; clipRight += 3)
                for (bool ellipse : {false, true}) {
                    if ((ellipse && clipRight > 0) || clipRight >= w - 2)
                        continue;
                    SCOPED_TRACE(testing::Message()
                                 << w << " from " << sw << (self ? ", self" : "") << ", clip right "
                                 << clipRight << (ellipse ? ", ellipse" : ""));
                    const int left = (kW - sw) / 2;
                    const Stretch at{left + (sw - w) / 2, 4, w, 30, left, 2, sw, 33};
                    HRGN clip = nullptr;
                    if (ellipse)
                        clip = CreateEllipticRgn(at.x - 5, 0, at.x + w + 5, kH);
                    else if (clipRight > 0)
                        clip = CreateRectRgn(at.x + 1, 0, at.x + w - clipRight, kH);
                    const Canvas *from = self ? nullptr : &src;
                    const auto fast = stretchAll({at}, dst, start, from, clip, COLORONCOLOR, false);
                    const auto generic =
                        stretchAll({at}, dst, start, from, clip, COLORONCOLOR, true);
                    if (clip)
                        DeleteObject(clip);
                    ASSERT_NE(fast, start);
                    ASSERT_EQ(fast, generic);
                }
}
