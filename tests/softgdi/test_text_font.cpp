// Fonts: creation, GetObjectW, face mapping, sizes, metrics, stock fonts and
// the glyph cache under threads.
#include "softgdi_test_support.h"

#include <climits>
#include <thread>

using namespace sgtest;

namespace {

using FontTest = SoftgdiTest;

// Round trip through both creation calls. The comparison is bytewise over the whole LOGFONTW, so
// every field and all the characters of lfFaceName, including those after the terminator, must
// come back exactly as they went in.
TEST_F(FontTest, GetObjectReturnsTheLogfontItWasMadeFrom) {
    LOGFONTW lf = logfont(-17, u"DejaVu Serif", 450, FW_BOLD, true);
    lf.lfWidth = 9;
    lf.lfUnderline = 1;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = NONANTIALIASED_QUALITY;
    HFONT font = CreateFontIndirectW(&lf);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(GetObjectType(font), DWORD(OBJ_FONT));
    // With no buffer the call only reports how many bytes a full copy needs.
    EXPECT_EQ(GetObjectW(font, 0, nullptr), int(sizeof(LOGFONTW)));
    LOGFONTW back{};
    ASSERT_EQ(GetObjectW(font, sizeof back, &back), int(sizeof(LOGFONTW)));
    EXPECT_EQ(std::memcmp(&back, &lf, sizeof lf), 0);

    // The escapement 450 is passed twice because CreateFontW takes escapement and orientation
    // separately, and the memcmp below covers both fields. The first 450 comes from the
    // lfEscapement argument, the second has to equal lfOrientation in lf.
    HFONT same = CreateFontW(-17, 9, 450, 450, FW_BOLD, TRUE, TRUE, FALSE, DEFAULT_CHARSET, 0, 0,
                             NONANTIALIASED_QUALITY, 0, u"DejaVu Serif");
    ASSERT_NE(same, nullptr);
    ASSERT_EQ(GetObjectW(same, sizeof back, &back), int(sizeof(LOGFONTW)));
    EXPECT_EQ(std::memcmp(&back, &lf, sizeof lf), 0);
    DeleteObject(same);
    DeleteObject(font);
}

// lfHeight < 0 asks for the em (character height), > 0 for the cell
// (ascent + descent), 0 for the default cell of 16 pixels.
TEST_F(FontTest, HeightSelectsEmOrCell) {
    struct Case {
        int lfHeight;
        int cell; // expected tmHeight, or 0 when only the em is known
        int em;   // expected tmHeight - tmInternalLeading, or 0
    } cases[] = {{-8, 0, 8},  {-13, 0, 13}, {-20, 0, 20}, {-64, 0, 64},
                 {10, 10, 0}, {16, 16, 0},  {33, 33, 0},  {0, 16, 0}};
    Canvas canvas(8, 8, 32, {.fill = kWhite});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lfHeight);
        Selected font(canvas.dc(), logfont(c.lfHeight));
        TEXTMETRICW tm = metricsOf(canvas.dc());
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        EXPECT_GT(tm.tmDescent, 0);
        EXPECT_GT(tm.tmInternalLeading, 0);
        // A zero column means the height does not fix that quantity, so its check is skipped:
        // {-20, 0, 20} tests only 20 = tmHeight - tmInternalLeading, while {33, 33, 0} tests only
        // tmHeight = 33.
        if (c.cell) {
            EXPECT_EQ(tm.tmHeight, c.cell);
        }
        if (c.em) {
            EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, c.em);
        }
        // The vertical extent is the cell height of the font, not the height of the letters
        // measured.
        EXPECT_EQ(extentOf(canvas.dc(), u"Hg").cy, tm.tmHeight);
    }
}

