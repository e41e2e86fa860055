// efx render: frames and durations follow the library's steps.
#include "tool_helpers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>

using namespace efxtools;

namespace {

// Runs the render command on small pictures, decodes the WebP file it writes, and compares frames
// and durations with values worked out in the test. Most tests take the same path: a temporary
// directory, two coded PNG files, one command run, then the decoded animation. The two tags
// differ, so a pixel of one picture cannot pass for a pixel of the other. Two parameterized suites
// keep their expected pixels as small functions in the case tables; the other tests cover passes,
// timing, scaling, the frames directory, a refused code and the progress bar.
constexpr uint32_t kTagA = 0xA0, kTagB = 0xB0;

// The two coordinate-coded pictures, written as PNG files.
struct Pictures {
    // Writes both files at once, so the paths are ready for a command line as soon as the object
    // exists. GoogleTest's ASSERT macros cannot be used in a constructor, so a failed write is
    // recorded and the test runs on.
    Pictures(const TempDir &dir, int width, int height)
        : a(codedPicture(width, height, kTagA)), b(codedPicture(width, height, kTagB)),
          aPath(dir.file("a.png")), bPath(dir.file("b.png")) {
        EXPECT_TRUE(writePngFile(aPath, width, height, a));
        EXPECT_TRUE(writePngFile(bPath, width, height, b));
    }
    // Kept in memory beside the files, so that frames are compared with the pixels themselves and
    // not with a PNG read back. A test that changes these arrays has to write the file again.
    std::vector<uint32_t> a, b;
    std::string aPath, bPath;
};

// Whether step k of a straight wipe has painted (x, y).
using Painted = std::function<bool(int k, int x, int y)>;

struct WipeCase {
    int code;
    int width, height, grain;
    // Paint steps, not frames: the animation has one frame more, for picture A. It is the wiped
    // extent divided by the grain, rounded up, so 30 columns at grain 8 take 4 steps.
    int steps;
    // Also asked for step 0, where it has to be false everywhere because frame 0 is picture A.
    Painted painted;
};

class StraightWipe : public testing::TestWithParam<WipeCase> {};

TEST_P(StraightWipe, OneFramePerStepShownForTheDelay) {
    const WipeCase &c = GetParam();
    TempDir dir;
    Pictures pictures(dir, c.width, c.height);
    const std::string out = dir.file("wipe.webp");
    const CommandResult run =
        runEfx({"render", std::to_string(c.code), "--from", pictures.aPath, "--to", pictures.bPath,
                "--grain", std::to_string(c.grain), "--delay", "30", "-o", out});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "") << "no progress bar or message when stderr is not a terminal";

    const Animation animation = decodeWebP(out);
    ASSERT_TRUE(animation.ok);
    ASSERT_EQ(animation.width, c.width);
    ASSERT_EQ(animation.height, c.height);
    // Picture A, then the state after each of the wipe's steps.
    ASSERT_EQ(int(animation.frames.size()), c.steps + 1);
    // Safe to index from here on, as the frame count was asserted and is at least one.
    EXPECT_EQ(animation.frames.front().pixels, pictures.a);
    EXPECT_EQ(animation.frames.back().pixels, pictures.b);
    for (int k = 0; k <= c.steps; ++k) {
        const Frame &frame = animation.frames[size_t(k)];
        // Holds for the first and last frame too, since no --hold is given.
        EXPECT_EQ(frame.durationMs, 30) << "frame " << k;
        // Mismatches are counted and reported once per frame, which avoids a message for every
        // wrong pixel.
        int wrong = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const size_t i = size_t(y) * size_t(c.width) + size_t(x);
                // For code 2000 at grain 8, step 2 has painted the columns below 16: column 15
                // must come from B, column 16 still from A.
                const uint32_t expected = c.painted(k, x, y) ? pictures.b[i] : pictures.a[i];
                wrong += frame.pixels[i] != expected;
            }
        }
        EXPECT_EQ(wrong, 0) << "frame " << k << " of code " << c.code;
    }
}

// On the last step the computed edge may lie beyond the picture. For 2001, 30 - 8 * 4 is -2, so
// every column counts as painted; for 2002, 4 * 4 is 16 and covers all 14 rows.
INSTANTIATE_TEST_SUITE_P(
    Wipes, StraightWipe,
    testing::Values(
        // 2000: strips of 8 columns from the left; 32 columns in 4 steps.
        WipeCase{2000, 32, 12, 8, 4, [](int k, int x, int) { return x < 8 * k; }},
        // 2001 from the right with a narrow last strip: 30 = 8 + 8 + 8 + 6.
        WipeCase{2001, 30, 10, 8, 4, [](int k, int x, int) { return x >= 30 - 8 * k; }},
        // 2002: rows of 4 from the top, 14 rows in 4 steps (4, 4, 4, 2).
        WipeCase{2002, 20, 14, 4, 4, [](int k, int, int y) { return y < 4 * k; }},
        // 2003 from the bottom, a grain wider than the picture: one step.
        WipeCase{2003, 16, 10, 64, 1, [](int k, int, int) { return k >= 1; }}));

