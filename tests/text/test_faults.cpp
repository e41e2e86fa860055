// Every tracked creation of the text exports failed in turn (the turned
// font, the mask, the fill's work images, the narrow text's conversion):
// -1, nothing drawn, nothing leaked, the DC's state as it was. And the
// narrow exports against the wide ones.
#include "text_support.h"

#include <efx/kernel.h>

using namespace efxtest;

namespace {

class TextFaults : public EfxTest {};

struct Variant {
    const char *what;
    bool narrow, textured;
    int angle, look;
};
// The eight rows cover each combination of wide or narrow, plain or textured, and straight or
// turned, since each of these adds creations of its own that can fail.
const Variant kVariants[] = {
    {"plain", false, false, 0, EFX_TEXT_LOOK_RAISED},
    {"textured", false, true, 0, EFX_TEXT_LOOK_EXTRUDED},
    {"turned", false, false, 300, EFX_TEXT_LOOK_EXTRUDED_OUTLINE},
    {"turned, textured", false, true, 2700, EFX_TEXT_LOOK_SUNKEN_2},
    {"narrow", true, false, 0, EFX_TEXT_LOOK_PLAIN},
    {"narrow, textured", true, true, 0, EFX_TEXT_LOOK_DROP},
    {"narrow, turned", true, false, 900, EFX_TEXT_LOOK_LOW_SHADOW},
    {"narrow, turned, textured", true, true, 450, EFX_TEXT_LOOK_EXTRUDED},
};

// Sends one variant to the wide or the narrow rotated export with otherwise equal arguments, so
// both passes of a test issue exactly the same call. The rectangle lies 4 pixels inside the 120 x
// 60 surface.
int run(const Variant &v, HDC dc, HDC texture, HFONT font) {
    const RECT r = {4, 4, 116, 56};
    const DWORD style = DWORD(v.look) | EFX_TEXT_ALIGN_CENTER | EFX_TEXT_ALIGN_VCENTER;
    HDC t = v.textured ? texture : nullptr;
    if (v.narrow)
        return K_EfxDrawRotated3dTextA(dc, "Fault", &r, v.angle, style, 3, 2, kFace, kHighlight,
                                       kShadow, font, t);
    return K_EfxDrawRotated3dText(dc, WTEXT("Fault"), &r, v.angle, style, 3, 2, kFace, kHighlight,
                                  kShadow, font, t);
}

TEST_F(TextFaults, EveryCreationFailureDrawsNothingAndLeaksNothing) {
    TestFont font(24);
    Surface &dest = surface(120, 60);
    Surface &texture = surface(120, 60);
    texture.fillCoded(4);
    for (const Variant &v : kVariants) {
        for (bool fontArgument : {true, false}) {
            // The font arrives in one of two ways: as the argument, or selected into the DC with a
            // null argument. The faults are run through both.
            HGDIOBJ kept = fontArgument ? nullptr : SelectObject(dest.dc(), font.get());
            HFONT f = fontArgument ? font.get() : nullptr;
            dest.fillCoded(1);
            // A run without faults counts the creations first. That count then bounds the loop
            // below, so a creation added to the library is covered without changing the test.
            const UINT before = KernelCreationCount();
            ASSERT_EQ(run(v, dest.dc(), texture.dc(), f), EFX_OK) << v.what;
            const UINT creations = KernelCreationCount() - before;
            // A lower bound that keeps the loop from passing by doing nothing: the narrow, turned,
            // textured variant must make at least 6 + 1 + 1 = 8 creations, while the plain one may
            // make none.
            EXPECT_GE(creations,
                      UINT((v.textured ? 6 : 0) + (v.angle ? 1 : 0) + (v.narrow ? 1 : 0)))
                << v.what;
            for (UINT n = 1; n <= creations; ++n) {
                SCOPED_TRACE(testing::Message() << v.what << (fontArgument ? "" : ", DC's font")
                                                << ", creation " << n << " of " << creations);
                dest.fillCoded(1);
                const auto untouched = dest.pixels();
                // The baselines are taken before the fault is armed and anew for each n. They
                // include the test's own font and surfaces, which is why the counts are compared
                // for equality rather than with zero.
                const TextDcSnapshot state(dest.dc());
                const int tracked = KernelTrackedCount();
                const long gdi = liveGdiObjects();
                KernelFailNthCreation(int(n));
                EXPECT_EQ(run(v, dest.dc(), texture.dc(), f), EFX_ERR_RESOURCE);
                // Disarmed before the checks, so that a fault that did not fire cannot reach a
                // later call.
                KernelClearFaults();
                EXPECT_EQ(KernelTrackedCount(), tracked);
                // Where GDI objects cannot be counted both sides are -1, and the tracked count
                // above is the check that remains.
                EXPECT_EQ(liveGdiObjects(), gdi);
                EXPECT_TRUE(TextDcSnapshot(dest.dc()) == state);
                ASSERT_EQ(pictureDiff(dest.pixels(), untouched, 120), "");
            }
            // The fixture compares the DC's selection with the one it was made with, so a font
            // left selected here would fail the test in TearDown.
            if (kept)
                SelectObject(dest.dc(), kept);
        }
    }
}

// Without its turned font the text would be drawn upright on turned
// geometry: the call fails instead.
TEST_F(TextFaults, AFailedTurnedFontIsAFailure) {
    Surface &s = surface(80, 40);
    s.fillCoded(2);
    const auto before = s.pixels();
    TextArgs a;
    a.dc = s.dc();
    a.rect = {0, 0, 80, 40};
    a.angle = 900;
    // Failing by kind rather than by number keeps the test independent of how many objects are
    // created before the font.
    KernelFailNextOfKind(EFX_TRACK_FONT);
    EXPECT_EQ(a.drawRotated(), EFX_ERR_RESOURCE);
    EXPECT_EQ(pictureDiff(s.pixels(), before, 80), "");
}

// Without its mask the textured face would be missing while the copies were
// drawn: the call fails before drawing anything.
TEST_F(TextFaults, AFailedMaskIsAFailure) {
    Surface &s = surface(80, 40);
    Surface &texture = surface(80, 40);
    // Straight and turned text both depend on the mask. Because the fault goes by kind, the turned
    // pass needs no different index for its additional font.
    for (int angle : {0, 300}) {
        s.fillCoded(2);
        const auto before = s.pixels();
        TextArgs a;
        a.dc = s.dc();
        a.rect = {0, 0, 80, 40};
        a.angle = angle;
        a.style = EFX_TEXT_LOOK_RAISED;
        a.texture = texture.dc();
        KernelFailNextOfKind(EFX_TRACK_BITMAP);
        EXPECT_EQ(a.drawRotated(), EFX_ERR_RESOURCE);
        EXPECT_EQ(pictureDiff(s.pixels(), before, 80), "");
    }
}

TEST_F(TextFaults, NarrowTextDrawsAsItsWideTwin) {
    TestFont font(22);
    Surface &wide = surface(150, 60);
    Surface &narrow = surface(150, 60);
    struct Pair {
        const char *narrow;
        const WCHAR *wide;
    };
    // The UTF-8 literal is split before its last letter because a hex escape takes in every hex
    // digit that follows, and "e" is one. The second text checks that a line break survives the
    // conversion.
    const Pair texts[] = {
        {"Narrow", WTEXT("Narrow")},
        {"two\r\nlines", WTEXT("two\r\nlines")},
#ifndef _WIN32
        {"Gr\xC3\xBC\xC3\x9F"
         "e",
         WTEXT("Grüße")}, // UTF-8 on Linux
#endif
    };
    for (const Pair &p : texts) {
        for (int angle : {0, 300}) {
            SCOPED_TRACE(testing::Message() << p.narrow << " at " << angle);
            wide.fill(kPaper);
            narrow.fill(kPaper);
            const RECT r = {0, 0, 150, 60};
            EXPECT_EQ(K_EfxDrawRotated3dText(wide.dc(), p.wide, &r, angle, EFX_TEXT_LOOK_RAISED, 0,
                                             0, kFace, kHighlight, kShadow, font.get(), nullptr),
                      EFX_OK);
            // The wide text goes through the rotated export even at angle 0, while the narrow one
            // uses the straight export there. The comparison therefore also requires both exports
            // to agree on unturned text.
            if (angle == 0) {
                EXPECT_EQ(K_EfxDraw3dTextA(narrow.dc(), p.narrow, &r, EFX_TEXT_LOOK_RAISED, 0, 0,
                                           kFace, kHighlight, kShadow, font.get(), nullptr),
                          EFX_OK);
            } else {
                EXPECT_EQ(K_EfxDrawRotated3dTextA(narrow.dc(), p.narrow, &r, angle,
                                                  EFX_TEXT_LOOK_RAISED, 0, 0, kFace, kHighlight,
                                                  kShadow, font.get(), nullptr),
                          EFX_OK);
            }
            EXPECT_EQ(pictureDiff(narrow.pixels(), wide.pixels(), 150), "");
            // Two blank pictures would also be equal, so some face pixels must be present.
            EXPECT_GT(pixelsOf(wide, pixelOf(kFace)).count, 0);
        }
    }
}

TEST_F(TextFaults, ANarrowTextThatCannotBeConvertedDrawsNothing) {
    Surface &s = surface(60, 30);
    s.fillCoded(3);
    const auto before = s.pixels();
    const RECT r = {0, 0, 60, 30};
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is no continuation byte, so the conversion
    // has to fail. A null text is expected to fail the same way, with the resource error and not
    // the bad argument that a null wide text gives.
    std::vector<const char *> bad = {nullptr};
#ifndef _WIN32
    bad.push_back("bad \xC3\x28 text"); // not UTF-8
#endif
    for (const char *text : bad) {
        EXPECT_EQ(K_EfxDraw3dTextA(s.dc(), text, &r, 0, 0, 0, kFace, kHighlight, kShadow, nullptr,
                                   nullptr),
                  EFX_ERR_RESOURCE);
        EXPECT_EQ(K_EfxDrawRotated3dTextA(s.dc(), text, &r, 300, 0, 0, 0, kFace, kHighlight,
                                          kShadow, nullptr, nullptr),
                  EFX_ERR_RESOURCE);
    }
    // One comparison after the loop is enough, since none of the calls may draw.
    EXPECT_EQ(pictureDiff(s.pixels(), before, 60), "");
}

} // namespace
