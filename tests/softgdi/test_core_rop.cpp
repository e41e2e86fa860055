// All 256 ternary raster operations on every depth and brush kind against a
// naive per-bit evaluator, and the fast paths against the generic path.
//
// Each case is seeded from its parameters and ROP; the seed is in the trace.
// Replay one ROP of a case with SG_ROP=0xNN and a gtest filter on the case.
#include "softgdi_test_support.h"

#include <string>

using namespace sgtest;

namespace {

// The order must match kBrushNames, which is indexed by these values. The value also enters each
// case's seed, so reordering changes the random data of existing cases.
enum BrushKind { Solid, HatchOpaque, HatchTransparent, ColorPattern, MonoPattern };
const char *const kBrushNames[] = {"Solid", "HatchOpaque", "HatchTransparent", "ColorPattern",
                                   "MonoPattern"};

// Where each documented hatch draws its lines in its 8x8 cell.
bool hatchOn(int style, int x, int y) {
    switch (style) {
    case HS_HORIZONTAL:
        return y == 3;
    case HS_VERTICAL:
        return x == 4;
    case HS_FDIAGONAL:
        return x == y;
    case HS_BDIAGONAL:
        return x + y == 7;
    case HS_CROSS:
        return x == 4 || y == 3;
    default:
        return x == y || x + y == 7;
    }
}

// C++ % takes the sign of its left operand, so a pixel left of or above the brush origin would
// give a negative index. For v = -3, m = 8: -3 % 8 is -3, plus 8 is 5, and 5 % 8 stays 5.
int floorMod(int v, int m) {
    return ((v % m) + m) % m;
}

// A colour of the destination format and its raw value there.
struct Color {
    COLORREF color;
    uint32_t raw;
};
// The raw value is fixed together with the colour, so the expected pixels never depend on the
// library's own colour matching. Each call draws once from rng whatever the depth.
Color pickColor(std::mt19937 &rng, int bpp) {
    if (bpp == 1) {
        uint32_t bit = rng() & 1;
        return {bit ? RGB(255, 255, 255) : RGB(0, 0, 0), bit};
    }
    if (bpp == 8) {
        int index = int(rng() & 0xFF);
        return {tableColor(index), uint32_t(index)};
    }
    COLORREF c = COLORREF(rng() & 0xFFFFFF);
    return {c, rgbRaw(c)};
}

// Without SG_ROP this returns 0x100, which no ROP can equal and which the callers' `only < 256`
// test reads as no filter. Base 0 lets the variable be hex or decimal; text that is not a number
// parses as 0 and selects ROP 0.
unsigned ropFilter() {
    const char *env = std::getenv("SG_ROP");
    return env ? unsigned(std::strtoul(env, nullptr, 0)) : 0x100;
}

constexpr int kW = 37, kH = 13;
// Both rectangles lie wholly inside the 37x13 surfaces (destination columns 3 to 31, source
// columns 1 to 29), so expected() needs no clipping. Starting at columns 3 and 1 gives source and
// destination different bit offsets at 1 bpp.
constexpr int kX = 3, kY = 2, kBw = 29, kBh = 9, kSx = 1, kSy = 3;
constexpr int kOrgX = -3, kOrgY = 5;

// The inputs of one case: destination, source, brush and its expected raw
// pattern (pw x ph, with the pixels the brush leaves alone marked).
struct Case {
    int bpp;
    BrushKind kind;
    unsigned rop;
    uint32_t seed;
    std::vector<uint32_t> dest, source;
    int pw = 1, ph = 1;
    std::vector<uint32_t> pattern;
    std::vector<bool> paints;
    Color text{}, back{};
    HBRUSH brush = nullptr;

