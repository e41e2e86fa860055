// efx render: every output format decoded back, every input format read,
// re-timing, sizing and alpha.
#include "tool_helpers.h"

#include <catalogue.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <png.h>

using namespace efxtools;

namespace {

// Blocky pictures of few colours (so that a GIF holds them exactly) with
// enough structure that a swapped or shifted frame shows.
std::vector<uint32_t> blocks(int width, int height, uint32_t tint) {
    // Red steps by 40 every 8 columns and green by 50 every 8 rows, so a 32x24 picture has 4 x 3 =
    // 12 colours, far below the 256 of a GIF. Keep the width to 56 and the height to 48: beyond
    // that 7 * 40 = 280 or 6 * 50 = 300 no longer fits in a byte and spills into the next channel.
    std::vector<uint32_t> p(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p[size_t(y) * size_t(width) + size_t(x)] =
                tint ^ (uint32_t(x / 8 * 40) << 16 | uint32_t(y / 8 * 50) << 8);
    return p;
}

// Picture A and picture B of one transition, kept in memory for comparison and written as PNG
// files for the command. Both have the same block pattern under different tints, so they differ at
// every pixel: 0x2040C0 ^ 0xE0C020 is 0xC080E0 wherever one looks. The files live in the TempDir
// passed in, which must outlast the runs that read them.
struct Pair {
    Pair(const TempDir &dir, int w, int h)
        : width(w), height(h), a(blocks(w, h, 0x2040C0)), b(blocks(w, h, 0xE0C020)),
          aPath(dir.file("a.png")), bPath(dir.file("b.png")) {
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(writePngFile(aPath, w, h, a));
        EXPECT_TRUE(writePngFile(bPath, w, h, b));
    }
    int width, height;
    std::vector<uint32_t> a, b;
    std::string aPath, bPath;
};

struct FormatCase {
    // Used both as the file's extension, from which efx picks the format, and as the test's name,
    // so it has to be plain letters or digits.
    const char *extension;
    double tolerance; // mean difference per channel allowed (0: exact)
};

std::ostream &operator<<(std::ostream &os, const FormatCase &c) {
    return os << c.extension;
}

class OutputFormat : public testing::TestWithParam<FormatCase> {};

// 400 ms at 20 fps: 8 frames of 50 ms, the first A, the last B.
TEST_P(OutputFormat, DecodesBackRetimed) {
    const FormatCase &c = GetParam();
    TempDir dir;
    Pair pair(dir, 32, 24);
    const std::string out = dir.file(std::string("out.") + c.extension);
    const CommandResult run =
        runEfx({"render", "wiperight", "--from", pair.aPath, "--to", pair.bPath, "--grain", "4",
                "--duration", "0.4s", "--fps", "20", "-o", out});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.out.find("wrote " + out), std::string::npos) << run.out;
    // WebP has a decoder of its own among the helpers; the other formats share decodeMedia.
    const Animation animation =
        std::string(c.extension) == "webp" ? decodeWebP(out) : decodeMedia(out);
    ASSERT_TRUE(animation.ok);
    EXPECT_EQ(animation.width, 32);
    EXPECT_EQ(animation.height, 24);
    // Fatal, because front(), back() and index 4 are used below.
    ASSERT_EQ(animation.frames.size(), 8u);
    // With tolerance 0 this demands equal pictures. MP4 and WebM are lossy here and may be off by
    // 6 on average, far less than the distance between A and B.
    EXPECT_LE(meanDifference(animation.frames.front().pixels, pair.a), c.tolerance);
    EXPECT_LE(meanDifference(animation.frames.back().pixels, pair.b), c.tolerance);
    int total = 0;
    for (const Frame &f : animation.frames)
        total += f.durationMs;
    EXPECT_NEAR(total, 400, 50) << "within one frame";
    // A frame in the middle is neither picture.
    EXPECT_GT(meanDifference(animation.frames[4].pixels, pair.a), c.tolerance);
    EXPECT_GT(meanDifference(animation.frames[4].pixels, pair.b), c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Formats, OutputFormat,
                         testing::Values(FormatCase{"webp", 0}, FormatCase{"gif", 0},
                                         FormatCase{"png", 0}, FormatCase{"apng", 0},
                                         FormatCase{"mp4", 6}, FormatCase{"webm", 6}),
                         [](const auto &info) { return std::string(info.param.extension); });

// Without --duration and --fps each state of the effect becomes one frame. --delay times the
// frames between, and --hold is the whole time of the first and last frame: 200 ms, not 50 + 200.
// With re-timing the hold is added to the frame instead, as the next test shows.
TEST(Formats, LibraryPacingKeptWithoutRetiming) {
    TempDir dir;
    Pair pair(dir, 32, 24);
    const std::string out = dir.file("out.gif");
    const CommandResult run = runEfx({"render", "2000", "--from", pair.aPath, "--to", pair.bPath,
                                      "--grain", "8", "--delay", "50", "--hold", "200", "-o", out});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const Animation animation = decodeMedia(out);
    ASSERT_TRUE(animation.ok);
    // A, then the wipe's four steps of 8 columns.
    ASSERT_EQ(animation.frames.size(), 5u);
    EXPECT_EQ(animation.frames.front().pixels, pair.a);
    EXPECT_EQ(animation.frames.back().pixels, pair.b);
    EXPECT_EQ(animation.frames.front().durationMs, 200);
    EXPECT_EQ(animation.frames[1].durationMs, 50);
    EXPECT_EQ(animation.frames.back().durationMs, 200);
}

TEST(Formats, EaseAndHoldRetimeTheSameStates) {
    TempDir dir;
    Pair pair(dir, 32, 24);
    // Each ease writes to a file of its own, so the two runs cannot overwrite one another. The
    // status check is an EXPECT because the lambda returns a value, which a fatal assertion does
    // not allow.
    auto frames = [&](const std::string &ease) {
        const std::string out = dir.file(ease + ".png");
        // 500 ms at 10 fps is 5 frames of 100 ms. A grain of 2 cuts the 32 columns into 16 steps,
        // which leaves enough states between A and B for the two easings to choose different ones.
        const CommandResult run = runEfx(
            {"render", "2000", "--from", pair.aPath, "--to", pair.bPath, "--grain", "2",
             "--duration", "500ms", "--fps", "10", "--ease", ease, "--hold", "300", "-o", out});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        return decodeMedia(out);
    };
    const Animation linear = frames("linear"), in = frames("in");
    ASSERT_EQ(linear.frames.size(), 5u);
    ASSERT_EQ(in.frames.size(), 5u);
    EXPECT_EQ(linear.frames.front().durationMs, 400) << "100 ms frame plus the 300 ms hold";
    EXPECT_EQ(linear.frames.back().durationMs, 400);
    // Easing changes the pace only: the last frame must still be the finished B.
    EXPECT_EQ(in.frames.back().pixels, pair.b);
    // Easing in, the second frame has painted less of B than the linear one.
    auto paintedOfB = [&](const Frame &f) {
        int n = 0;
        // A pixel counts as painted when it shows B's colour and A had another there, so colours
        // the two pictures share could not inflate the count.
        for (size_t i = 0; i < f.pixels.size(); ++i)
            n += f.pixels[i] == pair.b[i] && pair.a[i] != pair.b[i];
        return n;
    };
    EXPECT_LT(paintedOfB(in.frames[1]), paintedOfB(linear.frames[1]));
}

// When the media goes to stdout, the "wrote" line moves to stderr, as any text mixed into the
// stream would spoil the file. No extension is there to tell the format, so --format has to.
TEST(Formats, StandardOutputWithFormat) {
    TempDir dir;
    const CommandResult run =
        runEfx({"render", "2000", "--size", "16x8", "--format", "gif", "-o", "-"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out.compare(0, 6, "GIF89a"), 0);
    EXPECT_NE(run.err.find("wrote standard output"), std::string::npos) << run.err;
    // "-" must mean the stream, not a file of that name in the working directory.
    EXPECT_FALSE(std::filesystem::exists("-"));
    const CommandResult mp4 =
        runEfx({"render", "2000", "--size", "16x8", "--format", "mp4", "-o", "-"});
    ASSERT_EQ(mp4.exitStatus, 0) << mp4.err;
    // An MP4 opens with a box whose first 4 bytes are its length and whose next 4 are its type, so
    // "ftyp" stands at offset 4.
    EXPECT_EQ(mp4.out.substr(4, 4), "ftyp");
}

// Takes the same FormatCase as the output tests, but here the tolerance is for what is lost on the
// way in: only JPEG needs one.
class InputFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(InputFormat, IsRead) {
    const FormatCase &c = GetParam();
    TempDir dir;
    Pair pair(dir, 24, 16);
    const std::string from = dir.file(std::string("a.") + c.extension);
    // Only A is stored in the format under test. B stays a PNG, which is why the last frame can be
    // compared exactly in every case.
    ASSERT_TRUE(writePictureFile(from, 24, 16, pair.a)) << from;
    const std::string frames = dir.file("frames");
    const CommandResult run = runEfx(
        {"render", "2000", "--from", from, "--to", pair.bPath, "--grain", "8", "--frames", frames});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    int w = 0, h = 0;
    std::vector<uint32_t> first, last;
    ASSERT_TRUE(readPngFile(frames + "/frame-00000.png", w, h, first));
    EXPECT_EQ(w, 24);
    EXPECT_EQ(h, 16);
    EXPECT_LE(meanDifference(first, pair.a), c.tolerance);
    // 24 columns at a grain of 8 take 3 steps; with A in front that makes frames 00000 to 00003,
    // and this is the last.
    ASSERT_TRUE(readPngFile(frames + "/frame-00003.png", w, h, last));
    EXPECT_EQ(last, pair.b);
}

INSTANTIATE_TEST_SUITE_P(Formats, InputFormat,
                         testing::Values(FormatCase{"png", 0}, FormatCase{"jpg", 4},
                                         FormatCase{"webp", 0}, FormatCase{"bmp", 0},
                                         FormatCase{"tiff", 0}, FormatCase{"gif", 0}),
                         [](const auto &info) { return std::string(info.param.extension); });

// A half-transparent and a transparent pixel laid over the background.
TEST(Pictures, AlphaOverTheBackground) {
    TempDir dir;
    const std::string path = dir.file("alpha.png");
    // Bytes B, G, R, A: transparent red, half-transparent blue.
    const uint8_t bgra[] = {0, 0, 255, 0, 255, 0, 0, 128};
    png_image image;
    // libpng's simplified interface wants the whole structure zeroed, its opaque pointer included,
    // before the version and the picture's fields are set.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = 2;
    image.height = 1;
    image.format = PNG_FORMAT_BGRA;
    // The first 0 keeps the 8-bit samples as given, and the second is the row stride, where 0
    // means rows packed without padding.
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, bgra, 0, nullptr));
    const std::string frames = dir.file("frames");
    const CommandResult run =
        runEfx({"render", "1000", "--from", path, "--background", "00FF00", "--frames", frames});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    int w = 0, h = 0;
    std::vector<uint32_t> first;
    ASSERT_TRUE(readPngFile(frames + "/frame-00000.png", w, h, first));
    ASSERT_EQ(first.size(), 2u);
    // The hidden red must not show through: a pixel of alpha 0 gives the background alone,
    // whatever its colour.
    EXPECT_EQ(first[0], 0x00FF00u) << "transparent: the background";
    // Half blue over green: (0, 127, 128) give or take rounding.
    EXPECT_NEAR(int(first[1] >> 8 & 0xFF), 127, 1);
    EXPECT_NEAR(int(first[1] & 0xFF), 128, 1);
    EXPECT_EQ(first[1] >> 16 & 0xFF, 0u);
}

struct FitCase {
    // Passed to --fit and also used as the test's name.
    const char *fit;
    // Expected at the left edge's middle and at the centre of a 40x20
    // render of a 20x20 picture of one colour.
    bool edgeIsBackground, centreIsPicture;
};

class Fit : public testing::TestWithParam<FitCase> {};

TEST_P(Fit, BringsBToTheSize) {
    const FitCase &c = GetParam();
    TempDir dir;
    const std::string b = dir.file("b.png");
    // 400 is 20 * 20, one value for each pixel.
    ASSERT_TRUE(writePngFile(b, 20, 20, std::vector<uint32_t>(400, 0x3366CC)));
    const std::string frames = dir.file("frames");
    const CommandResult run = runEfx({"render", "1000", "--size", "40x20", "--to", b, "--fit",
                                      c.fit, "--background", "FF0000", "--frames", frames});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // Changing a picture's size is reported on stderr though the run succeeds, naming the file,
    // both sizes and the mode.
    EXPECT_NE(run.err.find("note: '" + b + "' is 20x20, brought to 40x20 by --fit " + c.fit),
              std::string::npos)
        << run.err;
    int w = 0, h = 0;
    std::vector<uint32_t> last;
    ASSERT_TRUE(readPngFile(frames + "/frame-00001.png", w, h, last));
    ASSERT_EQ(w, 40);
    // Index 10 * 40 is column 0 of row 10, and 20 more is the centre column. A 20x20 picture that
    // must stay whole in 40x20 is already as tall as the frame, so contain and pad leave 20
    // columns to the background. stretch doubles the width, and cover doubles both sides to 40x40
    // and loses half the rows, so both reach the edge.
    EXPECT_EQ(last[10 * 40] == 0xFF0000u, c.edgeIsBackground) << std::hex << last[10 * 40];
    EXPECT_EQ(last[10 * 40 + 20] == 0x3366CCu, c.centreIsPicture) << std::hex << last[10 * 40 + 20];
}

INSTANTIATE_TEST_SUITE_P(Modes, Fit,
                         testing::Values(FitCase{"stretch", false, true},
                                         FitCase{"contain", true, true},
                                         FitCase{"cover", false, true}, FitCase{"pad", true, true}),
                         [](const auto &info) { return std::string(info.param.fit); });

// With neither --size nor --from, the render takes the size of the --to picture, so nothing is
// scaled.
TEST(Pictures, OnlyToGivenTakesItsSize) {
    TempDir dir;
    const std::string b = dir.file("b.png");
    ASSERT_TRUE(writePngFile(b, 24, 10, std::vector<uint32_t>(240, 0x102030)));
    const std::string out = dir.file("out.webp");
    const CommandResult run = runEfx({"render", "2000", "--to", b, "-o", out});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const Animation animation = decodeWebP(out);
    ASSERT_TRUE(animation.ok);
    EXPECT_EQ(animation.width, 24);
    EXPECT_EQ(animation.height, 10);
}

struct NameCase {
    const char *name;
    int code;
};

class CodeName : public testing::TestWithParam<NameCase> {};

// An alias or a hexadecimal code paints exactly what its code paints.
TEST_P(CodeName, PaintsItsCode) {
    // Both runs share every option but the code, so any difference in frame count or pixels comes
    // from how the name was resolved. Exact comparison works because the WebP output is lossless,
    // as the tolerance of 0 in the format table requires.
    const NameCase &c = GetParam();
    TempDir dir;
    const CommandResult byName =
        runEfx({"render", c.name, "--size", "24x16", "--grain", "6", "-o", dir.file("a.webp")});
    const CommandResult byCode = runEfx({"render", std::to_string(c.code), "--size", "24x16",
                                         "--grain", "6", "-o", dir.file("b.webp")});
    ASSERT_EQ(byName.exitStatus, 0) << byName.err;
    ASSERT_EQ(byCode.exitStatus, 0) << byCode.err;
    const Animation a = decodeWebP(dir.file("a.webp")), b = decodeWebP(dir.file("b.webp"));
    ASSERT_TRUE(a.ok && b.ok);
    ASSERT_EQ(a.frames.size(), b.frames.size());
    for (size_t i = 0; i < a.frames.size(); ++i)
        EXPECT_EQ(a.frames[i].pixels, b.frames[i].pixels) << i;
}

// The spellings show what the lookup must accept: capitals, hyphens, spaces and slashes in
// aliases, an SMPTE number after a colon or a space, and hexadecimal with either case of x and
// digits. 0x7D0 is 7 * 256 + 13 * 16 = 2000.
INSTANTIATE_TEST_SUITE_P(Names, CodeName,
                         testing::Values(NameCase{"wipeleft", 2001}, NameCase{"Wipe-Left", 2001},
                                         NameCase{"iris open", 3001}, NameCase{"smpte:1", 2000},
                                         NameCase{"SMPTE 201", 4004},
                                         NameCase{"pushWipe/fromLeft", 5001},
                                         NameCase{"0x7D0", 2000}, NameCase{"0X7d1", 2001}));

TEST(Names, ListAliasesShowsCodesAndWhatIsBuilt) {
    const CommandResult run = runEfx({"list", "--aliases"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    bool wipeleft = false, fade = false;
    for (const std::string &line : lines(run.out)) {
        // The space after the name keeps longer aliases that begin alike from matching. Both flags
        // start false, so an alias absent from the list fails the test as well.
        if (line.rfind("wipeleft ", 0) == 0)
            wipeleft = line.find(" 2001 ") != std::string::npos &&
                       line.find("wipe from right to left") != std::string::npos;
        if (line.rfind("fade ", 0) == 0)
            fade = line.find("24000") != std::string::npos &&
                   line.find("not built") == std::string::npos;
    }
    EXPECT_TRUE(wipeleft) << run.out;
    EXPECT_TRUE(fade) << run.out;
}

// Code 6000 takes neither option, yet the run succeeds: each unused option costs one warning, in
// the order checked here, and the picture is still written.
TEST(Warnings, InapplicableOptionsWarnBeforeWriting) {
    TempDir dir;
    const CommandResult run = runEfx({"render", "6000", "--amplitude", "5", "--band", "3", "--size",
                                      "16x8", "-o", dir.file("out.webp")});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<std::string> messages = lines(run.err);
    ASSERT_EQ(messages.size(), 2u) << run.err;
    EXPECT_NE(messages[0].find("warning: --amplitude applies only to waves"), std::string::npos);
    EXPECT_NE(messages[1].find("warning: --band applies only to the wipe family"),
              std::string::npos);
    EXPECT_NE(run.out.find("wrote"), std::string::npos);
}

// A row of the code map whose family is not built yet paints the plain copy
// with a warning, and --strict refuses it. Once every family is built there
// is no such row to try.
TEST(Warnings, PendingFamilyWarnsAndStrictRefuses) {
    const efxcli::CodeRange *pending = nullptr;
    // Picks the first row that is neither built nor marked as rejecting, so the test follows the
    // code map and names no code of its own.
    for (const efxcli::CodeRange &range : efxcli::codeMap())
        if (!range.built && !range.rejects) {
            pending = &range;
            break;
        }
    // GTEST_SKIP returns from the test, which also keeps the null pointer from being used below.
    if (!pending)
        GTEST_SKIP() << "every family of the code map is built";
    const std::string code = std::to_string(pending->first);
    TempDir dir;
    const CommandResult run =
        runEfx({"render", code, "--size", "16x8", "-o", dir.file("out.webp")});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.err.find("warning: code " + code + " (" + pending->family + ") is not built yet"),
              std::string::npos)
        << run.err;
    // The same code under --strict turns the warning into a refusal with status 2, and no file may
    // be left.
    const CommandResult strict =
        runEfx({"render", code, "--strict", "--size", "16x8", "-o", dir.file("s.webp")});
    EXPECT_EQ(strict.exitStatus, 2);
    EXPECT_NE(strict.err.find("is not built yet"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.file("s.webp")));
}

// A directory with anything in it is refused with status 1 before the first frame is written.
// --force lifts the refusal and the frames go in.
TEST(Frames, NonEmptyDirectoryNeedsForce) {
    TempDir dir;
    const std::string frames = dir.file("frames");
    std::filesystem::create_directories(frames);
    // Any file will do: its content is never read as a picture, it only makes the directory
    // non-empty.
    std::ofstream(frames + "/old.png") << "x";
    const CommandResult refused = runEfx({"render", "2000", "--size", "8x8", "--frames", frames});
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_NE(refused.err.find("is not empty"), std::string::npos) << refused.err;
    EXPECT_FALSE(std::filesystem::exists(frames + "/frame-00000.png"));
    const CommandResult forced =
        runEfx({"render", "2000", "--size", "8x8", "--frames", frames, "--force"});
    EXPECT_EQ(forced.exitStatus, 0) << forced.err;
    EXPECT_TRUE(std::filesystem::exists(frames + "/frame-00000.png"));
}

} // namespace
