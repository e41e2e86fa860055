// AlphaBlend against the per-channel formula, and the built-in modules that
// hand it out (LoadLibraryW / GetProcAddress / FreeLibrary).
#include "softgdi_test_support.h"

using namespace sgtest;

namespace {

// a * b / 255 rounded to nearest.
uint32_t mul(uint32_t a, uint32_t b) {
    // Adding half the divisor in integers makes the division round instead of truncate: mul(1,
    // 128) is 511 / 510 = 1, mul(1, 127) is 509 / 510 = 0. An exact half cannot occur, since 255
    // is odd.
    return (a * b * 2 + 255) / 510;
}

// Channel 0 is the low byte (blue) and 3 the high byte (alpha), so channel(0x00123456, 1) is 0x34.
uint32_t channel(uint32_t v, int i) {
    return (v >> (8 * i)) & 0xFF;
}

// The alpha format is 0, so the source's own alpha byte does not weight the blend; it is mixed
// like any other channel.
BLENDFUNCTION constantAlpha(BYTE a) {
    return BLENDFUNCTION{AC_SRC_OVER, 0, a, 0};
}

void fillRandom(Canvas &c, std::mt19937 &rng, bool premultiplied = false) {
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            uint32_t v = uint32_t(rng());
            if (premultiplied) {
                // The division truncates, so no colour channel ends up above its alpha: alpha 128
                // and channel 200 give 25600 / 255 = 100.
                const uint32_t a = v >> 24;
                v = (a << 24) | (channel(v, 2) * a / 255) << 16 | (channel(v, 1) * a / 255) << 8 |
                    channel(v, 0) * a / 255;
            }
            c.setRaw(x, y, v);
        }
}

class Blend : public SoftgdiTest {};

// Constant alpha: d' = (s A + d (255 - A)) / 255 rounded once to nearest,
// halves down, per channel (alpha too on 32 bits; sources without alpha
// count as opaque), for top-down and bottom-up DIBs and the generic paths.
// (Rounding the two products separately is off by one in a share of pixels:
// alpha 128 in every pixel whose channels differ in parity.)
TEST_F(Blend, ConstantAlphaFollowsTheFormula) {
    struct Case {
        int srcBpp, dstBpp;
        bool bottomUp, generic;
    } cases[] = {{32, 32, false, false}, {32, 32, true, false}, {32, 32, false, true},
                 {24, 24, false, false}, {24, 24, true, true},  {24, 32, false, false},
                 {32, 24, false, false}};
    for (const Case &c : cases) {
        for (int alpha : {0, 128, 255, 77}) {
            // The seed leaves out row order and path, so cases with the same depths blend
            // identical pixels at a given alpha, and a difference between them comes from the path
            // or the row order.
            std::mt19937 rng{unsigned(alpha * 31 + c.srcBpp + c.dstBpp)};
            Canvas src(23, 9, c.srcBpp, {.fill = 0, .bottomUp = c.bottomUp}),
                dst(23, 9, c.dstBpp, {.fill = 0, .bottomUp = c.bottomUp});
            // Both fills draw from one generator, so the destination continues the sequence
            // instead of repeating the source's pixels.
            fillRandom(src, rng);
            fillRandom(dst, rng);
            std::vector<uint32_t> before;
            // AlphaBlend overwrites the destination, so its old pixels are kept here row by row;
            // the check below finds them again at y * 23 + x.
            for (int y = 0; y < 9; ++y)
                for (int x = 0; x < 23; ++x)
                    before.push_back(dst.raw(x, y));
            // The switch takes no DC, so it must be put back before other calls run. EXPECT_TRUE
            // does not leave the test on failure, so the reset is reached before any ASSERT_EQ
            // below can return.
            sg_use_generic_paths(c.generic);
            EXPECT_TRUE(AlphaBlend(dst.dc(), 0, 0, 23, 9, src.dc(), 0, 0, 23, 9,
                                   constantAlpha(BYTE(alpha))));
            sg_use_generic_paths(FALSE);
            // For a 24-bit destination the expected value keeps a zero top byte, so raw() has to
            // report one as well.
            const int channels = c.dstBpp == 32 ? 4 : 3;
            for (int y = 0; y < 9; ++y)
                for (int x = 0; x < 23; ++x) {
                    uint32_t s = src.raw(x, y), d = before[size_t(y * 23 + x)];
                    // This matters for 24 to 32 bits, where the result's alpha is checked: at
                    // alpha 77 over a destination alpha of 0 it must be (255 * 77 + 127) / 255 =
                    // 77.
                    if (c.srcBpp != 32)
                        s |= 0xFF000000u;
                    uint32_t want = 0;
                    // Both products are summed before the one division. With s = 2, d = 1 and
                    // alpha 128 that is (256 + 127 + 127) / 255 = 2, where products rounded
                    // separately would give 1 + 0. The sum is at most 255 * 255 + 127, which
                    // divides to 255, so no channel carries into the next.
                    for (int i = 0; i < channels; ++i)
                        want |= ((channel(s, i) * uint32_t(alpha) +
                                  channel(d, i) * (255 - uint32_t(alpha)) + 127) /
                                 255)
                                << (8 * i);
                    ASSERT_EQ(dst.raw(x, y), want)
                        << "(" << x << ", " << y << ") alpha " << alpha << " " << c.srcBpp << "->"
                        << c.dstBpp << (c.bottomUp ? " bottom-up" : "");
                }
        }
    }
}

