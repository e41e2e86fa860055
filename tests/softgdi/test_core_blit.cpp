// Blits: format conversion rules, clipping at every edge (extreme
// coordinates included), overlapping copies, clip regions, ScrollDC and
// StretchBlt, and the paint observer.
#include "softgdi_test_support.h"

#include <climits>
#include <set>

using namespace sgtest;

namespace {

// Blits run on small surfaces and are compared pixel by pixel with a result computed the slow way
// in the test itself. Source pixels carry their coordinates through code() and fillCoded(), so a
// wrong pixel reveals where it was read from, while kUntouched marks places that must stay as they
// were. spanStart() and inSpan() give the tests their own 64-bit model of GDI rectangles. Two
// switches reach beyond a single canvas, the generic-path flag and the paint observer, and the
// tests that set them put them back before they end.
class Blit : public SoftgdiTest {};

// Coordinate-coded source pixels (never 0xAAAAAA, the untouched marker).
uint32_t code(int x, int y) {
    // The row sits in the green byte and the column in the blue one: code(3, 2) is 0x010203. The
    // fixed red byte keeps pixel (0, 0) apart from black. Both coordinates must stay below 256, or
    // they spill into the next byte.
    return 0x010000u | uint32_t(y) << 8 | uint32_t(x);
}
constexpr uint32_t kUntouched = 0xAAAAAA;

void fillCoded(Canvas &d) {
    for (int y = 0; y < d.height(); ++y)
        for (int x = 0; x < d.width(); ++x)
            d.setRaw(x, y, code(x, y));
}

// The device pixels an extent covers, as GDI orders a rectangle given in
// either direction: [origin, origin + extent) or [origin + extent + 1, origin + 1).
int64_t spanStart(int origin, int extent) {
    // A negative extent includes the origin and runs backwards: origin 9 with extent -4 starts at
    // 9 - 4 + 1 = 6 and covers 6 to 9. The sum is 64-bit because the edge cases use INT_MIN and
    // INT_MAX.
    return extent >= 0 ? int64_t(origin) : int64_t(origin) + extent + 1;
}
bool inSpan(int64_t p, int origin, int extent) {
    // Widening before the negation gives INT_MIN its true length of 2^31, which an int cannot
    // hold. A zero extent has length 0 and contains no pixel.
    int64_t lo = spanStart(origin, extent), n = extent >= 0 ? int64_t(extent) : -int64_t(extent);
    return p >= lo && p < lo + n;
}

TEST_F(Blit, ColorToMonoKeysOnTheSourceBackgroundColor) {
    const COLORREF key = RGB(12, 34, 56);
    Canvas src(4, 1, 32);
    src.setRaw(0, 0, rgbRaw(key));
    // One step off in blue must already count as a different colour, since the key is an exact
    // match and not a nearest one.
    src.setRaw(1, 0, rgbRaw(key) ^ 1);
    src.setRaw(2, 0, rgbRaw(key) | 0xFF000000u); // alpha plays no part
    src.setRaw(3, 0, 0);
    SetBkColor(src.dc(), key);
    Canvas mono(4, 1, 1);
    mono.fill(0);
    ASSERT_TRUE(BitBlt(mono.dc(), 0, 0, 4, 1, src.dc(), 0, 0, SRCCOPY));
    // Pixels equal to the background colour become 1, the others 0.
    EXPECT_EQ(mono.pixels(), (std::vector<uint32_t>{1, 0, 1, 0}));
    // An indexed source compares its index.
    Canvas indexed(3, 1, 8);
    indexed.setRaw(0, 0, 9);
    indexed.setRaw(1, 0, 10);
    indexed.setRaw(2, 0, 9);
    SetBkColor(indexed.dc(), tableColor(9));
    ASSERT_TRUE(BitBlt(mono.dc(), 0, 0, 3, 1, indexed.dc(), 0, 0, SRCCOPY));
    // This blit is three pixels wide, so the fourth value is the 0 left by the first blit.
    EXPECT_EQ(mono.pixels(), (std::vector<uint32_t>{1, 0, 1, 0}));
}

TEST_F(Blit, MonoToColorTakesTheDestinationTextAndBackgroundColors) {
    Canvas mono(4, 1, 1);
    mono.setPixels({0, 1, 1, 0});
    SetTextColor(mono.dc(), RGB(1, 1, 1)); // the source DC's colours do not count
    SetBkColor(mono.dc(), RGB(2, 2, 2));
    for (int bpp : {8, 24, 32}) {
        SCOPED_TRACE(bpp);
        Canvas dst(4, 1, bpp);
        // At 8 bits the colours are taken from the table, so the surface can hold them exactly and
        // GetPixel returns them unchanged.
        const COLORREF text = bpp == 8 ? tableColor(3) : RGB(200, 10, 20);
        const COLORREF back = bpp == 8 ? tableColor(250) : RGB(5, 220, 30);
        SetTextColor(dst.dc(), text);
        SetBkColor(dst.dc(), back);
        ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 4, 1, mono.dc(), 0, 0, SRCCOPY));
        // A 0 bit takes the text colour and a 1 bit the background colour.
        const COLORREF want[4] = {text, back, back, text};
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(GetPixel(dst.dc(), x, 0), want[x]) << x;
    }
}

