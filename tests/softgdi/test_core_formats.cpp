// Surfaces of 4 bits per pixel (16-entry colour table, high nibble first) and
// 16 bits per pixel (5-5-5 and 5-6-5) beside the older depths: creation and
// description, the colour <-> raw rules, DIB transfers in both directions
// between every pair of formats, the device-dependent bits, all 256 ROPs
// against a per-bit evaluator, the fast paths against the generic path, mono
// conversions, stretching, blending and drawing.
//
// Every random case names its seed in the trace.
#include "softgdi_test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Bitfields = DibSurface::Bitfields;

// A surface format as a caller names it.
struct Format {
    // Goes into trace messages and, for the entries of kNew, into the test names that FormatRops
    // builds. Googletest accepts only letters, digits and underscores there, so keep to those.
    const char *name;
    int bpp;
    // Decides two things: surface() passes the masks to the constructor, and header() writes
    // BI_BITFIELDS with the masks after the header.
    bool bitfields;
    // Also filled in for k555, which is made without masks, because the description test expects a
    // plain 16-bit section to report these same values.
    Bitfields masks;
    // The green mask alone tells the two 16-bit layouts apart, since green is the channel that has
    // six bits in one and five in the other.
    bool is565() const { return bpp == 16 && masks.green == 0x07E0; }
    bool indexed() const { return bpp <= 8; }
    // 32 bits need their own case because shifting a 32-bit one by 32 is undefined. A 4-bit format
    // gives (1 << 4) - 1 = 15. For 5-5-5 the result is 0xFFFF, so the unused top bit is part of
    // the mask and random pixels may have it set.
    uint32_t rawMask() const { return bpp == 32 ? 0xFFFFFFFFu : (1u << bpp) - 1u; }
};

const Format kMono{"1", 1, false, {}};
const Format k4{"4", 4, false, {}};
const Format k8{"8", 8, false, {}};
const Format k555{"555", 16, false, DibSurface::kRgb555};
const Format k555Fields{"555bitfields", 16, true, DibSurface::kRgb555};
const Format k565{"565", 16, true, DibSurface::kRgb565};
const Format k24{"24", 24, false, {}};
const Format k32{"32", 32, false, {}};
const Format kAll[] = {kMono, k4, k8, k555, k555Fields, k565, k24, k32};
// FormatRops picks its format by index into this array, so the range in INSTANTIATE_TEST_SUITE_P
// has to change whenever entries are added or removed.
const Format kNew[] = {k4, k555, k555Fields, k565};

bool isNew(const Format &f) {
    return f.bpp == 4 || f.bpp == 16;
}

// Uses EXPECT_TRUE because a fatal googletest assertion cannot be used in a function that returns
// a value. A surface that could not be made is reported by name and still handed to the caller.
std::unique_ptr<DibSurface> surface(const Format &f, int w, int h) {
    auto s = f.bitfields ? std::make_unique<DibSurface>(w, h, f.bpp, f.masks)
                         : std::make_unique<DibSurface>(w, h, f.bpp);
    EXPECT_TRUE(s->ok()) << f.name;
    return s;
}

uint32_t getRaw(const DibSurface &s, int x, int y) {
    return s.raw(x, y);
}

// Takes a const surface although it changes pixels: the write goes through the row pointer into
// the pixel memory and leaves the object itself alone.
void setRaw(const DibSurface &s, int x, int y, uint32_t v) {
    DibSurface::setRawIn(s.row(y), x, s.bpp(), v);
}

// The result is row-major from the top, so pixel (x, y) is at index y * width + x. Callers rely on
// this when they compare against it or write it back.
std::vector<uint32_t> pixels(const DibSurface &s) {
    std::vector<uint32_t> out;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            out.push_back(getRaw(s, x, y));
    return out;
}

// Draws one number per pixel whatever the format, so the generator's state afterwards depends only
// on the surface size. Later draws in a seeded case shift if this changes.
void randomize(const DibSurface &s, const Format &f, std::mt19937 &rng) {
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            setRaw(s, x, y, uint32_t(rng()) & f.rawMask());
}

// The colour rules written out independently of softgdi: 5- and 6-bit
// channels widen by repeating their high bits and narrow by truncation;
// indexed formats take the first nearest table entry by squared distance.
struct Model {
    Format f;
    // Stays empty for formats that are not indexed.
    std::vector<RGBQUAD> table;

    // Takes the table the DC's bitmap really has, cut to the count GetDIBColorTable returns, so
    // the entries of t beyond n are never read.
    Model(const Format &format, HDC dc) : f(format) {
        if (f.indexed()) {
            RGBQUAD t[256];
            const UINT n = GetDIBColorTable(dc, 0, 256, t);
            table.assign(t, t + n);
        }
    }
    // For pixels whose table comes from a DIB header and not from a bitmap in a DC. Formats
    // without a table pass an empty vector.
    Model(const Format &format, std::vector<RGBQUAD> t) : f(format), table(std::move(t)) {}

    // Returns red in bits 16 to 23, green in 8 to 15 and blue in the low byte. That is the reverse
    // of a COLORREF, so results pass through colorRef() before they meet a GDI call.
    uint32_t rgb(uint32_t raw) const {
        if (f.indexed()) {
            // A raw value past the end of the table stands for black.
            if (raw >= table.size())
                return 0;
            const RGBQUAD &q = table[raw];
            return uint32_t(q.rgbRed) << 16 | uint32_t(q.rgbGreen) << 8 | q.rgbBlue;
        }
        if (f.bpp != 16)
            return raw & 0xFFFFFF;
        // In 5-5-5 the mask of 31 drops bit 15. In 5-6-5 the plain shift is enough as long as raw
        // has no bits above 15.
        const uint32_t r = f.is565() ? raw >> 11 : (raw >> 10) & 31;
        const uint32_t g = f.is565() ? (raw >> 5) & 63 : (raw >> 5) & 31;
        const uint32_t b = raw & 31;
        // Repeating the high bits makes the largest channel value reach 255. Six-bit green 25
        // gives 100 | 1 = 101, five-bit 31 gives 248 | 7 = 255, and zero stays zero.
        const uint32_t g8 = f.is565() ? (g << 2 | g >> 4) : (g << 3 | g >> 2);
        return (r << 3 | r >> 2) << 16 | g8 << 8 | (b << 3 | b >> 2);
    }
    // Inverse direction of rgb(), taking the same 0xRRGGBB order. For 24 and 32 bits the top byte
    // of the result is zero, which is why tests mask that byte off or compare it separately.
    uint32_t raw(uint32_t rgb) const {
        const int r = int(rgb >> 16 & 255), g = int(rgb >> 8 & 255), b = int(rgb & 255);
        if (f.indexed()) {
            uint32_t best = 0;
            int bestD = INT_MAX;
            for (size_t i = 0; i < table.size(); ++i) {
                const int dr = table[i].rgbRed - r, dg = table[i].rgbGreen - g,
                          db = table[i].rgbBlue - b;
                const int d = dr * dr + dg * dg + db * db;
                // The strict comparison keeps the lowest index when two entries are equally near,
                // so duplicate colours resolve to the first one. With <= the last would win.
                if (d < bestD) {
                    bestD = d;
                    best = uint32_t(i);
                }
            }
            return best;
        }
        if (f.bpp != 16)
            return rgb & 0xFFFFFF;
        // Worked example: 0xC86432 has channels 200, 100 and 50. They narrow to 25, 25 and 6 here,
        // giving 0xCB26. In 5-5-5 green becomes 12 instead and the result is 0x6586.
        if (f.is565())
            return uint32_t(r >> 3) << 11 | uint32_t(g >> 2) << 5 | uint32_t(b >> 3);
        return uint32_t(r >> 3) << 10 | uint32_t(g >> 3) << 5 | uint32_t(b >> 3);
    }
};