// Per-pixel alpha (premultiplied source): s' = mul(s, A), d' = s' + mul(d,
// 255 - s'.alpha), saturated.
TEST_F(Blend, PerPixelAlphaFollowsTheFormula) {
    // Sources that are not premultiplied may have channels above their alpha; these are the pixels
    // that can push a sum past 255 and need the saturation.
    for (bool premultiplied : {true, false}) {
        for (int alpha : {255, 128, 0}) {
            for (bool bottomUp : {false, true}) {
                std::mt19937 rng{unsigned(alpha + premultiplied * 1000 + bottomUp)};
                Canvas src(17, 11, 32, {.fill = 0, .bottomUp = bottomUp}),
                    dst(17, 11, 32, {.fill = 0, .bottomUp = bottomUp});
                fillRandom(src, rng, premultiplied);
                fillRandom(dst, rng);
                std::vector<uint32_t> before;
                for (int y = 0; y < 11; ++y)
                    for (int x = 0; x < 17; ++x)
                        before.push_back(dst.raw(x, y));
                BLENDFUNCTION bf{AC_SRC_OVER, 0, BYTE(alpha), AC_SRC_ALPHA};
                EXPECT_TRUE(AlphaBlend(dst.dc(), 0, 0, 17, 11, src.dc(), 0, 0, 17, 11, bf));
                for (int y = 0; y < 11; ++y)
                    for (int x = 0; x < 17; ++x) {
                        const uint32_t s = src.raw(x, y), d = before[size_t(y * 17 + x)];
                        // The constant alpha scales the source's alpha too, and the destination is
                        // weighted by what remains: 128 scaled by 128 gives 64, leaving 191 for
                        // the destination. With a constant alpha of 0, sa is 0 and the destination
                        // must come out unchanged.
                        const uint32_t sa = mul(s >> 24, uint32_t(alpha));
                        uint32_t want = 0;
                        // Without the clamp a sum above 255 would spill into the next channel's
                        // byte of the expected value.
                        for (int i = 0; i < 4; ++i)
                            want |= std::min<uint32_t>(255, mul(channel(s, i), uint32_t(alpha)) +
                                                                mul(channel(d, i), 255 - sa))
                                    << (8 * i);
                        ASSERT_EQ(dst.raw(x, y), want) << "(" << x << ", " << y << ")";
                    }
            }
        }
    }
}