TEST_F(Blit, MonoPatternBrushesTakeTheColorsAtTheTimeOfUse) {
    Canvas pattern(2, 1, 1);
    pattern.setPixels({0, 1});
    HBRUSH brush = CreatePatternBrush(pattern.bitmap());
    Canvas dst(4, 1, 32);
    HGDIOBJ old = SelectObject(dst.dc(), brush);
    SetTextColor(dst.dc(), RGB(9, 8, 7));
    SetBkColor(dst.dc(), RGB(1, 2, 3));
    ASSERT_TRUE(PatBlt(dst.dc(), 0, 0, 4, 1, PATCOPY));
    // The two-pixel pattern repeats across the four columns: bit 0 shows the text colour, bit 1
    // the background.
    EXPECT_EQ(dst.pixels(), (std::vector<uint32_t>{0x090807, 0x010203, 0x090807, 0x010203}));
    // Only the DC changes here; the brush is neither recreated nor selected again, so its colours
    // must be looked up when painting.
    SetTextColor(dst.dc(), RGB(0, 0, 0xFF));
    ASSERT_TRUE(PatBlt(dst.dc(), 0, 0, 1, 1, PATCOPY));
    EXPECT_EQ(dst.raw(0, 0), 0x0000FFu);
    // The brush copied the bitmap: changing it later changes nothing.
    pattern.setPixels({1, 1});
    // Pattern pixel 0 is now 1, so a brush still tied to the bitmap would paint the background
    // colour 0x010203 here.
    ASSERT_TRUE(PatBlt(dst.dc(), 0, 0, 1, 1, PATCOPY));
    EXPECT_EQ(dst.raw(0, 0), 0x0000FFu);
    SelectObject(dst.dc(), old);
    DeleteObject(brush);
}

// A destination rectangle and a source origin. The source has no extents of its own because BitBlt
// applies w and h, signs included, to both sides.
struct EdgeCase {
    int x, y, w, h, sx, sy;
};

// The table moves from overhanging edges and source points off the surface to negative extents,
// coordinates that overflow 32-bit sums, and zero extents. For {9, 8, -4, -3, 6, 5} the
// destination covers columns 6 to 9 and rows 6 to 8, the source columns 3 to 6 and rows 3 to 5.
// Source point (9, 8) is the last pixel of the 10 x 9 source, and (10, 0) lies just past its right
// edge.
const EdgeCase kEdges[] = {
    {0, 0, 16, 12, 0, 0},
    {-3, -2, 8, 8, 0, 0},
    {12, 10, 8, 8, 0, 0},
    {2, 2, 8, 8, -4, -3},
    {2, 2, 20, 20, 5, 5},
    {9, 8, -4, -3, 6, 5},
    {0, 0, -5, -5, 0, 0},
    {3, 3, 1, 1, 9, 8},
    {3, 3, 1, 1, 10, 0},
    {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0},
    {INT_MAX, INT_MAX, INT_MAX, INT_MAX, 0, 0},
    {0, 0, INT_MAX, INT_MAX, INT_MIN, INT_MIN},
    {0, 0, INT_MAX, INT_MAX, 0, 0},
    {5, 5, INT_MIN, INT_MIN, 5, 5},
    {INT_MAX, 0, INT_MIN, 4, INT_MAX, 0},
    {INT_MAX - 1, 0, 2, 2, 0, 0},
    {0, 0, 4, 4, INT_MAX, INT_MAX},
    {0, 0, 4, 4, INT_MIN, INT_MIN},
    {-1, -1, INT_MIN, 1, 0, 0},
    {4, 4, 0, 5, 0, 0},
    {4, 4, 5, 0, 0, 0},
};

