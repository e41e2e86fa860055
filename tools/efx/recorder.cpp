#include "recorder.h"

#include <softgdi/testing.h>

#include <algorithm>

namespace efxcli {
namespace {

// The virtual clock runs at 1,000,000 ticks per second and moves on by a
// fixed step on every read. With a step of 10 ticks a busy wait of d ms
// reads it d * 100 + 1 times and costs d ms plus one read (10 microseconds):
// rounded to milliseconds, a frame lasts exactly the delay even when many
// waits pass between two paints. Delays above a second take a step of 100
// ticks, so that no wait needs more than 100,000 reads.
constexpr LONGLONG kTicksPerMs = 1000;

LONGLONG ticksPerReadFor(uint32_t delayMs) {
    return delayMs > 1000 ? 100 : 10;
}

// Equal pictures, whatever the undefined top byte of their pixels holds.
bool sameColours(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if ((a[i] ^ b[i]) & 0x00FFFFFFu)
            return false;
    }
    return true;
}

int roundToMs(LONGLONG ticks) {
    const LONGLONG ms = (ticks + kTicksPerMs / 2) / kTicksPerMs;
    return int(std::clamp<LONGLONG>(ms, 1, INT32_MAX));
}

} // namespace

PaintRecorder::PaintRecorder(Surface &destination, uint32_t delayMs, FrameSink &sink,
                             const StepPlan *plan)
    : destination_(destination), sink_(&sink), plan_(plan),
      ticksPerRead_(ticksPerReadFor(delayMs)) {}

PaintRecorder::PaintRecorder(Surface &destination, uint32_t delayMs, StepPlan &plan)
    : destination_(destination), learned_(&plan), ticksPerRead_(ticksPerReadFor(delayMs)) {
    plan.clear();
}

// The virtual time now, in ticks since begin(): every read of the clock moves
// it on by exactly one step and nothing else does (the library never sets
// the clock), so the count of reads measures it.
LONGLONG PaintRecorder::virtualTicks() const {
    return (sg_clock_reads() - readsAtStart_) * ticksPerRead_;
}

PaintRecorder::~PaintRecorder() {
    if (watching_) {
        sg_set_paint_observer(nullptr, nullptr);
        sg_clock_virtual(FALSE, 0);
    }
}

// A state equal to the one shown before it (a step that changed no pixel)
// is no new frame: the frame shown stays longer.
bool PaintRecorder::commit(const std::vector<uint32_t> &pixels, int durationMs) {
    if (failed_ || !sink_)
        return !failed_;
    if (haveShown_ && sameColours(pixels, shown_)) {
        shownMs_ = std::min<int64_t>(shownMs_ + durationMs, INT32_MAX);
        return true;
    }
    if (!flush())
        return false;
    shown_ = pixels;
    shownMs_ = durationMs;
    haveShown_ = true;
    return true;
}

bool PaintRecorder::flush() {
    if (!haveShown_ || failed_ || !sink_)
        return !failed_;
    if (!sink_->addFrame(shown_.data(), int(std::max<int64_t>(shownMs_, 1))))
        failed_ = true;
    haveShown_ = false;
    return !failed_;
}

bool PaintRecorder::begin(int holdMs) {
    if (sink_) {
        destination_.copyPixels(settled_);
        if (!commit(settled_, holdMs))
            return false;
    }
    sg_clock_virtual(TRUE, ticksPerRead_);
    readsAtStart_ = sg_clock_reads();
    paintTime_ = 0;
    paints_ = settledPaints_ = 0;
    planIndex_ = 0;
    pending_ = false;
    watching_ = true;
    sg_set_paint_observer(&PaintRecorder::observe, this);
    return true;
}

void PaintRecorder::observe(HDC dc, void *self) {
    auto *recorder = static_cast<PaintRecorder *>(self);
    if (dc == recorder->destination_.dc())
        recorder->onPaint();
}

void PaintRecorder::onPaint() {
    if (failed_)
        return;
    const LONGLONG now = virtualTicks();
    // Less than half a millisecond of virtual time is no wait (a stray clock
    // read): the paint belongs to the same step.
    if (pending_ && now - paintTime_ >= kTicksPerMs / 2) {
        // The paint before this one ended a step.
        if (learned_)
            learned_->push_back(paints_);
        else if (settledPaints_ == paints_)
            commit(settled_, roundToMs(now - paintTime_));
        else
            diverged_ = true;
    }
    ++paints_;
    if (sink_) {
        const bool copyNow =
            !plan_ || (planIndex_ < plan_->size() && (*plan_)[planIndex_] == paints_);
        if (copyNow) {
            destination_.copyPixels(settled_);
            settledPaints_ = paints_;
            planIndex_ += plan_ ? 1 : 0;
        }
    }
    paintTime_ = now;
    pending_ = true;
}

bool PaintRecorder::end(int holdMs) {
    if (!watching_)
        return false;
    const LONGLONG now = virtualTicks();
    sg_set_paint_observer(nullptr, nullptr);
    sg_clock_virtual(FALSE, 0);
    watching_ = false;
    if (pending_ && sink_) {
        // The final state is the destination as it is now.
        const int shown = now - paintTime_ >= kTicksPerMs / 2 ? roundToMs(now - paintTime_) : 0;
        destination_.copyPixels(settled_);
        commit(settled_, std::max(shown, holdMs));
    }
    pending_ = false;
    return flush();
}

} // namespace efxcli