TEST(Render, PassesPaintOneAfterAnotherIntoTheSameDestination) {
    TempDir dir;
    Pictures pictures(dir, 32, 16);
    const std::string out = dir.file("passes.webp");
    const CommandResult run =
        runEfx({"render", "2000", "--from", pictures.aPath, "--to", pictures.bPath, "--grain", "8",
                "--delay", "20", "--passes", "2", "-o", out});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const Animation animation = decodeWebP(out);
    ASSERT_TRUE(animation.ok);
    // A, four steps of the first pass, four of the second.
    ASSERT_EQ(animation.frames.size(), 9u);
    for (const Frame &frame : animation.frames)
        EXPECT_EQ(frame.durationMs, 20);
    // After the first pass every pixel is A's or B's, and both are there:
    // each pass paints only its share of the pixels.
    const Frame &half = animation.frames[4];
    // Index 4 is the end of the first pass: 32 columns at grain 8 are four steps, and index 0 is
    // picture A.
    int fromB = 0;
    for (size_t i = 0; i < half.pixels.size(); ++i) {
        ASSERT_TRUE(half.pixels[i] == pictures.a[i] || half.pixels[i] == pictures.b[i]) << i;
        fromB += half.pixels[i] == pictures.b[i];
    }
    // Strict bounds on both sides: a first pass that painted nothing, or already everything,
    // fails.
    EXPECT_GT(fromB, 0);
    EXPECT_LT(fromB, int(half.pixels.size()));
    EXPECT_EQ(animation.frames.back().pixels, pictures.b);
}

// The key colour, band and raster operation options reach the library: one
// frame of the render against the pixel each option makes.
struct OptionCase {
    // Also the name of the generated test, so it must be unique and made of letters, digits and
    // underscores.
    const char *label;
    std::vector<std::string> args; // after "render"
    int frame;                     // index into the frames, -1 for the last
    // The expected pixel from A's and B's pixels at (x, y).
    std::function<uint32_t(int x, int y, uint32_t a, uint32_t b)> expected;
};

// Lets GoogleTest print a failing case by its label; without it the struct would be shown as raw
// bytes.
std::ostream &operator<<(std::ostream &os, const OptionCase &c) {
    return os << c.label;
}

// The same colour as the "00FF00" given to --key in the case table; the two must change together.
constexpr uint32_t kKeyGreen = 0x00FF00;
// B with a block of the key colour at columns 4-9, rows 2-5.
bool inKeyBlock(int x, int y) {
    // Half-open bounds: 6 columns by 4 rows, 24 of the 192 pixels in a 24x8 picture.
    return x >= 4 && x < 10 && y >= 2 && y < 6;
}

class RenderOption : public testing::TestWithParam<OptionCase> {};

TEST_P(RenderOption, ReachesTheLibrary) {
    const OptionCase &c = GetParam();
    constexpr int kWidth = 24, kHeight = 8;
    TempDir dir;
    Pictures pictures(dir, kWidth, kHeight);
    // The block goes into B for every case, not just the key colour one. The other cases are not
    // disturbed, because their expected pixel is computed from the changed B.
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (inKeyBlock(x, y))
                pictures.b[size_t(y * kWidth + x)] = kKeyGreen;
        }
    }
    // The constructor has already written B without the block. The command reads the file and the
    // comparison reads the array, so both need the block.
    ASSERT_TRUE(writePngFile(pictures.bPath, kWidth, kHeight, pictures.b));
    std::vector<std::string> args = {"render"};
    // The case's arguments come directly after "render" because the first of them is the effect
    // code.
    args.insert(args.end(), c.args.begin(), c.args.end());
    const std::string out = dir.file("option.webp");
    args.insert(args.end(), {"--from", pictures.aPath, "--to", pictures.bPath, "-o", out});
    const CommandResult run = runEfx(args);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const Animation animation = decodeWebP(out);
    ASSERT_TRUE(animation.ok);
    // The size is cast to int because -1 compared with an unsigned size would become a huge number
    // and fail.
    ASSERT_LT(c.frame, int(animation.frames.size()));
    const Frame &frame =
        animation.frames[c.frame < 0 ? animation.frames.size() - 1 : size_t(c.frame)];
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const size_t i = size_t(y * kWidth + x);
            wrong += frame.pixels[i] != c.expected(x, y, pictures.a[i], pictures.b[i]);
        }
    }
    EXPECT_EQ(wrong, 0);
}