TEST_F(Blit, EveryBlitIsClippedToBothSurfacesAtEveryEdge) {
    constexpr int kDw = 16, kDh = 12, kSw = 10, kSh = 9;
    Canvas src(kSw, kSh, 32);
    fillCoded(src);
    for (const EdgeCase &c : kEdges) {
        SCOPED_TRACE(testing::Message() << "dest " << c.x << "," << c.y << " " << c.w << "x" << c.h
                                        << " from " << c.sx << "," << c.sy);
        // The same rectangle runs at two depths, so that clipping is checked with four-byte and
        // one-byte pixels.
        for (int bpp : {32, 8}) {
            Canvas dst(kDw, kDh, bpp);
            Canvas source(kSw, kSh, bpp);
            if (bpp == 8)
                for (int y = 0; y < kSh; ++y)
                    for (int x = 0; x < kSw; ++x)
                        source.setRaw(x, y, uint32_t(y * kSw + x));
            else
                fillCoded(source);
            // Source indices at 8 bits run from 0 to 8 * 10 + 9 = 89, so 0xFF cannot be mistaken
            // for a copied pixel.
            const uint32_t untouched = bpp == 8 ? 0xFFu : kUntouched;
            dst.fill(untouched);
            // The call must report success even where clipping leaves nothing to copy, as with a
            // zero extent.
            ASSERT_TRUE(BitBlt(dst.dc(), c.x, c.y, c.w, c.h, source.dc(), c.sx, c.sy, SRCCOPY));
            for (int py = 0; py < kDh; ++py)
                for (int px = 0; px < kDw; ++px) {
                    uint32_t want = untouched;
                    if (inSpan(px, c.x, c.w) && inSpan(py, c.y, c.h)) {
                        // Pixels pair up by their distance from the low end of each span, not from
                        // the origins. With x 9, w -4 and sx 6, destination column 7 is one past 6
                        // and so reads source column 3 + 1 = 4.
                        int64_t sx = spanStart(c.sx, c.w) + (px - spanStart(c.x, c.w));
                        int64_t sy = spanStart(c.sy, c.h) + (py - spanStart(c.y, c.h));
                        // A destination pixel whose source lies off the surface keeps its old
                        // value instead of being filled.
                        if (sx >= 0 && sx < kSw && sy >= 0 && sy < kSh)
                            want = bpp == 8 ? uint32_t(sy * kSw + sx) : code(int(sx), int(sy));
                    }
                    ASSERT_EQ(dst.raw(px, py), want) << "bpp " << bpp << " at " << px << "," << py;
                }
        }
        // PatBlt over the same rectangle: only the destination clips it.
        Canvas dst(kDw, kDh, 32);
        dst.fill(kUntouched);
        // BLACKNESS needs neither source nor brush, which leaves the destination rectangle and the
        // surface edges as the only limits.
        ASSERT_TRUE(PatBlt(dst.dc(), c.x, c.y, c.w, c.h, BLACKNESS));
        for (int py = 0; py < kDh; ++py)
            for (int px = 0; px < kDw; ++px)
                ASSERT_EQ(dst.raw(px, py),
                          inSpan(px, c.x, c.w) && inSpan(py, c.y, c.h) ? 0u : kUntouched)
                    << "PatBlt at " << px << "," << py;
    }
}

// A copy within one bitmap, every direction, through one rectangle and
// through a clip region of several.
TEST_F(Blit, OverlappingCopiesReadTheSourceAsItWas) {
    constexpr int kW = 20, kH = 16;
    // Moves go left, right, up, down, diagonally and nowhere, because the safe order of copying
    // rows and pixels depends on the direction. SRCINVERT also reads the destination, so a pixel
    // handled twice would show.
    for (int bpp : {1, 8, 24, 32})
        for (bool clipped : {false, true})
            for (DWORD rop : {DWORD(SRCCOPY), DWORD(SRCINVERT)})
                for (int dy = -3; dy <= 3; dy += 3)
                    for (int dx = -3; dx <= 3; ++dx) {
                        SCOPED_TRACE(testing::Message()
                                     << bpp << " bpp, move " << dx << "," << dy
                                     << (clipped ? ", clipped" : "") << " rop " << rop);
                        Canvas d(kW, kH, bpp);
                        std::mt19937 rng(uint32_t(bpp * 131 + dx * 7 + dy + (clipped ? 1000 : 0)));
                        d.randomize(rng);
                        // Expected values come from this snapshot and not from the live surface,
                        // which the blit overwrites.
                        const std::vector<uint32_t> before = d.pixels();
                        HRGN clip = nullptr;
                        if (clipped) {
                            // The two rectangles overlap and their union is not a rectangle, so
                            // the region has several pieces. Copying piece by piece could
                            // overwrite pixels that a later piece still has to read.
                            clip = CreateRectRgn(0, 0, 9, 9);
                            HRGN second = CreateRectRgn(6, 6, 20, 12);
                            CombineRgn(clip, clip, second, RGN_OR);
                            DeleteObject(second);
                            SelectClipRgn(d.dc(), clip);
                        }
                        // The largest move ends at column 18 and row 16 and the smallest starts at
                        // (1, 2), so the surface edges never cut the copy and the clip region is
                        // the only limit.
                        ASSERT_TRUE(BitBlt(d.dc(), 4 + dx, 5 + dy, 11, 8, d.dc(), 4, 5, rop));
                        for (int y = 0; y < kH; ++y)
                            for (int x = 0; x < kW; ++x) {
                                uint32_t want = before[size_t(y * kW + x)];
                                const bool inside =
                                    x >= 4 + dx && x < 15 + dx && y >= 5 + dy && y < 13 + dy;
                                const bool visible =
                                    !clipped || (x < 9 && y < 9) || (x >= 6 && y >= 6 && y < 12);
                                if (inside && visible) {
                                    // The pixel arriving at (x, y) started at (x - dx, y - dy).
                                    uint32_t s = before[size_t((y - dy) * kW + (x - dx))];
                                    // The mask keeps the expected XOR within the bits that a pixel
                                    // of this depth has.
                                    want = rop == SRCCOPY ? s : (s ^ want) & maskOf(bpp);
                                }
                                ASSERT_EQ(d.raw(x, y), want) << x << "," << y;
                            }
                        if (clip) {
                            SelectClipRgn(d.dc(), nullptr);
                            DeleteObject(clip);
                        }
                    }
}