    // The draws come in a fixed order: destination, source, text, background, foreground, then
    // pattern pixels. Moving one changes what a seed replays. Seeds are distinct per case, since
    // rop stays below 7919 and the kind and rop terms together below 1000003; 8 bpp, Solid, ROP
    // 0xCC gives 8000024 + 0 + 204 = 8000228.
    Case(int bpp_, BrushKind kind_, unsigned rop_) : bpp(bpp_), kind(kind_), rop(rop_) {
        seed = uint32_t(bpp * 1000003 + int(kind) * 7919 + int(rop));
        std::mt19937 rng(seed);
        Canvas d(kW, kH, bpp), s(kW, kH, bpp);
        d.randomize(rng);
        s.randomize(rng);
        dest = d.pixels();
        source = s.pixels();
        text = pickColor(rng, bpp);
        back = pickColor(rng, bpp);
        Color fore = pickColor(rng, bpp);
        switch (kind) {
        case Solid:
            brush = CreateSolidBrush(fore.color);
            pattern = {fore.raw};
            paints = {true};
            break;
        case HatchOpaque:
        case HatchTransparent: {
            // The 256 ROPs cycle through all six hatch styles; ROP 0xB8 is 184, and 184 % 6 = 4
            // selects HS_CROSS.
            int style = int(rop % 6);
            brush = CreateHatchBrush(style, fore.color);
            pw = ph = 8;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    bool on = hatchOn(style, x, y);
                    // Gaps hold the background colour even for a transparent hatch. There paints
                    // is false, so expected() reads the value only for ROPs whose result does not
                    // depend on the pattern.
                    pattern.push_back(on ? fore.raw : back.raw);
                    paints.push_back(on || kind == HatchOpaque);
                }
            break;
        }
        case ColorPattern: {
            // A 5x3 pattern of the destination's format (for mono
            // destinations a 32-bit one in black and white).
            pw = 5;
            ph = 3;
            Canvas p(pw, ph, bpp == 1 ? 32 : bpp);
            for (int y = 0; y < ph; ++y)
                for (int x = 0; x < pw; ++x) {
                    Color c = pickColor(rng, bpp);
                    p.setRaw(x, y, bpp == 1 ? rgbRaw(c.color) : c.raw);
                    pattern.push_back(c.raw);
                    paints.push_back(true);
                }
            // The canvas p ends with this block while the brush is used later in run(), so the
            // brush has to keep its own copy of the pixels.
            brush = CreatePatternBrush(p.bitmap());
            break;
        }
        case MonoPattern: {
            pw = 6;
            ph = 4;
            // A mono pattern carries no colours of its own. They come from the DC when painting,
            // which is why run() must set the same text and background colours that the expected
            // pattern is built from.
            Canvas p(pw, ph, 1);
            for (int y = 0; y < ph; ++y)
                for (int x = 0; x < pw; ++x) {
                    uint32_t bit = rng() & 1;
                    p.setRaw(x, y, bit);
                    pattern.push_back(bit ? back.raw : text.raw); // 0 = text colour, 1 = background
                    paints.push_back(true);
                }
            brush = CreatePatternBrush(p.bitmap());
            break;
        }
        }
    }
    // The case owns the brush, hence no copying. run() selects the old brush back before
    // returning, so the brush is in no DC when it is deleted.
    ~Case() { DeleteObject(brush); }
    Case(const Case &) = delete;
    Case &operator=(const Case &) = delete;

    // Starts from a copy of the destination, so pixels outside the rectangle are expected
    // unchanged and a blit that paints too far is caught.
    std::vector<uint32_t> expected() const {
        std::vector<uint32_t> out = dest;
        for (int y = kY; y < kY + kBh; ++y)
            for (int x = kX; x < kX + kBw; ++x) {
                // The pattern is anchored at the brush origin, not at the rectangle. For an 8x8
                // hatch, pixel (3,2) is 6 right of and 3 above the origin (-3,5), so it takes
                // column 6 of row 5, index 46.
                size_t at = size_t(floorMod(y - kOrgY, ph) * pw + floorMod(x - kOrgX, pw));
                // The high nibble of a ROP holds the results for pattern bit 1, the low nibble
                // those for pattern bit 0; equal nibbles mean the pattern is ignored. 0xCC has C
                // and C, so it copies the source even through a transparent hatch's gaps, while
                // 0xF0 leaves them alone.
                const bool usesPattern = (((rop >> 4) ^ rop) & 0x0F) != 0;
                if (usesPattern && !paints[at])
                    continue;
                uint32_t s = source[size_t((y - kY + kSy) * kW + (x - kX + kSx))];
                uint32_t &d = out[size_t(y * kW + x)];
                d = naiveRop(rop, pattern[at], s, d, bpp);
            }
        return out;
    }

