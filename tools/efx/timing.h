// Re-timing a transition like a video tool: the states the library painted,
// each shown for its share of the library's own pacing, resampled onto a
// constant frame rate over a chosen duration along an easing curve.
#pragma once

#include "image_io.h"

#include <cstdint>
#include <string>
#include <vector>

namespace efxcli {

enum class Ease { Linear, In, Out, InOut };

// "linear", "in", "out", "in-out"; false for any other name.
bool easeFromName(const std::string &name, Ease &ease);
// The eased progress of linear progress `s` in [0, 1]; 0 and 1 are fixed.
double applyEase(Ease ease, double s);

struct Timing {
    double fps = 30;
    int64_t durationMs = -1; // -1: the library's own pacing
    Ease ease = Ease::Linear;
    int holdMs = 0; // added to the first and to the last frame
};

// Collects the observed frames, then on finish() hands `out` frames at
// timing.fps: the first is the first state (A), the last the final state
// (B); the frame durations sum to the duration rounded to whole frames (at
// least two), plus the holds.
class RetimeSink : public FrameSink {
  public:
    RetimeSink(FrameSink &out, const Timing &timing, size_t pixelsPerFrame);
    bool addFrame(const uint32_t *pixels, int durationMs) override;
    bool finish() override;

  private:
    FrameSink &out_;
    Timing timing_;
    size_t pixelsPerFrame_;
    std::vector<std::vector<uint32_t>> states_;
    std::vector<int64_t> startsMs_; // when each state begins
    int64_t endMs_ = 0;             // when the final state begins
    int64_t nextMs_ = 0;
};

} // namespace efxcli