COLORREF colorRef(uint32_t rgb) {
    return RGB(rgb >> 16 & 255, rgb >> 8 & 255, rgb & 255);
}

// Laid out like a BITMAPINFO with room for a full table of 256 entries. BI_BITFIELDS masks occupy
// the first three entries of colors as plain 32-bit values.
struct DibInfo {
    BITMAPINFOHEADER h;
    RGBQUAD colors[256];
};

// The sign of h selects the row order: positive is bottom-up, negative top-down. All other fields
// stay zero, including biClrUsed, which stands for a full table, and the table itself, which the
// caller fills in where it matters.
DibInfo header(const Format &f, int w, int h) {
    DibInfo info{};
    info.h.biSize = sizeof(BITMAPINFOHEADER);
    info.h.biWidth = w;
    info.h.biHeight = h;
    info.h.biPlanes = 1;
    info.h.biBitCount = WORD(f.bpp);
    info.h.biCompression = f.bitfields ? BI_BITFIELDS : BI_RGB;
    if (f.bitfields) {
        const uint32_t m[3] = {f.masks.red, f.masks.green, f.masks.blue};
        std::memcpy(info.colors, m, sizeof m);
    }
    return info;
}

// Not const, because GetDIBits writes the header, table or masks back through this pointer and
// several tests then read them from the DibInfo.
BITMAPINFO *asInfo(DibInfo &i) {
    return reinterpret_cast<BITMAPINFO *>(&i);
}

// Rounds a row up to whole 32-bit units. Thirteen 4-bit pixels are 52 bits, (52 + 31) / 32 = 2
// units, so 8 bytes.
size_t dibStride(int w, int bpp) {
    return (size_t(w) * size_t(bpp) + 31) / 32 * 4;
}

