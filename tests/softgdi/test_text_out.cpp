// ExtTextOutW and TextOutW: where glyphs land (alignment, rotation, advances,
// spacing arrays), which pixels they set (1-bit against 32-bit, clipping,
// colours, background) and bad input.
#include "softgdi_test_support.h"

#include <climits>
#include <cmath>

using namespace sgtest;

namespace {

using TextOutTest = SoftgdiTest;

// The same text, black on white, sets the same pixels in a 1-bit bitmap as
// in a 32-bit one: glyphs are not anti-aliased.
TEST_F(TextOutTest, MonochromeAndColourBitmapsGetTheSamePixels) {
    struct Case {
        const char *name;
        LOGFONTW lf;
    } cases[] = {
        {"regular 13", logfont(-13)},
        {"bold 20", logfont(-20, u"DejaVu Sans", 0, FW_BOLD)},
        {"italic 17", logfont(-17, u"DejaVu Sans", 0, FW_NORMAL, true)},
        {"serif cell 18", logfont(18, u"DejaVu Serif")},
        {"turned 30 degrees", logfont(-16, u"DejaVu Sans", 300)},
        {"turned 90 degrees", logfont(-14, u"DejaVu Sans", 900)},
    };
    const std::u16string text = u"Hello, World! gjpqy &Co 42";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Ink inks[2];
        int bpps[2] = {1, 32};
        for (int i = 0; i < 2; ++i) {
            Canvas canvas(240, 160, bpps[i], {.fill = kWhite, .deviceBitmap = bpps[i] == 1});
            ASSERT_TRUE(canvas.ok());
            Selected font(canvas.dc(), c.lf);
            SetBkMode(canvas.dc(), TRANSPARENT);
            ExtTextOutW(canvas.dc(), 20, 120, 0, nullptr, text.c_str(), UINT(text.size()), nullptr);
            RECT rc{10, 10, 120, 150};
            DrawTextW(canvas.dc(), text.c_str(), -1, &rc, DT_WORDBREAK);
            inks[i] = canvas.ink();
        }
        EXPECT_GT(inks[1].size(), 100u);
        EXPECT_EQ(inks[0], inks[1]);
    }
}