// Different sizes stretch: each destination pixel shows the source pixel
// under its centre. Indexed destinations take the nearest table colour.
TEST_F(Blend, StretchesAndMapsToIndexedSurfaces) {
    Canvas src(5, 3, 32, {.fill = kWhite});
    // Each source pixel gets a value of its own (red tells the column, green the row, at most 200
    // each), so a wrong pick in either direction shows up.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            src.setRaw(x, y, uint32_t(0xFF000000u | (x * 50) << 16 | (y * 100) << 8 | 7));
    // One size enlarges, one shrinks and one keeps the source's size. The largest, drawn at (1,
    // 1), ends exactly at the last column and row of the 12x8 destination.
    for (SIZE size : {SIZE{11, 7}, SIZE{3, 2}, SIZE{5, 3}}) {
        Canvas dst(12, 8, 32, {.fill = RGB(0, 0, 0)});
        EXPECT_TRUE(
            AlphaBlend(dst.dc(), 1, 1, size.cx, size.cy, src.dc(), 0, 0, 5, 3, constantAlpha(255)));
        for (int y = 0; y < size.cy; ++y)
            for (int x = 0; x < size.cx; ++x) {
                // This is (x + 0.5) * 5 / width in integers, with both sides doubled. For width 3
                // the columns are 5 / 6 = 0, 15 / 6 = 2 and 25 / 6 = 4; for height 2 the rows are
                // 0 and 2.
                const int sx = (2 * x + 1) * 5 / (2 * size.cx),
                          sy = (2 * y + 1) * 3 / (2 * size.cy);
                EXPECT_EQ(dst.raw(x + 1, y + 1), src.raw(sx, sy)) << x << ", " << y;
            }
        EXPECT_EQ(dst.raw(0, 0), 0u);
    }
    // RGBQUAD lists blue first, so entry 2 is red. Entry 3 is exactly the 128 grey that white at
    // alpha 128 over black produces.
    const std::vector<RGBQUAD> table = {
        {0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 255, 0}, {128, 128, 128, 0}};
    Canvas indexed(4, 4, 8, {.fill = RGB(0, 0, 0), .table = table}),
        white(4, 4, 32, {.fill = RGB(255, 255, 255)});
    EXPECT_TRUE(AlphaBlend(indexed.dc(), 0, 0, 4, 4, white.dc(), 0, 0, 4, 4, constantAlpha(128)));
    EXPECT_EQ(indexed.raw(2, 2), 3u) << "half white on black is the grey entry";
    // White at alpha 200 over black is grey 200, 55 away from white but 200 from black, so the
    // pixel must become the white entry. The blend also stretches 4 columns to 8.
    Canvas mono(8, 2, 1, {.fill = RGB(0, 0, 0)});
    EXPECT_TRUE(AlphaBlend(mono.dc(), 0, 0, 8, 2, white.dc(), 0, 0, 4, 2, constantAlpha(200)));
    EXPECT_EQ(mono.raw(5, 1), 1u);
}

