// efx render --via-bitmap: the "to" picture painted as a bitmap record
// through K_EfxPaintBitmap gives the same frames as the DC path.
#include "tool_helpers.h"

#include <gtest/gtest.h>

using namespace efxtools;

namespace {

// Renders each case twice from the same two pictures, without and with --via-bitmap, and requires
// equal pixels and durations frame by frame. The plain run is stored at index 0 and is the
// reference for index 1. A second test checks that the switch refuses a value after an equals
// sign.
TEST(RenderViaBitmap, PaintsTheSameFramesAsTheDCPath) {
    TempDir dir;
    const int w = 40, h = 24;
    const auto a = codedPicture(w, h, 0xA0), b = codedPicture(w, h, 0xB0);
    ASSERT_TRUE(writePngFile(dir.file("a.png"), w, h, a));
    ASSERT_TRUE(writePngFile(dir.file("b.png"), w, h, b));
    struct Case {
        const char *code;
        std::vector<std::string> extra;
    } cases[] = {{"2000", {}}, {"3000", {"--passes", "2"}}, {"2004", {"--rop", "SRCINVERT"}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        Animation both[2];
        for (int via = 0; via < 2; ++via) {
            const std::string out = dir.file(std::string("r") + std::to_string(via) + ".webp");
            std::vector<std::string> args{
                "render", c.code, "--from", dir.file("a.png"), "--to", dir.file("b.png"), "--grain",
                "6",      "-o",   out};
            args.insert(args.end(), c.extra.begin(), c.extra.end());
            // Added last, so that apart from the output name the two command lines are otherwise
            // the same.
            if (via)
                args.push_back("--via-bitmap");
            const CommandResult run = runEfx(args);
            ASSERT_EQ(run.exitStatus, 0) << run.err;
            both[via] = decodeWebP(out);
            ASSERT_TRUE(both[via].ok);
        }
        // More than two frames are required, so that steps between the pictures are compared too.
        ASSERT_GT(both[1].frames.size(), 2u);
        ASSERT_EQ(both[1].frames.size(), both[0].frames.size());
        for (size_t i = 0; i < both[0].frames.size(); ++i) {
            EXPECT_EQ(both[1].frames[i].pixels, both[0].frames[i].pixels) << "frame " << i;
            EXPECT_EQ(both[1].frames[i].durationMs, both[0].frames[i].durationMs) << "frame " << i;
        }
        // Only the case without additional options is held against the pictures themselves; with
        // SRCINVERT, for one, the last frame is not B.
        if (c.extra.empty()) {
            EXPECT_EQ(both[1].frames.front().pixels, a);
            EXPECT_EQ(both[1].frames.back().pixels, b);
        }
    }
}

TEST(RenderViaBitmap, TakesNoValue) {
    const CommandResult run = runEfx({"render", "2000", "--via-bitmap=1", "-o", "x.webp"});
    EXPECT_NE(run.exitStatus, 0);
    EXPECT_NE(run.err.find("takes no value"), std::string::npos) << run.err;
}

} // namespace