// Reads and writes pixels of DIB memory in a format (rows in memory order).
struct Memory {
    Format f;
    int w, h;
    std::vector<uint8_t> bytes;
    // The vector starts zeroed, so rows that a transfer fails to write read back as zeros.
    Memory(const Format &format, int width, int height)
        : f(format), w(width), h(height), bytes(dibStride(width, format.bpp) * size_t(height)) {}
    // The row counts from the start of memory. For bottom-up DIBs the caller has to turn picture
    // row y into h - 1 - y first.
    uint32_t get(int x, int row) const {
        const uint8_t *p = bytes.data() + dibStride(w, f.bpp) * size_t(row);
        switch (f.bpp) {
        case 1:
            // The leftmost pixel sits in the highest bit: x = 0 shifts by 7, x = 7 by 0.
            return (p[x >> 3] >> (7 - (x & 7))) & 1;
        case 4:
            // Even x takes the high nibble, odd x the low one.
            return (p[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
        case 8:
            return p[x];
        case 16:
            return uint32_t(p[2 * x]) | uint32_t(p[2 * x + 1]) << 8;
        case 24:
            return uint32_t(p[3 * x]) | uint32_t(p[3 * x + 1]) << 8 | uint32_t(p[3 * x + 2]) << 16;
        default: {
            // Returns all 32 bits, the byte above red included. Callers mask that byte when the
            // pixel came from a format that has nothing to put there.
            uint32_t v;
            std::memcpy(&v, p + 4 * x, 4);
            return v;
        }
        }
    }
};

class Formats : public sgtest::SoftgdiTest {};

// ---- Creation and description ------------------------------------------------

TEST_F(Formats, DibSectionsDescribeTheirFormatInBothRowOrders) {
    for (const Format &f : kAll)
        for (bool bottomUp : {false, true}) {
            SCOPED_TRACE(std::string(f.name) + (bottomUp ? " bottom-up" : " top-down"));
            DibInfo info = header(f, 13, bottomUp ? 5 : -5);
            // Entries are given as blue, green, red. The values make white nearest to an entry
            // other than 0 at every indexed depth, which the check of the top row below needs. At
            // 1 bpp entry 1 has squared distance 128021 from white and entry 0 has 130050.
            if (f.bpp <= 8)
                for (int i = 0; i < (1 << f.bpp); ++i)
                    info.colors[i] = RGBQUAD{BYTE(i), BYTE(255 - i), BYTE(i * 3), 0};
            void *bits = nullptr;
            HBITMAP bm = CreateDIBSection(nullptr, asInfo(info), DIB_RGB_COLORS, &bits, nullptr, 0);
            ASSERT_NE(bm, nullptr);
            ASSERT_NE(bits, nullptr);
            DIBSECTION ds{};
            ASSERT_EQ(GetObjectW(bm, sizeof ds, &ds), int(sizeof ds));
            EXPECT_EQ(ds.dsBm.bmBitsPixel, f.bpp);
            EXPECT_EQ(ds.dsBm.bmWidthBytes, LONG(dibStride(13, f.bpp)));
            EXPECT_EQ(ds.dsBm.bmBits, bits);
            EXPECT_EQ(ds.dsBmih.biHeight, bottomUp ? 5 : -5);
            // 16-bit sections always name their masks (5-5-5 when made plain).
            EXPECT_EQ(ds.dsBmih.biCompression,
                      DWORD(f.bitfields || f.bpp == 16 ? BI_BITFIELDS : BI_RGB));
            // Masks are expected only at 16 bits; every other depth has to report three zeros.
            const DWORD want[3] = {f.masks.red, f.masks.green, f.masks.blue};
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(ds.dsBitfields[i], f.bpp == 16 ? want[i] : 0u);
            // Row order: a pixel set in the top row lands in the first or the last memory row.
            HDC dc = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(dc, bm);
            SetPixel(dc, 0, 0, RGB(255, 255, 255));
            // With five rows the top row of a bottom-up section is the last in memory, four
            // strides in. Any nonzero byte there shows that the white pixel went to the right end.
            const uint8_t *top =
                static_cast<uint8_t *>(bits) + (bottomUp ? dibStride(13, f.bpp) * 4 : 0);
            EXPECT_NE(top[0], 0);
            // GDI does not delete a bitmap that is still selected into a DC, so the old one goes
            // back first.
            SelectObject(dc, old);
            DeleteDC(dc);
            DeleteObject(bm);
        }
}

TEST_F(Formats, UnsupportedMasksAndHeadersMakeNothing) {
    const struct {
        int bpp;
        DWORD compression;
        uint32_t masks[3];
    } bad[] = {
        {16, BI_BITFIELDS, {0, 0, 0}},
        {16, BI_BITFIELDS, {0x001F, 0x07E0, 0xF800}}, // blue in the high bits
        {16, BI_BITFIELDS, {0xF800, 0x0FE0, 0x001F}}, // overlapping
        {16, BI_BITFIELDS, {0x0F00, 0x00F0, 0x000F}}, // 4-4-4
        {32, BI_BITFIELDS, {0x0000FF, 0x00FF00, 0xFF0000}},
        {24, BI_BITFIELDS, {0xFF0000, 0x00FF00, 0x0000FF}},
        {8, BI_BITFIELDS, {0xE0, 0x1C, 0x03}},
        {4, BI_BITFIELDS, {0, 0, 0}},
        {4, 2 /* BI_RLE4 */, {0, 0, 0}},
        {15, BI_RGB, {0, 0, 0}},
    };
    // A valid surface with a known byte in every row, against which each refused SetDIBits call is
    // checked for stray writes.
    DibSurface target(4, 4, 16, DibSurface::kRgb565);
    std::memset(target.bytes(), 0x5A, target.stride() * 4);
    for (const auto &b : bad) {
        SCOPED_TRACE(testing::Message() << b.bpp << " bpp, masks " << std::hex << b.masks[0] << " "
                                        << b.masks[1] << " " << b.masks[2]);
        DibInfo info{};
        info.h.biSize = sizeof(BITMAPINFOHEADER);
        info.h.biWidth = 4;
        info.h.biHeight = -4;
        info.h.biPlanes = 1;
        info.h.biBitCount = WORD(b.bpp);
        info.h.biCompression = b.compression;
        // Copied for the BI_RGB and RLE cases as well, where the values are zeros and simply land
        // in the first table entries.
        std::memcpy(info.colors, b.masks, sizeof b.masks);
        // Starts as a non-null pointer so that the check below proves the failing call itself
        // stores null.
        void *bits = reinterpret_cast<void *>(1);
        EXPECT_EQ(CreateDIBSection(nullptr, asInfo(info), DIB_RGB_COLORS, &bits, nullptr, 0),
                  nullptr);
        EXPECT_EQ(bits, nullptr);
        // The same header cannot carry pixels in or out.
        std::vector<uint8_t> memory(64, 0xC3);
        // The 64 bytes of memory are enough for 4 x 4 pixels at 32 bits, the deepest case in the
        // list. Their value differs from the target's 0x5A, so a copied row would show.
        EXPECT_EQ(SetDIBits(target.dc(), target.bitmap(), 0, 4, memory.data(), asInfo(info),
                            DIB_RGB_COLORS),
                  0);
        for (size_t i = 0; i < target.stride() * 4; ++i)
            ASSERT_EQ(target.bytes()[i], 0x5A);
    }
    // Depths GDI has no bitmaps of.
    for (UINT bpp : {2u, 3u, 15u, 31u})
        EXPECT_EQ(CreateBitmap(4, 4, 1, bpp, nullptr), nullptr) << bpp;
}

TEST_F(Formats, CompatibleBitmapsKeepTheLayoutAndTable) {
    for (const Format &f : kNew) {
        SCOPED_TRACE(f.name);
        auto model = surface(f, 4, 4);
        std::mt19937 rng(11);
        // Random 5-5-5 pixels include some with the unused top bit set, so the copy there and back
        // also has to preserve that bit.
        randomize(*model, f, rng);
        HBITMAP compat = CreateCompatibleBitmap(model->dc(), 4, 4);
        ASSERT_NE(compat, nullptr);
        DIBSECTION ds{};
        ASSERT_EQ(GetObjectW(compat, sizeof ds, &ds), int(sizeof ds));
        EXPECT_EQ(ds.dsBm.bmBitsPixel, f.bpp);
        EXPECT_EQ(ds.dsBitfields[1], f.masks.green);
        // A copy there and back moves raw values unchanged.
        HDC dc = CreateCompatibleDC(model->dc());
        HGDIOBJ old = SelectObject(dc, compat);
        const std::vector<uint32_t> before = pixels(*model);
        EXPECT_TRUE(BitBlt(dc, 0, 0, 4, 4, model->dc(), 0, 0, SRCCOPY));
        // Blackening the model between the two copies means the second one must really restore
        // every pixel. A null source DC is fine here because BLACKNESS reads no source.
        EXPECT_TRUE(BitBlt(model->dc(), 0, 0, 4, 4, nullptr, 0, 0, BLACKNESS));
        EXPECT_TRUE(BitBlt(model->dc(), 0, 0, 4, 4, dc, 0, 0, SRCCOPY));
        EXPECT_EQ(pixels(*model), before);
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(compat);
    }
}

// ---- Colours of raw values -------------------------------------------------------

TEST_F(Formats, SixteenBitPixelsWidenByRepeatingHighBitsAndNarrowByTruncation) {
    for (const Format &f : {k555, k565}) {
        SCOPED_TRACE(f.name);
        auto s = surface(f, 256, 256);
        const Model m(f, s->dc());
        // One pixel for each 16-bit value: the low byte is x, the high byte y. 0xABCD lies at
        // (205, 171).
        for (uint32_t v = 0; v < 65536; ++v)
            setRaw(*s, int(v & 255), int(v >> 8), v);
        for (uint32_t v = 0; v < 65536; ++v) {
            const uint32_t want = f.is565() ? v : v & 0x7FFF; // 5-5-5 ignores the top bit
            ASSERT_EQ(GetPixel(s->dc(), int(v & 255), int(v >> 8)), colorRef(m.rgb(want)))
                << std::hex << v;
        }
        std::mt19937 rng(5);
        for (int i = 0; i < 4096; ++i) {
            const uint32_t rgb = rng() & 0xFFFFFF;
            // SetPixel returns the colour that was stored, not the one asked for. In 5-6-5,
            // RGB(200, 100, 50) is kept as 0xCB26 and comes back as RGB(206, 101, 49).
            const COLORREF got = SetPixel(s->dc(), 3, 4, colorRef(rgb));
            ASSERT_EQ(getRaw(*s, 3, 4), m.raw(rgb)) << std::hex << rgb;
            ASSERT_EQ(got, colorRef(m.rgb(m.raw(rgb))));
        }
        // The ends of every channel are exact.
        for (COLORREF c : {RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 255, 0)}) {
            SetPixel(s->dc(), 0, 0, c);
            EXPECT_EQ(GetPixel(s->dc(), 0, 0), c);
        }
    }
}

TEST_F(Formats, FourBitPixelsIndexTheirTableHighNibbleFirst) {
    // RGBQUAD lists blue first, so {0, 0, 128, 0} is dark red. The 16 colours are all different,
    // which lets an exact colour identify its index.
    const RGBQUAD table[16] = {
        {0, 0, 0, 0},       {0, 0, 128, 0},   {0, 128, 0, 0},   {0, 128, 128, 0},
        {128, 0, 0, 0},     {128, 0, 128, 0}, {128, 128, 0, 0}, {192, 192, 192, 0},
        {128, 128, 128, 0}, {0, 0, 255, 0},   {0, 255, 0, 0},   {0, 255, 255, 0},
        {255, 0, 0, 0},     {255, 0, 255, 0}, {255, 255, 0, 0}, {255, 255, 255, 0}};
    DibSurface s(7, 2, 4,
                 {table[0], table[1], table[2], table[3], table[4], table[5], table[6], table[7],
                  table[8], table[9], table[10], table[11], table[12], table[13], table[14],
                  table[15]});
    ASSERT_TRUE(s.ok());
    const Model m(k4, s.dc());
    ASSERT_EQ(m.table.size(), 16u);
    // Pixel x gets entry x + 9, so the seven pixels hold indices 9 to 15 and the bytes below read
    // 9A, BC, DE and F in the high nibble.
    for (int x = 0; x < 7; ++x)
        SetPixel(s.dc(), x, 0,
                 RGB(table[x + 9].rgbRed, table[x + 9].rgbGreen, table[x + 9].rgbBlue));
    EXPECT_EQ(s.row(0)[0], 0x9A);
    EXPECT_EQ(s.row(0)[1], 0xBC);
    EXPECT_EQ(s.row(0)[2], 0xDE);
    // Only the high nibble is compared, since with seven pixels the low one is row padding.
    EXPECT_EQ(s.row(0)[3] >> 4, 0xF);
    std::mt19937 rng(8);
    for (int i = 0; i < 2000; ++i) {
        const uint32_t rgb = rng() & 0xFFFFFF;
        // Columns 1 to 5 of the second row cover both nibble positions, high for even x and low
        // for odd.
        SetPixel(s.dc(), 1 + i % 5, 1, colorRef(rgb));
        ASSERT_EQ(getRaw(s, 1 + i % 5, 1), m.raw(rgb)) << std::hex << rgb;
        ASSERT_EQ(GetPixel(s.dc(), 1 + i % 5, 1), colorRef(m.rgb(m.raw(rgb))));
    }
    // Neighbouring nibbles are left alone.
    EXPECT_EQ(getRaw(s, 0, 0), 9u);
    EXPECT_EQ(getRaw(s, 6, 0), 15u);
}

// ---- Transfers between formats -------------------------------------------------

TEST_F(Formats, GetDibitsConvertsToEveryFormatAndBack) {
    // An odd width leaves a half-used byte at 4 bits and padding at the end of rows at most
    // depths, so a wrong stride shows from the second row on.
    constexpr int kW = 19, kH = 6;
    for (const Format &from : kAll)
        for (const Format &to : kAll) {
            if (!isNew(from) && !isNew(to))
                continue; // the older pairs have their own tests
            for (bool topDown : {false, true}) {
                const uint32_t seed = uint32_t(from.bpp * 131 + to.bpp * 7 + topDown) +
                                      (from.is565() ? 1000u : 0u) + (to.is565() ? 2000u : 0u);
                SCOPED_TRACE(testing::Message()
                             << from.name << " -> " << to.name
                             << (topDown ? " top-down" : " bottom-up") << " seed " << seed);
                std::mt19937 rng(seed);
                auto src = surface(from, kW, kH);
                randomize(*src, from, rng);
                const Model fromModel(from, src->dc());
                // The target's layout goes in through this header. For indexed targets GetDIBits
                // also fills in its table, and both the model and the transfer back use that.
                DibInfo info = header(to, kW, topDown ? -kH : kH);
                Memory out(to, kW, kH);
                ASSERT_EQ(GetDIBits(src->dc(), src->bitmap(), 0, kH, out.bytes.data(), asInfo(info),
                                    DIB_RGB_COLORS),
                          kH);
                std::vector<RGBQUAD> table;
                // Has to follow GetDIBits, because header() leaves the table black and only the
                // call puts the real colours there.
                if (to.indexed())
                    table.assign(info.colors, info.colors + (1 << to.bpp));
                const Model toModel(to, table);
                // Plain 5-5-5 and 5-5-5 with masks count as the same layout. In that case raw
                // values are expected to move unchanged, without a detour through colours.
                const bool same = from.bpp == to.bpp && from.is565() == to.is565();
                for (int y = 0; y < kH; ++y)
                    for (int x = 0; x < kW; ++x) {
                        const uint32_t raw = getRaw(*src, x, y);
                        uint32_t want = same ? raw : toModel.raw(fromModel.rgb(raw));
                        uint32_t got = out.get(x, topDown ? y : kH - 1 - y);
                        // The top byte of a 32-bit pixel carries no colour and is left out when
                        // the source had none to give.
                        if (to.bpp == 32 && from.bpp != 32)
                            got &= 0xFFFFFF;
                        // Between two 5-5-5 layouts the unused top bit is ignored on both sides.
                        // When another format converts to 5-5-5 there is no such allowance, and
                        // the bit has to be zero.
                        if (from.bpp == 16 && to.bpp == 16 && !from.is565() && !to.is565())
                            want &= 0x7FFF, got &= 0x7FFF;
                        ASSERT_EQ(got, want) << "pixel " << x << "," << y;
                    }
                // And back: SetDIBits of the converted rows reproduces the
                // conversion of the converted colours.
                auto back = surface(from, kW, kH);
                // Uses the header exactly as GetDIBits left it, so an indexed DIB is read with the
                // table it was written for.
                ASSERT_EQ(SetDIBits(back->dc(), back->bitmap(), 0, kH, out.bytes.data(),
                                    asInfo(info), DIB_RGB_COLORS),
                          kH);
                const Model backModel(from, back->dc());
                for (int y = 0; y < kH; ++y)
                    for (int x = 0; x < kW; ++x) {
                        const uint32_t mid = out.get(x, topDown ? y : kH - 1 - y);
                        // Starts from the converted value in memory, not from the first source
                        // pixel: a conversion to few colours loses information, and only the
                        // second step is under test here.
                        uint32_t want = same ? mid : backModel.raw(toModel.rgb(mid));
                        uint32_t got = getRaw(*back, x, y);
                        if (from.bpp == 32 && to.bpp != 32)
                            got &= 0xFFFFFF;
                        if (from.bpp == 16 && !from.is565())
                            want &= 0x7FFF, got &= 0x7FFF;
                        ASSERT_EQ(got, want) << "back, pixel " << x << "," << y;
                    }
            }
        }
}

TEST_F(Formats, SixteenBitRoundTripsThroughThirtyTwoBitsExactly) {
    for (const Format &f : {k555, k565}) {
        SCOPED_TRACE(f.name);
        auto s = surface(f, 256, 256);
        // The top bit of 5-5-5 is left clear because it would be lost on the way through 32 bits
        // and the comparison below is exact. Channels survive: 19 widens to 152 | 4 = 156, and 156
        // >> 3 is 19 again.
        for (uint32_t v = 0; v < 65536; ++v)
            setRaw(*s, int(v & 255), int(v >> 8), f.is565() ? v : v & 0x7FFF);
        const std::vector<uint32_t> before = pixels(*s);
        DibSurface wide(256, 256, 32);
        ASSERT_TRUE(BitBlt(wide.dc(), 0, 0, 256, 256, s->dc(), 0, 0, SRCCOPY));
        // Whitens the surface so that the copy back has to produce every pixel.
        ASSERT_TRUE(BitBlt(s->dc(), 0, 0, 256, 256, nullptr, 0, 0, WHITENESS));
        ASSERT_TRUE(BitBlt(s->dc(), 0, 0, 256, 256, wide.dc(), 0, 0, SRCCOPY));
        EXPECT_EQ(pixels(*s), before);
        // 32 -> 16 keeps the high bits of every channel.
        std::mt19937 rng(77);
        // Random top bytes are included on purpose of the check below, which masks them off: they
        // must not leak into the 16-bit result.
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                setRaw(wide, x, y, rng());
        ASSERT_TRUE(BitBlt(s->dc(), 0, 0, 256, 256, wide.dc(), 0, 0, SRCCOPY));
        const Model m(f, s->dc());
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                ASSERT_EQ(getRaw(*s, x, y), m.raw(getRaw(wide, x, y) & 0xFFFFFF)) << x << "," << y;
    }
}

TEST_F(Formats, BlitsBetweenFormatsFollowTheColourModel) {
    // SRCCOPY between every pair with a new depth, through the colour each
    // raw value stands for (mono sides aside: those follow the mono rules).
    for (const Format &from : kAll)
        for (const Format &to : kAll) {
            if ((!isNew(from) && !isNew(to)) || from.bpp == 1 || to.bpp == 1)
                continue;
            SCOPED_TRACE(std::string(from.name) + " -> " + to.name);
            std::mt19937 rng(uint32_t(from.bpp * 33 + to.bpp + (to.is565() ? 500 : 0)));
            auto s = surface(from, 23, 7);
            auto d = surface(to, 23, 7);
            randomize(*s, from, rng);
            const Model sm(from, s->dc()), dm(to, d->dc());
            for (bool generic : {false, true}) {
                // The switch is put back right after the call, so everything outside the blit
                // under test runs with the default paths.
                sg_use_generic_paths(generic);
                ASSERT_TRUE(BitBlt(d->dc(), 0, 0, 23, 7, s->dc(), 0, 0, SRCCOPY));
                sg_use_generic_paths(FALSE);
                for (int y = 0; y < 7; ++y)
                    for (int x = 0; x < 23; ++x) {
                        const uint32_t raw = getRaw(*s, x, y);
                        const bool same = from.bpp == to.bpp && from.is565() == to.is565();
                        uint32_t want = same ? raw : dm.raw(sm.rgb(raw)), got = getRaw(*d, x, y);
                        // The top byte is compared only for copies between two 32-bit surfaces,
                        // where raw values must move whole.
                        if (to.bpp == 32 && !same)
                            got &= 0xFFFFFF;
                        ASSERT_EQ(got, want) << (generic ? "generic " : "fast ") << x << "," << y;
                    }
            }
        }
}

TEST_F(Formats, MonoConversionsUseTheTextAndBackgroundColours) {
    for (const Format &f : kNew) {
        SCOPED_TRACE(f.name);
        auto colour = surface(f, 16, 3);
        const Model m(f, colour->dc());
        // Colour -> mono: exactly the pixels equal to the source DC's
        // background colour (in the source's format) become 1.
        const COLORREF key = f.bpp == 4 ? colorRef(m.rgb(5)) : RGB(200, 100, 50);
        const uint32_t keyRaw = m.raw(0xC86432 & 0xFFFFFF);
        std::mt19937 rng(3);
        // Puts the key on every third diagonal. A random pixel may equal it by chance, and the
        // check below allows for that by working from the raw value of each pixel.
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 3; ++y)
                setRaw(*colour, x, y,
                       (x + y) % 3 == 0 ? (f.bpp == 4 ? 5u : keyRaw) : (rng() & f.rawMask()));
        SetBkColor(colour->dc(), key);
        DibSurface mono(16, 3, 1);
        ASSERT_TRUE(BitBlt(mono.dc(), 0, 0, 16, 3, colour->dc(), 0, 0, SRCCOPY));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 16; ++x) {
                const uint32_t raw = getRaw(*colour, x, y);
                // 5-5-5 pixels are compared without their unused top bit.
                const bool isKey =
                    f.bpp == 4 ? raw == 5 : (raw & (f.is565() ? 0xFFFFu : 0x7FFFu)) == keyRaw;
                ASSERT_EQ(getRaw(mono, x, y), isKey ? 1u : 0u) << x << "," << y;
            }
        // Mono -> colour: 0 takes the text colour, 1 the background colour.
        SetTextColor(colour->dc(), RGB(10, 200, 30));
        SetBkColor(colour->dc(), RGB(250, 5, 128));
        ASSERT_TRUE(BitBlt(colour->dc(), 0, 0, 16, 3, mono.dc(), 0, 0, SRCCOPY));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(getRaw(*colour, x, y),
                          getRaw(mono, x, y) ? m.raw(0xFA0580) : m.raw(0x0AC81E))
                    << x << "," << y;
    }
}

