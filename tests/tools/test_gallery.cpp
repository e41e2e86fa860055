// efx gallery (what `make demo` runs): an animation per built family, every
// one decodable, and a page naming each effect.
#include "tool_helpers.h"

#include "catalogue.h"
#include "gallery.h"
#include "names.h"
#include "pictures.h"
#include "surface.h"

#include <efx/efx.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace efxtools;

namespace {

std::string readText(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string escaped(std::string text) {
    std::string out;
    for (char c : text)
        out += c == '&' ? std::string("&amp;") : std::string(1, c);
    return out;
}

TEST(Gallery, ShowsARepresentativeOfEveryBuiltFamily) {
    const std::vector<int32_t> codes = efxcli::galleryCodes();
    for (const efxcli::CodeRange &range : efxcli::codeMap()) {
        if (!range.built || range.rejects)
            continue;
        bool shown = false;
        for (int32_t code : codes)
            shown = shown || (code >= range.first && code <= range.last);
        EXPECT_TRUE(shown) << range.family;
    }
}

TEST(Gallery, EveryAnimationDecodesAndThePageNamesEachEffect) {
    TempDir dir;
    const std::string out = dir.file("demo");
    const CommandResult run = runEfx({"gallery", "-o", out});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");

    const efxcli::GalleryOptions defaults;
    efxcli::Surface sunset(defaults.width, defaults.height);
    ASSERT_TRUE(sunset.ok());
    efxcli::paintBuiltinPicture(sunset, efxcli::BuiltinPicture::Sunset);
    std::vector<uint32_t> first;
    sunset.copyPixels(first);
    for (uint32_t &p : first)
        p &= 0xFFFFFF;

    const std::string page = readText(out + "/index.html");
    ASSERT_FALSE(page.empty());
    // The stills of efx draw follow the transitions.
    EXPECT_NE(page.find("src=\"gradient-1.png\""), std::string::npos);
    EXPECT_NE(page.find(">1000</span> horizontal gradient"), std::string::npos);
    for (int32_t code : efxcli::galleryCodes()) {
        const std::string file = std::to_string(code) + ".webp";
        const Animation animation = decodeWebP(out + "/" + file);
        ASSERT_TRUE(animation.ok) << file;
        EXPECT_EQ(animation.width, defaults.width) << file;
        EXPECT_EQ(animation.height, defaults.height) << file;
        ASSERT_FALSE(animation.frames.empty()) << file;
        EXPECT_EQ(animation.frames.front().pixels, first) << file << " starts with the sunset";
        if (code != EFX_EFFECT_NONE) {
            EXPECT_GE(animation.frames.size(), 2u) << file;
            EXPECT_NE(animation.frames.back().pixels, first) << file << " paints something";
        }
        EXPECT_NE(page.find("src=\"" + file + "\""), std::string::npos) << file;
        EXPECT_NE(
            page.find(">" + std::to_string(code) + "</span> " + escaped(efxcli::effectName(code))),
            std::string::npos)
            << code;
    }
}

} // namespace
