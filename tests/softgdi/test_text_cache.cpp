// The glyph cache is bounded over all faces, and a face's glyphs go once no
// font uses it.
#include "softgdi_test_support.h"

#include <string>

using namespace sgtest;

namespace {

class GlyphCache : public SoftgdiTest {};

// Far above what a healthy cache holds, well below what an unbounded one
// reaches here: the bound of the whole cache.
constexpr size_t kBound = size_t(32) << 20;

HFONT largeFont(int height) {
    LOGFONTW lf{};
    lf.lfHeight = -height;
    const char *face = "DejaVu Sans";
    for (int i = 0; face[i]; ++i)
        lf.lfFaceName[i] = WCHAR(face[i]);
    return CreateFontIndirectW(&lf);
}

// Twenty-four large faces each render a few hundred code points: an
// unbounded cache (or one that keeps the faces' glyphs after their fonts
// are gone) holds far more than the bound.
TEST_F(GlyphCache, BoundedAndReleasedWithItsFonts) {
    Canvas canvas(8, 8, 32);
    ASSERT_TRUE(canvas.ok());
    const size_t before = sg_glyph_cache_bytes();
    std::u16string text;
    for (char16_t c = 0x21; c < 0x17F; ++c)
        if (c < 0x7F || c > 0xA0)
            text.push_back(c);
    size_t peak = 0;
    std::vector<HFONT> fonts;
    for (int i = 0; i < 24; ++i) {
        HFONT font = largeFont(700 + 13 * i);
        ASSERT_NE(font, nullptr);
        fonts.push_back(font);
        HGDIOBJ old = SelectObject(canvas.dc(), font);
        EXPECT_TRUE(TextOutW(canvas.dc(), 0, 0, text.data(), int(text.size())));
        SelectObject(canvas.dc(), old);
        peak = std::max(peak, sg_glyph_cache_bytes());
        EXPECT_LE(sg_glyph_cache_bytes(), kBound) << "after face " << i;
    }
    // The cache did fill up (the bound is what stopped it).
    EXPECT_GT(peak, kBound / 2);
    for (HFONT font : fonts)
        EXPECT_TRUE(DeleteObject(font));
    EXPECT_LE(sg_glyph_cache_bytes(), before);
}

// A face used by two fonts keeps its glyphs while either is alive.
TEST_F(GlyphCache, KeptWhileAFontUsesTheFace) {
    Canvas canvas(8, 8, 32);
    ASSERT_TRUE(canvas.ok());
    const size_t before = sg_glyph_cache_bytes();
    HFONT a = largeFont(300), b = largeFont(300);
    HGDIOBJ old = SelectObject(canvas.dc(), a);
    EXPECT_TRUE(TextOutW(canvas.dc(), 0, 0, u"glyphs", 6));
    SelectObject(canvas.dc(), b);
    EXPECT_TRUE(TextOutW(canvas.dc(), 0, 0, u"glyphs", 6));
    SelectObject(canvas.dc(), old);
    const size_t used = sg_glyph_cache_bytes();
    EXPECT_GT(used, before);
    DeleteObject(a);
    EXPECT_EQ(sg_glyph_cache_bytes(), used);
    DeleteObject(b);
    EXPECT_LE(sg_glyph_cache_bytes(), before);
}

} // namespace