// Failures leave the destination as it was.
TEST_F(Blend, FailureCases) {
    Canvas src(10, 10, 32, {.fill = RGB(1, 2, 3)}), dst(10, 10, 32, {.fill = RGB(200, 100, 50)}),
        src24(10, 10, 24, {.fill = kWhite});
    // A handle that did name a DC but no longer does, unlike the made-up value in the garbage row.
    HDC stale = CreateCompatibleDC(nullptr);
    DeleteDC(stale);
    // The rectangles are destination first, then source. A source rectangle must lie wholly inside
    // its surface: starting at 6 with width 5 reaches 11 of 10 columns. In the huge row, left plus
    // width does not fit an int. The last two rows are no failures: an empty or wholly outside
    // destination succeeds with nothing to paint.
    struct Case {
        const char *name;
        HDC dest, source;
        int x, y, w, h, sx, sy, sw, sh;
        BLENDFUNCTION bf;
        BOOL result;
    } cases[] = {
        {"negative width", dst.dc(), src.dc(), 0, 0, -5, 5, 0, 0, 5, 5, constantAlpha(128), FALSE},
        {"negative height", dst.dc(), src.dc(), 0, 0, 5, -5, 0, 0, 5, 5, constantAlpha(128), FALSE},
        {"negative source width", dst.dc(), src.dc(), 0, 0, 5, 5, 5, 0, -5, 5, constantAlpha(128),
         FALSE},
        {"source left of the surface", dst.dc(), src.dc(), 0, 0, 5, 5, -1, 0, 5, 5,
         constantAlpha(128), FALSE},
        {"source past the right", dst.dc(), src.dc(), 0, 0, 5, 5, 6, 0, 5, 5, constantAlpha(128),
         FALSE},
        {"source past the bottom", dst.dc(), src.dc(), 0, 0, 5, 5, 0, 6, 5, 5, constantAlpha(128),
         FALSE},
        {"huge source", dst.dc(), src.dc(), 0, 0, 5, 5, INT_MAX, 0, INT_MAX, 5, constantAlpha(128),
         FALSE},
        {"blend op", dst.dc(), src.dc(), 0, 0, 5, 5, 0, 0, 5, 5, BLENDFUNCTION{1, 0, 128, 0},
         FALSE},
        {"blend flags", dst.dc(), src.dc(), 0, 0, 5, 5, 0, 0, 5, 5, BLENDFUNCTION{0, 1, 128, 0},
         FALSE},
        {"alpha format", dst.dc(), src.dc(), 0, 0, 5, 5, 0, 0, 5, 5, BLENDFUNCTION{0, 0, 128, 2},
         FALSE},
        {"per-pixel alpha from 24 bits", dst.dc(), src24.dc(), 0, 0, 5, 5, 0, 0, 5, 5,
         BLENDFUNCTION{0, 0, 128, AC_SRC_ALPHA}, FALSE},
        {"null destination", nullptr, src.dc(), 0, 0, 5, 5, 0, 0, 5, 5, constantAlpha(128), FALSE},
        {"stale source", dst.dc(), stale, 0, 0, 5, 5, 0, 0, 5, 5, constantAlpha(128), FALSE},
        {"garbage source", dst.dc(), reinterpret_cast<HDC>(0x1234), 0, 0, 5, 5, 0, 0, 5, 5,
         constantAlpha(128), FALSE},
        {"empty", dst.dc(), src.dc(), 0, 0, 0, 5, 0, 0, 5, 5, constantAlpha(128), TRUE},
        {"destination far outside", dst.dc(), src.dc(), INT_MIN, INT_MAX, 5, 5, 0, 0, 5, 5,
         constantAlpha(128), TRUE},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(AlphaBlend(c.dest, c.x, c.y, c.w, c.h, c.source, c.sx, c.sy, c.sw, c.sh, c.bf),
                  c.result)
            << c.name;
        // This holds for the rows expecting TRUE as well, as they have no visible pixel to change.
        EXPECT_EQ(dst.painted().count(), 0) << c.name;
    }
}