// How region B is combined, whether A was selected as the clip first, and the region type that the
// call must return.
struct ClipCase {
    int mode;
    bool withBase;
    int type;
};

TEST_F(Blit, ClipRegionsCombineByEveryModeAndLimitPainting) {
    constexpr int kN = 16;
    // Without A the starting point is the whole surface: OR leaves it whole and simple, while DIFF
    // cuts a hole and leaves a complex frame. Over A, AND gives the single square from (6, 6) to
    // (10, 10).
    const ClipCase cases[] = {
        {RGN_AND, true, SIMPLEREGION},  {RGN_OR, true, COMPLEXREGION},
        {RGN_XOR, true, COMPLEXREGION}, {RGN_DIFF, true, COMPLEXREGION},
        {RGN_COPY, true, SIMPLEREGION}, {RGN_AND, false, SIMPLEREGION},
        {RGN_OR, false, SIMPLEREGION},  {RGN_DIFF, false, COMPLEXREGION},
    };
    // These repeat the rectangles of a and b below, with right and bottom edges excluded as in
    // GDI; change both together.
    auto inA = [](int x, int y) { return x >= 2 && x < 10 && y >= 2 && y < 10; };
    auto inB = [](int x, int y) { return x >= 6 && x < 14 && y >= 6 && y < 14; };
    for (const ClipCase &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << c.mode << (c.withBase ? " over A" : " alone"));
        Canvas d(kN, kN, 32);
        d.fill(0);
        HRGN a = CreateRectRgn(2, 2, 10, 10), b = CreateRectRgn(6, 6, 14, 14);
        if (c.withBase)
            SelectClipRgn(d.dc(), a);
        EXPECT_EQ(ExtSelectClipRgn(d.dc(), b, c.mode), c.type);
        RECT box{};
        EXPECT_EQ(GetClipBox(d.dc(), &box), c.type);
        // The DC kept its own copy: changing the region changes nothing.
        SetRectRgn(b, 0, 0, 1, 1);
        // The fill reaches past the surface on every side, so what stays black was held back by
        // the clip region alone.
        ASSERT_TRUE(PatBlt(d.dc(), -5, -5, 40, 40, WHITENESS));
        for (int y = 0; y < kN; ++y)
            for (int x = 0; x < kN; ++x) {
                // With no clip selected, a pixel of the surface counts as inside the base.
                const bool base = c.withBase ? inA(x, y) : true;
                bool want = false;
                switch (c.mode) {
                case RGN_AND:
                    want = base && inB(x, y);
                    break;
                case RGN_OR:
                    want = base || inB(x, y);
                    break;
                case RGN_XOR:
                    want = base != inB(x, y);
                    break;
                case RGN_DIFF:
                    want = base && !inB(x, y);
                    break;
                case RGN_COPY:
                    want = inB(x, y);
                    break;
                }
                // WHITENESS sets the whole 32-bit value, top byte included.
                ASSERT_EQ(d.raw(x, y), want ? 0xFFFFFFFFu : 0u) << x << "," << y;
            }
        // GetClipRgn writes into a region that must already exist. It returns 1 when the DC has a
        // clip and 0 when it has none.
        HRGN copy = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(GetClipRgn(d.dc(), copy), 1);
        EXPECT_EQ(SelectClipRgn(d.dc(), nullptr), SIMPLEREGION);
        EXPECT_EQ(GetClipRgn(d.dc(), copy), 0);
        EXPECT_EQ(GetClipBox(d.dc(), &box), SIMPLEREGION);
        // Once the clip is removed, the box is the surface again.
        EXPECT_EQ(box.right, kN);
        // Leaving out the region is an error for a mode that combines, and 0 is not a mode.
        EXPECT_EQ(ExtSelectClipRgn(d.dc(), nullptr, RGN_AND), ERROR);
        EXPECT_EQ(ExtSelectClipRgn(d.dc(), a, 0), ERROR);
        DeleteObject(copy);
        DeleteObject(a);
        DeleteObject(b);
    }
}