TEST_F(FontTest, MetricsDescribeTheFont) {
    Canvas canvas(8, 8, 32, {.fill = kWhite});
    LOGFONTW lf = logfont(-20);
    lf.lfUnderline = 1;
    Selected font(canvas.dc(), lf);
    TEXTMETRICW tm = metricsOf(canvas.dc());
    EXPECT_GT(tm.tmAveCharWidth, 0);
    EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
    EXPECT_EQ(tm.tmWeight, FW_NORMAL);
    EXPECT_EQ(tm.tmItalic, 0);
    EXPECT_EQ(tm.tmUnderlined, 1);
    // The bit reads backwards from its Windows name, TMPF_FIXED_PITCH: it is set when the pitch
    // varies and clear for a fixed-pitch font.
    EXPECT_EQ(tm.tmPitchAndFamily & 0x01, 0x01); // variable pitch
    EXPECT_EQ(tm.tmPitchAndFamily & 0x04, 0x04); // TrueType
    EXPECT_EQ(tm.tmDigitizedAspectY, 96);
    // The average width sits between a narrow and a wide letter.
    EXPECT_LT(extentOf(canvas.dc(), u"i").cx, tm.tmAveCharWidth);
    EXPECT_GT(extentOf(canvas.dc(), u"W").cx, tm.tmAveCharWidth);
}

TEST_F(FontTest, WidthWeightAndItalicChangeTheFace) {
    Canvas canvas(200, 40, 32, {.fill = kWhite});
    const std::u16string text = u"Hamburgefonts";
    // The font object lives until the lambda returns, so the metrics, the extent and the ink all
    // describe the same selected font.
    auto draw = [&](const LOGFONTW &lf, TEXTMETRICW *tm, SIZE *extent) {
        Selected font(canvas.dc(), lf);
        *tm = metricsOf(canvas.dc());
        *extent = extentOf(canvas.dc(), text);
        return textOutInk(canvas, 2, 2, text);
    };
    TEXTMETRICW regularTm, boldTm, italicTm, wideTm;
    SIZE regular, bold, italic, wide;
    // The regular face has to be drawn first, because the wide variant derives its lfWidth from
    // regularTm.
    Ink regularInk = draw(logfont(-16), &regularTm, &regular);
    Ink boldInk = draw(logfont(-16, u"DejaVu Sans", 0, FW_BOLD), &boldTm, &bold);
    Ink italicInk = draw(logfont(-16, u"DejaVu Sans", 0, FW_NORMAL, true), &italicTm, &italic);
    LOGFONTW wideLf = logfont(-16);
    // lfWidth is a requested average character width, so doubling the regular average stretches
    // the glyphs sideways at an unchanged height. An average of 8 would ask for 16.
    wideLf.lfWidth = regularTm.tmAveCharWidth * 2;
    Ink wideInk = draw(wideLf, &wideTm, &wide);

    EXPECT_EQ(boldTm.tmWeight, FW_BOLD);
    EXPECT_GT(bold.cx, regular.cx);
    EXPECT_GT(boldInk.size(), regularInk.size());
    EXPECT_EQ(italicTm.tmItalic, 1);
    EXPECT_NE(italicInk, regularInk);
    EXPECT_EQ(wideTm.tmAveCharWidth, regularTm.tmAveCharWidth * 2);
    // The bound is one and a half times rather than twice, which leaves room for rounding in the
    // individual advances: a regular width of 101 needs more than 151, not 202.
    EXPECT_GT(wide.cx, regular.cx * 3 / 2);
    EXPECT_EQ(wide.cy, regular.cy);
}

// A face name fontconfig does not know falls back to DejaVu Sans, as does an
// empty one; a known name is honoured.
TEST_F(FontTest, FaceNamesMapToInstalledFacesWithDejaVuSansAsFallback) {
    Canvas canvas(240, 40, 32, {.fill = kWhite});
    const std::u16string text = u"Quick brown fox";
    // Faces are told apart by the pixels they set, so two names count as the same face when their
    // ink is equal.
    auto inkOf = [&](const char16_t *face) {
        Selected font(canvas.dc(), logfont(-18, face));
        return textOutInk(canvas, 2, 2, text);
    };
    Ink dejaVu = inkOf(u"DejaVu Sans");
    // Blank output would make the equalities below hold without proving anything.
    ASSERT_FALSE(dejaVu.empty());
    EXPECT_EQ(inkOf(u"No Such Face Anywhere"), dejaVu);
    EXPECT_EQ(inkOf(u""), dejaVu);
    EXPECT_EQ(inkOf(u"dejavu sans"), dejaVu);
    // These two inequalities show that a known name is really used; if every name fell back, the
    // ink would be the same.
    EXPECT_NE(inkOf(u"DejaVu Serif"), dejaVu);
    EXPECT_NE(inkOf(u"DejaVu Sans Mono"), dejaVu);
}