// Escapement 900 runs the text upwards, 1800 upside down, 2700 downwards:
// the ink is the unturned ink turned about the reference point. Straight
// stems ("H") turn onto whole pixels exactly.
TEST_F(TextOutTest, EscapementTurnsTheTextAboutTheReferencePoint) {
    Canvas canvas(200, 200, 32, {.fill = kWhite});
    SetTextAlign(canvas.dc(), TA_LEFT | TA_BASELINE);
    const int ox = 100, oy = 100;
    Ink upright;
    {
        Selected font(canvas.dc(), logfont(-20));
        upright = textOutInk(canvas, ox, oy, u"HHH");
    }
    ASSERT_FALSE(upright.empty());
    // A pixel at offset (dx, dy) from the reference point covers
    // [dx, dx + 1) x [dy, dy + 1); turned counter-clockwise on the screen
    // (y down) by 90 degrees, (x, y) goes to (y, -x), so the pixel goes to
    // offset (dy, -dx - 1); by 180 to (-dx - 1, -dy - 1); by 270 to (-dy - 1, dx).
    struct Case {
        int escapement;
        Point (*turn)(int dx, int dy);
    } cases[] = {
        {900,
         [](int dx, int dy) {
             return Point{dy, -dx - 1};
         }},
        {1800,
         [](int dx, int dy) {
             return Point{-dx - 1, -dy - 1};
         }},
        {2700,
         [](int dx, int dy) {
             return Point{-dy - 1, dx};
         }},
        {-900,
         [](int dx, int dy) {
             return Point{-dy - 1, dx};
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.escapement);
        Ink expected;
        for (auto [x, y] : upright) {
            Point p = c.turn(x - ox, y - oy);
            expected.insert({ox + p.first, oy + p.second});
        }
        Selected font(canvas.dc(), logfont(-20, u"DejaVu Sans", c.escapement));
        Ink turned = textOutInk(canvas, ox, oy, u"HHH");
        EXPECT_EQ(turned, expected);
        RECT box = boundsOf(turned);
        if (c.escapement == 900) { // upwards, tops to the left
            EXPECT_LE(box.bottom, oy);
            EXPECT_LE(box.right, ox);
            EXPECT_GT(box.bottom - box.top, box.right - box.left);
        }
        if (c.escapement == 1800) { // upside down, to the left
            EXPECT_LE(box.right, ox);
            EXPECT_GE(box.top, oy);
        }
    }
}

// GetTextExtentPoint32W is the advance of the drawn text: a glyph drawn
// after a string lands where a separate call placed cx pixels along the
// (turned) baseline puts it.
TEST_F(TextOutTest, ExtentIsTheAdvanceOfTheInk) {
    Canvas canvas(260, 260, 32, {.fill = kWhite});
    SetTextAlign(canvas.dc(), TA_LEFT | TA_BASELINE);
    SetBkMode(canvas.dc(), TRANSPARENT);
    const std::u16string head = u"Wave, to";
    const int ox = 130, oy = 130;
    for (int escapement : {0, 450, 900, 1800, 2700, 3150}) {
        SCOPED_TRACE(escapement);
        Selected font(canvas.dc(), logfont(-15, u"DejaVu Sans", escapement));
        SIZE extent = extentOf(canvas.dc(), head);
        EXPECT_EQ(extent.cy, metricsOf(canvas.dc()).tmHeight);
        double radians = escapement * (M_PI / 1800.0);
        int hx = ox + int(std::lround(extent.cx * std::cos(radians)));
        int hy = oy - int(std::lround(extent.cx * std::sin(radians)));
        Ink whole = textOutInk(canvas, ox, oy, head + u"H");
        Ink parts = united(textOutInk(canvas, ox, oy, head), textOutInk(canvas, hx, hy, u"H"));
        EXPECT_EQ(whole, parts);
    }
    // Upright, the ink ends within the advance.
    Selected font(canvas.dc(), logfont(-15));
    RECT box = boundsOf(textOutInk(canvas, 10, 100, u"HHHH"));
    EXPECT_GT(box.left, 10);
    EXPECT_LT(box.right, 10 + extentOf(canvas.dc(), u"HHHH").cx);
}

TEST_F(TextOutTest, AlignmentMovesTheTextAroundTheReferencePoint) {
    Canvas canvas(200, 100, 32, {.fill = kWhite});
    Selected font(canvas.dc(), logfont(-18));
    const std::u16string text = u"Ayg!";
    const TEXTMETRICW tm = metricsOf(canvas.dc());
    const int cx = extentOf(canvas.dc(), text).cx;
    SetTextAlign(canvas.dc(), TA_LEFT | TA_BASELINE);
    const Ink base = textOutInk(canvas, 100, 50, text);
    struct Case {
        UINT align;
        int dx, dy; // where the baseline origin lies from the reference point
    } cases[] = {
        {TA_LEFT | TA_TOP, 0, tm.tmAscent},         {TA_CENTER | TA_TOP, -cx / 2, tm.tmAscent},
        {TA_RIGHT | TA_TOP, -cx, tm.tmAscent},      {TA_LEFT | TA_BASELINE, 0, 0},
        {TA_CENTER | TA_BASELINE, -cx / 2, 0},      {TA_RIGHT | TA_BASELINE, -cx, 0},
        {TA_LEFT | TA_BOTTOM, 0, -tm.tmDescent},    {TA_CENTER | TA_BOTTOM, -cx / 2, -tm.tmDescent},
        {TA_RIGHT | TA_BOTTOM, -cx, -tm.tmDescent},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.align);
        SetTextAlign(canvas.dc(), c.align);
        EXPECT_EQ(GetTextAlign(canvas.dc()), c.align);
        EXPECT_EQ(textOutInk(canvas, 100, 50, text), shifted(base, c.dx, c.dy));
    }
}

