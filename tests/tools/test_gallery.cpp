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

// Runs the gallery command once into a temporary directory and checks what it leaves there, while
// a separate test holds the list of gallery codes against the code map without running anything.
// The larger test paints the sunset picture itself, decodes the animation of each gallery code,
// compares its frames with that picture and looks for the matching tile in the page text. Last it
// cuts one command line out of the page, runs it, and compares the new animation with the tile's.
std::string readText(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces ampersands only, so a name with any other character that the page escapes would need a
// rule here too. Going character by character keeps an inserted entity from being escaped again.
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
        // Both ends of a range belong to it, and one code inside is enough for the family.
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
    // The command ran without size options, so the expected picture is painted at the same default
    // size.
    efxcli::Surface sunset(defaults.width, defaults.height);
    ASSERT_TRUE(sunset.ok());
    efxcli::paintBuiltinPicture(sunset, efxcli::BuiltinPicture::Sunset);
    std::vector<uint32_t> first;
    sunset.copyPixels(first);
    // The comparison with decoded frames is on whole 32-bit values, so the undefined top byte has
    // to go first.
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
        // The code for no effect is exempt: it may have a single frame, and that may still be the
        // sunset.
        if (code != EFX_EFFECT_NONE) {
            EXPECT_GE(animation.frames.size(), 2u) << file;
            EXPECT_NE(animation.frames.back().pixels, first) << file << " paints something";
        }
        EXPECT_NE(page.find("src=\"" + file + "\""), std::string::npos) << file;
        EXPECT_NE(
            page.find(">" + std::to_string(code) + "</span> " + escaped(efxcli::effectName(code))),
            std::string::npos)
            << code;
        // The space after the number keeps a longer code with the same leading digits from
        // matching.
        EXPECT_NE(page.find("<code class=\"command\">efx render " + std::to_string(code) + " "),
                  std::string::npos)
            << code;
    }
    EXPECT_NE(page.find("id=\"replay\""), std::string::npos) << "a replay button";

    // The command under a tile makes the same animation again.
    const std::string marker = "<code class=\"command\">efx render 2000 ";
    const size_t at = page.find(marker);
    ASSERT_NE(at, std::string::npos);
    // Skips the program name as well, because runEfx takes only the arguments: the first word
    // becomes "render".
    const size_t begin = at + std::string("<code class=\"command\">efx ").size();
    std::istringstream words(page.substr(begin, page.find("</code>", begin) - begin));
    std::vector<std::string> args;
    for (std::string word; words >> word;)
        args.push_back(word);
    ASSERT_GE(args.size(), 2u);
    // Relies on the command ending with its output path. The new name keeps the tile's own file
    // intact for the comparison.
    args.back() = out + "/again.webp";
    const CommandResult again = runEfx(args);
    ASSERT_EQ(again.exitStatus, 0) << again.err;
    const Animation tile = decodeWebP(out + "/2000.webp"), remade = decodeWebP(out + "/again.webp");
    ASSERT_TRUE(tile.ok && remade.ok);
    ASSERT_EQ(tile.frames.size(), remade.frames.size());
    for (size_t i = 0; i < tile.frames.size(); ++i) {
        EXPECT_EQ(tile.frames[i].pixels, remade.frames[i].pixels) << i;
        EXPECT_EQ(tile.frames[i].durationMs, remade.frames[i].durationMs) << i;
    }
}

} // namespace
