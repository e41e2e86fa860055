// DrawTextW: line breaking, word wrap, alignment, tabs, prefixes, clipping,
// DT_CALCRECT and its result. Each expectation is the ink of plain TextOutW
// calls at the positions DrawTextW must choose.
#include "softgdi_test_support.h"

#include <climits>

using namespace sgtest;

namespace {

// Checks DrawTextW by comparing the pixels it paints with those of plain TextOutW calls placed
// where the layout should put each piece of text. The fixture selects one font into a white canvas
// and keeps its line height. A test first gathers the expected ink on that same canvas, then calls
// draw(), which clears it, and compares what canvas_.ink() reports. Positions and rectangle sizes
// come from widths measured with the selected font, so few expectations depend on actual glyph
// sizes. The returned height and the DT_CALCRECT rectangle are checked against the same
// measurements.
class DrawTextTest : public SoftgdiTest {
  protected:
    // The font has to be selected before metricsOf reads the DC, because lineHeight_ must describe
    // this font. Transparent mode keeps background cells out of the ink, leaving only glyph pixels
    // to compare.
    void SetUp() override {
        SoftgdiTest::SetUp();
        font_ = CreateFontIndirectW(&lf_);
        previous_ = SelectObject(canvas_.dc(), font_);
        SetBkMode(canvas_.dc(), TRANSPARENT);
        lineHeight_ = metricsOf(canvas_.dc()).tmHeight;
    }
    // The previous font goes back first, so font_ is no longer selected in the DC when it is
    // deleted.
    void TearDown() override {
        SelectObject(canvas_.dc(), previous_);
        DeleteObject(font_);
        SoftgdiTest::TearDown();
    }
    int width(const std::u16string &s) { return extentOf(canvas_.dc(), s).cx; }
    // The ink of lines drawn one below the other from (left, top).
    Ink linesInk(const std::vector<std::u16string> &lines, int left, int top) {
        // Each line's index sets its height, so an empty string adds no ink but still takes a row:
        // {"aa", "", "bb"} puts "bb" at top + 2 * lineHeight_.
        Ink ink;
        for (size_t i = 0; i < lines.size(); ++i)
            ink = united(ink, textOutInk(canvas_, left, top + int(i) * lineHeight_, lines[i]));
        return ink;
    }
    // The rectangle is passed by value, so whatever DT_CALCRECT writes is lost to the caller.
    // Tests that need the computed rectangle call DrawTextW directly.
    int draw(const std::u16string &text, RECT rc, UINT format) {
        canvas_.clear();
        return DrawTextW(canvas_.dc(), text.c_str(), int(text.size()), &rc, format);
    }