// TA_UPDATECP draws at the current position and moves it along the text:
// past its end when left-aligned, before its start when right-aligned.
TEST_F(TextOutTest, UpdateCpChainsCalls) {
    Canvas canvas(240, 60, 32, {.fill = kWhite});
    SetBkMode(canvas.dc(), TRANSPARENT);
    Selected font(canvas.dc(), logfont(-16));
    const int cxAb = extentOf(canvas.dc(), u"Ab").cx, cxCd = extentOf(canvas.dc(), u"cd").cx;
    const Ink whole = textOutInk(canvas, 20, 10, u"Abcd");

    SetTextAlign(canvas.dc(), TA_UPDATECP);
    MoveToEx(canvas.dc(), 20, 10, nullptr);
    TextOutW(canvas.dc(), 999, 999, u"Ab", 2); // x and y are not used
    TextOutW(canvas.dc(), -5, -5, u"cd", 2);
    EXPECT_EQ(canvas.ink(), whole);
    POINT cp{};
    MoveToEx(canvas.dc(), 0, 0, &cp);
    EXPECT_EQ(cp.x, 20 + cxAb + cxCd);
    EXPECT_EQ(cp.y, 10);

    canvas.clear();
    SetTextAlign(canvas.dc(), TA_UPDATECP | TA_RIGHT);
    MoveToEx(canvas.dc(), 20 + cxAb + cxCd, 10, nullptr);
    TextOutW(canvas.dc(), 0, 0, u"cd", 2);
    TextOutW(canvas.dc(), 0, 0, u"Ab", 2);
    EXPECT_EQ(canvas.ink(), whole);
    MoveToEx(canvas.dc(), 0, 0, &cp);
    EXPECT_EQ(cp.x, 20);
}

TEST_F(TextOutTest, SpacingArrayPlacesEveryCharacter) {
    Canvas canvas(200, 40, 32, {.fill = kWhite});
    Selected font(canvas.dc(), logfont(-16));
    SetBkMode(canvas.dc(), TRANSPARENT);
    const INT dx[] = {30, -10, 45, 0};
    const int at[] = {10, 40, 30, 75};
    Ink expected;
    const char16_t *letters[] = {u"M", u"i", u"W", u"g"};
    for (int i = 0; i < 4; ++i)
        expected = united(expected, textOutInk(canvas, at[i], 5, letters[i]));
    ExtTextOutW(canvas.dc(), 10, 5, 0, nullptr, u"MiWg", 4, dx);
    EXPECT_EQ(canvas.ink(), expected);
}

// Opaque background fills the text's cell: the advance wide, ascent plus
// descent high. Transparent leaves everything but the glyphs alone.
TEST_F(TextOutTest, BackgroundModeFillsTheCell) {
    Canvas canvas(120, 50, 32, {.fill = kWhite});
    Selected font(canvas.dc(), logfont(-16));
    const std::u16string text = u"Tag";
    const SIZE extent = extentOf(canvas.dc(), text);
    SetBkMode(canvas.dc(), TRANSPARENT);
    const Ink glyphs = textOutInk(canvas, 10, 8, text);

    const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
    SetTextColor(canvas.dc(), blue);
    SetBkColor(canvas.dc(), red);
    for (int mode : {OPAQUE, TRANSPARENT}) {
        SCOPED_TRACE(mode);
        canvas.clear();
        SetBkMode(canvas.dc(), mode);
        TextOutW(canvas.dc(), 10, 8, text.c_str(), int(text.size()));
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x) {
                bool inCell = x >= 10 && x < 10 + extent.cx && y >= 8 && y < 8 + extent.cy;
                uint32_t expected = glyphs.count({x, y})       ? 0x0000FF
                                    : mode == OPAQUE && inCell ? 0xFF0000
                                                               : 0xFFFFFF;
                ASSERT_EQ(canvas.raw(x, y) & 0xFFFFFF, expected) << x << "," << y;
            }
    }
}