    // Runs the case with BitBlt (or PatBlt) and returns the destination.
    std::vector<uint32_t> run(bool generic, bool patBlt, BOOL *result) const {
        // New surfaces are filled from the stored pixels on each run, so the fast, generic and
        // PatBlt runs start alike.
        Canvas d(kW, kH, bpp), s(kW, kH, bpp);
        d.setPixels(dest);
        s.setPixels(source);
        SetTextColor(d.dc(), text.color);
        SetBkColor(d.dc(), back.color);
        SetBkMode(d.dc(), kind == HatchTransparent ? TRANSPARENT : OPAQUE);
        // The origin is set before the brush is selected because GDI gives it to the next brush
        // selected.
        SetBrushOrgEx(d.dc(), kOrgX, kOrgY, nullptr);
        HGDIOBJ old = SelectObject(d.dc(), brush);
        sg_use_generic_paths(generic ? TRUE : FALSE);
        // Only the ROP index byte is filled in: 0xCC becomes 0x00CC0000, not SRCCOPY's 0x00CC0020.
        // The operation must therefore be chosen from that byte alone.
        const DWORD code = DWORD(rop) << 16;
        *result = patBlt ? PatBlt(d.dc(), kX, kY, kBw, kBh, code)
                         : BitBlt(d.dc(), kX, kY, kBw, kBh, s.dc(), kSx, kSy, code);
        // Reset here, before the caller's assertions can leave the test, so the generic setting
        // does not carry over into later blits.
        sg_use_generic_paths(FALSE);
        SelectObject(d.dc(), old);
        return d.pixels();
    }
};

// Returns an empty string when all pixels match, so a failed assertion prints one position instead
// of two whole surfaces. Both vectors must be kW wide and equally long; index 80 is reported as
// (6,2), since 80 = 2 * 37 + 6.
std::string firstDifference(const std::vector<uint32_t> &got, const std::vector<uint32_t> &want) {
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i]) {
            char text[96];
            std::snprintf(text, sizeof text, "first difference at (%d,%d): got 0x%X, want 0x%X",
                          int(i % kW), int(i / kW), got[i], want[i]);
            return text;
        }
    return "";
}

struct Param {
    int bpp;
    BrushKind kind;
};

class RopAll : public SoftgdiTest, public ::testing::WithParamInterface<Param> {};

TEST_P(RopAll, EveryRopMatchesNaiveEvaluatorOnFastAndGenericPaths) {
    const Param param = GetParam();
    const unsigned only = ropFilter();
    for (unsigned rop = 0; rop < 256; ++rop) {
        if (only < 256 && rop != only)
            continue;
        // One case serves all three runs of a ROP, so they share the same pixels, brush and
        // expectation.
        Case c(param.bpp, param.kind, rop);
        SCOPED_TRACE(testing::Message() << "rop 0x" << std::hex << rop << " seed " << std::dec
                                        << c.seed << " (replay: SG_ROP=" << rop << ")");
        const std::vector<uint32_t> want = c.expected();
        BOOL ok = FALSE;
        for (bool generic : {false, true}) {
            std::vector<uint32_t> got = c.run(generic, false, &ok);
            ASSERT_TRUE(ok);
            ASSERT_EQ(firstDifference(got, want), "") << (generic ? "generic path" : "fast path");
        }
        // PatBlt runs the ROPs without a source the same way and refuses the others.
        const bool usesSource = (((rop >> 2) ^ rop) & 0x33) != 0;
        // usesSource compares the results for source bit 0 with those for source bit 1, which lie
        // two bits apart. For 0x5A, (0x16 ^ 0x5A) & 0x33 is 0, so no source is needed; for 0xCC it
        // is 0x33.
        std::vector<uint32_t> got = c.run(false, true, &ok);
        EXPECT_EQ(ok, usesSource ? FALSE : TRUE);
        // A refused PatBlt must also leave the destination untouched, so it is compared with the
        // starting pixels.
        ASSERT_EQ(firstDifference(got, usesSource ? c.dest : want), "") << "PatBlt";
    }
}