// ---- Device-dependent bits -------------------------------------------------------

TEST_F(Formats, BitmapBitsUseWordRowsOfTheDepth) {
    const struct {
        int bpp, width;
        // Rows of device-dependent bits round up to 16 bits, not 32. Five 4-bit pixels are 20 bits
        // and take 4 bytes; three 16-bit pixels take 6 bytes, where a DIB row would take 8.
        LONG rowBytes;
    } cases[] = {{4, 5, 4}, {4, 4, 2}, {4, 1, 2}, {16, 3, 6}, {16, 1, 2}, {16, 8, 16}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bpp << " bpp, width " << c.width);
        HBITMAP bm = CreateBitmap(c.width, 3, 1, UINT(c.bpp), nullptr);
        ASSERT_NE(bm, nullptr);
        BITMAP info{};
        ASSERT_EQ(GetObjectW(bm, sizeof info, &info), int(sizeof info));
        EXPECT_EQ(info.bmBitsPixel, c.bpp);
        EXPECT_EQ(info.bmWidthBytes, c.rowBytes);
        const LONG total = c.rowBytes * 3;
        // Without a buffer the call reports the number of bytes needed.
        EXPECT_EQ(GetBitmapBits(bm, 0, nullptr), total);
        std::vector<uint8_t> in(static_cast<size_t>(total));
        // 37 is odd, so the bytes do not repeat within the 48 of the largest case and a shifted or
        // swapped row cannot pass unnoticed.
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = uint8_t(i * 37 + 11);
        EXPECT_EQ(SetBitmapBits(bm, DWORD(total), in.data()), total);
        // The pixels are where the word layout puts them: 16-bit words
        // little-endian, 4-bit pixels high nibble first.
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bm);
        // The bitmap's pixels are read by copying them to a 32-bit surface, which makes each one
        // comparable as a plain colour.
        DibSurface probe(c.width, 3, 32);
        ASSERT_TRUE(BitBlt(probe.dc(), 0, 0, c.width, 3, dc, 0, 0, SRCCOPY));
        const Format f = c.bpp == 4 ? k4 : k555;
        std::vector<RGBQUAD> vga;
        if (c.bpp == 4) {
            DibInfo q = header(k4, c.width, 3);
            // With no bits pointer and no lines the call delivers just the colour table, and
            // returns the bitmap's height.
            ASSERT_EQ(GetDIBits(dc, bm, 0, 0, nullptr, asInfo(q), DIB_RGB_COLORS), 3);
            vga.assign(q.colors, q.colors + 16);
        }
        const Model m(f, vga);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < c.width; ++x) {
                const uint8_t *row = in.data() + size_t(c.rowBytes) * size_t(y);
                // Works out the raw value from the input bytes by hand, independent of the
                // library's own layout code.
                const uint32_t raw = c.bpp == 4 ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 15
                                                : uint32_t(row[2 * x] | row[2 * x + 1] << 8);
                ASSERT_EQ(getRaw(probe, x, y) & 0xFFFFFF, m.rgb(raw)) << x << "," << y;
            }
        // Four guard bytes follow the real size. Asking for all of them must still return only the
        // real size and leave the first guard byte as it was.
        std::vector<uint8_t> out(size_t(total) + 4, 0xEE);
        EXPECT_EQ(GetBitmapBits(bm, total + 4, out.data()), total);
        // Compares whole rows, so the padding nibbles of 4-bit rows have to come back as well.
        EXPECT_TRUE(std::equal(in.begin(), in.end(), out.begin()));
        EXPECT_EQ(out[size_t(total)], 0xEE);
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bm);
    }
    // The default 16-colour table of 4-bit bitmaps: the VGA colours.
    HBITMAP four = CreateBitmap(2, 1, 1, 4, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    DibInfo q = header(k4, 2, 1);
    ASSERT_EQ(GetDIBits(dc, four, 0, 1, nullptr, asInfo(q), DIB_RGB_COLORS), 1);
    EXPECT_EQ(q.colors[7].rgbRed, 192);
    EXPECT_EQ(q.colors[8].rgbRed, 128);
    EXPECT_EQ(q.colors[9].rgbRed, 255);
    EXPECT_EQ(q.colors[9].rgbGreen, 0);
    EXPECT_EQ(q.colors[15].rgbBlue, 255);
    DeleteDC(dc);
    DeleteObject(four);
}