// The first two cases ask for one raster operation, by name and by number, and so expect the same
// XOR. In the low byte the tags 0xA0 and 0xB0 combine to 0x10, which neither picture has.
INSTANTIATE_TEST_SUITE_P(
    Options, RenderOption,
    testing::Values(OptionCase{"RopByName",
                               {"1000", "--rop", "SRCINVERT"},
                               -1,
                               [](int, int, uint32_t a, uint32_t b) { return a ^ b; }},
                    OptionCase{"RopByIndex",
                               {"1000", "--rop", "0x66"},
                               -1,
                               [](int, int, uint32_t a, uint32_t b) { return a ^ b; }},
                    OptionCase{"KeyColourKeepsTheOldPicture",
                               {"1000", "--key", "00FF00"},
                               -1,
                               [](int x, int y, uint32_t a, uint32_t b) {
                                   // Pixels of B in the key colour are not painted, so A stays
                                   // visible in the block.
                                   return inKeyBlock(x, y) ? a : b;
                               }},
                    // After the first strip of 8 columns the band covers columns 8-11.
                    OptionCase{"BandRidesAheadOfTheWipe",
                               {"2000", "--grain", "8", "--band", "4", "--band-color", "FF2010"},
                               1,
                               [](int x, int, uint32_t a, uint32_t b) {
                                   // The literal repeats the --band-color argument. Column 7 is B,
                                   // columns 8 and 11 are band, and column 12 is still A.
                                   return x < 8 ? b : x < 12 ? 0xFF2010u : a;
                               }}),
    [](const testing::TestParamInfo<OptionCase> &info) { return std::string(info.param.label); });

TEST(Render, FramesDirectoryHoldsTheSameFramesAsTheAnimation) {
    TempDir dir;
    Pictures pictures(dir, 24, 8);
    const std::string webp = dir.file("wipe.webp"), frames = dir.file("frames");
    const CommandResult run =
        runEfx({"render", "2000", "--from", pictures.aPath, "--to", pictures.bPath, "--grain", "8",
                "--delay", "45", "-o", webp, "--frames", frames});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const Animation animation = decodeWebP(webp);
    ASSERT_TRUE(animation.ok);
    // 24 columns at grain 8 are three strips, plus picture A.
    ASSERT_EQ(animation.frames.size(), 4u);

    std::ifstream list(frames + "/frames.txt");
    std::string name;
    int duration = 0;
    size_t index = 0;
    // Each entry is a file name and a duration, split at white space. Reading stops at the end of
    // the list or at the first entry that does not parse.
    while (list >> name >> duration) {
        // Stops a list longer than the animation before it indexes past the last frame.
        ASSERT_LT(index, animation.frames.size());
        EXPECT_EQ(duration, 45);
        int width = 0, height = 0;
        std::vector<uint32_t> pixels;
        ASSERT_TRUE(readPngFile(frames + "/" + name, width, height, pixels)) << name;
        EXPECT_EQ(width, 24);
        EXPECT_EQ(height, 8);
        EXPECT_EQ(pixels, animation.frames[index].pixels) << name;
        ++index;
    }
    // Catches a list that is too short, or absent altogether, for which the loop body never runs.
    EXPECT_EQ(index, animation.frames.size());
}

TEST(Render, PaintsWithoutAWaitBetweenThemAreOneFrame) {
    TempDir dir;
    Pictures pictures(dir, 32, 8);
    const std::string out = dir.file("nodelay.webp");
    // Delay 0: the library never waits, so its four strips are one change.
    const CommandResult run =
        runEfx({"render", "2000", "--from", pictures.aPath, "--to", pictures.bPath, "--grain", "8",
                "--delay", "0", "--hold", "100", "-o", out});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const Animation animation = decodeWebP(out);
    // Picture A and one frame for all four strips; with a delay above zero the same strips would
    // make five frames.
    ASSERT_EQ(animation.frames.size(), 2u);
    EXPECT_EQ(animation.frames[0].pixels, pictures.a);
    EXPECT_EQ(animation.frames[1].pixels, pictures.b);
}