std::vector<Param> allParams() {
    std::vector<Param> out;
    for (int bpp : {1, 8, 24, 32})
        for (BrushKind k : {Solid, HatchOpaque, HatchTransparent, ColorPattern, MonoPattern})
            out.push_back({bpp, k});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Core, RopAll, ::testing::ValuesIn(allParams()),
                         [](const ::testing::TestParamInfo<Param> &info) {
                             return std::to_string(info.param.bpp) + "bpp_" +
                                    kBrushNames[info.param.kind];
                         });

// Between different formats the fast paths convert rows at a time and the
// generic path pixel by pixel; both must agree for every ROP.
class RopCrossFormat : public SoftgdiTest,
                       public ::testing::WithParamInterface<std::pair<int, int>> {};

// The naive evaluator is not used here; the generic path's result is the reference.
TEST_P(RopCrossFormat, FastPathsMatchGenericPath) {
    const int srcBpp = GetParam().first, dstBpp = GetParam().second;
    const unsigned only = ropFilter();
    for (unsigned rop = 0; rop < 256; ++rop) {
        if (only < 256 && rop != only)
            continue;
        const uint32_t seed = uint32_t(srcBpp * 4099 + dstBpp * 257 + int(rop));
        SCOPED_TRACE(testing::Message()
                     << "rop 0x" << std::hex << rop << " seed " << std::dec << seed);
        std::mt19937 rng(seed);
        Canvas s(kW, kH, srcBpp);
        s.randomize(rng);
        // A quarter of the source in the source DC's background colour, so
        // that colour->mono conversion sees both outcomes.
        const COLORREF key = srcBpp == 8   ? tableColor(17)
                             : srcBpp == 1 ? RGB(255, 255, 255)
                                           : RGB(10, 20, 30);
        const uint32_t keyRaw = srcBpp == 8 ? 17u : srcBpp == 1 ? 1u : rgbRaw(key);
        // For 32-bit sources the key pixels get a nonzero top byte. It is no part of a COLORREF,
        // so matching against the background colour has to ignore it.
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if ((rng() & 3) == 0)
                    s.setRaw(x, y, keyRaw | (srcBpp == 32 ? 0xAB000000u : 0));
        SetBkColor(s.dc(), key);
        std::vector<uint32_t> dest(size_t(kW) * kH);
        for (auto &v : dest)
            v = rng() & maskOf(dstBpp);
        Canvas pattern(4, 4, 8);
        pattern.randomize(rng);
        // Odd ROPs use a solid brush and even ones the 8-bit pattern, whose format can differ from
        // the destination's, so the brush may need converting too.
        HBRUSH brush = (rop & 1) ? CreateSolidBrush(COLORREF(rng() & 0xFFFFFF))
                                 : CreatePatternBrush(pattern.bitmap());
        std::vector<uint32_t> results[2];
        for (int generic = 0; generic < 2; ++generic) {
            Canvas d(kW, kH, dstBpp);
            d.setPixels(dest);
            // A mono source takes these two colours, text for 0 bits and background for 1 bits.
            SetTextColor(d.dc(), RGB(200, 30, 60));
            SetBkColor(d.dc(), RGB(40, 250, 90));
            SetBrushOrgEx(d.dc(), 2, -7, nullptr);
            HGDIOBJ old = SelectObject(d.dc(), brush);
            sg_use_generic_paths(generic);
            // EXPECT rather than ASSERT, so that after a failure the path switch is still reset
            // and the brush deleted.
            EXPECT_TRUE(BitBlt(d.dc(), kX, kY, kBw, kBh, s.dc(), kSx, kSy, DWORD(rop) << 16));
            sg_use_generic_paths(FALSE);
            SelectObject(d.dc(), old);
            results[generic] = d.pixels();
        }
        DeleteObject(brush);
        ASSERT_EQ(firstDifference(results[0], results[1]), "");
    }
}

// Gives 12 ordered pairs; equal depths are left out because RopAll covers them.
std::vector<std::pair<int, int>> formatPairs() {
    std::vector<std::pair<int, int>> out;
    for (int s : {1, 8, 24, 32})
        for (int d : {1, 8, 24, 32})
            if (s != d)
                out.push_back({s, d});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Core, RopCrossFormat, ::testing::ValuesIn(formatPairs()),
                         [](const ::testing::TestParamInfo<std::pair<int, int>> &info) {
                             return std::to_string(info.param.first) + "to" +
                                    std::to_string(info.param.second);
                         });

} // namespace