// The two flags decide whether a rectangle is passed or a null pointer in its place; the rectangle
// of an unset flag is not used.
struct ScrollCase {
    int dx, dy;
    bool hasScroll, hasClip;
    RECT scroll, clip;
};

TEST_F(Blit, ScrollDcMovesOnlyPixelsInsideItsRectanglesAndReportsTheRest) {
    constexpr int kW = 12, kH = 10;
    // A move of 20 is wider than the scroll rectangle, so nothing arrives and the whole rectangle
    // is reported. The INT_MIN and INT_MAX case checks that offsets and rectangle edges are added
    // without overflow.
    const ScrollCase cases[] = {
        {3, 0, true, false, {2, 1, 10, 8}, {}},
        {-2, 1, true, false, {2, 1, 10, 8}, {}},
        {0, -3, false, false, {}, {}},
        {2, 2, true, true, {1, 1, 11, 9}, {0, 3, 12, 6}},
        {-4, 0, false, true, {}, {3, 0, 9, 10}},
        {20, 0, true, false, {2, 1, 10, 8}, {}},
        {INT_MIN, INT_MAX, true, true, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 5, 5}},
        {1, 1, true, false, {5, 5, 3, 3}, {}}, // empty scroll rectangle
    };
    for (const ScrollCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "scroll by " << c.dx << "," << c.dy);
        Canvas d(kW, kH, 32);
        fillCoded(d);
        const std::vector<uint32_t> before = d.pixels();
        HRGN update = CreateRectRgn(0, 0, 0, 0);
        // Starting from -1 shows that the call writes the box even when nothing was uncovered,
        // where zeros are expected.
        RECT updateBox{-1, -1, -1, -1};
        ASSERT_TRUE(ScrollDC(d.dc(), c.dx, c.dy, c.hasScroll ? &c.scroll : nullptr,
                             c.hasClip ? &c.clip : nullptr, update, &updateBox));
        auto in = [](const RECT &r, int64_t x, int64_t y) {
            return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        };
        const RECT all{0, 0, kW, kH};
        const RECT &scroll = c.hasScroll ? c.scroll : all;
        // The box starts inside out, so the first uncovered pixel sets all four edges through min
        // and max. If there is none, left stays at or beyond right, and the check after the loops
        // turns the box into zeros.
        RECT box{kW, kH, 0, 0};
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // Scroll and clip rectangle together limit which pixels may change or be reported.
                const bool limited = in(scroll, x, y) && (!c.hasClip || in(c.clip, x, y));
                const int64_t sx = int64_t(x) - c.dx, sy = int64_t(y) - c.dy;
                // The source pixel must lie in the scroll rectangle and on the surface, but it may
                // lie outside the clip. In the first case, scrolling columns 2 to 9 right by 3,
                // column 5 receives column 2, while columns 2 to 4 would read from outside the
                // rectangle and are uncovered.
                const bool arrives = limited && in(scroll, sx, sy) && in(all, sx, sy);
                const uint32_t want =
                    arrives ? before[size_t(sy * kW + sx)] : before[size_t(y * kW + x)];
                ASSERT_EQ(d.raw(x, y), want) << x << "," << y;
                // Uncovered pixels keep their old contents; ScrollDC reports them for repainting
                // and does not erase them.
                const bool uncovered = limited && !arrives;
                EXPECT_EQ(PtInRegion(update, x, y) != FALSE, uncovered) << x << "," << y;
                if (uncovered) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
            }
        if (box.left >= box.right)
            box = RECT{0, 0, 0, 0};
        EXPECT_EQ(updateBox.left, box.left);
        EXPECT_EQ(updateBox.top, box.top);
        EXPECT_EQ(updateBox.right, box.right);
        EXPECT_EQ(updateBox.bottom, box.bottom);
        DeleteObject(update);
    }
}

// Destination and source rectangles, each with its own signs, unlike EdgeCase where one pair of
// extents serves both sides.
struct MirrorCase {
    int x, y, w, h, sx, sy, sw, sh;
};

