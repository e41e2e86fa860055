// efx draw: every kind writes the picture the library paints for its
// arguments, bad arguments give one line and exit status 2, library
// refusals exit 1; the gallery's stills decode and are captioned.
#include "tool_helpers.h"

#include "draw.h"
#include "gallery.h"
#include "pictures.h"
#include "surface.h"

#include <efx/efx.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace efxtools;

namespace {

// A COLORREF keeps red in its low byte, while pictures here hold 0xRRGGBB, so red and blue change
// places: RGB(0x10, 0x20, 0x30) is the number 0x302010 and comes out as 0x102030, the same digits
// the command line takes.
uint32_t pixelOf(COLORREF c) {
    return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

// Reads the surface in the form readPngFile gives, so that the two vectors can be compared with
// ==. The top byte of each pixel is cleared because GDI gives it no dependable value and it
// carries no colour.
std::vector<uint32_t> pixelsOf(const efxcli::Surface &s) {
    std::vector<uint32_t> px;
    s.copyPixels(px);
    for (uint32_t &p : px)
        p &= 0xFFFFFF;
    return px;
}

// The worked example: 1008 with two bands on a picture 10 wide.
TEST(Draw, GradientIsTheLibrarysPicture) {
    TempDir dir;
    const CommandResult run =
        runEfx({"draw", "gradient", "1008", "--steps", "2", "--from", "FF0000", "--to", "0000FF",
                "--size", "10x3", "-o", dir.file("g.png")});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    ASSERT_TRUE(readPngFile(dir.file("g.png"), w, h, px));
    ASSERT_EQ(w, 10);
    ASSERT_EQ(h, 3);
    const uint32_t A = 0xFF0000, B = 0x0000FF;
    // The row is its own mirror image: the start colour takes two pixels at either edge and the
    // end colour the six between, 2 + 6 + 2 = 10.
    const std::vector<uint32_t> row{A, A, B, B, B, B, B, B, A, A};
    // The colours change along x alone, so the three rows must be identical.
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(std::vector<uint32_t>(px.begin() + y * 10, px.begin() + y * 10 + 10), row);
}

// Each kind's picture equals the library called straight on a surface of
// the same size with the same arguments.
TEST(Draw, EveryKindMatchesADirectCall) {
    TempDir dir;
    const int W = 64, H = 40;
    const COLORREF back = RGB(0x10, 0x20, 0x30);
    // paint is a plain function pointer, so the lambdas can capture nothing. That is why they
    // repeat colours and codes as literals and take the size from the surface; a change to args
    // must be made in paint as well.
    struct Case {
        std::vector<std::string> args;
        void (*paint)(efxcli::Surface &);
    };
    // Pattern 1 has an empty paint: its expected picture is the bare background.
    const Case cases[] = {
        {{"gradient", "5003", "--from", "102030", "--to", "F0E0D0", "--steps", "9"},
         [](efxcli::Surface &s) {
             const RECT r{0, 0, s.width(), s.height()};
             K_EfxGradientFillRect(s.dc(), &r, 5003, RGB(0x10, 0x20, 0x30), RGB(0xF0, 0xE0, 0xD0),
                                   9);
         }},
        {{"pattern", "7", "--back", "FFFFFF", "--hatch", "000000"},
         [](efxcli::Surface &s) {
             const RECT r{0, 0, s.width(), s.height()};
             K_EfxPatternFillRect(s.dc(), &r, 7, RGB(255, 255, 255), 0);
         }},
        {{"pattern", "1"}, [](efxcli::Surface &) {}},
        {{"tile", "--tile", "9x7"},
         [](efxcli::Surface &s) {
             // The arguments name no tile picture, so the expected tile is the built-in Night
             // picture painted at the 9x7 size given by --tile.
             efxcli::Surface tile(9, 7);
             efxcli::paintBuiltinPicture(tile, efxcli::BuiltinPicture::Night);
             const RECT d{0, 0, s.width(), s.height()}, t{0, 0, 9, 7};
             K_EfxTileRect(s.dc(), &d, tile.dc(), &t);
         }},
        {{"frame", "0x11", "--widths", "2,3,1", "--light", "FFFFFF", "--dark", "000000", "--middle",
          "808080"},
         [](efxcli::Surface &s) {
             // The frame's rectangle lies 12 pixels inside the picture, here (12, 12) to (52, 28).
             // The call takes the widths in another order than the option: 2,3,1 is passed as 3
             // with the middle colour, then 1, then 2. Three different widths make a mix-up show.
             RECT r{12, 12, s.width() - 12, s.height() - 12};
             K_EfxDrawFrame(s.dc(), &r, 0x11, 3, RGB(128, 128, 128), 1, RGB(255, 255, 255), 0, 2,
                            RGB(255, 255, 255), 0);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        std::vector<std::string> args{"draw"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // These options are shared by the cases; -o comes last because the file name is pushed
        // right after it.
        for (const char *a : {"--size", "64x40", "--background", "102030", "-o"})
            args.push_back(a);
        args.push_back(dir.file("out.png"));
        const CommandResult run = runEfx(args);
        // The cases write to the same out.png, so a failed run must stop the test here, or the
        // picture of the case before would be compared.
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        int w = 0, h = 0;
        std::vector<uint32_t> got;
        ASSERT_TRUE(readPngFile(dir.file("out.png"), w, h, got));
        ASSERT_EQ(w, W);
        ASSERT_EQ(h, H);
        efxcli::Surface want(W, H);
        ASSERT_TRUE(want.ok());
        // The reference starts from the same background as --background 102030, so pixels the call
        // leaves alone are compared too.
        for (size_t i = 0; i < want.pixelCount(); ++i)
            want.pixels()[i] = pixelOf(back);
        c.paint(want);
        EXPECT_EQ(got, pixelsOf(want));
    }
}

TEST(Draw, BadArgumentsAndRefusals) {
    TempDir dir;
    const std::string out = dir.file("x.png");
    struct Case {
        std::vector<std::string> args;
        int exitStatus;
        const char *message;
    };
    // Status 2 rows fail on the command line itself. Status 1 rows are well formed but fail later:
    // the library returns -13, the input picture is missing or the output folder does not exist.
    // In the size row, 0x5 means width 0 and height 5, not a hexadecimal number.
    const Case cases[] = {
        {{"draw"}, 2, "draw needs a kind"},
        {{"draw", "sparkle", "-o", out}, 2, "unknown draw kind 'sparkle'"},
        {{"draw", "gradient", "1000"}, 2, "draw needs -o OUT.png"},
        {{"draw", "gradient", "-o", out}, 2, "takes one gradient CODE"},
        {{"draw", "gradient", "abc", "-o", out}, 2, "bad value 'abc'"},
        {{"draw", "gradient", "1000", "--glow", "3", "-o", out}, 2, "unknown option '--glow'"},
        {{"draw", "gradient", "1000", "--size", "0x5", "-o", out}, 2, "bad size '0x5'"},
        {{"draw", "frame", "0", "--widths", "1,2", "-o", out}, 2, "expected 3 numbers"},
        {{"draw", "pattern", "2", "--hatch", "12345", "-o", out}, 2, "bad colour '12345'"},
        {{"draw", "gradient", "1016", "-o", out}, 1, "K_EfxGradientFillRect returned -13"},
        {{"draw", "gradient", "1000", "--steps", "1", "-o", out}, 1, "returned -13"},
        {{"draw", "pattern", "8", "-o", out}, 1, "K_EfxPatternFillRect returned -13"},
        {{"draw", "frame", "0x20", "-o", out}, 1, "K_EfxDrawFrame returned -13"},
        {{"draw", "tile", "--from", dir.file("missing.png"), "-o", out}, 1, "missing.png"},
        {{"draw", "pattern", "0", "-o", dir.file("no/such/dir/x.png")}, 1, "draw pattern"},
    };
    for (const Case &c : cases) {
        const CommandResult run = runEfx(c.args);
        EXPECT_EQ(run.exitStatus, c.exitStatus) << c.message << ": " << run.err;
        const std::vector<std::string> messages = lines(run.err);
        // Must be an ASSERT: messages[0] below needs a line to exist.
        ASSERT_EQ(messages.size(), 1u) << run.err;
        EXPECT_NE(messages[0].find(c.message), std::string::npos) << messages[0];
        // rfind with position 0 can match at the start alone, so this tests for the prefix.
        EXPECT_EQ(messages[0].rfind("efx: ", 0), 0u) << messages[0];
    }
    // One look after the loop is enough for the rows that name this path, since nothing in the
    // loop deletes the file.
    EXPECT_FALSE(std::ifstream(out).good()) << "no picture is written on failure";
}

TEST(Draw, ListNamesEveryKindAndCode) {
    const CommandResult run = runEfx({"draw", "list"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    for (const efxcli::DrawKind &k : efxcli::drawKinds()) {
        // The space after the name keeps a longer name with the same beginning from matching.
        EXPECT_NE(run.out.find(std::string(k.name) + " "), std::string::npos) << k.name;
        // codes is null for a kind without codes, so it is tested before the call.
        if (!k.codes)
            continue;
        for (const efxcli::DrawCode &c : k.codes())
            EXPECT_NE(run.out.find(std::to_string(c.code)), std::string::npos) << c.name;
    }
    EXPECT_NE(run.out.find("1008   horizontal gradient from both edges"), std::string::npos);
}

TEST(Draw, GalleryShowsEveryStillWithItsCodeAndName) {
    TempDir dir;
    int failures = 0;
    const auto stills = efxcli::drawGalleryStills(dir.path().string(), 48, 30, stderr, failures);
    EXPECT_EQ(failures, 0);
    size_t expected = 0;
    for (const efxcli::DrawKind &k : efxcli::drawKinds())
        expected += k.stills ? k.stills().size() : 0;
    // Then every shape outline and four styled shapes.
    size_t shapes = 0;
    // The comparison adds 1 or 0, which counts the stills of kind "shape".
    for (const efxcli::DrawnStill &s : stills)
        shapes += s.kind == "shape";
    EXPECT_EQ(shapes, 80u + 4u);
    // shapes was counted from stills itself, so this really checks that the other stills number
    // expected. It holds only while drawKinds() supplies no stills of kind "shape", which would be
    // counted twice.
    ASSERT_EQ(stills.size(), expected + shapes);
    const std::string section = efxcli::stillsSection(stills, 48, 30);
    for (const efxcli::DrawnStill &s : stills) {
        int w = 0, h = 0;
        std::vector<uint32_t> px;
        ASSERT_TRUE(readPngFile(dir.file(s.file), w, h, px)) << s.file;
        EXPECT_EQ(w, 48);
        EXPECT_EQ(h, 30);
        // Becomes true once a pixel differs from the first one; a still with code "0" may be flat.
        bool varied = false;
        for (uint32_t p : px)
            varied = varied || p != px[0];
        EXPECT_TRUE(varied || s.code == "0") << s.file << " is one flat colour";
        EXPECT_NE(section.find("src=\"" + s.file + "\""), std::string::npos);
        // The ">" before the code and the closing span after it make the whole code match: 100 is
        // not found inside 1008.
        EXPECT_NE(section.find(">" + s.code + "</span> " + s.name), std::string::npos) << s.name;
    }
}

} // namespace