    // A negative lfHeight asks for a character height of 14 rather than a cell height, which is
    // why line spacing is read from tmHeight and not assumed to be 14.
    LOGFONTW lf_ = logfont(-14);
    Canvas canvas_{320, 200, 32, {.fill = kWhite}};
    HFONT font_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    int lineHeight_ = 0;
};

TEST_F(DrawTextTest, BreaksLinesAndWrapsWords) {
    struct Case {
        const char *name;
        std::u16string text;
        UINT format;
        // Measuring a sample string puts the wrap limit exactly at the edge: at the width of "aaa
        // bbb" two words still fit, while a delta of -1 on "ooo ooo" forces every word onto its
        // own line.
        std::u16string widthOf; // the rectangle is this wide ...
        int widthDelta;         // ... plus this
        std::vector<std::u16string> lines;
    } cases[] = {
        {"one line", u"Hello", 0, u"H", 0, {u"Hello"}},
        {"two words fit", u"aaa bbb ccc", DT_WORDBREAK, u"aaa bbb", 0, {u"aaa bbb", u"ccc"}},
        {"a pixel short", u"ooo ooo ooo", DT_WORDBREAK, u"ooo ooo", -1, {u"ooo", u"ooo", u"ooo"}},
        {"long word alone",
         u"a verylongword b",
         DT_WORDBREAK,
         u"a b",
         0,
         {u"a", u"verylongword", u"b"}},
        {"spaces at a break", u"aaa    bbb", DT_WORDBREAK, u"aaa", 0, {u"aaa", u"bbb"}},
        {"CR LF, CR, LF",
         u"aaa bbb\r\nccc\rddd\neee",
         DT_WORDBREAK,
         u"aaa bbb ccc",
         0,
         {u"aaa bbb", u"ccc", u"ddd", u"eee"}},
        {"blank line", u"aa\r\n\r\nbb", 0, u"aa", 0, {u"aa", u"", u"bb"}},
        {"trailing break", u"aa bb\r\n", DT_WORDBREAK, u"aa bb", 0, {u"aa bb"}},
        {"no wrap without the flag", u"aaa bbb ccc\nd", 0, u"a", 0, {u"aaa bbb ccc", u"d"}},
        {"single line keeps breaks",
         u"aa\r\nbb cc",
         DT_SINGLELINE | DT_WORDBREAK,
         u"a",
         0,
         {u"aa\r\nbb cc"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RECT rc{10, 5, 10 + width(c.widthOf) + c.widthDelta, 195};
        const int expectedHeight = int(c.lines.size()) * lineHeight_;
        const Ink expected = linesInk(c.lines, rc.left, rc.top);
        // DT_NOCLIP is needed because some lines are wider than their rectangle, such as "Hello"
        // in the width of "H", and their ink would otherwise be cut off.
        EXPECT_EQ(draw(c.text, rc, c.format | DT_NOCLIP), expectedHeight);
        EXPECT_EQ(canvas_.ink(), expected);

        // The widest laid-out line gives the calculated width. Spaces swallowed at a break do not
        // count, so "aaa    bbb" broken in two is only as wide as the wider word.
        int widest = 0;
        for (const auto &line : c.lines)
            widest = std::max(widest, width(line));
        RECT calc = rc;
        // This call checks the height and that measuring paints nothing; calc itself stays
        // unchanged because draw() works on a copy.
        EXPECT_EQ(draw(c.text, calc, c.format | DT_CALCRECT), expectedHeight);
        EXPECT_TRUE(canvas_.ink().empty());
        // Called directly so that calc receives the result, and with -1 so that the
        // zero-terminated form is covered too. The right edge may grow or shrink to fit the widest
        // line, while left and top stay put.
        DrawTextW(canvas_.dc(), c.text.c_str(), -1, &calc, c.format | DT_CALCRECT);
        EXPECT_EQ(calc.left, rc.left);
        EXPECT_EQ(calc.top, rc.top);
        EXPECT_EQ(calc.right, rc.left + widest);
        EXPECT_EQ(calc.bottom, rc.top + expectedHeight);
    }
}

TEST_F(DrawTextTest, AlignsInTheRectangle) {
    const RECT rc{20, 10, 180, 90};
    const std::u16string text = u"Align";
    const int w = width(text), h = lineHeight_;
    // The division truncates, so an odd spare pixel falls to the right of the text: a width of 41
    // gives x = 79, with 59 pixels before the text and 60 after it.
    const int left = rc.left, centre = (rc.left + rc.right - w) / 2, right = rc.right - w;
    const int top = rc.top, middle = (rc.top + rc.bottom - h) / 2, bottom = rc.bottom - h;
    struct Case {
        UINT format;
        int x, y;
        // With h = 16, for example, middle is (10 + 90 - 16) / 2 = 42 and the result 42 - 10 + 16
        // = 48; bottom-aligned text gives 80, the full height of the rectangle.
        int result; // the height, or the offset of the text's bottom from rc.top
    } cases[] = {
        {DT_SINGLELINE | DT_LEFT | DT_TOP, left, top, h},
        {DT_SINGLELINE | DT_CENTER | DT_TOP, centre, top, h},
        {DT_SINGLELINE | DT_RIGHT | DT_TOP, right, top, h},
        {DT_SINGLELINE | DT_LEFT | DT_VCENTER, left, middle, middle - rc.top + h},
        {DT_SINGLELINE | DT_CENTER | DT_VCENTER, centre, middle, middle - rc.top + h},
        {DT_SINGLELINE | DT_RIGHT | DT_BOTTOM, right, bottom, rc.bottom - rc.top},
        {DT_CENTER | DT_VCENTER, centre, top, h}, // vertical placement needs DT_SINGLELINE
        {DT_RIGHT | DT_BOTTOM, right, top, h},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        const Ink expected = textOutInk(canvas_, c.x, c.y, text);
        EXPECT_EQ(draw(text, rc, c.format), c.result);
        EXPECT_EQ(canvas_.ink(), expected);
    }
    // Every line of a block is aligned on its own.
    const Ink block = united(
        textOutInk(canvas_, (rc.left + rc.right - width(u"ab")) / 2, top, u"ab"),
        textOutInk(canvas_, (rc.left + rc.right - width(u"abcdef")) / 2, top + h, u"abcdef"));
    EXPECT_EQ(draw(u"ab\nabcdef", rc, DT_CENTER), 2 * h);
    EXPECT_EQ(canvas_.ink(), block);
}

// Tab stops every eight average character widths from the line's start.
TEST_F(DrawTextTest, ExpandsTabs) {
    const int stop = 8 * metricsOf(canvas_.dc()).tmAveCharWidth;
    const RECT rc{10, 10, 310, 190};
    const std::u16string longHead = u"abcdefghijklm";
    // The head must reach past the first stop, or the last case would repeat the first one.
    ASSERT_GT(width(longHead), stop);
    // Rounds up to the next stop strictly after the head: with stops every 56 pixels and a head of
    // 95, (95 / 56 + 1) * 56 = 112.
    const int secondStop = (width(longHead) / stop + 1) * stop;
    struct Case {
        std::u16string text;
        std::vector<std::pair<int, std::u16string>> pieces; // x offset from rc.left, text
    } cases[] = {
        {u"a\tb", {{0, u"a"}, {stop, u"b"}}},
        {u"\tb", {{stop, u"b"}}},
        {u"a\t\tb", {{0, u"a"}, {2 * stop, u"b"}}},
        {longHead + u"\tb", {{0, longHead}, {secondStop, u"b"}}},
    };
    for (const Case &c : cases) {
        Ink expected;
        for (const auto &[x, piece] : c.pieces)
            expected = united(expected, textOutInk(canvas_, rc.left + x, rc.top, piece));
        draw(c.text, rc, DT_EXPANDTABS);
        EXPECT_EQ(canvas_.ink(), expected);
    }
    // Without the flag a tab is just a character.
    const Ink plain = textOutInk(canvas_, rc.left, rc.top, u"a\tb");
    draw(u"a\tb", rc, 0);
    EXPECT_EQ(canvas_.ink(), plain);
}

// '&' marks the next character for underlining and "&&" prints '&', unless
// DT_NOPREFIX asks for the text as it is.
TEST_F(DrawTextTest, PrefixesUnderlineTheirCharacter) {
    const RECT rc{10, 10, 300, 100};
    const TEXTMETRICW tm = metricsOf(canvas_.dc());
    struct Case {
        std::u16string text;
        UINT format;
        std::u16string shown;
    } cases[] = {
        {u"Save &&Exit", 0, u"Save &Exit"},
        {u"ab&", 0, u"ab"},
        {u"&File", DT_NOPREFIX, u"&File"},
    };
    for (const Case &c : cases) {
        const Ink expected = textOutInk(canvas_, rc.left, rc.top, c.shown);
        draw(c.text, rc, c.format);
        EXPECT_EQ(canvas_.ink(), expected);
    }
    // The underline under 'F' of "&File": a bar as wide as the F's advance,
    // below the baseline, and nothing else changed.
    const Ink text = textOutInk(canvas_, rc.left, rc.top, u"File");
    draw(u"&File", rc, 0);
    // Whatever "&File" paints beyond plain "File" is taken as the underline. This relies on the
    // bar not overlapping glyph ink, since shared pixels would leave holes and fail the solidity
    // check below.
    Ink bar;
    for (const Point &p : canvas_.ink())
        if (!text.count(p))
            bar.insert(p);
    ASSERT_FALSE(bar.empty());
    const RECT box = boundsOf(bar);
    EXPECT_EQ(box.left, rc.left);
    EXPECT_EQ(box.right, rc.left + width(u"F"));
    EXPECT_GE(box.top, rc.top + tm.tmAscent); // below the baseline
    EXPECT_LE(box.bottom, rc.top + tm.tmHeight);
    EXPECT_EQ(bar.size(), size_t((box.right - box.left) * (box.bottom - box.top))); // solid
    // The difference only finds added pixels; this comparison also catches glyph pixels that went
    // missing.
    EXPECT_EQ(united(text, bar), canvas_.ink());
    RECT calc = rc;
    // The '&' takes no room in the measured width.
    DrawTextW(canvas_.dc(), u"&File", -1, &calc, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(calc.right, rc.left + width(u"File"));
}

TEST_F(DrawTextTest, ClipsToTheRectangleUnlessNoClip) {
    const std::u16string text = u"Clipped text runs on";
    const RECT rc{10, 10, 60, 20}; // narrower and lower than the text
    const Ink full = textOutInk(canvas_, rc.left, rc.top, text);
    draw(text, rc, DT_SINGLELINE);
    EXPECT_EQ(canvas_.ink(), insideRect(full, rc));
    // Guards against a hollow pass, where both the clipped and the expected ink are empty.
    EXPECT_FALSE(canvas_.ink().empty());
    draw(text, rc, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_EQ(canvas_.ink(), full);
}

TEST_F(DrawTextTest, OpaqueModeFillsEachLine) {
    const RECT rc{10, 10, 300, 190};
    // Gathered while the mode is still transparent, so the set holds glyph pixels only and no
    // background.
    const Ink glyphs = linesInk({u"ab", u"abcd"}, rc.left, rc.top);
    SetBkMode(canvas_.dc(), OPAQUE);
    SetBkColor(canvas_.dc(), RGB(0, 255, 0));
    draw(u"ab\nabcd", rc, 0);
    Ink green;
    for (int y = 0; y < canvas_.height(); ++y)
        for (int x = 0; x < canvas_.width(); ++x)
            if ((canvas_.raw(x, y) & 0xFFFFFF) == 0x00FF00)
                green.insert({x, y});
    // The cells: each line's advance wide, one line high.
    Ink cells;
    // Each line's background ends at its own advance, so the fill beside "ab" must not extend to
    // the width of "abcd". Glyph pixels are left out of the cells because the text is painted over
    // the fill.
    const int widths[] = {width(u"ab"), width(u"abcd")};
    for (int line = 0; line < 2; ++line)
        for (int y = 0; y < lineHeight_; ++y)
            for (int x = 0; x < widths[line]; ++x)
                if (!glyphs.count({rc.left + x, rc.top + line * lineHeight_ + y}))
                    cells.insert({rc.left + x, rc.top + line * lineHeight_ + y});
    EXPECT_EQ(green, cells);
    EXPECT_EQ(canvas_.ink(), united(green, glyphs));
}

TEST_F(DrawTextTest, BadInputDrawsNothing) {
    RECT rc{0, 0, 100, 100};
    const HDC dc = canvas_.dc();
    canvas_.clear();
    EXPECT_EQ(DrawTextW(nullptr, u"abc", -1, &rc, 0), 0);
    EXPECT_EQ(DrawTextW(dc, nullptr, -1, &rc, 0), 0);
    EXPECT_EQ(DrawTextW(dc, nullptr, 5, &rc, 0), 0);
    EXPECT_EQ(DrawTextW(dc, u"abc", -1, nullptr, 0), 0);
    // Only -1 means zero-terminated; other negative counts are refused.
    EXPECT_EQ(DrawTextW(dc, u"abc", -2, &rc, 0), 0);
    EXPECT_EQ(DrawTextW(dc, u"abc", INT_MIN, &rc, 0), 0);
    EXPECT_EQ(DrawTextW(dc, u"abc", 0, &rc, 0), 0);
    EXPECT_EQ(DrawTextW(dc, u"", -1, &rc, DT_CALCRECT), 0);
    EXPECT_TRUE(canvas_.ink().empty());
    // The DT_CALCRECT call on an empty string returned 0 and must have left the rectangle alone.
    EXPECT_EQ(rc.right, 100);

    // Rectangles at the ends of the range do not overflow.
    RECT edge{INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX};
    // The left edge is 10 below INT_MAX, so adding the text's width would overflow. The right and
    // bottom edges stop at INT_MAX, while the returned height still counts both lines in full.
    EXPECT_EQ(DrawTextW(dc, u"edge\ncase", -1, &edge, DT_CALCRECT), 2 * lineHeight_);
    EXPECT_EQ(edge.right, INT_MAX);
    EXPECT_EQ(edge.bottom, INT_MAX);
    // This rectangle's width, 2^32 - 1, does not fit an int, so centring, right or bottom
    // alignment and wrapping each have to cope with it.
    RECT wide{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    for (UINT format : {UINT(DT_CENTER | DT_VCENTER | DT_SINGLELINE),
                        UINT(DT_RIGHT | DT_BOTTOM | DT_SINGLELINE), UINT(DT_WORDBREAK | DT_CENTER)})
        EXPECT_GT(DrawTextW(dc, u"far", -1, &wide, format), 0);

    // A reversed rectangle with word wrap puts each word on a line of its own.
    RECT reversed{50, 0, 0, 100};
    // The width here is 0 - 50 = -50, so no word fits, yet each one still gets a line.
    EXPECT_EQ(DrawTextW(dc, u"one two three", -1, &reversed, DT_WORDBREAK | DT_CALCRECT),
              3 * lineHeight_);

    // A long zero-terminated text is measured in full.
    std::u16string many;
    for (int i = 0; i < 20000; ++i)
        many += u"word ";
    // Two words fit on a line, so 20000 words make 10000 lines. The zero height does not limit the
    // measurement.
    RECT column{0, 0, width(u"word word"), 0};
    EXPECT_EQ(DrawTextW(dc, many.c_str(), -1, &column, DT_WORDBREAK | DT_CALCRECT),
              10000 * lineHeight_);
}

} // namespace
