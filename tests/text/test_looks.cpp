// K_EfxDraw3dText's looks: every picture is compared with the same text
// drawn by plain DrawText calls, one per documented copy, at the documented
// places: copies behind the face in order, the face last.
#include "text_support.h"

#include <efx/kernel.h>

#include <climits>
#include <utility>

using namespace efxtest;

namespace {

// Indices for CopySpec::colour. The table names a role, and paintExpected turns it into the
// highlight or shadow colour of the arguments under test.
enum { HL, SH };
struct CopySpec {
    int colour, dx, dy;
};
// The insets shrink the face's rectangle to make room for the fixed copies: a shadow at (1, 1)
// goes with one pixel less on the right and bottom. With enlarge set, each depth offset grows by
// one pixel away from zero, after the rectangle has been reduced by the original depth.
struct LookSpec {
    int inset[4]; // left, top, right, bottom
    int depth;    // 0 none, 1 one copy at the depth, 2 extrusion
    bool enlarge;
    std::vector<CopySpec> fixed;
};
// The twelve looks as documented.
const LookSpec kLooks[12] = {
    {{0, 0, 0, 0}, 0, false, {{SH, 0, 0}}},
    {{0, 0, 1, 1}, 0, false, {{SH, 1, 1}}},
    {{1, 1, 1, 1}, 0, false, {{HL, -1, -1}, {SH, 1, 1}}},
    {{1, 1, 0, 0}, 0, false, {{SH, -1, -1}}},
    {{1, 1, 1, 1}, 0, false, {{SH, -1, -1}, {HL, 1, 1}}},
    {{0, 0, 0, 0}, 1, false, {}},
    {{0, 0, 0, 0}, 2, false, {}},
    {{1, 1, 1, 1}, 2, true, {{SH, -1, 0}, {SH, 1, 0}, {SH, 0, -1}, {SH, 0, 1}}},
    {{0, 0, 2, 2}, 0, false, {{SH, 2, 2}}},
    {{2, 2, 2, 2}, 0, false, {{HL, -2, -2}, {SH, 2, 2}}},
    {{2, 2, 0, 0}, 0, false, {{SH, -2, -2}}},
    {{2, 2, 2, 2}, 0, false, {{SH, -2, -2}, {HL, 2, 2}}},
};

// The extrusion walk stepped as documented: from the depth towards the
// face while both offsets are non-zero.
std::vector<std::pair<int64_t, int64_t>> walk(int64_t dx, int64_t dy) {
    std::vector<std::pair<int64_t, int64_t>> out;
    const int64_t sx = dx > 0 ? -1 : dx < 0 ? 1 : 0, sy = dy > 0 ? -1 : dy < 0 ? 1 : 0;
    // In 64 bits even the magnitude of INT_MIN can be represented.
    const int64_t ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
    const int64_t major = std::max(ax, ay), minor = std::min(ax, ay);
    // The step taken while the error is small moves along the longer axis only. For equal axes the
    // choice does not matter, because the error then reaches major on every step and the walk is
    // purely diagonal.
    const int64_t px = ay < ax ? sx : 0, py = ay < ax ? 0 : sy;
    int64_t ox = dx, oy = dy, error = 0;
    // From (4, 2) the error runs 2, 4, 2, 4 and every second step is diagonal: (4, 2), (3, 2), (2,
    // 1), (1, 1), then (0, 0) ends it. Both offsets reach zero on the same step, so a walk has as
    // many copies as its longer axis has pixels, and none when an axis starts at zero.
    while (ox != 0 && oy != 0) {
        out.emplace_back(ox, oy);
        error += minor;
        if (error < major) {
            ox += px;
            oy += py;
        } else {
            error -= major;
            ox += sx;
            oy += sy;
        }
    }
    return out;
}

// Each alignment is a field of four bits, so it is compared as a whole and not tested bit by bit.
// Vertical alignment is left out because DrawText honours it only for single lines; paintExpected
// places the block itself.
UINT formatOf(DWORD style) {
    UINT f = DT_NOPREFIX | DT_EXPANDTABS;
    if ((style & 0xF0) == EFX_TEXT_ALIGN_CENTER)
        f |= DT_CENTER;
    if ((style & 0xF0) == EFX_TEXT_ALIGN_RIGHT)
        f |= DT_RIGHT;
    if (style & EFX_TEXT_WORD_WRAP)
        f |= DT_WORDBREAK;
    return f;
}

RECT moved(RECT r, int64_t dx, int64_t dy) {
    return RECT{LONG(r.left + dx), LONG(r.top + dy), LONG(r.right + dx), LONG(r.bottom + dy)};
}

// The documented picture of `a` (font given in a.font) on `want`.
void paintExpected(Surface &want, const TextArgs &a) {
    // The low four bits select the look and must be below 12 here, as the table has no more rows.
    const LookSpec &look = kLooks[a.style & 0xF];
    // The edges are kept in 64 bits so that subtracting an extreme depth cannot overflow.
    int64_t l = a.rect.left + look.inset[0], t = a.rect.top + look.inset[1];
    int64_t r = a.rect.right - look.inset[2], b = a.rect.bottom - look.inset[3];
    int64_t dx = a.dx, dy = a.dy;
    if (look.depth) {
        // A negative depth moves the left (top) edge right (down) by its
        // size, another the right (bottom) edge left (up).
        if (dx < 0)
            l -= dx;
        else
            r -= dx;
        if (dy < 0)
            t -= dy;
        else
            b -= dy;
        // The offsets grow only after the edges have moved, and the look's inset of 1 takes up the
        // additional pixel. A zero offset becomes 1, so depth (0, 3) turns into (1, 4) and this
        // look extrudes where look 6 would draw no copy.
        if (look.enlarge) {
            dx += dx < 0 ? -1 : 1;
            dy += dy < 0 ? -1 : 1;
        }
    }
    // Insets and depth can use up the whole rectangle. Then nothing is drawn at all, not even the
    // copies.
    if (r <= l || b <= t)
        return;
    const UINT format = formatOf(a.style);
    RECT f{LONG(l), LONG(t), LONG(r), LONG(b)};
    // Measured within the face's reduced width, so wrapped lines are counted, and capped at the
    // height available.
    const int h =
        std::min<int>(f.bottom - f.top, measuredHeight(want.dc(), a.font, a.text, f, format));
    if ((a.style & 0xF00) == EFX_TEXT_ALIGN_VCENTER)
        f.top = (f.top + f.bottom - h) / 2;
    else if ((a.style & 0xF00) == EFX_TEXT_ALIGN_BOTTOM)
        f.top = f.bottom - h;
    // The rectangle now fits the text block. Each copy moves it as a whole, so DrawText's clipping
    // travels with the copy.
    f.bottom = f.top + h;
    auto copy = [&](COLORREF c, int64_t ox, int64_t oy) {
        drawTextCopy(want.dc(), a.font, a.text, moved(f, ox, oy), format, c);
    };
    // Later copies paint over earlier ones: depth copies first, starting with the farthest, then
    // the fixed ones, then the face. Another order would let the extrusion cover the outline of
    // look 7.
    if (look.depth == 1)
        copy(a.highlight, dx, dy);
    if (look.depth == 2)
        for (auto o : walk(dx, dy))
            copy(a.highlight, o.first, o.second);
    for (const CopySpec &c : look.fixed)
        copy(c.colour == HL ? a.highlight : a.shadow, c.dx, c.dy);
    copy(a.face, 0, 0);
}

class Looks : public EfxTest {
  protected:
    // Draws `a` on a fresh paper surface and compares with the documented
    // picture.
    void check(TextArgs a, int width, int height) {
        // Two fresh surfaces for each call, so nothing carries over between cases. They stay alive
        // until TearDown, which checks their selections too.
        Surface &got = surface(width, height);
        Surface &want = surface(width, height);
        got.fill(kPaper);
        want.fill(kPaper);
        // The arguments are a copy, so the DC can be set here without affecting the caller.
        // paintExpected ignores it and draws on its own surface.
        a.dc = got.dc();
        const TextDcSnapshot before(got.dc());
        ASSERT_EQ(a.draw(), EFX_OK);
        EXPECT_TRUE(TextDcSnapshot(got.dc()) == before) << "the DC's text state changed";
        paintExpected(want, a);
        EXPECT_EQ(pictureDiff(got.pixels(), want.pixels(), width), "");
    }
};

TEST_F(Looks, EveryLookDrawsItsCopiesAtTheirOffsetsInOrder) {
    TestFont font(26);
    // The pairs cover all four sign combinations, and each axis is the longer one twice. Only
    // looks 5 to 7 use a depth, so for the others the same pairs show that it is ignored.
    const std::pair<int, int> depths[] = {{3, 2}, {-2, -3}, {5, -1}, {-1, 4}};
    for (int look = 0; look < EFX_TEXT_LOOK_COUNT; ++look) {
        for (auto d : depths) {
            SCOPED_TRACE(testing::Message()
                         << "look " << look << " depth " << d.first << "," << d.second);
            TextArgs a;
            a.text = WTEXT("Hg3");
            a.rect = {12, 9, 170, 80};
            a.style = DWORD(look);
            a.dx = d.first;
            a.dy = d.second;
            a.font = font.get();
            check(a, 190, 90);
        }
    }
}

TEST_F(Looks, AlignmentAndWrappingPlaceTheFace) {
    TestFont font(18);
    for (DWORD h : {EFX_TEXT_ALIGN_LEFT, EFX_TEXT_ALIGN_CENTER, EFX_TEXT_ALIGN_RIGHT}) {
        for (DWORD v : {EFX_TEXT_ALIGN_TOP, EFX_TEXT_ALIGN_VCENTER, EFX_TEXT_ALIGN_BOTTOM}) {
            // Three horizontal and three vertical alignments, each with and without wrapping, make
            // 18 pictures.
            for (DWORD wrap : {0u, unsigned(EFX_TEXT_WORD_WRAP)}) {
                SCOPED_TRACE(testing::Message() << "style " << std::hex << (h | v | wrap));
                TextArgs a;
                a.text = WTEXT("two words\nand a line");
                a.rect = {7, 5, 120, 150};
                a.style = EFX_TEXT_LOOK_RAISED | h | v | wrap;
                a.font = font.get();
                check(a, 130, 160);
            }
        }
    }
}

TEST_F(Looks, ACentredLineSitsInTheMiddleOfATallRectangle) {
    TestFont font(20);
    Surface &s = surface(60, 200);
    s.fill(kPaper);
    TextArgs a;
    a.dc = s.dc();
    a.text = WTEXT("x");
    a.rect = {0, 11, 60, 190};
    a.style = EFX_TEXT_ALIGN_VCENTER;
    a.font = font.get();
    ASSERT_EQ(a.draw(), EFX_OK);
    // The same text drawn at the top of a rectangle of one line's height at
    // (top + bottom - line height) / 2.
    Surface &want = surface(60, 200);
    want.fill(kPaper);
    const int line = measuredHeight(want.dc(), font.get(), a.text, a.rect, DT_NOPREFIX);
    // With a line height of 20 this is (11 + 190 - 20) / 2 = 90, the half pixel being dropped. The
    // position is worked out here without paintExpected, as an independent check of the centring.
    const LONG top = (11 + 190 - line) / 2;
    // Look 0 has its shadow exactly beneath the face, so a single copy in the face colour makes
    // the expected picture.
    drawTextCopy(want.dc(), font.get(), a.text, RECT{0, top, 60, top + line}, DT_NOPREFIX, kFace);
    EXPECT_EQ(pictureDiff(s.pixels(), want.pixels(), 60), "");
    EXPECT_GT(pixelsOf(s, pixelOf(kFace)).count, 0);
}

TEST_F(Looks, TheExtrusionWalksAsDocumented) {
    using Offsets = std::vector<std::pair<int64_t, int64_t>>;
    // The helper is checked against written-out walks first, because the pictures below are only
    // as good as the walk that paints them.
    EXPECT_EQ(walk(4, 2), (Offsets{{4, 2}, {3, 2}, {2, 1}, {1, 1}}));
    EXPECT_EQ(walk(1, 4), (Offsets{{1, 4}, {1, 3}, {1, 2}, {1, 1}})); // look 7, depth (0, 3)
    EXPECT_TRUE(walk(5, 0).empty());
    TestFont font(22);
    // The depths include a zero on either axis, a negative offset and a diagonal. For (5, 0) look
    // 6 has no copies, while look 7 enlarges it to (6, 1) and draws six.
    for (auto d : {std::pair<int, int>{4, 2}, {0, 3}, {5, 0}, {-7, 3}, {6, 6}}) {
        for (int look : {EFX_TEXT_LOOK_EXTRUDED, EFX_TEXT_LOOK_EXTRUDED_OUTLINE}) {
            SCOPED_TRACE(testing::Message()
                         << "look " << look << " depth " << d.first << "," << d.second);
            TextArgs a;
            a.text = WTEXT("Ex");
            a.rect = {10, 10, 110, 60};
            a.style = DWORD(look);
            a.dx = d.first;
            a.dy = d.second;
            a.font = font.get();
            check(a, 120, 70);
        }
    }
}

TEST_F(Looks, ADepthWithAZeroAxisDrawsTheFaceOnly) {
    TestFont font(22);
    Surface &s = surface(100, 50);
    s.fill(kPaper);
    TextArgs a;
    a.dc = s.dc();
    a.rect = {0, 0, 100, 50};
    a.style = EFX_TEXT_LOOK_EXTRUDED;
    a.dx = 5;
    a.font = font.get();
    ASSERT_EQ(a.draw(), EFX_OK);
    // Counting colours needs no expected picture, so this holds even if paintExpected and the
    // library shared a mistake about zero axes.
    EXPECT_EQ(pixelsOf(s, pixelOf(kHighlight)).count, 0);
    EXPECT_GT(pixelsOf(s, pixelOf(kFace)).count, 0);
}

// Depths that leave no face return at once: no copies, no face, nothing
// changed (a walk of 10^9 steps, or |INT_MIN|, is never started).
TEST_F(Looks, ADepthThatEmptiesTheFaceDrawsNothing) {
    TestFont font(22);
    Surface &s = surface(100, 50);
    // The last two pairs hit the boundary exactly: a depth of 100 leaves a width of 0, and -50
    // moves the top edge down to the bottom one. The others go far beyond it, to values whose
    // negation or sum does not fit an int.
    const std::pair<int, int> depths[] = {
        {1000000000, 1000000000}, {INT_MIN, 3}, {3, INT_MIN}, {INT_MAX, INT_MAX},
        {INT_MIN, INT_MIN},       {100, 1},     {-1, -50}};
    for (int look : {EFX_TEXT_LOOK_DROP, EFX_TEXT_LOOK_EXTRUDED, EFX_TEXT_LOOK_EXTRUDED_OUTLINE}) {
        for (auto d : depths) {
            SCOPED_TRACE(testing::Message()
                         << "look " << look << " depth " << d.first << "," << d.second);
            s.fillCoded(1);
            const auto before = s.pixels();
            TextArgs a;
            a.dc = s.dc();
            a.rect = {0, 0, 100, 50};
            a.style = DWORD(look);
            a.dx = d.first;
            a.dy = d.second;
            a.font = font.get();
            // A depth that leaves no face counts as success, not as a bad argument.
            EXPECT_EQ(a.draw(), EFX_OK);
            EXPECT_EQ(pictureDiff(s.pixels(), before, 100), "");
        }
    }
}

// A walk of 1.5 * 10^9 copies over a rectangle of 2 * 10^9 pixels: only the
// copies that reach the surface are drawn, each exactly where the walk puts
// it.
TEST_F(Looks, AHugeExtrusionDrawsTheCopiesThatCanBeSeen) {
    TestFont font(16);
    Surface &got = surface(64, 64);
    Surface &want = surface(64, 64);
    got.fill(kPaper);
    want.fill(kPaper);
    TextArgs a;
    a.dc = got.dc();
    a.text = WTEXT("W");
    a.rect = {0, 0, 2000000000, 2000000000};
    a.style = EFX_TEXT_LOOK_EXTRUDED;
    // The negative depth moves the face's left and top edges to 1.5 * 10^9, far off the surface,
    // and the first copy back to (0, 0). Only highlight copies can therefore be seen.
    a.dx = a.dy = -1500000000;
    a.font = font.get();
    ASSERT_EQ(a.draw(), EFX_OK);
    // Copy k lies in (k, k, k + 5 * 10^8, k + line height).
    const int line = measuredHeight(want.dc(), font.get(), a.text, RECT{0, 0, 500000000, 500000000},
                                    DT_NOPREFIX | DT_EXPANDTABS);
    // Copies from 64 on start beyond the right and bottom edges. The loop runs upwards because the
    // walk starts at the full depth, which is copy 0.
    for (LONG k = 0; k < 64; ++k)
        drawTextCopy(want.dc(), font.get(), a.text, RECT{k, k, k + 500000000, k + line},
                     DT_NOPREFIX | DT_EXPANDTABS, kHighlight);
    EXPECT_EQ(pictureDiff(got.pixels(), want.pixels(), 64), "");
}

TEST_F(Looks, NothingOutsideTheRectangleChanges) {
    TestFont font(40);
    Surface &s = surface(100, 60);
    Surface &texture = surface(100, 60);
    // The tags 1 and 5 differ in the high bits of blue, so a texture pixel copied to its own
    // coordinates still differs from the background.
    texture.fillCoded(5);
    const RECT r = {20, 15, 80, 45};
    for (int look = 0; look < EFX_TEXT_LOOK_COUNT; ++look) {
        for (int angle : {0, 300, 1800}) {
            for (bool textured : {false, true}) {
                SCOPED_TRACE(testing::Message() << "look " << look << " angle " << angle
                                                << (textured ? " textured" : ""));
                s.fillCoded(1);
                const auto before = s.pixels();
                TextArgs a;
                a.dc = s.dc();
                // Two lines of a 40-pixel font do not fit the 30 pixels of height, so the text
                // would spill over unless it were clipped to the rectangle.
                a.text = WTEXT("WWW\nWWW");
                a.rect = r;
                a.angle = angle;
                a.style = DWORD(look) | EFX_TEXT_ALIGN_CENTER | EFX_TEXT_ALIGN_VCENTER;
                a.dx = 9;
                a.dy = -7;
                a.font = font.get();
                a.texture = textured ? texture.dc() : nullptr;
                ASSERT_EQ(a.drawRotated(), EFX_OK);
                const auto after = s.pixels();
                int changedInside = 0, changedOutside = 0;
                for (int y = 0; y < 60; ++y)
                    for (int x = 0; x < 100; ++x) {
                        // The right and bottom edges are exclusive, as in GDI: column 80 and row
                        // 45 already count as outside.
                        const bool inside =
                            x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                        if (after[size_t(y) * 100 + x] != before[size_t(y) * 100 + x])
                            ++(inside ? changedInside : changedOutside);
                    }
                EXPECT_EQ(changedOutside, 0);
                // Without this a call that drew nothing would pass.
                EXPECT_GT(changedInside, 0);
            }
        }
    }
}

struct BadCase {
    const char *what;
    int angle;
    DWORD style;
    int which; // 0 as is, 1 null DC, 2 null text, 3 null rectangle, 4 font is a brush,
               // 5 texture is a bitmap, 6 DC is a brush
};
// Look 12 is the first number past the table and 15 the last the field can hold. 0xF1 and 0xF06
// combine a bad alignment with a valid look, so a correct low digit must not hide the error.
const BadCase kBad[] = {
    {"null DC", 0, 0, 1},
    {"null text", 0, 0, 2},
    {"null rectangle", 0, 0, 3},
    {"look 12", 0, 12, 0},
    {"look 15", 0, 15, 0},
    {"horizontal 0x30", 0, 0x30, 0},
    {"horizontal 0xF0", 0, 0xF1, 0},
    {"vertical 0x300", 0, 0x300, 0},
    {"vertical 0xF00", 0, 0xF00, 0},
    {"font is a brush", 0, 0, 4},
    {"texture is a bitmap", 0, 0, 5},
    {"DC is a brush", 0, 0, 6},
    {"turned, null DC", 300, 0, 1},
    {"turned, null text", 300, 0, 2},
    {"turned, null rectangle", 300, 0, 3},
    {"turned, look 12", 300, 12, 0},
    {"turned, horizontal 0x30", 300, 0x30, 0},
    {"turned, vertical 0x300", 300, 0x300, 0},
    {"turned, vertical 0xF00", -900, 0xF06, 0},
    {"turned, font is a brush", 900, 0, 4},
    {"turned, texture is a bitmap", 900, 0, 5},
};

TEST_F(Looks, BadArgumentsChangeNothing) {
    Surface &s = surface(80, 40);
    // These are live handles of the wrong type, so a test for null alone would let them through.
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HBITMAP bitmap = CreateCompatibleBitmap(s.dc(), 4, 4);
    for (const BadCase &c : kBad) {
        SCOPED_TRACE(c.what);
        s.fillCoded(2);
        // A colour other than the default black gives the DC a state that a reset would lose.
        SetTextColor(s.dc(), RGB(9, 8, 7));
        const auto before = s.pixels();
        const TextDcSnapshot state(s.dc());
        const UINT creations = KernelCreationCount();
        TextArgs a;
        a.dc = c.which == 1 ? nullptr : c.which == 6 ? reinterpret_cast<HDC>(brush) : s.dc();
        a.text = c.which == 2 ? nullptr : WTEXT("Bad");
        a.rect = {0, 0, 80, 40};
        a.angle = c.angle;
        a.style = c.style;
        a.font = c.which == 4 ? reinterpret_cast<HFONT>(brush) : nullptr;
        a.texture = c.which == 5 ? reinterpret_cast<HDC>(bitmap) : nullptr;
        // TextArgs holds its rectangle by value and cannot express a null one, so that case calls
        // the export directly.
        const int status =
            c.which == 3 ? K_EfxDrawRotated3dText(a.dc, a.text, nullptr, a.angle, a.style, 0, 0,
                                                  kFace, kHighlight, kShadow, a.font, a.texture)
                         : a.drawRotated();
        EXPECT_EQ(status, EFX_ERR_BAD_ARGUMENT);
        // The straight export has no angle, so only the unturned rows apply to it.
        if (c.angle == 0 && c.which != 3) {
            EXPECT_EQ(a.draw(), EFX_ERR_BAD_ARGUMENT);
        }
        // Arguments have to be rejected before the first creation, not cleaned up after it.
        EXPECT_EQ(KernelCreationCount(), creations) << "something was created";
        EXPECT_EQ(pictureDiff(s.pixels(), before, 80), "");
        EXPECT_TRUE(TextDcSnapshot(s.dc()) == state);
    }
    DeleteObject(bitmap);
    DeleteObject(brush);
}

TEST_F(Looks, AnEmptyTextOrRectangleDrawsNothing) {
    Surface &s = surface(40, 20);
    s.fillCoded(3);
    const auto before = s.pixels();
    TextArgs a;
    a.dc = s.dc();
    // One rectangle of zero width, one with right before left and one with bottom above top: all
    // three count as empty and succeed.
    for (RECT r : {RECT{0, 0, 0, 20}, RECT{10, 10, 5, 20}, RECT{0, 20, 40, 0}}) {
        a.rect = r;
        for (int angle : {0, 450}) {
            a.angle = angle;
            EXPECT_EQ(a.drawRotated(), EFX_OK);
        }
    }
    a.rect = {0, 0, 40, 20};
    a.text = WTEXT("");
    EXPECT_EQ(a.draw(), EFX_OK);
    EXPECT_EQ(a.drawRotated(), EFX_OK);
    EXPECT_EQ(pictureDiff(s.pixels(), before, 40), "");
}

} // namespace