TEST_F(Formats, GetDibitsReportsFiveSixFiveByItsMasks) {
    auto s = surface(k565, 3, 2);
    // GetDIBits writes three masks directly after the header when it reports BI_BITFIELDS, so the
    // room for them is needed even in a plain query.
    struct {
        BITMAPINFOHEADER h;
        DWORD masks[3];
    } q{};
    q.h.biSize = sizeof(BITMAPINFOHEADER);
    // A zero biBitCount asks for the bitmap's own description; no pixels are moved and the result
    // is the height.
    ASSERT_EQ(GetDIBits(s->dc(), s->bitmap(), 0, 0, nullptr, reinterpret_cast<BITMAPINFO *>(&q),
                        DIB_RGB_COLORS),
              2);
    EXPECT_EQ(q.h.biBitCount, 16);
    EXPECT_EQ(q.h.biCompression, DWORD(BI_BITFIELDS));
    EXPECT_EQ(q.masks[0], 0xF800u);
    EXPECT_EQ(q.masks[1], 0x07E0u);
    EXPECT_EQ(q.masks[2], 0x001Fu);
    // Asked for BI_BITFIELDS without masks: the bitmap's own, written back.
    DibInfo info = header(k565, 3, -2);
    // Clears the three 4-byte masks that header() filled in, so the values read afterwards can
    // only come from the call.
    std::memset(info.colors, 0, 12);
    setRaw(*s, 1, 0, 0xABCD);
    Memory out(k565, 3, 2);
    ASSERT_EQ(GetDIBits(s->dc(), s->bitmap(), 0, 2, out.bytes.data(), asInfo(info), DIB_RGB_COLORS),
              2);
    uint32_t masks[3];
    std::memcpy(masks, info.colors, sizeof masks);
    EXPECT_EQ(masks[1], 0x07E0u);
    EXPECT_EQ(out.get(1, 0), 0xABCDu);
}