TEST_F(TextOutTest, OpaqueAndClippedRectangles) {
    Canvas canvas(120, 50, 32, {.fill = kWhite});
    Selected font(canvas.dc(), logfont(-20));
    SetBkMode(canvas.dc(), TRANSPARENT);
    const std::u16string text = u"Clip me";
    const Ink full = textOutInk(canvas, 4, 10, text);
    const RECT rc{20, 14, 60, 26};
    SetBkColor(canvas.dc(), RGB(255, 0, 0));

    // ETO_OPAQUE without text fills the rectangle in the background colour.
    ASSERT_TRUE(ExtTextOutW(canvas.dc(), 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr));
    Ink filled = canvas.ink();
    EXPECT_EQ(filled.size(), size_t(40 * 12));
    EXPECT_EQ(boundsOf(filled).left, 20);
    EXPECT_EQ(canvas.raw(20, 14) & 0xFFFFFF, 0xFF0000u);

    // ETO_CLIPPED keeps the glyphs inside; ETO_OPAQUE paints under them.
    canvas.clear();
    ExtTextOutW(canvas.dc(), 4, 10, ETO_CLIPPED, &rc, text.c_str(), UINT(text.size()), nullptr);
    EXPECT_EQ(canvas.ink(), insideRect(full, rc));
    canvas.clear();
    const RECT reversed{60, 26, 20, 14}; // normalised
    ExtTextOutW(canvas.dc(), 4, 10, ETO_OPAQUE | ETO_CLIPPED, &reversed, text.c_str(),
                UINT(text.size()), nullptr);
    EXPECT_EQ(canvas.ink(), filled);
    for (auto [x, y] : insideRect(full, rc))
        EXPECT_EQ(canvas.raw(x, y) & 0xFFFFFF, 0u);
    // Without ETO_CLIPPED the text runs past the opaque rectangle.
    canvas.clear();
    ExtTextOutW(canvas.dc(), 4, 10, ETO_OPAQUE, &rc, text.c_str(), UINT(text.size()), nullptr);
    EXPECT_EQ(canvas.ink(), united(filled, full));
}

TEST_F(TextOutTest, ClipRegionLimitsTheText) {
    Canvas canvas(160, 40, 32, {.fill = kWhite});
    Selected font(canvas.dc(), logfont(-24));
    SetBkMode(canvas.dc(), OPAQUE);
    SetBkColor(canvas.dc(), RGB(0, 255, 0));
    const std::u16string text = u"WWWWWWW";
    const Ink full = textOutInk(canvas, 2, 2, text);
    const RECT a{10, 0, 40, 40}, b{70, 10, 100, 30};
    HRGN clip = CreateRectRgnIndirect(&a);
    HRGN second = CreateRectRgnIndirect(&b);
    ASSERT_EQ(CombineRgn(clip, clip, second, RGN_OR), COMPLEXREGION);
    ASSERT_NE(SelectClipRgn(canvas.dc(), clip), ERROR);
    EXPECT_EQ(textOutInk(canvas, 2, 2, text), united(insideRect(full, a), insideRect(full, b)));
    // Text wholly outside the clip changes nothing.
    EXPECT_TRUE(textOutInk(canvas, 110, 2, u"W").empty());
    SelectClipRgn(canvas.dc(), nullptr);
    DeleteObject(second);
    DeleteObject(clip);
}

// lfUnderline and lfStrikeOut add a solid bar as long as the advance, below
// and above the baseline.
TEST_F(TextOutTest, UnderlineAndStrikeOutAddBars) {
    Canvas canvas(120, 40, 32, {.fill = kWhite});
    SetBkMode(canvas.dc(), TRANSPARENT);
    SetTextAlign(canvas.dc(), TA_BASELINE);
    const std::u16string text = u"bars";
    Ink plain;
    int cx;
    {
        Selected font(canvas.dc(), logfont(-20));
        plain = textOutInk(canvas, 10, 25, text);
        cx = extentOf(canvas.dc(), text).cx;
    }
    for (bool strike : {false, true}) {
        SCOPED_TRACE(strike);
        LOGFONTW lf = logfont(-20);
        (strike ? lf.lfStrikeOut : lf.lfUnderline) = 1;
        Selected font(canvas.dc(), lf);
        const Ink ink = textOutInk(canvas, 10, 25, text);
        Ink bar;
        for (const Point &p : ink)
            if (!plain.count(p))
                bar.insert(p);
        const RECT box = boundsOf(bar);
        EXPECT_EQ(box.left, 10);
        EXPECT_EQ(box.right, 10 + cx);
        if (strike) {
            EXPECT_LE(box.bottom, 25); // above the baseline
        } else {
            EXPECT_GT(box.top, 25); // below it
        }
        EXPECT_EQ(insideRect(united(plain, bar), box).size(),
                  size_t((box.right - box.left) * (box.bottom - box.top)));
        EXPECT_EQ(united(plain, bar), ink);
    }
}