TEST_F(FontTest, ImpossibleSizesFailAtCreation) {
    // INT_MIN has no positive counterpart in an int, so taking its magnitude would overflow, while
    // INT_MIN + 1 negates to exactly INT_MAX. The values of 100000 are harmless to negate and must
    // be refused purely for their size.
    const LONG sizes[] = {INT_MIN, INT_MIN + 1, -100000, 100000, INT_MAX};
    for (LONG size : sizes) {
        SCOPED_TRACE(size);
        LOGFONTW lf = logfont(size);
        EXPECT_EQ(CreateFontIndirectW(&lf), nullptr);
        // The height goes back to a valid value so that only lfWidth can cause the second failure.
        lf = logfont(-12);
        lf.lfWidth = size;
        EXPECT_EQ(CreateFontIndirectW(&lf), nullptr);
    }
    EXPECT_EQ(CreateFontIndirectW(nullptr), nullptr);
    EXPECT_EQ(CreateFontW(INT_MIN, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr), nullptr);
}

// Odd but valid fields: any escapement, weights beyond the scale, an
// unterminated face name, the largest size.
TEST_F(FontTest, OddFieldsStillGiveAUsableFont) {
    Canvas canvas(64, 64, 32, {.fill = kWhite});
    LOGFONTW odd[4] = {logfont(-12, u"DejaVu Sans", INT_MIN),
                       logfont(-12, u"DejaVu Sans", 0, INT_MAX), logfont(-12), logfont(-4096)};
    odd[1].lfWeight = INT_MIN + 1;
    // Filling the whole array leaves no terminator, so reading the name has to stop at the end of
    // the array.
    for (WCHAR &c : odd[2].lfFaceName)
        c = u'x';
    for (const LOGFONTW &lf : odd) {
        Selected font(canvas.dc(), lf);
        ASSERT_NE(font.get(), nullptr);
        TEXTMETRICW tm{};
        EXPECT_TRUE(GetTextMetricsW(canvas.dc(), &tm));
        EXPECT_GT(tm.tmHeight, 0);
        EXPECT_TRUE(TextOutW(canvas.dc(), 1, 1, u"W", 1));
    }
}

TEST_F(FontTest, StockAndDefaultFontsWork) {
    Canvas canvas(200, 40, 32, {.fill = kWhite});
    {
        // A fresh DC has a font selected.
        TEXTMETRICW tm{};
        // Runs before any SelectObject on this DC, so it measures the font the DC was created
        // with.
        ASSERT_TRUE(GetTextMetricsW(canvas.dc(), &tm));
        EXPECT_GT(tm.tmHeight, 0);
        EXPECT_FALSE(textOutInk(canvas, 2, 2, u"Hello").empty());
    }
    for (int stock : {SYSTEM_FONT, DEFAULT_GUI_FONT, ANSI_VAR_FONT}) {
        SCOPED_TRACE(stock);
        HGDIOBJ font = GetStockObject(stock);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(GetObjectType(font), DWORD(OBJ_FONT));
        LOGFONTW lf{};
        EXPECT_EQ(GetObjectW(font, sizeof lf, &lf), int(sizeof lf));
        HGDIOBJ previous = SelectObject(canvas.dc(), font);
        TEXTMETRICW tm{};
        EXPECT_TRUE(GetTextMetricsW(canvas.dc(), &tm));
        EXPECT_GT(tm.tmHeight, 0);
        EXPECT_FALSE(textOutInk(canvas, 2, 2, u"Hello").empty());
        // The stock font is deselected before DeleteObject, so its survival cannot be put down to
        // still being in use by the DC.
        SelectObject(canvas.dc(), previous);
        DeleteObject(font); // stock objects outlive DeleteObject
        EXPECT_EQ(GetObjectType(font), DWORD(OBJ_FONT));
    }
}

