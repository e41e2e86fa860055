// efx draw shape: a PNG of the shape, and one-line errors.
#include "tool_helpers.h"

#include <image_io.h>

#include <gtest/gtest.h>

using namespace efxtools;

namespace {

// Runs the efx command to draw a shape and checks both outcomes: a good call must leave a PNG
// whose sampled pixels show ground, border and fill, and bad calls must fail with a single
// prefixed line on stderr.
TEST(DrawShape, WritesThePictureOfTheShape) {
    TempDir dir;
    const std::string out = dir.file("s.png");
    const CommandResult r =
        runEfx({"draw", "shape", "2000", "--size", "40x32", "--ground", "000000", "--fill",
                "FF0000", "--border", "2", "--border-color", "0000FF", "-o", out});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    efxcli::Image image;
    std::string error;
    ASSERT_TRUE(efxcli::readPng(out, image, error)) << error;
    ASSERT_EQ(image.width, 40);
    ASSERT_EQ(image.height, 32);
    // Pixels lie row by row, so the 40 only fits because the width was asserted first; the mask
    // drops the top byte.
    auto at = [&](int x, int y) { return image.pixels[size_t(y) * 40 + size_t(x)] & 0xFFFFFF; };
    // The shape fills the picture less an eighth on every side: (5, 4)-(35, 28).
    EXPECT_EQ(at(2, 2), 0x000000u);
    EXPECT_EQ(at(5, 4), 0x0000FFu);
    EXPECT_EQ(at(20, 16), 0xFF0000u);
}

TEST(DrawShape, ErrorsAreOneLine) {
    TempDir dir;
    const std::vector<std::vector<std::string>> cases = {
        {"draw"},
        {"draw", "circle"},
        {"draw", "shape", "-o", dir.file("a.png")},
        {"draw", "shape", "1000"},
        {"draw", "shape", "1000", "--fill-style", "9", "-o", dir.file("a.png")},
        {"draw", "shape", "1000", "--shadow", "500,0", "-o", dir.file("a.png")},
    };
    for (const auto &args : cases) {
        const CommandResult r = runEfx(args);
        EXPECT_NE(r.exitStatus, 0) << args.size();
        EXPECT_EQ(r.err.find("efx: "), 0u) << r.err;
        // The first line break must be the last character. With empty text both sides would be
        // npos, so the prefix check before it has to stay.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
}

} // namespace