TEST_F(TextOutTest, TextColourPaintsTheGlyphs) {
    Canvas canvas(100, 30, 32, {.fill = kWhite});
    Selected font(canvas.dc(), logfont(-16));
    SetBkMode(canvas.dc(), TRANSPARENT);
    const Ink black = textOutInk(canvas, 3, 3, u"Colour");
    SetTextColor(canvas.dc(), RGB(10, 20, 30));
    TextOutW(canvas.dc(), 3, 3, u"Colour", 6);
    EXPECT_EQ(canvas.ink(), black);
    for (auto [x, y] : black)
        ASSERT_EQ(canvas.raw(x, y) & 0xFFFFFF, 0x0A141Eu);
}

// One notification per call that painted, none for one that could not.
TEST_F(TextOutTest, ObserverHearsOncePerCall) {
    Canvas canvas(100, 30, 32, {.fill = kWhite});
    int calls = 0;
    sg_set_paint_observer([](HDC, void *user) { ++*static_cast<int *>(user); }, &calls);
    SetBkMode(canvas.dc(), OPAQUE);
    TextOutW(canvas.dc(), 2, 2, u"Many glyphs", 11);
    EXPECT_EQ(calls, 1);
    TextOutW(canvas.dc(), 500, 2, u"Far away", 8);
    EXPECT_EQ(calls, 1);
    RECT rc{0, 0, 100, 30};
    DrawTextW(canvas.dc(), u"two\nlines", -1, &rc, 0);
    EXPECT_EQ(calls, 2);
    // Between the two parts of a clip region: inside its bounds, not in it.
    HRGN clip = CreateRectRgn(0, 0, 10, 30), right = CreateRectRgn(90, 0, 100, 30);
    CombineRgn(clip, clip, right, RGN_OR);
    SelectClipRgn(canvas.dc(), clip);
    TextOutW(canvas.dc(), 40, 2, u"i", 1);
    EXPECT_EQ(calls, 2);
    SelectClipRgn(canvas.dc(), nullptr);
    DeleteObject(right);
    DeleteObject(clip);
    sg_set_paint_observer(nullptr, nullptr);
}

// An observer may draw text itself while a text call notifies it.
TEST_F(TextOutTest, ObserverMayDrawText) {
    Canvas first(100, 30, 32, {.fill = kWhite}), second(100, 30, 32, {.fill = kWhite});
    const Ink expectedFirst = textOutInk(first, 2, 2, u"First"),
              expectedSecond = textOutInk(second, 5, 5, u"Second");
    struct Nested {
        HDC dc;
        int calls = 0;
    } nested{second.dc()};
    sg_set_paint_observer(
        [](HDC, void *user) {
            auto *n = static_cast<Nested *>(user);
            if (n->calls++ == 0)
                TextOutW(n->dc, 5, 5, u"Second", 6);
        },
        &nested);
    SetTextAlign(first.dc(), TA_UPDATECP);
    MoveToEx(first.dc(), 2, 2, nullptr);
    EXPECT_TRUE(TextOutW(first.dc(), 0, 0, u"First", 5));
    sg_set_paint_observer(nullptr, nullptr);
    EXPECT_EQ(nested.calls, 2);
    EXPECT_EQ(first.ink(), expectedFirst);
    EXPECT_EQ(second.ink(), expectedSecond);
}