// ---- DIB memory onto devices ------------------------------------------------------

// StretchDIBits and SetDIBitsToDevice show DIB memory of every format upright
// with the colours of its own table; the source's y counts up from the DIB's
// bottom row in both row orders; a band of scan lines paints only its rows.
TEST_F(Formats, DibMemoryPaintsOntoDevicesUpright) {
    constexpr int kW = 9, kH = 7;
    for (const Format &f : kAll)
        for (bool topDown : {false, true}) {
            SCOPED_TRACE(std::string(f.name) + (topDown ? " top-down" : " bottom-up"));
            std::mt19937 rng(uint32_t(f.bpp * 3 + topDown));
            DibInfo info = header(f, kW, topDown ? -kH : kH);
            std::vector<RGBQUAD> table;
            // The loop runs only for indexed formats. Each colour goes both into the header the
            // calls read and into the model's table, so the two agree.
            for (int i = 0; f.indexed() && i < (1 << f.bpp); ++i) {
                info.colors[i] = RGBQUAD{BYTE(rng()), BYTE(rng()), BYTE(rng()), 0};
                table.push_back(info.colors[i]);
            }
            const Model m(f, table);
            Memory mem(f, kW, kH);
            // Fills padding bytes and unused bits too, so a reader that takes them for pixels
            // gives wrong colours.
            for (auto &b : mem.bytes)
                b = uint8_t(rng());
            // Pixel (x, y) of the picture, y from the top.
            auto picture = [&](int x, int y) {
                return m.rgb(mem.get(x, topDown ? y : kH - 1 - y) & f.rawMask());
            };
            // Larger than the picture, so an offset destination fits and the pixels around it can
            // be checked as well.
            DibSurface d(12, 10, 32);
            ASSERT_EQ(StretchDIBits(d.dc(), 1, 2, kW, kH, 0, 0, kW, kH, mem.bytes.data(),
                                    asInfo(info), DIB_RGB_COLORS, SRCCOPY),
                      kH);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    ASSERT_EQ(getRaw(d, x + 1, y + 2) & 0xFFFFFF, picture(x, y)) << x << "," << y;
            // A 4 x 3 part whose lower-left corner is (2, 1): picture rows
            // kH - 4 to kH - 2.
            BitBlt(d.dc(), 0, 0, 12, 10, nullptr, 0, 0, BLACKNESS);
            ASSERT_EQ(SetDIBitsToDevice(d.dc(), 5, 5, 4, 3, 2, 1, 0, kH, mem.bytes.data(),
                                        asInfo(info), DIB_RGB_COLORS),
                      kH);
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 12; ++x) {
                    // The 4 x 3 destination rectangle; everything outside it has to stay black.
                    const bool in = x >= 5 && x < 9 && y >= 5 && y < 8;
                    ASSERT_EQ(getRaw(d, x, y) & 0xFFFFFF,
                              in ? picture(x - 5 + 2, y - 5 + kH - 4) : 0)
                        << x << "," << y;
                }
            // Bottom-up bands: scan lines 2 to 4 (from the bottom) only.
            if (!topDown) {
                BitBlt(d.dc(), 0, 0, 12, 10, nullptr, 0, 0, BLACKNESS);
                // Skips two strides because memory row 0 is the bottom line. The pointer handed to
                // SetDIBitsToDevice belongs to the first line of the band, not to the start of the
                // whole DIB.
                const uint8_t *band = mem.bytes.data() + dibStride(kW, f.bpp) * 2;
                ASSERT_EQ(SetDIBitsToDevice(d.dc(), 0, 0, kW, kH, 0, 0, 2, 3, band, asInfo(info),
                                            DIB_RGB_COLORS),
                          3);
                for (int y = 0; y < kH; ++y)
                    for (int x = 0; x < kW; ++x) {
                        const bool in = y >= kH - 5 && y <= kH - 3;
                        ASSERT_EQ(getRaw(d, x, y) & 0xFFFFFF, in ? picture(x, y) : 0)
                            << "band " << x << "," << y;
                    }
            }
        }
    // Unreadable headers, missing bits and bad DCs paint nothing.
    DibSurface d(4, 4, 32);
    // All ones, so any pixel painted by one of the refused calls would stand out on the black
    // surface.
    std::vector<uint8_t> bits(64, 0xFF);
    DibInfo bad = header(k565, 4, 4);
    bad.colors[0] = RGBQUAD{0x1F, 0, 0, 0}; // red mask 0x1F: blue in the red place
    EXPECT_EQ(StretchDIBits(d.dc(), 0, 0, 4, 4, 0, 0, 4, 4, bits.data(), asInfo(bad),
                            DIB_RGB_COLORS, SRCCOPY),
              0);
    EXPECT_EQ(
        SetDIBitsToDevice(d.dc(), 0, 0, 4, 4, 0, 0, 0, 4, bits.data(), asInfo(bad), DIB_RGB_COLORS),
        0);
    DibInfo good = header(k32, 4, 4);
    EXPECT_EQ(StretchDIBits(d.dc(), 0, 0, 4, 4, 0, 0, 4, 4, nullptr, asInfo(good), DIB_RGB_COLORS,
                            SRCCOPY),
              0);
    EXPECT_EQ(StretchDIBits(nullptr, 0, 0, 4, 4, 0, 0, 4, 4, bits.data(), asInfo(good),
                            DIB_RGB_COLORS, SRCCOPY),
              0);
    EXPECT_EQ(SetDIBitsToDevice(d.dc(), 0, 0, 4, 4, 0, 0, 4, 1, bits.data(), asInfo(good),
                                DIB_RGB_COLORS),
              0); // no such scan line
    for (uint32_t v : pixels(d))
        ASSERT_EQ(v, 0u);
}

// ---- Raster operations -----------------------------------------------------------

using sgtest::naiveRop;

// The parameter is an index into kNew, so each format becomes a test of its own.
class FormatRops : public Formats, public ::testing::WithParamInterface<int> {};