TEST(Render, DurationsAreExactForLongDelaysToo) {
    TempDir dir;
    Pictures pictures(dir, 32, 8);
    // 999 and 1001 lie on either side of a full second, and 1 and 10000 try a very short and a
    // long wait.
    for (const char *delay : {"1", "999", "1001", "10000"}) {
        // Each delay has its own file, so a result of an earlier round cannot be decoded by
        // mistake.
        const std::string out = dir.file(std::string("delay") + delay + ".webp");
        const CommandResult run =
            runEfx({"render", "2000", "--from", pictures.aPath, "--to", pictures.bPath, "--grain",
                    "16", "--delay", delay, "-o", out});
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        const Animation animation = decodeWebP(out);
        // 32 columns at grain 16 are two strips, plus picture A.
        ASSERT_EQ(animation.frames.size(), 3u) << delay;
        for (const Frame &frame : animation.frames)
            EXPECT_EQ(frame.durationMs, std::stoi(delay)) << delay;
    }
}

TEST(Render, HoldShowsTheFirstAndLastPicturesLonger) {
    TempDir dir;
    Pictures pictures(dir, 16, 8);
    const std::string out = dir.file("hold.webp");
    const CommandResult run =
        runEfx({"render", "2000", "--from", pictures.aPath, "--to", pictures.bPath, "--grain", "8",
                "--delay", "25", "--hold", "500", "-o", out});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const Animation animation = decodeWebP(out);
    ASSERT_EQ(animation.frames.size(), 3u);
    // The hold replaces the delay at both ends and is not added to it: 500, not 525. The frame
    // between them keeps the plain delay.
    EXPECT_EQ(animation.frames[0].durationMs, 500);
    EXPECT_EQ(animation.frames[1].durationMs, 25);
    EXPECT_EQ(animation.frames[2].durationMs, 500);
}

// With neither --from nor --to, the command supplies both pictures itself.
TEST(Render, BuiltInPicturesAreDistinctAndDetailed) {
    TempDir dir;
    const std::string out = dir.file("copy.webp");
    // The plain copy: the first picture, then the second.
    const CommandResult run = runEfx({"render", "1000", "--size", "96x60", "-o", out});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const Animation animation = decodeWebP(out);
    ASSERT_TRUE(animation.ok);
    ASSERT_EQ(animation.frames.size(), 2u);
    const std::vector<uint32_t> &a = animation.frames[0].pixels, &b = animation.frames[1].pixels;
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); ++i)
        differing += a[i] != b[i];
    // At 96x60 there are 5760 pixels, so more than 4320 must differ.
    EXPECT_GT(differing, a.size() * 3 / 4);
    for (const auto *picture : {&a, &b}) {
        const std::set<uint32_t> colours(picture->begin(), picture->end());
        EXPECT_GE(colours.size(), 40u) << "a picture, not a flat fill";
    }
}

// The other tests with PNG files let the pictures set the size; here --size asks for half of it in
// each direction.
TEST(Render, PicturesOfAnotherSizeAreScaledToTheRenderSize) {
    TempDir dir;
    Pictures pictures(dir, 40, 20);
    const std::string out = dir.file("scaled.webp");
    const CommandResult run = runEfx({"render", "1000", "--from", pictures.aPath, "--to",
                                      pictures.bPath, "--size", "20x10", "-o", out});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const Animation animation = decodeWebP(out);
    ASSERT_TRUE(animation.ok);
    EXPECT_EQ(animation.width, 20);
    EXPECT_EQ(animation.height, 10);
    ASSERT_EQ(animation.frames.size(), 2u);
    // Halved: every pixel of the final frame carries B's tag (blue is the
    // same all over B, so any filter keeps it, give or take rounding).
    for (uint32_t p : animation.frames[1].pixels)
        EXPECT_NEAR(int(p & 0xFF), int(kTagB), 1);
}

TEST(Render, CodeOutsideTheMapIsRefused) {
    TempDir dir;
    const std::string out = dir.file("unknown.webp");
    const CommandResult run = runEfx({"render", "2555", "--size", "16x8", "-o", out});
    EXPECT_EQ(run.exitStatus, 2);
    const std::vector<std::string> messages = lines(run.err);
    ASSERT_EQ(messages.size(), 1u) << run.err;
    EXPECT_NE(messages[0].find("code 2555 is outside the code map"), std::string::npos);
    // A refused run must leave no output file behind.
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(Render, ProgressBarShowsOnATerminal) {
    TempDir dir;
    const CommandResult run = runEfxOnTerminal(
        {"render", "2000", "--size", "64x16", "--grain", "4", "-o", dir.file("bar.webp")});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // The bar starts with a carriage return, so each report is drawn over the one before. The
    // captured text holds all of them, which is why the test searches it for pieces.
    EXPECT_NE(run.err.find("\refx 2000 ["), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("] 100%"), std::string::npos) << run.err;
    // 64 columns at grain 4 are 16 steps, so step 8 falls exactly on 50%. A step count without an
    // exact half could skip that figure.
    EXPECT_NE(run.err.find("] 50%"), std::string::npos) << "16 steps report 50% half way";
}

} // namespace
