// Rendering large pictures: a rehearsal first learns where the library's
// steps end, so that the recording copies the destination only there. The
// frames must be exactly those of a recording that copies after every paint.
#include "render.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct Kept {
    std::vector<uint32_t> pixels;
    int durationMs;
};

class MemorySink : public efxcli::FrameSink {
  public:
    MemorySink(int width, int height) : count_(size_t(width) * size_t(height)) {}
    bool addFrame(const uint32_t *pixels, int durationMs) override {
        Kept frame{std::vector<uint32_t>(pixels, pixels + count_), durationMs};
        for (uint32_t &p : frame.pixels)
            p &= 0x00FFFFFFu; // the top byte of a 32-bpp pixel is undefined
        kept.push_back(std::move(frame));
        ++frames_;
        return true;
    }
    bool finish() override { return true; }
    std::vector<Kept> kept;

  private:
    size_t count_;
};

struct RehearsalCase {
    uint32_t code;
    int width, height;
    uint32_t grain, passes, band;
};

std::ostream &operator<<(std::ostream &os, const RehearsalCase &c) {
    return os << "code " << c.code << " " << c.width << "x" << c.height << " grain " << c.grain
              << " passes " << c.passes << " band " << c.band;
}

class Rehearsal : public testing::TestWithParam<RehearsalCase> {};

TEST_P(Rehearsal, GivesTheFramesOfACopyAfterEveryPaint) {
    const RehearsalCase &c = GetParam();
    efxcli::RenderOptions options;
    options.code = c.code;
    options.width = c.width;
    options.height = c.height;
    options.grain = c.grain;
    options.passes = c.passes;
    options.bandWidth = c.band;
    options.delayMs = 15;

    MemorySink everyPaint(c.width, c.height), rehearsed(c.width, c.height);
    options.rehearsal = efxcli::RenderOptions::Rehearsal::Never;
    const efxcli::RenderResult plain = efxcli::renderTransition(options, everyPaint, nullptr);
    ASSERT_TRUE(plain.ok) << plain.error;
    options.rehearsal = efxcli::RenderOptions::Rehearsal::Always;
    const efxcli::RenderResult planned = efxcli::renderTransition(options, rehearsed, nullptr);
    ASSERT_TRUE(planned.ok) << planned.error;

    ASSERT_GT(everyPaint.kept.size(), 2u);
    ASSERT_EQ(rehearsed.kept.size(), everyPaint.kept.size());
    for (size_t i = 0; i < everyPaint.kept.size(); ++i) {
        EXPECT_EQ(rehearsed.kept[i].durationMs, everyPaint.kept[i].durationMs) << "frame " << i;
        EXPECT_TRUE(rehearsed.kept[i].pixels == everyPaint.kept[i].pixels) << "frame " << i;
    }
}

// Codes that paint many pieces per step (diagonal fronts, quadrants, scroll
// and strip), several passes, and an edge band.
INSTANTIATE_TEST_SUITE_P(Codes, Rehearsal,
                         testing::Values(RehearsalCase{2004, 48, 30, 4, 1, 0},
                                         RehearsalCase{2007, 33, 47, 5, 1, 0},
                                         RehearsalCase{2299 + 27, 40, 40, 3, 1, 0},
                                         RehearsalCase{5008 + 27, 41, 23, 4, 1, 0},
                                         RehearsalCase{2000, 40, 10, 6, 3, 0},
                                         RehearsalCase{2001, 40, 10, 6, 1, 5}));

} // namespace