// All 256 ROPs on the new depths, with a solid brush and a mono pattern
// brush, against the per-bit evaluator on raw values: BitBlt on the fast
// and the generic path, PatBlt for the ROPs without a source.
TEST_P(FormatRops, EveryRopMatchesThePerBitEvaluator) {
    const Format &f = kNew[GetParam()];
    // The 25 x 9 rectangle leaves a border on all sides of the destination and lies wholly inside
    // the source. It starts at an even column in one and an odd column in the other, so 4-bit
    // copies have to shift every row by a nibble.
    constexpr int kW = 29, kH = 11, kX = 2, kY = 1, kBw = 25, kBh = 9, kSx = 3, kSy = 2;
    for (unsigned rop = 0; rop < 256; ++rop)
        for (bool patterned : {false, true}) {
            const uint32_t seed = uint32_t(GetParam() * 100003 + int(rop) * 2 + patterned);
            SCOPED_TRACE(testing::Message()
                         << f.name << " rop 0x" << std::hex << rop << std::dec
                         << (patterned ? " pattern" : " solid") << " seed " << seed);
            std::mt19937 rng(seed);
            auto d = surface(f, kW, kH);
            auto s = surface(f, kW, kH);
            randomize(*d, f, rng);
            randomize(*s, f, rng);
            const Model m(f, d->dc());
            // Colours whose raw values are exact in the format.
            auto exact = [&](uint32_t raw) { return colorRef(m.rgb(raw)); };
            // The top bit is cleared where the format does not use it, so that each value survives
            // the way to a colour and back. Otherwise the evaluator would work with a brush value
            // the surface cannot produce.
            const uint32_t fore = rng() & f.rawMask() & (f.is565() ? 0xFFFF : 0x7FFF),
                           text = rng() & f.rawMask() & 0x7FFF, back = rng() & f.rawMask() & 0x7FFF;
            DibSurface monoPattern(8, 8, 1);
            std::vector<uint32_t> bits(64);
            for (int i = 0; i < 64; ++i) {
                // The pattern is also kept here, so the expected pixels are computed without
                // reading it back from the library.
                bits[size_t(i)] = rng() & 1;
                setRaw(monoPattern, i % 8, i / 8, bits[size_t(i)]);
            }
            HBRUSH brush = patterned ? CreatePatternBrush(monoPattern.bitmap())
                                     : CreateSolidBrush(exact(fore));
            const std::vector<uint32_t> dest = pixels(*d), source = pixels(*s);
            // Starts as a copy of the destination, so pixels outside the rectangle are expected
            // unchanged and a write past its edge fails the test.
            std::vector<uint32_t> want = dest;
            for (int y = kY; y < kY + kBh; ++y)
                for (int x = kX; x < kX + kBw; ++x) {
                    // The pattern is anchored at the surface's origin, not at the rectangle: the
                    // first pixel, (2, 1), uses bit 1 * 8 + 2 = 10. A set bit takes the background
                    // colour, a clear one the text colour.
                    const uint32_t p =
                        patterned ? (bits[size_t((y % 8) * 8 + x % 8)] ? back : text) : fore;
                    uint32_t &v = want[size_t(y * kW + x)];
                    // The source index follows the rectangle: destination (2, 1) reads source (3,
                    // 2), index 2 * 29 + 3 = 61.
                    v = naiveRop(rop, p, source[size_t((y - kY + kSy) * kW + x - kX + kSx)], v,
                                 f.bpp);
                }
            for (int run = 0; run < 3; ++run) { // fast, generic, PatBlt
                // Every run starts from the same pixels, since most ROPs combine with what is
                // already there.
                for (int y = 0; y < kH; ++y)
                    for (int x = 0; x < kW; ++x)
                        setRaw(*d, x, y, dest[size_t(y * kW + x)]);
                SetTextColor(d->dc(), exact(text));
                SetBkColor(d->dc(), exact(back));
                HGDIOBJ old = SelectObject(d->dc(), brush);
                sg_use_generic_paths(run == 1);
                // The index goes into bits 16 to 23, the place it has in the named ROP codes. The
                // low word is left zero, so the index alone has to select the operation.
                const DWORD code = DWORD(rop) << 16;
                const BOOL ok = run == 2
                                    ? PatBlt(d->dc(), kX, kY, kBw, kBh, code)
                                    : BitBlt(d->dc(), kX, kY, kBw, kBh, s->dc(), kSx, kSy, code);
                sg_use_generic_paths(FALSE);
                SelectObject(d->dc(), old);
                // Compares the truth-table entries with source 0 with those with source 1, which
                // lie two bits higher. PATCOPY's 0xF0 gives 0x3C ^ 0xF0 = 0xCC, and & 0x33 leaves
                // 0: no source. SRCCOPY's 0xCC leaves 0x33.
                const bool usesSource = (((rop >> 2) ^ rop) & 0x33) != 0;
                // PatBlt has no source to read, so for these ROPs it must fail and leave every
                // pixel alone.
                if (run == 2 && usesSource) {
                    EXPECT_FALSE(ok);
                    ASSERT_EQ(pixels(*d), dest);
                    continue;
                }
                EXPECT_TRUE(ok);
                std::vector<uint32_t> got = pixels(*d);
                if (f.bpp == 16 && !f.is565()) // the unused top bit of 5-5-5 is not compared
                    for (size_t i = 0; i < got.size(); ++i)
                        ASSERT_EQ(got[i] & 0x7FFF, want[i] & 0x7FFF)
                            << "run " << run << " at " << i % kW << "," << i / kW;
                else
                    for (size_t i = 0; i < got.size(); ++i)
                        ASSERT_EQ(got[i], want[i])
                            << "run " << run << " at " << i % kW << "," << i / kW;
            }
            DeleteObject(brush);
        }
}

// The range ends before 4 and has to match the number of entries in kNew.
INSTANTIATE_TEST_SUITE_P(Core, FormatRops, ::testing::Range(0, 4),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string("bpp") + kNew[info.param].name;
                         });

// Between formats the fast paths convert rows at a time and the generic path
// pixel by pixel: every ROP with a colour pattern brush, every pair of
// formats with a new depth on one side, a quarter of the source in the
// source DC's background colour for the mono rule.
TEST_F(Formats, CrossFormatFastPathsMatchTheGenericPath) {
    constexpr int kW = 31, kH = 9;
    int pair = 0;
    for (const Format &from : kAll)
        for (const Format &to : kAll) {
            if (!isNew(from) && !isNew(to))
                continue;
            ++pair;
            // The step is 1, 2 or 3 depending on the pair, which bounds the run time: the third
            // pair takes all 256 ROPs, the first every second one and the second every third.
            for (unsigned rop = 0; rop < 256; rop += (pair % 3) + 1) {
                const uint32_t seed = uint32_t(pair * 1009 + int(rop));
                SCOPED_TRACE(testing::Message() << from.name << " -> " << to.name << " rop 0x"
                                                << std::hex << rop << std::dec << " seed " << seed);
                std::mt19937 rng(seed);
                auto s = surface(from, kW, kH);
                randomize(*s, from, rng);
                const Model sm(from, s->dc());
                const uint32_t keyRaw = rng() & from.rawMask();
                for (int y = 0; y < kH; ++y)
                    for (int x = 0; x < kW; ++x)
                        if ((rng() & 3) == 0)
                            setRaw(*s, x, y, keyRaw);
                // When the destination is mono, the pixels holding the key become 1. The colour is
                // the widened form of keyRaw, so narrowing it to the source's format finds them
                // again.
                SetBkColor(s->dc(), colorRef(sm.rgb(keyRaw)));
                // Five by three pixels, so the pattern's repeat does not line up with bytes or
                // with powers of two.
                auto pattern = surface(k4, 5, 3);
                randomize(*pattern, k4, rng);
                // Odd ROP codes get a solid brush, even ones the pattern.
                HBRUSH brush = (rop & 1) ? CreateSolidBrush(COLORREF(rng() & 0xFFFFFF))
                                         : CreatePatternBrush(pattern->bitmap());
                std::vector<uint32_t> results[2];
                auto d = surface(to, kW, kH);
                randomize(*d, to, rng);
                const std::vector<uint32_t> dest = pixels(*d);
                for (int generic = 0; generic < 2; ++generic) {
                    for (int y = 0; y < kH; ++y)
                        for (int x = 0; x < kW; ++x)
                            setRaw(*d, x, y, dest[size_t(y * kW + x)]);
                    // Set on the destination because a mono source takes its two colours from
                    // there.
                    SetTextColor(d->dc(), RGB(200, 30, 60));
                    SetBkColor(d->dc(), RGB(40, 250, 90));
                    // A negative origin makes the pattern start in the middle of a tile, which the
                    // row-wise and the per-pixel path must work out alike.
                    SetBrushOrgEx(d->dc(), 2, -7, nullptr);
                    HGDIOBJ old = SelectObject(d->dc(), brush);
                    sg_use_generic_paths(generic);
                    EXPECT_TRUE(
                        BitBlt(d->dc(), 1, 2, kW - 3, kH - 2, s->dc(), 2, 0, DWORD(rop) << 16));
                    sg_use_generic_paths(FALSE);
                    SelectObject(d->dc(), old);
                    results[generic] = pixels(*d);
                }
                DeleteObject(brush);
                // Compares the whole surface by raw value, so the border and the unused bits have
                // to agree as well.
                ASSERT_EQ(results[0], results[1]);
            }
        }
}