// Calls that would paint or render without bound fail and paint nothing.
TEST_F(TextOutTest, UnboundedWorkFails) {
    Canvas canvas(64, 64, 32, {.fill = kWhite});
    std::u16string many(1000000, u'W');
    {
        Selected font(canvas.dc(), logfont(-13));
        const std::vector<INT> stacked(many.size(), 0); // every glyph on the same spot
        EXPECT_FALSE(ExtTextOutW(canvas.dc(), 10, 10, 0, nullptr, many.c_str(), UINT(many.size()),
                                 stacked.data()));
        EXPECT_TRUE(canvas.ink().empty());
        // Laid out normally almost all of it is outside and cheap.
        EXPECT_TRUE(TextOutW(canvas.dc(), 0, 0, many.c_str(), int(many.size())));
        EXPECT_FALSE(canvas.ink().empty());
    }
    {
        // Hundreds of different glyphs at the largest size: more rendering
        // than one call may do.
        Selected font(canvas.dc(), logfont(-4096));
        std::u16string distinct;
        for (char16_t c = 0x100; c < 0x100 + 300; ++c)
            distinct += c;
        SIZE size{};
        EXPECT_FALSE(
            GetTextExtentPoint32W(canvas.dc(), distinct.c_str(), int(distinct.size()), &size));
        canvas.clear();
        EXPECT_FALSE(TextOutW(canvas.dc(), 0, 0, distinct.c_str(), int(distinct.size())));
        EXPECT_TRUE(canvas.ink().empty());
    }
}

TEST_F(TextOutTest, BadInputFailsOrDrawsNothing) {
    Canvas canvas(60, 30, 32, {.fill = kWhite});
    HDC garbage = reinterpret_cast<HDC>(uintptr_t(0xDEADBEEF0));
    const char16_t text[] = u"abc";
    EXPECT_FALSE(TextOutW(nullptr, 0, 0, text, 3));
    EXPECT_FALSE(TextOutW(garbage, 0, 0, text, 3));
    EXPECT_FALSE(TextOutW(canvas.dc(), 0, 0, nullptr, 3));
    EXPECT_FALSE(TextOutW(canvas.dc(), 0, 0, text, -1));
    EXPECT_FALSE(TextOutW(canvas.dc(), 0, 0, text, INT_MIN));
    EXPECT_FALSE(ExtTextOutW(canvas.dc(), 0, 0, 0, nullptr, text, 0xFFFFFFFFu, nullptr));
    EXPECT_FALSE(ExtTextOutW(canvas.dc(), 0, 0, 0, nullptr, text, 0x80000000u, nullptr));
    EXPECT_TRUE(TextOutW(canvas.dc(), 0, 0, u"", 0));
    EXPECT_TRUE(TextOutW(canvas.dc(), 0, 0, nullptr, 0));
    EXPECT_TRUE(canvas.ink().empty());

    // Coordinates at the ends of the range: nothing to see, nothing overflows.
    for (UINT align : {UINT(TA_LEFT | TA_TOP), UINT(TA_RIGHT | TA_BOTTOM), UINT(TA_CENTER)}) {
        SetTextAlign(canvas.dc(), align);
        for (int x : {INT_MIN, INT_MAX})
            for (int y : {INT_MIN, INT_MAX})
                EXPECT_TRUE(TextOutW(canvas.dc(), x, y, text, 3));
    }
    const INT hugeDx[] = {INT_MAX, INT_MAX, INT_MIN};
    SetTextAlign(canvas.dc(), TA_UPDATECP | TA_CENTER);
    EXPECT_TRUE(ExtTextOutW(canvas.dc(), 0, 0, 0, nullptr, text, 3, hugeDx));
    SetTextAlign(canvas.dc(), TA_UPDATECP);
    MoveToEx(canvas.dc(), INT_MAX - 2, INT_MAX, nullptr);
    EXPECT_TRUE(ExtTextOutW(canvas.dc(), 0, 0, 0, nullptr, text, 3, hugeDx));
    EXPECT_TRUE(canvas.ink().empty());
    POINT cp{};
    MoveToEx(canvas.dc(), 0, 0, &cp);
    EXPECT_EQ(cp.x, INT_MAX);
    const RECT rc{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    SetTextAlign(canvas.dc(), TA_LEFT);
    SetBkColor(canvas.dc(), RGB(1, 2, 3));
    EXPECT_TRUE(ExtTextOutW(canvas.dc(), 0, 0, ETO_OPAQUE | ETO_CLIPPED, &rc, text, 3, nullptr));
    EXPECT_EQ(canvas.ink().size(), size_t(60 * 30)); // the background filled the whole canvas
}

} // namespace