// Only the clip region changes; a blend within one surface reads the source
// as it was before the blend.
TEST_F(Blend, ClipsAndOverlaps) {
    Canvas src(30, 20, 32, {.fill = RGB(255, 255, 255)}), dst(30, 20, 32, {.fill = RGB(0, 0, 0)});
    HRGN clip = CreateEllipticRgn(3, 3, 27, 17);
    SelectClipRgn(dst.dc(), clip);
    // Opaque white over black changes every pixel it reaches, so the painted pixels can be
    // compared directly with the clip's mask.
    EXPECT_TRUE(AlphaBlend(dst.dc(), 0, 0, 30, 20, src.dc(), 0, 0, 30, 20, constantAlpha(255)));
    EXPECT_EQ(dst.painted().firstDifference(regionMask(clip, 30, 20)), "");
    // The DC keeps its own copy of the clip, so deleting the region would not lift it; selecting
    // null does.
    SelectClipRgn(dst.dc(), nullptr);
    DeleteObject(clip);

    Canvas self(40, 10, 32, {.fill = kWhite});
    // Column x holds x * 6, at most 234, so a value tells which column it came from.
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 10; ++y)
            self.setRaw(x, y, uint32_t(x * 6));
    // The destination lies 5 columns right of the source. A plain left-to-right copy would read
    // column 5 after overwriting it, leaving 0 in column 10 instead of the expected 30.
    EXPECT_TRUE(AlphaBlend(self.dc(), 5, 0, 30, 10, self.dc(), 0, 0, 30, 10, constantAlpha(255)));
    for (int x = 5; x < 35; ++x)
        EXPECT_EQ(self.raw(x, 4), uint32_t((x - 5) * 6)) << x;
}

class Modules : public SoftgdiTest {};

// Any spelling of MSIMG32.DLL loads the one module, counted once while
// loaded; each load needs its FreeLibrary.
TEST_F(Modules, LoadByNameAndCount) {
    // Counts are compared with this starting value, so the test does not depend on modules that
    // are already live.
    const long before = sg_live_objects(SG_KIND_MODULE);
    const LPCWSTR names[] = {u"MSIMG32.DLL", u"msimg32.dll", u"msimg32",
                             u"C:\\Windows\\System32\\MsImg32.Dll", u"./lib/msimg32.dll"};
    std::vector<HMODULE> loaded;
    for (LPCWSTR name : names) {
        HMODULE m = LoadLibraryW(name);
        ASSERT_NE(m, nullptr);
        if (!loaded.empty()) {
            EXPECT_EQ(m, loaded.front());
        }
        // The same handle is stored once per load, so that the loop at the end makes exactly one
        // FreeLibrary call for each.
        loaded.push_back(m);
        EXPECT_EQ(sg_live_objects(SG_KIND_MODULE), before + 1);
    }
    FARPROC proc = GetProcAddress(loaded.front(), "AlphaBlend");
    ASSERT_NE(proc, nullptr);
    using AlphaBlendFn =
        BOOL(WINAPI *)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);
    // The cast goes through void (*)(), the function type GCC's cast warning accepts as an
    // intermediate step between unrelated signatures.
    auto blend = reinterpret_cast<AlphaBlendFn>(reinterpret_cast<void (*)()>(proc));
    EXPECT_EQ(blend, &AlphaBlend);
    Canvas src(4, 4, 32, {.fill = RGB(255, 255, 255)}), dst(4, 4, 32, {.fill = RGB(0, 0, 0)});
    EXPECT_TRUE(blend(dst.dc(), 0, 0, 4, 4, src.dc(), 0, 0, 4, 4, constantAlpha(255)));
    EXPECT_EQ(dst.color(1, 1), RGB(255, 255, 255));
    // Export names are case-sensitive. The last entry is a small integer in place of a pointer,
    // the way an ordinal is passed, so it must not be read as a string.
    for (LPCSTR bad : {"alphablend", "TransparentBlt", "", static_cast<const char *>(nullptr),
                       reinterpret_cast<const char *>(uintptr_t(1))}) {
        // Clearing the error first shows that the 127 was set by this very lookup.
        SetLastError(0);
        EXPECT_EQ(GetProcAddress(loaded.front(), bad), nullptr);
        EXPECT_EQ(GetLastError(), 127u);
    }
    // The count is checked before each release, so the module must still be live when only one
    // load is left; only the last FreeLibrary may drop it.
    for (size_t i = 0; i < loaded.size(); ++i) {
        EXPECT_EQ(sg_live_objects(SG_KIND_MODULE), before + 1);
        EXPECT_TRUE(FreeLibrary(loaded[i]));
    }
    EXPECT_EQ(sg_live_objects(SG_KIND_MODULE), before);
    EXPECT_FALSE(FreeLibrary(loaded.front())) << "stale handle";
    EXPECT_EQ(GetLastError(), 6u);
    EXPECT_EQ(GetProcAddress(loaded.front(), "AlphaBlend"), nullptr);
}