// ---- Stretching, blending, drawing -------------------------------------------------

TEST_F(Formats, StretchBltFastPathsMatchTheGenericPathOnTheNewDepths) {
    for (const Format &from : kAll)
        for (const Format &to : kNew)
            for (int mode : {BLACKONWHITE, WHITEONBLACK, COLORONCOLOR, HALFTONE}) {
                const uint32_t seed = uint32_t(from.bpp * 17 + to.bpp + mode * 1000) +
                                      (from.is565() ? 7u : 0u) + (to.is565() ? 9u : 0u);
                SCOPED_TRACE(testing::Message() << from.name << " -> " << to.name << " mode "
                                                << mode << " seed " << seed);
                std::mt19937 rng(seed);
                auto s = surface(from, 23, 17);
                randomize(*s, from, rng);
                std::vector<uint32_t> results[2];
                for (int generic = 0; generic < 2; ++generic) {
                    // Each pass gets a fresh surface filled from a generator of the same seed, so
                    // both start from identical pixels. Separate from rng, it also leaves the
                    // source's draws alone.
                    auto d = surface(to, 30, 20);
                    std::mt19937 fill(seed + 1);
                    randomize(*d, to, fill);
                    SetStretchBltMode(d->dc(), mode);
                    sg_use_generic_paths(generic);
                    // Shrinks 23 x 17 to 11 x 7, where the stretch mode decides how dropped rows
                    // and columns count.
                    EXPECT_TRUE(StretchBlt(d->dc(), 1, 2, 11, 7, s->dc(), 0, 0, 23, 17, SRCCOPY));
                    // Negative extents mirror the picture both ways while it grows from 9 x 5 to
                    // 17 x 9.
                    EXPECT_TRUE(StretchBlt(d->dc(), 29, 19, -17, -9, s->dc(), 3, 2, 9, 5, SRCCOPY));
                    sg_use_generic_paths(FALSE);
                    results[generic] = pixels(*d);
                }
                ASSERT_EQ(results[0], results[1]);
            }
}

TEST_F(Formats, ConstantAlphaBlendsIntoSixteenBitsPerChannel) {
    for (const Format &f : {k555, k565}) {
        for (int alpha : {1, 77, 128, 255}) {
            SCOPED_TRACE(testing::Message() << f.name << " alpha " << alpha);
            std::mt19937 rng(static_cast<uint32_t>(alpha));
            auto d = surface(f, 16, 8);
            randomize(*d, f, rng);
            DibSurface s(16, 8, 32);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 16; ++x)
                    setRaw(s, x, y, rng() & 0xFFFFFF);
            const Model m(f, d->dc());
            const std::vector<uint32_t> before = pixels(*d);
            BLENDFUNCTION bf{AC_SRC_OVER, 0, BYTE(alpha), 0};
            ASSERT_TRUE(AlphaBlend(d->dc(), 0, 0, 16, 8, s.dc(), 0, 0, 16, 8, bf));
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 16; ++x) {
                    // The destination is widened to 8 bits per channel before blending, and only
                    // the result is narrowed. Blending the 5- and 6-bit values directly would
                    // round differently.
                    const uint32_t sv = getRaw(s, x, y), dv = m.rgb(before[size_t(y * 16 + x)]);
                    uint32_t blended = 0;
                    for (int shift = 0; shift < 24; shift += 8) {
                        const uint32_t t = ((sv >> shift) & 255) * uint32_t(alpha) +
                                           ((dv >> shift) & 255) * uint32_t(255 - alpha);
                        // Adding 127 rounds to the nearest value. With alpha 128, source 200 over
                        // 100 gives 25600 + 12700 = 38300, and (38300 + 127) / 255 = 150.
                        blended |= ((t + 127) / 255) << shift;
                    }
                    ASSERT_EQ(getRaw(*d, x, y) & (f.is565() ? 0xFFFF : 0x7FFF), m.raw(blended))
                        << x << "," << y;
                }
        }
    }
    // Per-pixel alpha needs a 32-bit source.
    DibSurface d(4, 4, 32), s(4, 4, 16);
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    EXPECT_FALSE(AlphaBlend(d.dc(), 0, 0, 4, 4, s.dc(), 0, 0, 4, 4, bf));
}

// Text, lines, shapes and regions paint the same pixels whatever the format:
// drawn on a 32-bit surface and on each new depth with colours exact in the
// format, every pixel of the new depth is the 32-bit one in that format.
TEST_F(Formats, DrawingPaintsTheSamePixelsOnEveryDepth) {
    constexpr int kW = 90, kH = 40;
    // Draws one fixed scene, and restores each object it selected before deleting its own. Running
    // it on both surfaces leaves the pixel format as the one difference between them.
    auto draw = [](HDC dc, COLORREF ink, COLORREF paper, COLORREF fill) {
        HBRUSH bg = CreateSolidBrush(paper);
        HGDIOBJ was = SelectObject(dc, bg);
        PatBlt(dc, 0, 0, kW, kH, PATCOPY);
        SelectObject(dc, was);
        DeleteObject(bg);
        SetTextColor(dc, ink);
        SetBkColor(dc, fill);
        // Makes text cells, the gaps of the dotted pen and those of the hatch take the background
        // colour, so these pixels are compared too.
        SetBkMode(dc, OPAQUE);
        const WCHAR text[] = {'G', 'r', 'e', 'y', ' ', '4', '/', '1', '6'};
        // The array has no terminating zero, so the length of 9 must be kept in step with it.
        ExtTextOutW(dc, 3, 2, 0, nullptr, text, 9, nullptr);
        HPEN pen = CreatePen(PS_DOT, 1, ink);
        HBRUSH brush = CreateHatchBrush(HS_DIAGCROSS, fill);
        HGDIOBJ op = SelectObject(dc, pen), ob = SelectObject(dc, brush);
        Ellipse(dc, 50, 5, 85, 35);
        MoveToEx(dc, 2, 38, nullptr);
        LineTo(dc, 88, 20);
        SelectObject(dc, op);
        SelectObject(dc, ob);
        DeleteObject(pen);
        DeleteObject(brush);
        HRGN region = CreateEllipticRgn(10, 20, 40, 38);
        HBRUSH solid = CreateSolidBrush(fill);
        FrameRgn(dc, region, solid, 2, 1);
        DeleteObject(solid);
        DeleteObject(region);
    };
    for (const Format &f : kNew) {
        SCOPED_TRACE(f.name);
        auto s = surface(f, kW, kH);
        const Model m(f, s->dc());
        // The three colours are widened from raw values, so both surfaces can hold them exactly.
        // The 16-bit values all have a clear top bit and therefore serve 5-5-5 as well as 5-6-5.
        const COLORREF ink = colorRef(m.rgb(f.bpp == 4 ? 2 : 0x1234 & 0x7FFF)),
                       paper = colorRef(m.rgb(f.bpp == 4 ? 13 : 0x7BDE)),
                       fill = colorRef(m.rgb(f.bpp == 4 ? 9 : 0x03E0));
        DibSurface wide(kW, kH, 32);
        draw(wide.dc(), ink, paper, fill);
        draw(s->dc(), ink, paper, fill);
        int inked = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const uint32_t w = getRaw(wide, x, y) & 0xFFFFFF;
                // Counted on the 32-bit surface. Two blank surfaces would agree with each other,
                // so the minimum checked at the end makes sure that something was drawn.
                inked += colorRef(w) == ink;
                ASSERT_EQ(getRaw(*s, x, y) & (f.is565() || f.bpp == 4 ? 0xFFFF : 0x7FFF), m.raw(w))
                    << x << "," << y;
            }
        EXPECT_GT(inked, 40); // text and lines were drawn
    }
}

} // namespace