TEST_F(Blit, StretchBltMirrorsWhenTheSignsDiffer) {
    // Equal magnitudes: destination logical index i shows source logical
    // index i, counted from each origin in the direction of its sign.
    const MirrorCase cases[] = {
        {4, 0, -5, 3, 0, 0, 5, 3}, {0, 2, 5, -3, 0, 0, 5, 3},  {4, 2, -5, -3, 0, 0, 5, 3},
        {0, 0, 5, 3, 4, 0, -5, 3}, {1, 1, 5, 3, 4, 2, -5, -3}, {6, 4, -5, -3, 4, 2, -5, -3},
    };
    Canvas src(5, 3, 32);
    fillCoded(src);
    for (const MirrorCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h << " from "
                                        << c.sx << "," << c.sy << " " << c.sw << "x" << c.sh);
        Canvas dst(8, 6, 32);
        dst.fill(kUntouched);
        ASSERT_TRUE(
            StretchBlt(dst.dc(), c.x, c.y, c.w, c.h, src.dc(), c.sx, c.sy, c.sw, c.sh, SRCCOPY));
        std::vector<uint32_t> want(48, kUntouched);
        // The fixed 3 and 5 are the magnitudes shared by all the cases; a case of another size
        // would need other loops.
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 5; ++i) {
                int dx = c.w > 0 ? c.x + i : c.x - i, dy = c.h > 0 ? c.y + j : c.y - j;
                int sx = c.sw > 0 ? c.sx + i : c.sx - i, sy = c.sh > 0 ? c.sy + j : c.sy - j;
                want[size_t(dy * 8 + dx)] = code(sx, sy);
            }
        EXPECT_EQ(dst.pixels(), want);
    }
}

// GDI's DDA places pixels by their centres. Enlarging, destination pixel i
// of D shows source pixel floor((2i + 1) S / 2D); shrinking, it takes the run
// of source pixels ending at floor((2 (i + 1) S - D) / 2D), of which
// COLORONCOLOR keeps the last column and the first row. Mirrored extents
// count i from the origin in the direction of the sign.
TEST_F(Blit, StretchBltPicksSourcePixelsByTheDda) {
    // Enlarging, shrinking by whole and by fractional factors, mirroring on either side, and one
    // picture that hangs over the top left corner.
    const struct {
        int x, y, w, h, sx, sy, sw, sh;
    } cases[] = {{0, 0, 60, 48, 0, 0, 23, 17},    {0, 0, 17, 13, 0, 0, 60, 48},
                 {0, 0, 20, 16, 0, 0, 60, 48},    {39, 0, -40, 30, 0, 0, 60, 48},
                 {0, 29, 40, -30, 0, 0, 60, 48},  {0, 0, 40, 30, 59, 47, -60, -48},
                 {-7, -5, 50, 40, 0, 0, 33, 29},  {1, 2, 37, 26, 0, 0, 30, 22},
                 {40, 30, -37, -26, 0, 0, 30, 22}};
    auto kept = [](int64_t i, int64_t D, int64_t S, bool column) -> int64_t {
        // Subtracting 1 settles the tie. For 2 source pixels shown on 3, the centre of pixel 1
        // falls exactly on the boundary: (3 * 2 - 1) / 6 is 0, where 6 / 6 would give 1.
        if (D >= S) // a centre on a boundary takes the lower pixel
            return ((2 * i + 1) * S - 1) / (2 * D);
        // For 60 source pixels shown on 20, pixel 1 ends at (240 - 20) / 40 = 5 and starts at (120
        // - 20) / 40 + 1 = 3. Of the run 3 to 5, a column shows 5 and a row shows 3. Pixel 0 has
        // no run before it and therefore starts at 0.
        const int64_t last = (2 * (i + 1) * S - D) / (2 * D);
        const int64_t first = i == 0 ? 0 : (2 * i * S - D) / (2 * D) + 1;
        return column ? last : first;
    };
    Canvas src(60, 48, 32);
    fillCoded(src);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h << " from "
                                        << c.sx << "," << c.sy << " " << c.sw << "x" << c.sh);
        Canvas dst(64, 48, 32);
        dst.fill(kUntouched);
        // The default mode of a DC merges the pixels of a run when shrinking, which would hide
        // which pixel was picked.
        SetStretchBltMode(dst.dc(), COLORONCOLOR);
        ASSERT_TRUE(
            StretchBlt(dst.dc(), c.x, c.y, c.w, c.h, src.dc(), c.sx, c.sy, c.sw, c.sh, SRCCOPY));
        std::vector<uint32_t> want(64 * 48, kUntouched);
        for (int j = 0; j < std::abs(c.h); ++j)
            for (int i = 0; i < std::abs(c.w); ++i) {
                const int dx = c.w > 0 ? c.x + i : c.x - i, dy = c.h > 0 ? c.y + j : c.y - j;
                // Columns and rows follow different rules, so the two calls differ in their last
                // argument.
                const int64_t ki = kept(i, std::abs(c.w), std::abs(c.sw), true);
                const int64_t kj = kept(j, std::abs(c.h), std::abs(c.sh), false);
                const int64_t sx = c.sw > 0 ? c.sx + ki : c.sx - ki;
                const int64_t sy = c.sh > 0 ? c.sy + kj : c.sy - kj;
                // Pixels off the surface are skipped but still counted: with x at -7, column 0 is
                // index 7. Clipping must not restart the stepping at the visible edge.
                if (dx >= 0 && dx < 64 && dy >= 0 && dy < 48)
                    want[size_t(dy * 64 + dx)] = code(int(sx), int(sy));
            }
        EXPECT_EQ(dst.pixels(), want);
    }
}