TEST_F(FontTest, BadArgumentsFail) {
    Canvas canvas(8, 8, 32, {.fill = kWhite});
    // A non-null value that no creation call returned: the handle must be looked up and rejected,
    // not dereferenced.
    HDC garbage = reinterpret_cast<HDC>(uintptr_t(0x123456789));
    TEXTMETRICW tm{};
    SIZE size{};
    EXPECT_FALSE(GetTextMetricsW(nullptr, &tm));
    EXPECT_FALSE(GetTextMetricsW(garbage, &tm));
    EXPECT_FALSE(GetTextMetricsW(canvas.dc(), nullptr));
    EXPECT_FALSE(GetTextExtentPoint32W(nullptr, u"a", 1, &size));
    EXPECT_FALSE(GetTextExtentPoint32W(canvas.dc(), nullptr, 1, &size));
    EXPECT_FALSE(GetTextExtentPoint32W(canvas.dc(), u"a", -1, &size));
    // Only one character and its terminator lie behind the pointer, so this count has to be
    // refused before the text is read.
    EXPECT_FALSE(GetTextExtentPoint32W(canvas.dc(), u"a", INT_MAX, &size));
    EXPECT_FALSE(GetTextExtentPoint32W(canvas.dc(), u"a", 1, nullptr));
    // An empty string is valid and measures zero wide but a full line high. The assertion matters
    // because size starts zeroed, so a failed call could still satisfy the cx check.
    ASSERT_TRUE(GetTextExtentPoint32W(canvas.dc(), u"", 0, &size));
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, metricsOf(canvas.dc()).tmHeight);
}

// Threads drawing with one font on their own DCs fill its glyph cache
// together and still draw what one thread draws alone.
TEST_F(FontTest, ThreadsShareTheGlyphCache) {
    const std::u16string text =
        u"The quick brown fox jumps over the lazy dog 0123456789 \u00e9\u00df\u20ac";
    const LOGFONTW lf = logfont(-23); // a size no other test uses: the cache starts cold
    HFONT font = CreateFontIndirectW(&lf);
    ASSERT_NE(font, nullptr);
    constexpr int kThreads = 8;
    // Sized before the threads start and never resized while they run, so each thread writes its
    // own element without a lock.
    std::vector<Ink> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each thread has its own bitmap and DC, which leaves the font as the object they
            // share.
            Canvas canvas(700, 40, 32, {.fill = kWhite});
            HGDIOBJ previous = SelectObject(canvas.dc(), font);
            // The first round meets glyphs still being added and later rounds reuse them; each
            // round overwrites the result, so the last one is compared.
            for (int round = 0; round < 3; ++round)
                results[t] = textOutInk(canvas, 2, 4, text);
            SelectObject(canvas.dc(), previous);
        });
    // Joining comes before the results are read and before the font is deleted, since the threads
    // use both.
    for (auto &thread : threads)
        thread.join();
    // The single-threaded reference is drawn last; drawing it earlier would fill the cache and
    // take the contention away from the threads.
    Canvas canvas(700, 40, 32, {.fill = kWhite});
    HGDIOBJ previous = SelectObject(canvas.dc(), font);
    Ink alone = textOutInk(canvas, 2, 4, text);
    SelectObject(canvas.dc(), previous);
    DeleteObject(font);
    // Guards against a pass in which every drawing is blank and therefore equal.
    ASSERT_GT(alone.size(), 200u);
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(results[t], alone) << "thread " << t;
}

} // namespace
