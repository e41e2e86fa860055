// K_EfxDrawRotated3dText: turned text, checked by its geometry (the line
// step, the turn about the text block's middle, the turned glyphs) and by
// its looks as copies of its own face, so that the checks hold for any
// font's glyph shapes.
#include "text_support.h"

#include <efx/kernel.h>

using namespace efxtest;

namespace {

constexpr double kPi = 3.142857142857143; // the turn's 22/7
const int kAngles[] = {0, 900, 1800, 2700, 300};

class Rotated : public EfxTest {
  protected:
    // The face of `text` turned by `angle`, centred in the whole surface.
    PixelSet face(Surface &s, const WCHAR *text, int angle, HFONT font,
                  DWORD align = EFX_TEXT_ALIGN_CENTER | EFX_TEXT_ALIGN_VCENTER) {
        s.fill(kPaper);
        TextArgs a;
        a.dc = s.dc();
        a.text = text;
        a.rect = {0, 0, s.width(), s.height()};
        a.angle = angle;
        a.style = align;
        a.font = font;
        a.shadow = kFace;
        EXPECT_EQ(a.drawRotated(), EFX_OK);
        return pixelsOf(s, pixelOf(kFace));
    }
    // The cell height of the font turned by `angle`, as the library measures it.
    static int cellHeight(HDC dc, int size, int angle) {
        TestFont turned(size, angle);
        HGDIOBJ kept = SelectObject(dc, turned.get());
        SIZE t{};
        GetTextExtentPoint32W(dc, WTEXT("T"), 1, &t);
        SelectObject(dc, kept);
        return t.cy;
    }
};

TEST_F(Rotated, AngleZeroIsStraightText) {
    TestFont font(20);
    Surface &straight = surface(120, 60);
    Surface &turned = surface(120, 60);
    for (DWORD style : {DWORD(EFX_TEXT_LOOK_EXTRUDED), DWORD(EFX_TEXT_LOOK_SUNKEN | 0x110),
                        DWORD(0x30), DWORD(0x300)}) {
        straight.fill(kPaper);
        turned.fill(kPaper);
        TextArgs a;
        a.text = WTEXT("Zero\nturn");
        a.rect = {3, 3, 117, 57};
        a.style = style;
        a.dx = 4;
        a.dy = 3;
        a.font = font.get();
        a.dc = straight.dc();
        const int s = a.draw();
        a.dc = turned.dc();
        EXPECT_EQ(a.drawRotated(), s);
        EXPECT_EQ(pictureDiff(turned.pixels(), straight.pixels(), 120), "");
    }
}

// Line i+1 is line i moved by the cell height along the turned down
// direction (sin, cos), to within the truncation of each position.
TEST_F(Rotated, LinesStepAlongTheTurnedDownDirection) {
    TestFont font(24);
    Surface &s = surface(200, 200);
    for (int angle : kAngles) {
        SCOPED_TRACE(angle);
        // The same line as line 0 and as line 1 of a two-line text.
        // (A space for the last line: straight text counts no line after a
        // final line break.)
        const PixelSet first = face(s, WTEXT("Ab\n "), angle, font.get());
        const PixelSet second = face(s, WTEXT("\nAb"), angle, font.get());
        ASSERT_GT(first.count, 30);
        const RECT a = first.bounds(), b = second.bounds();
        const int dx = b.left - a.left, dy = b.top - a.top;
        EXPECT_TRUE(sameShapeMoved(first, second, dx, dy)) << "moved by " << dx << "," << dy;
        const double cy = cellHeight(s.dc(), 24, angle);
        const double theta = angle * kPi / 1800;
        EXPECT_LE(std::fabs(dx - cy * std::sin(theta)), 1.0) << dx;
        EXPECT_LE(std::fabs(dy - cy * std::cos(theta)), 1.0) << dy;
    }
}

TEST_F(Rotated, EveryLineEndStartsOneLine) {
    TestFont font(18);
    Surface &s = surface(160, 160);
    const PixelSet lf = face(s, WTEXT("one\ntwo\nthree"), 300, font.get());
    const PixelSet crlf = face(s, WTEXT("one\r\ntwo\r\nthree"), 300, font.get());
    const PixelSet cr = face(s, WTEXT("one\rtwo\rthree"), 300, font.get());
    const PixelSet mixed = face(s, WTEXT("one\r\ntwo\nthree"), 300, font.get());
    EXPECT_TRUE(sameShapeMoved(crlf, lf, 0, 0));
    EXPECT_TRUE(sameShapeMoved(crlf, cr, 0, 0));
    EXPECT_TRUE(sameShapeMoved(crlf, mixed, 0, 0));
    // An empty line between two counts as a line.
    const PixelSet gap = face(s, WTEXT("one\n\nthree"), 0, font.get());
    const PixelSet gapCrlf = face(s, WTEXT("one\r\n\r\nthree"), 0, font.get());
    const PixelSet close = face(s, WTEXT("one\nthree"), 0, font.get());
    EXPECT_TRUE(sameShapeMoved(gap, gapCrlf, 0, 0));
    EXPECT_GT(gap.bounds().bottom - gap.bounds().top, close.bounds().bottom - close.bounds().top);
}

// Second moments of a pixel set about its centroid.
struct Moments {
    double xx, yy, xy;
};
Moments momentsOf(const PixelSet &p) {
    double cx, cy;
    p.centroid(cx, cy);
    Moments m{0, 0, 0};
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.has(x, y)) {
                m.xx += (x - cx) * (x - cx);
                m.yy += (y - cy) * (y - cy);
                m.xy += (x - cx) * (y - cy);
            }
    m.xx /= p.count;
    m.yy /= p.count;
    m.xy /= p.count;
    return m;
}