TEST_F(Blit, StretchBltModesMergeOrDropSourcePixels) {
    // Shrinking 8 mono pixels to 4: pairs 00, 01, 10, 11. COLORONCOLOR keeps
    // the last pixel of a column run.
    Canvas mono(8, 1, 1);
    mono.setPixels({0, 0, 0, 1, 1, 0, 1, 1});
    // BLACKONWHITE combines a pair with AND, so a single black pixel wins; WHITEONBLACK uses OR,
    // so a single white pixel wins.
    const struct {
        int mode;
        std::vector<uint32_t> want;
    } shrink[] = {
        {BLACKONWHITE, {0, 0, 0, 1}}, {WHITEONBLACK, {0, 1, 1, 1}}, {COLORONCOLOR, {0, 1, 0, 1}}};
    for (const auto &c : shrink) {
        Canvas dst(4, 1, 1);
        SetStretchBltMode(dst.dc(), c.mode);
        ASSERT_TRUE(StretchBlt(dst.dc(), 0, 0, 4, 1, mono.dc(), 0, 0, 8, 1, SRCCOPY));
        EXPECT_EQ(dst.pixels(), c.want) << "mode " << c.mode;
    }
    // Enlarging replicates in every mode.
    Canvas src(3, 2, 32);
    fillCoded(src);
    for (int mode : {BLACKONWHITE, WHITEONBLACK, COLORONCOLOR, HALFTONE}) {
        Canvas dst(6, 4, 32);
        SetStretchBltMode(dst.dc(), mode);
        ASSERT_TRUE(StretchBlt(dst.dc(), 0, 0, 6, 4, src.dc(), 0, 0, 3, 2, SRCCOPY));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                ASSERT_EQ(dst.raw(x, y), code(x / 2, y / 2))
                    << "mode " << mode << " " << x << "," << y;
    }
    // HALFTONE averages the colours of each 2x2 block.
    Canvas block(2, 2, 32);
    block.setPixels({0x000000, 0x0000FF, 0x00FF00, 0x808080});
    Canvas one(1, 1, 32);
    SetStretchBltMode(one.dc(), HALFTONE);
    ASSERT_TRUE(StretchBlt(one.dc(), 0, 0, 1, 1, block.dc(), 0, 0, 2, 2, SRCCOPY));
    // Red is 128 / 4 = 32. Green and blue are (255 + 128) / 4 = 95.75, which must round to 96 and
    // not be cut to 95.
    EXPECT_EQ(one.raw(0, 0), 0x206060u);
    // Zooming into the middle of its own surface reads the source as it was.
    Canvas self(8, 8, 32);
    fillCoded(self);
    SetStretchBltMode(self.dc(), COLORONCOLOR);
    // The 4 x 4 source lies inside the 8 x 8 destination, so writing straight to the surface would
    // destroy pixels before they are read.
    ASSERT_TRUE(StretchBlt(self.dc(), 0, 0, 8, 8, self.dc(), 2, 2, 4, 4, SRCCOPY));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(self.raw(x, y), code(2 + x / 2, 2 + y / 2)) << x << "," << y;
    // A zero source extent fails; a zero destination extent does nothing.
    EXPECT_FALSE(StretchBlt(one.dc(), 0, 0, 1, 1, block.dc(), 0, 0, 0, 2, SRCCOPY));
    EXPECT_TRUE(StretchBlt(one.dc(), 0, 0, 0, 1, block.dc(), 0, 0, 2, 2, SRCCOPY));
}

