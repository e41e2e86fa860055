#include "timing.h"

#include <algorithm>
#include <cmath>

namespace efxcli {

bool easeFromName(const std::string &name, Ease &ease) {
    if (name == "linear")
        ease = Ease::Linear;
    else if (name == "in")
        ease = Ease::In;
    else if (name == "out")
        ease = Ease::Out;
    else if (name == "in-out" || name == "inout")
        ease = Ease::InOut;
    else
        return false;
    return true;
}

// Cubic curves: slow start, slow end, or both.
double applyEase(Ease ease, double s) {
    s = std::clamp(s, 0.0, 1.0);
    switch (ease) {
    case Ease::Linear:
        return s;
    case Ease::In:
        return s * s * s;
    case Ease::Out:
        return 1 - (1 - s) * (1 - s) * (1 - s);
    case Ease::InOut:
        return s < 0.5 ? 4 * s * s * s : 1 - 4 * (1 - s) * (1 - s) * (1 - s);
    }
    return s;
}

namespace {
// Kept states beyond this many bytes are refused rather than risking the
// machine's memory.
constexpr size_t kMaxKeptBytes = size_t(3) << 30;
} // namespace

RetimeSink::RetimeSink(FrameSink &out, const Timing &timing, size_t pixelsPerFrame)
    : out_(out), timing_(timing), pixelsPerFrame_(pixelsPerFrame) {
    error_ = out.error();
}

bool RetimeSink::addFrame(const uint32_t *pixels, int durationMs) {
    if (!error_.empty())
        return false;
    if ((states_.size() + 1) * pixelsPerFrame_ * 4 > kMaxKeptBytes) {
        error_ =
            "too many frames at this size to re-time; use a smaller --size or a larger --grain";
        return false;
    }
    states_.emplace_back(pixels, pixels + pixelsPerFrame_);
    startsMs_.push_back(nextMs_);
    endMs_ = nextMs_;
    nextMs_ += std::max(durationMs, 0);
    ++frames_;
    return true;
}

bool RetimeSink::finish() {
    if (!error_.empty())
        return false;
    if (states_.empty()) {
        error_ = "no frames to re-time";
        return false;
    }
    // The transition runs from the first state's start to the final
    // state's start; with a duration of its own it is stretched to that.
    const double fps = timing_.fps;
    const double lengthMs = timing_.durationMs >= 0 ? double(timing_.durationMs) : double(endMs_);
    const int64_t count = std::max<int64_t>(2, std::llround(lengthMs * fps / 1000.0));
    size_t state = 0;
    for (int64_t k = 0; k < count; ++k) {
        const double s = double(k) / double(count - 1);
        // The last frame is the final state however the curve rounds.
        const double at = k == count - 1 ? double(endMs_) : applyEase(timing_.ease, s) * endMs_;
        state = 0;
        while (state + 1 < states_.size() && double(startsMs_[state + 1]) <= at)
            ++state;
        int64_t duration = std::llround((k + 1) * 1000.0 / fps) - std::llround(k * 1000.0 / fps);
        if (k == 0 || k == count - 1)
            duration += timing_.holdMs;
        if (!out_.addFrame(states_[state].data(), int(std::max<int64_t>(duration, 1)))) {
            error_ = out_.error();
            return false;
        }
    }
    if (!out_.finish()) {
        error_ = out_.error();
        return false;
    }
    frames_ = out_.frames();
    return true;
}

} // namespace efxcli