// A centred text block turns about the middle of the rectangle: the ink's
// centre, seen from there, turns by the angle (counter-clockwise on the
// screen, y down), and so does the spread of the ink (its second moments):
// the glyphs themselves are turned.
TEST_F(Rotated, CentredTextTurnsAboutTheMiddle) {
    TestFont font(26);
    Surface &s = surface(240, 240);
    const PixelSet upright = face(s, WTEXT("Turn\nabout"), 0, font.get());
    double ux, uy;
    upright.centroid(ux, uy);
    ux -= 120;
    uy -= 120;
    const Moments u = momentsOf(upright);
    const double spread = u.xx + u.yy;
    for (int angle : kAngles) {
        SCOPED_TRACE(angle);
        const PixelSet turned = face(s, WTEXT("Turn\nabout"), angle, font.get());
        const double theta = angle * kPi / 1800, c = std::cos(theta), sn = std::sin(theta);
        double tx, ty;
        turned.centroid(tx, ty);
        EXPECT_NEAR(tx - 120, ux * c + uy * sn, 3.0);
        EXPECT_NEAR(ty - 120, -ux * sn + uy * c, 3.0);
        // The moments of the points turned by (x, y) -> (xc + ys, -xs + yc).
        const Moments t = momentsOf(turned);
        EXPECT_NEAR(t.xx, c * c * u.xx + 2 * c * sn * u.xy + sn * sn * u.yy, 0.05 * spread);
        EXPECT_NEAR(t.yy, sn * sn * u.xx - 2 * c * sn * u.xy + c * c * u.yy, 0.05 * spread);
        EXPECT_NEAR(t.xy, -c * sn * u.xx + (c * c - sn * sn) * u.xy + c * sn * u.yy, 0.05 * spread);
    }
}