TEST_F(Blit, StretchBltFastPathsMatchTheGenericPath) {
    // The pairs mix depths, stretch modes and raster operations, so that conversion, merging and
    // combining are checked together.
    const struct {
        int srcBpp, dstBpp, mode;
        DWORD rop;
    } cases[] = {{32, 32, COLORONCOLOR, 0xCA0749}, {32, 8, BLACKONWHITE, SRCPAINT},
                 {8, 32, WHITEONBLACK, 0xB8074A},  {1, 24, COLORONCOLOR, MERGECOPY},
                 {24, 1, BLACKONWHITE, SRCAND},    {32, 32, HALFTONE, SRCINVERT}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.srcBpp << "->" << c.dstBpp << " mode " << c.mode);
        std::mt19937 rng(uint32_t(c.srcBpp * 7 + c.dstBpp * 13 + c.mode));
        Canvas src(13, 9, c.srcBpp);
        src.randomize(rng);
        // Both passes start from the same random destination, because the result of some raster
        // operations depends on what was there before.
        std::vector<uint32_t> start(size_t(17) * 11);
        for (auto &v : start)
            v = rng() & maskOf(c.dstBpp);
        // A 3 x 5 pattern with the brush origin moved to (1, 2) makes a path that aligns the
        // pattern differently give different pixels.
        Canvas pattern(3, 5, 8);
        pattern.randomize(rng);
        HBRUSH brush = CreatePatternBrush(pattern.bitmap());
        std::vector<uint32_t> results[2];
        for (int generic = 0; generic < 2; ++generic) {
            Canvas dst(17, 11, c.dstBpp);
            dst.setPixels(start);
            SetStretchBltMode(dst.dc(), c.mode);
            SetBrushOrgEx(dst.dc(), 1, 2, nullptr);
            HGDIOBJ old = SelectObject(dst.dc(), brush);
            // Pass 0 takes the fast paths and pass 1 the generic one. The switch takes no DC, so
            // it must be off again before other tests run; the blits below use EXPECT because a
            // failing ASSERT would leave the test with it still on.
            sg_use_generic_paths(generic);
            // Enlarging, mirrored horizontally; shrinking both ways (the
            // row-merging fast path of BLACKONWHITE and WHITEONBLACK), also
            // mirrored, and shrinking one way while enlarging the other.
            EXPECT_TRUE(StretchBlt(dst.dc(), 15, 1, -14, 9, src.dc(), 1, 1, 11, 4, c.rop));
            // The four blits overlap on one canvas, each working on what the earlier ones left, so
            // one comparison at the end covers them together.
            EXPECT_TRUE(StretchBlt(dst.dc(), 0, 0, 5, 4, src.dc(), 0, 0, 13, 9, c.rop));
            EXPECT_TRUE(StretchBlt(dst.dc(), 16, 10, -4, -3, src.dc(), 1, 0, 12, 9, c.rop));
            EXPECT_TRUE(StretchBlt(dst.dc(), 6, 2, 3, 8, src.dc(), 12, 8, -11, -4, c.rop));
            sg_use_generic_paths(FALSE);
            SelectObject(dst.dc(), old);
            results[generic] = dst.pixels();
        }
        DeleteObject(brush);
        EXPECT_EQ(results[0], results[1]);
    }
}

TEST_F(Blit, NullBrushPaintsNothingAndTheObserverSeesOnlyPainting) {
    // Static variables let the observer count without capturing anything, which it must not do if
    // it is to convert to a plain function pointer. They outlive the test, so the count is reset
    // before use.
    static int calls;
    static HDC lastDc;
    calls = 0;
    sg_set_paint_observer(
        [](HDC dc, void *) {
            ++calls;
            lastDc = dc;
        },
        nullptr);
    Canvas d(8, 8, 32), s(8, 8, 32);
    d.fill(kUntouched);
    HGDIOBJ old = SelectObject(d.dc(), GetStockObject(NULL_BRUSH));
    // Painting with the null brush succeeds but changes no pixel, so the observer must stay
    // silent.
    EXPECT_TRUE(PatBlt(d.dc(), 0, 0, 8, 8, PATCOPY));
    EXPECT_TRUE(BitBlt(d.dc(), 0, 0, 8, 8, s.dc(), 0, 0, 0xCA0749));
    EXPECT_EQ(d.raw(3, 3), kUntouched);
    EXPECT_EQ(calls, 0);
    SelectObject(d.dc(), old);
    EXPECT_TRUE(BitBlt(d.dc(), 20, 20, 8, 8, s.dc(), 0, 0, SRCCOPY)); // nothing visible
    EXPECT_EQ(calls, 0);
    // Lambdas without captures give the five functions one signature; those that need no source
    // ignore the second DC.
    const struct {
        const char *name;
        BOOL (*call)(HDC, HDC);
    } painters[] = {
        {"BitBlt", [](HDC dc, HDC src) { return BitBlt(dc, 0, 0, 2, 2, src, 0, 0, SRCCOPY); }},
        {"PatBlt", [](HDC dc, HDC) { return PatBlt(dc, 0, 0, 2, 2, DSTINVERT); }},
        {"StretchBlt",
         [](HDC dc, HDC src) { return StretchBlt(dc, 0, 0, 4, 4, src, 0, 0, 2, 2, SRCCOPY); }},
        {"ScrollDC",
         [](HDC dc, HDC) { return ScrollDC(dc, 1, 1, nullptr, nullptr, nullptr, nullptr); }},
        {"SetPixel", [](HDC dc, HDC) { return BOOL(SetPixel(dc, 1, 1, 0) != CLR_INVALID); }},
    };
    for (const auto &p : painters) {
        calls = 0;
        EXPECT_TRUE(p.call(d.dc(), s.dc())) << p.name;
        // One operation must give exactly one notification, however many pieces it paints.
        EXPECT_EQ(calls, 1) << p.name;
        EXPECT_EQ(lastDc, d.dc()) << p.name;
    }
    // The observer is removed so that painting in later tests does not reach it. The checks above
    // are all EXPECT, so a failure among them still gets here.
    sg_set_paint_observer(nullptr, nullptr);
}

} // namespace
