// efx: bad arguments and unreadable files give one line and a non-zero exit.
#include "tool_helpers.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace efxtools;

namespace {

// "@DIR" in an argument stands for the test's temporary directory.
struct ErrorCase {
    // Names the generated test as well as the failure output, so it must be unique in the table
    // and hold only letters, digits or underscores, as GoogleTest requires of parameter names.
    const char *label;
    // The arguments after the program name, in order. Only the first @DIR in each argument is
    // replaced.
    std::vector<std::string> args;
    // In the table 2 goes with a command line that is refused as written, and 1 with a failure met
    // while doing the work, such as an unreadable picture, an odd MP4 size or an output that
    // cannot be written.
    int exitStatus;
    const char *message; // part of the one line expected on stderr
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of ErrorCase. Without it a failure would show the struct as raw bytes.
std::ostream &operator<<(std::ostream &os, const ErrorCase &c) {
    return os << c.label;
}

class CommandError : public testing::TestWithParam<ErrorCase> {};

// Each row gets a fresh directory holding three bad inputs, runs once, and is then checked for its
// status, its message, a silent stdout and the absence of output files. A row that needs another
// kind of bad input needs it created here, before the command runs.
TEST_P(CommandError, ExitsNonZeroWithOneLine) {
    const ErrorCase &c = GetParam();
    TempDir dir;
    // The unnamed stream is destroyed at the end of the statement, which closes the file, so the
    // text is on disk before efx starts.
    std::ofstream(dir.file("garbage.png")) << "this is not a picture\n";
    std::ofstream(dir.file("notes.txt")) << "Some notes.\nOn two lines.\n";
    // Opening the stream is enough to create the file; nothing is written, so it has zero bytes
    // and serves the EmptyPicture row.
    std::ofstream(dir.file("empty.png")).flush();
    std::vector<std::string> args;
    // Taken by value because the replacement edits the string, while the parameter is const.
    for (std::string a : c.args) {
        // "@DIR/out.webp" becomes a path inside the directory, and a bare "@DIR" becomes the
        // directory itself, which DirectoryAsPicture relies on. Arguments without the mark pass
        // unchanged.
        const size_t at = a.find("@DIR");
        if (at != std::string::npos)
            a.replace(at, 4, dir.path().string());
        args.push_back(a);
    }
    const CommandResult run = runEfx(args);
    EXPECT_EQ(run.exitStatus, c.exitStatus) << run.err;
    // One line; a code not built yet also warns before it.
    const std::vector<std::string> messages = lines(run.err);
    // Fatal, since back() below is undefined on an empty vector.
    ASSERT_GE(messages.size(), 1u) << run.err;
    ASSERT_LE(messages.size(), 2u) << run.err;
    if (messages.size() == 2) {
        EXPECT_EQ(messages[0].rfind("efx: warning: ", 0), 0u) << messages[0];
    }
    // rfind with position 0 can match only at the start, which makes it a prefix test. The error
    // must be the last line, after the warning if there is one.
    EXPECT_EQ(messages.back().rfind("efx: ", 0), 0u) << messages.back();
    EXPECT_NE(messages.back().find(c.message), std::string::npos) << messages.back();
    // stdout can carry the media itself when the output is "-", so the error text must go to
    // stderr alone.
    EXPECT_EQ(run.out, "");
    // These are the names the rows pass to -o directly under @DIR. A row with a new output name
    // needs it added here, or a file left behind by a failed run goes unnoticed.
    for (const char *name : {"out.webp", "out.webp.mp4", "out.avi", "out"})
        EXPECT_FALSE(std::filesystem::exists(dir.file(name))) << "nothing written on failure";
}

// Each row becomes one test with its label as suffix, such as
// Cases/CommandError.ExitsNonZeroWithOneLine/ZeroSize. Some sizes sit at a limit: 16384 is one
// more than the 16383 pixels WebP allows on a side, while 8000x8000 keeps both sides below that
// and is refused for its 64,000,000 pixels. OddSizeVideo has status 1 rather than 2, since 15x8 is
// a good size in itself and fails only for MP4.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandError,
    testing::Values(
        ErrorCase{"NoCommand", {}, 2, "no command"},
        ErrorCase{"UnknownCommand", {"frobnicate"}, 2, "unknown command 'frobnicate'"},
        ErrorCase{"UnknownOption",
                  {"render", "2000", "--bogus", "-o", "@DIR/out.webp"},
                  2,
                  "unknown option '--bogus'"},
        ErrorCase{"UnknownListOption", {"list", "--everything"}, 2, "unknown option"},
        ErrorCase{"MissingFile",
                  {"render", "2000", "--from", "@DIR/missing.png", "-o", "@DIR/out.webp"},
                  1,
                  "cannot read '"},
        ErrorCase{"DirectoryAsPicture",
                  {"render", "2000", "--to", "@DIR", "-o", "@DIR/out.webp"},
                  1,
                  "is a directory"},
        ErrorCase{"NotAPicture",
                  {"render", "2000", "--from", "@DIR/garbage.png", "-o", "@DIR/out.webp"},
                  1,
                  "not a valid PNG picture"},
        ErrorCase{"ZeroSize",
                  {"render", "2000", "--size", "0x10", "-o", "@DIR/out.webp"},
                  2,
                  "bad size '0x10'"},
        ErrorCase{"HugeSize",
                  {"render", "2000", "--size", "20000x10", "-o", "@DIR/out.webp"},
                  2,
                  "bad size"},
        ErrorCase{"WiderThanWebP",
                  {"render", "2000", "--size", "16384x8", "-o", "@DIR/out.webp"},
                  2,
                  "bad size"},
        ErrorCase{"SizeWithoutHeight",
                  {"render", "2000", "--size", "64", "-o", "@DIR/out.webp"},
                  2,
                  "bad size"},
        ErrorCase{"NegativeSize",
                  {"render", "2000", "--size", "-4x4", "-o", "@DIR/out.webp"},
                  2,
                  "bad size"},
        ErrorCase{"TooManyPixels",
                  {"render", "2000", "--size", "8000x8000", "-o", "@DIR/out.webp"},
                  2,
                  "bad size"},
        ErrorCase{"SizeNeedsValue",
                  {"render", "2000", "-o", "@DIR/out.webp", "--size"},
                  2,
                  "needs a value"},
        ErrorCase{"ZeroGrain",
                  {"render", "2000", "--grain", "0", "-o", "@DIR/out.webp"},
                  2,
                  "bad value '0' for --grain"},
        ErrorCase{"LongDelay",
                  {"render", "2000", "--delay", "10001", "-o", "@DIR/out.webp"},
                  2,
                  "--delay"},
        ErrorCase{"CodeNotANumber",
                  {"render", "wipe", "-o", "@DIR/out.webp"},
                  2,
                  "unknown effect 'wipe': not a code or an alias"},
        ErrorCase{"BadHexCode", {"render", "0x7G0", "-o", "@DIR/out.webp"}, 2, "bad effect code"},
        ErrorCase{"CodeOutsideTheMap",
                  {"render", "99999", "-o", "@DIR/out.webp"},
                  2,
                  "code 99999 is outside the code map"},
        ErrorCase{"CodeNamingNoEffect",
                  {"render", "15036", "-o", "@DIR/out.webp"},
                  2,
                  "code 15036 names no effect"},
        ErrorCase{"UnknownExtension",
                  {"render", "2000", "-o", "@DIR/out.avi"},
                  2,
                  "cannot tell the format of '"},
        ErrorCase{"NoExtension", {"render", "2000", "-o", "@DIR/out"}, 2, "from its extension"},
        ErrorCase{"StdoutNeedsFormat", {"render", "2000", "-o", "-"}, 2, "needs --format"},
        ErrorCase{"UnknownFormat",
                  {"render", "2000", "--format", "avi", "-o", "-"},
                  2,
                  "unknown format 'avi'"},
        ErrorCase{"FormatWithFrames",
                  {"render", "2000", "--format", "gif", "--frames", "@DIR/f"},
                  2,
                  "--format applies to -o"},
        ErrorCase{"BadDuration",
                  {"render", "2000", "--duration", "fast", "-o", "@DIR/out.webp"},
                  2,
                  "bad duration 'fast'"},
        ErrorCase{"ZeroDuration",
                  {"render", "2000", "--duration", "0s", "-o", "@DIR/out.webp"},
                  2,
                  "bad duration"},
        ErrorCase{"BadFps",
                  {"render", "2000", "--fps", "0", "-o", "@DIR/out.webp"},
                  2,
                  "bad value '0' for --fps"},
        ErrorCase{"BadEase",
                  {"render", "2000", "--ease", "bounce", "-o", "@DIR/out.webp"},
                  2,
                  "bad value 'bounce' for --ease"},
        ErrorCase{"BadFit",
                  {"render", "2000", "--fit", "squash", "-o", "@DIR/out.webp"},
                  2,
                  "bad value 'squash' for --fit"},
        ErrorCase{"BadLoop",
                  {"render", "2000", "--loop", "-1", "-o", "@DIR/out.webp"},
                  2,
                  "bad value '-1' for --loop"},
        ErrorCase{"OddSizeVideo",
                  {"render", "2000", "--size", "15x8", "-o", "@DIR/out.webp.mp4"},
                  1,
                  "MP4 needs an even width and height"},
        ErrorCase{"EmptyPicture",
                  {"render", "2000", "--from", "@DIR/empty.png", "-o", "@DIR/out.webp"},
                  1,
                  "the file is empty"},
        ErrorCase{
            "TextAsPicture",
            {"render", "2000", "--to", "@DIR/notes.txt", "--size", "8x8", "-o", "@DIR/out.webp"},
            1,
            "not a PNG, JPEG, WebP, BMP, TIFF or GIF picture"},
        ErrorCase{"FramesIntoAFile",
                  {"render", "2000", "--size", "8x8", "--frames", "@DIR/garbage.png"},
                  1,
                  "it is not a directory"},
        ErrorCase{"NoCode", {"render", "-o", "@DIR/out.webp"}, 2, "needs an effect code"},
        ErrorCase{"NoOutput", {"render", "2000"}, 2, "needs -o"},
        ErrorCase{"BadColour",
                  {"render", "2000", "--key", "12345", "-o", "@DIR/out.webp"},
                  2,
                  "bad colour"},
        ErrorCase{"BadRop",
                  {"render", "2000", "--rop", "PAINTITBLACK", "-o", "@DIR/out.webp"},
                  2,
                  "bad raster operation"},
        ErrorCase{"UnwritableOutput",
                  {"render", "1000", "--size", "8x8", "-o", "@DIR/no/out.webp"},
                  1,
                  "cannot write"},
        ErrorCase{"WaveAmplitudeRejected",
                  {"render", "18000", "--amplitude", "0", "--size", "8x8", "-o", "@DIR/out.webp"},
                  1,
                  "status -13"},
        ErrorCase{"UnknownFamily", {"list", "--family", "juggling"}, 2, "unknown family"},
        ErrorCase{"GalleryWithoutDirectory", {"gallery"}, 2, "needs -o"}),
    [](const testing::TestParamInfo<ErrorCase> &info) { return std::string(info.param.label); });

// Help that was asked for is a success: all three spellings must give status 0 and print to
// stdout, with stderr empty. The words are a sample of commands and options, not the full text, so
// rewording the help is free as long as these stay.
TEST(Command, HelpDescribesEveryCommand) {
    for (const char *flag : {"--help", "help", "-h"}) {
        const CommandResult run = runEfx({flag});
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.err, "");
        for (const char *word : {"usage: efx", "list", "render", "gallery", "--passes", "--rop"})
            EXPECT_NE(run.out.find(word), std::string::npos) << flag << ": " << word;
    }
}

} // namespace