// The looks are copies of the face: each copy is the face moved by its
// offset, clipped to the face rectangle, drawn in order, the face last. A
// centred face moves with the rectangle's adjustment: half the change of
// its width and height (the looks here change them by even amounts).
TEST_F(Rotated, LooksAreCopiesOfTheTurnedFace) {
    TestFont font(26);
    Surface &got = surface(200, 160);
    Surface &base = surface(200, 160);
    Surface &want = surface(200, 160);
    struct Copy {
        COLORREF colour;
        int dx, dy;
    };
    struct Case {
        int look;
        int inset[4];
        std::vector<Copy> copies;
    };
    const std::vector<Case> cases = {
        {2, {1, 1, 1, 1}, {{kHighlight, -1, -1}, {kShadow, 1, 1}}},
        {4, {1, 1, 1, 1}, {{kShadow, -1, -1}, {kHighlight, 1, 1}}},
        {5, {0, 0, 4, 2}, {{kHighlight, 4, 2}}},
        {6,
         {0, 0, 4, 2},
         {{kHighlight, 4, 2}, {kHighlight, 3, 2}, {kHighlight, 2, 1}, {kHighlight, 1, 1}}},
        {7,
         {1, 1, 5, 3},
         {{kHighlight, 5, 3}, // the depth (4, 2) enlarged
          {kHighlight, 4, 3},
          {kHighlight, 3, 2},
          {kHighlight, 2, 2},
          {kHighlight, 1, 1},
          {kShadow, -1, 0},
          {kShadow, 1, 0},
          {kShadow, 0, -1},
          {kShadow, 0, 1}}},
        {8, {0, 0, 2, 2}, {{kShadow, 2, 2}}},
        {9, {2, 2, 2, 2}, {{kHighlight, -2, -2}, {kShadow, 2, 2}}},
        {10, {2, 2, 0, 0}, {{kShadow, -2, -2}}},
        {11, {2, 2, 2, 2}, {{kShadow, -2, -2}, {kHighlight, 2, 2}}},
    };
    const RECT r = {10, 10, 190, 150};
    for (int angle : {300, 900, 2250}) {
        const PixelSet f = [&] {
            TextArgs a;
            base.fill(kPaper);
            a.dc = base.dc();
            a.text = WTEXT("Look\nhere");
            a.rect = r;
            a.angle = angle;
            a.style = EFX_TEXT_ALIGN_CENTER | EFX_TEXT_ALIGN_VCENTER;
            a.shadow = kFace;
            a.font = font.get();
            EXPECT_EQ(a.drawRotated(), EFX_OK);
            return pixelsOf(base, pixelOf(kFace));
        }();
        ASSERT_GT(f.count, 100);
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << "angle " << angle << " look " << c.look);
            got.fill(kPaper);
            TextArgs a;
            a.dc = got.dc();
            a.text = WTEXT("Look\nhere");
            a.rect = r;
            a.angle = angle;
            a.style = DWORD(c.look) | EFX_TEXT_ALIGN_CENTER | EFX_TEXT_ALIGN_VCENTER;
            a.dx = 4;
            a.dy = 2;
            a.font = font.get();
            ASSERT_EQ(a.drawRotated(), EFX_OK);

            const RECT fr = {r.left + c.inset[0], r.top + c.inset[1], r.right - c.inset[2],
                             r.bottom - c.inset[3]};
            const int mx = (c.inset[0] - c.inset[2]) / 2, my = (c.inset[1] - c.inset[3]) / 2;
            want.fill(kPaper);
            auto paint = [&](COLORREF colour, int dx, int dy) {
                for (int y = fr.top; y < fr.bottom; ++y)
                    for (int x = fr.left; x < fr.right; ++x)
                        if (f.has(x - mx - dx, y - my - dy))
                            want.set(x, y, pixelOf(colour));
            };
            for (const Copy &copy : c.copies)
                paint(copy.colour, copy.dx, copy.dy);
            paint(kFace, 0, 0);
            EXPECT_EQ(pictureDiff(got.pixels(), want.pixels(), 200), "");
        }
    }
}

TEST_F(Rotated, TheCallersClipIsKeptAndObeyed) {
    TestFont font(30);
    Surface &s = surface(160, 100);
    HRGN clip = CreateEllipticRgn(20, 10, 140, 90);
    HRGN after = CreateRectRgn(0, 0, 0, 0);
    for (bool clipped : {true, false}) {
        SCOPED_TRACE(clipped ? "elliptic clip" : "no clip");
        SelectClipRgn(s.dc(), clipped ? clip : nullptr);
        s.fillCoded(1);
        const auto before = s.pixels();
        TextArgs a;
        a.dc = s.dc();
        a.text = WTEXT("Clip me\nplease");
        a.rect = {0, 0, 160, 100};
        a.angle = 300;
        a.style = EFX_TEXT_LOOK_EXTRUDED | EFX_TEXT_ALIGN_CENTER | EFX_TEXT_ALIGN_VCENTER;
        a.dx = 5;
        a.dy = 5;
        a.font = font.get();
        ASSERT_EQ(a.drawRotated(), EFX_OK);
        const int has = GetClipRgn(s.dc(), after);
        if (clipped) {
            ASSERT_EQ(has, 1);
            EXPECT_TRUE(EqualRgn(after, clip)) << "the clip region changed";
        } else {
            EXPECT_EQ(has, 0) << "a clip region was left behind";
        }
        const auto now = s.pixels();
        int outside = 0, inside = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 160; ++x)
                if (now[size_t(y) * 160 + x] != before[size_t(y) * 160 + x])
                    ++(!clipped || PtInRegion(clip, x, y) ? inside : outside);
        EXPECT_EQ(outside, 0);
        EXPECT_GT(inside, 100);
    }
    SelectClipRgn(s.dc(), nullptr);
    DeleteObject(after);
    DeleteObject(clip);
}

// The turned copy is made from the font the caller selected when no font is
// given, and the DC gets that font back.
TEST_F(Rotated, TheCallersFontIsTurned) {
    TestFont font(30);
    Surface &byArgument = surface(160, 160);
    Surface &bySelection = surface(160, 160);
    const PixelSet a = face(byArgument, WTEXT("Font"), 450, font.get());
    HGDIOBJ kept = SelectObject(bySelection.dc(), font.get());
    const PixelSet b = face(bySelection, WTEXT("Font"), 450, nullptr);
    EXPECT_EQ(GetCurrentObject(bySelection.dc(), OBJ_FONT), font.get());
    SelectObject(bySelection.dc(), kept);
    EXPECT_TRUE(sameShapeMoved(a, b, 0, 0));
}

} // namespace
