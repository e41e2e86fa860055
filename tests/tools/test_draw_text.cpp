// efx draw text: the still pictures of three-dimensional text.
#include "tool_helpers.h"

#include <gtest/gtest.h>

using namespace efxtools;

namespace {

// Runs efx draw text and judges the PNG by its pixels, counting or comparing them without fixing
// any glyph's exact outline. The count ignores the top byte and serves the colour test, which
// wants a minimum of each colour named on the command line. The texture test compares every pixel
// that is not background with the texture itself. The last test passes incomplete or malformed
// arguments and expects exit status 2.
int countOf(const std::vector<uint32_t> &pixels, uint32_t value) {
    int n = 0;
    for (uint32_t p : pixels)
        n += (p & 0xFFFFFF) == value;
    return n;
}

TEST(DrawText, WritesThePictureWithTheLooksColours) {
    TempDir dir;
    const std::string out = dir.file("t.png");
    const CommandResult run = runEfx(
        {"draw",   "text",     "Hello\\nWorld", "--look",       "7",      "--depth",  "4,3",
         "--size", "30",       "--angle",       "22.5",         "--face", "102030",   "--highlight",
         "A0B0C0", "--shadow", "405060",        "--background", "FFFFFF", "--canvas", "200x160",
         "-o",     out});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    ASSERT_TRUE(readPngFile(out, w, h, px));
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 160);
    EXPECT_GT(countOf(px, 0x102030), 200);
    EXPECT_GT(countOf(px, 0xA0B0C0), 50);
    EXPECT_GT(countOf(px, 0x405060), 50);
    EXPECT_GT(countOf(px, 0xFFFFFF), 10000);
}

TEST(DrawText, ATexturedFaceShowsThePicture) {
    TempDir dir;
    const std::string texture = dir.file("coded.png");
    // The texture has the size of the canvas, so pixel (x, y) of the text is expected to equal
    // pixel (x, y) of the texture, with no scaling or offset.
    ASSERT_TRUE(writePngFile(texture, 120, 60, codedPicture(120, 60, 9)));
    const std::string out = dir.file("t.png");
    const CommandResult run = runEfx({"draw", "text", "Tex", "--look", "0", "--texture", texture,
                                      "--canvas", "120x60", "--background", "FFFFFF", "-o", out});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    ASSERT_TRUE(readPngFile(out, w, h, px));
    int textured = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = px[size_t(y) * w + x] & 0xFFFFFF;
            if (p != 0xFFFFFF) {
                EXPECT_EQ(p, codedPicture(120, 60, 9)[size_t(y) * w + x]) << x << "," << y;
                ++textured;
            }
        }
    // Without this minimum a blank white picture would pass, as the loop would compare nothing.
    EXPECT_GT(textured, 100);
}

TEST(DrawText, BadOptionsAreUsageErrors) {
    TempDir dir;
    const std::string out = dir.file("t.png");
    for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{
             {"draw", "text", "x", "--look", "12", "-o", out},
             {"draw", "text", "x", "--depth", "4", "-o", out},
             {"draw", "text", "x", "--angle", "north", "-o", out},
             {"draw", "text", "x", "--align", "middle", "-o", out},
             {"draw", "text", "-o", out},
             {"draw", "text", "x"},
             {"draw", "shape", "x", "-o", out},
             {"draw"}}) {
        const CommandResult run = runEfx(args);
        EXPECT_EQ(run.exitStatus, 2) << args.back();
        EXPECT_NE(run.err.find("efx: "), std::string::npos);
    }
}

} // namespace
