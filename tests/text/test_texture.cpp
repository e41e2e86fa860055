// The textured face: the picture lands on exactly the pixels the plain face
// covers, read at the face's place relative to the rectangle, whichever way
// the font reaches the DC.
#include "text_support.h"

using namespace efxtest;

namespace {

constexpr int kTextureTag = 5;

class Texture : public EfxTest {};

enum class FontBy { Argument, CallerSelected };

// Draws `a` plain and textured on paper, and checks that the texture covers
// exactly the plain face's pixels, each showing the texture pixel at its
// place relative to the rectangle, and that the copies are the same in both.
void checkRegistration(EfxTest &, Surface &plain, Surface &textured, Surface &texture, TextArgs a,
                       FontBy by, HFONT font) {
    HGDIOBJ keptPlain = nullptr, keptTextured = nullptr;
    if (by == FontBy::CallerSelected) {
        keptPlain = SelectObject(plain.dc(), font);
        keptTextured = SelectObject(textured.dc(), font);
        a.font = nullptr;
    } else {
        a.font = font;
    }
    plain.fill(kPaper);
    textured.fill(kPaper);
    a.dc = plain.dc();
    ASSERT_EQ(a.drawRotated(), EFX_OK);
    a.dc = textured.dc();
    a.texture = texture.dc();
    ASSERT_EQ(a.drawRotated(), EFX_OK);
    if (keptPlain) {
        SelectObject(plain.dc(), keptPlain);
        SelectObject(textured.dc(), keptTextured);
    }

    const PixelSet face = pixelsOf(plain, pixelOf(a.face));
    const PixelSet shown =
        pixelsWhere(textured, [](Pixel p) { return decodePixel(p).tag == kTextureTag; });
    ASSERT_GT(face.count, 50);
    EXPECT_EQ(shown.count, face.count);
    int wrong = 0, misplaced = 0;
    for (int y = 0; y < face.height; ++y)
        for (int x = 0; x < face.width; ++x) {
            const Pixel got = textured.at(x, y);
            if (face.has(x, y)) {
                const Decoded d = decodePixel(got);
                if (d.tag != kTextureTag)
                    ++wrong;
                else if (d.x != x - a.rect.left || d.y != y - a.rect.top)
                    ++misplaced;
            } else if (got != plain.at(x, y)) {
                ++wrong; // off the face both pictures hold the same copies
            }
        }
    EXPECT_EQ(wrong, 0) << "pixels where face and texture disagree";
    EXPECT_EQ(misplaced, 0) << "texture pixels read from the wrong place";
}

TEST_F(Texture, TheTextureCoversExactlyTheFace) {
    TestFont font(34);
    Surface &plain = surface(220, 120);
    Surface &textured = surface(220, 120);
    Surface &texture = surface(220, 120);
    texture.fillCoded(kTextureTag);
    for (FontBy by : {FontBy::Argument, FontBy::CallerSelected}) {
        for (int look : {EFX_TEXT_LOOK_PLAIN, EFX_TEXT_LOOK_RAISED, EFX_TEXT_LOOK_EXTRUDED}) {
            for (int angle : {0, 300, 900, 1800, 2700}) {
                SCOPED_TRACE(testing::Message()
                             << (by == FontBy::Argument ? "font argument" : "caller's font")
                             << ", look " << look << ", angle " << angle);
                TextArgs a;
                a.text = WTEXT("Mask\nface");
                a.rect = {14, 6, 210, 116};
                a.angle = angle;
                a.style = DWORD(look) | EFX_TEXT_ALIGN_CENTER | EFX_TEXT_ALIGN_VCENTER;
                a.dx = 3;
                a.dy = 2;
                // Look 0's shadow copy lies under the face: with the face
                // exactly covered none of it may show.
                checkRegistration(*this, plain, textured, texture, a, by, font.get());
                if (look == EFX_TEXT_LOOK_PLAIN) {
                    EXPECT_EQ(pixelsOf(textured, pixelOf(kShadow)).count, 0);
                }
            }
        }
    }
}

// With a clip that cuts the face, the mask is made for the part that can be
// seen: the texture still lands exactly on the face's visible pixels.
TEST_F(Texture, AClippedFaceIsTexturedWhereItCanBeSeen) {
    TestFont font(40);
    Surface &plain = surface(200, 100);
    Surface &textured = surface(200, 100);
    Surface &texture = surface(200, 100);
    texture.fillCoded(kTextureTag);
    for (Surface *s : {&plain, &textured}) {
        HRGN clip = CreateEllipticRgn(30, 10, 170, 95);
        SelectClipRgn(s->dc(), clip);
        DeleteObject(clip);
    }
    for (int angle : {0, 450}) {
        SCOPED_TRACE(angle);
        TextArgs a;
        a.text = WTEXT("Clipped");
        a.rect = {5, 5, 195, 95};
        a.angle = angle;
        a.style = EFX_TEXT_LOOK_SUNKEN | EFX_TEXT_ALIGN_CENTER | EFX_TEXT_ALIGN_VCENTER;
        checkRegistration(*this, plain, textured, texture, a, FontBy::CallerSelected, font.get());
    }
    for (Surface *s : {&plain, &textured})
        SelectClipRgn(s->dc(), nullptr);
}

// The mask is drawn in the caller's font also when the DC's default font
// would lay the text out quite differently: a large caller font against the
// small system font.
TEST_F(Texture, TheMaskUsesTheFontTheCallerSelected) {
    TestFont font(48);
    Surface &s = surface(200, 70);
    Surface &texture = surface(200, 70);
    texture.fillCoded(kTextureTag);
    s.fill(kPaper);
    HGDIOBJ kept = SelectObject(s.dc(), font.get());
    TextArgs a;
    a.dc = s.dc();
    a.text = WTEXT("Big");
    a.rect = {0, 0, 200, 70};
    a.texture = texture.dc();
    ASSERT_EQ(a.draw(), EFX_OK);
    SelectObject(s.dc(), kept);
    // All of the shadow copy, drawn in the caller's font, is covered.
    EXPECT_EQ(pixelsOf(s, pixelOf(kShadow)).count, 0);
    EXPECT_GT(pixelsWhere(s, [](Pixel p) { return decodePixel(p).tag == kTextureTag; }).count, 300);
}

} // namespace