TEST_F(Modules, UnknownNamesAndInjectedFailure) {
    // A trailing dot means "no extension": "msimg32." names a file MSIMG32.
    for (LPCWSTR name :
         {u"GDI32.DLL", u"msimg32.dll.bak", u"msimg3", u"", u"msimg32\\", u"MsImg32."}) {
        SetLastError(0);
        EXPECT_EQ(LoadLibraryW(name), nullptr);
        EXPECT_EQ(GetLastError(), 126u);
    }
    EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
    // This load stays open through the loop, so the injected failures are met with the module
    // already loaded: even then a new load must be refused while the old handle goes on working.
    HMODULE held = LoadLibraryW(u"msimg32.dll");
    ASSERT_NE(held, nullptr);
    // The injection is tried by name and with null, which must affect this module too. The casts
    // give both list entries one type, which the range-for needs.
    for (LPCWSTR which : {static_cast<LPCWSTR>(u"MSIMG32"), static_cast<LPCWSTR>(nullptr)}) {
        sg_fail_module_load(which, TRUE);
        SetLastError(0);
        EXPECT_EQ(LoadLibraryW(u"MSIMG32.DLL"), nullptr);
        EXPECT_EQ(GetLastError(), 126u);
        EXPECT_NE(GetProcAddress(held, "AlphaBlend"), nullptr) << "a loaded module stays usable";
        sg_fail_module_load(which, FALSE);
        // Once the injection is off, loading returns the held handle again. It counts as a load of
        // its own, so it is freed here and held keeps its own reference.
        HMODULE again = LoadLibraryW(u"MSIMG32.DLL");
        EXPECT_EQ(again, held);
        FreeLibrary(again);
    }
    EXPECT_TRUE(FreeLibrary(held));
    EXPECT_FALSE(FreeLibrary(nullptr));
    EXPECT_EQ(GetProcAddress(nullptr, "AlphaBlend"), nullptr);
    // A valid handle of another kind, a stock pen, must be refused as a module.
    EXPECT_EQ(GetProcAddress(reinterpret_cast<HMODULE>(stock(BLACK_PEN)), "AlphaBlend"), nullptr);
}

TEST_F(Modules, InjectedLookupFailure) {
    HMODULE held = LoadLibraryW(u"MSIMG32.DLL");
    ASSERT_NE(held, nullptr);
    // Lookup failures are separate from load failures: while one is injected, by name or with
    // null, LoadLibraryW still succeeds, and the export is found again as soon as it is switched
    // off.
    for (LPCSTR which : {static_cast<LPCSTR>("AlphaBlend"), static_cast<LPCSTR>(nullptr)}) {
        sg_fail_proc_lookup(which, TRUE);
        SetLastError(0);
        EXPECT_EQ(GetProcAddress(held, "AlphaBlend"), nullptr);
        EXPECT_EQ(GetLastError(), 127u);
        HMODULE again = LoadLibraryW(u"MSIMG32.DLL");
        EXPECT_EQ(again, held) << "the module still loads";
        FreeLibrary(again);
        sg_fail_proc_lookup(which, FALSE);
        EXPECT_NE(GetProcAddress(held, "AlphaBlend"), nullptr);
    }
    sg_fail_proc_lookup("TransparentBlt", TRUE); // another name leaves AlphaBlend alone
    EXPECT_NE(GetProcAddress(held, "AlphaBlend"), nullptr);
    sg_fail_proc_lookup(nullptr, FALSE);
    EXPECT_TRUE(FreeLibrary(held));
}

} // namespace
