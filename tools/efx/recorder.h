// Turns a transition into frames by watching the destination as the library
// paints it.
//
// softgdi's virtual clock is switched on, so the library's busy waits cost
// no real time but still move the clock on; a paint observer sees every
// drawing call on the destination. The library's pacing is paint a step,
// then wait: so the state the destination holds when the clock has moved on
// between two paints is one frame, shown for the virtual time that passed.
// Paints with no wait between them are one step and make one frame; a step
// that leaves the picture as it was lengthens the frame before it.
//
// The observer runs after a paint, so the state before it is gone by the
// time a paint turns out to be the first after a wait: the recorder keeps a
// copy of the destination after every paint. For large pictures painted in
// many pieces per step that costs a copy per piece; there the transition is
// first rehearsed without copies to learn which paints end a step (the
// library paints the same way every time for the same arguments), then
// recorded with a copy after just those paints.
#pragma once

#include "image_io.h"
#include "surface.h"

#include <platform/win32.h>

#include <cstdint>
#include <vector>

namespace efxcli {

// The paints (counted from 1) after which the library waited, in order.
using StepPlan = std::vector<uint64_t>;

class PaintRecorder {
  public:
    // Records into `sink`, copying the destination after every paint, or
    // only after the paints of `plan` when it is given. `delayMs` is the
    // transition's delay, which sets the pace of the virtual clock.
    PaintRecorder(Surface &destination, uint32_t delayMs, FrameSink &sink,
                  const StepPlan *plan = nullptr);
    // A rehearsal: makes no frames, only fills `plan`.
    PaintRecorder(Surface &destination, uint32_t delayMs, StepPlan &plan);
    // Removes the observer and switches the virtual clock off again.
    ~PaintRecorder();
    PaintRecorder(const PaintRecorder &) = delete;
    PaintRecorder &operator=(const PaintRecorder &) = delete;

    // Emits the destination as it is now as the first frame, shown for
    // `holdMs`, and starts watching.
    bool begin(int holdMs);
    // Emits the last state, shown for the virtual time since its step or for
    // `holdMs`, whichever is longer, and stops watching.
    bool end(int holdMs);
    // True once the sink has refused a frame (see sink.error()).
    bool failed() const { return failed_; }
    // True when the library waited after a paint the plan did not name: the
    // recording is then incomplete.
    bool diverged() const { return diverged_; }

  private:
    static void observe(HDC dc, void *self);
    void onPaint();
    LONGLONG virtualTicks() const;
    bool commit(const std::vector<uint32_t> &pixels, int durationMs);
    // Hands the frame held back in shown_ to the sink.
    bool flush();

    Surface &destination_;
    FrameSink *sink_ = nullptr;      // null for a rehearsal
    const StepPlan *plan_ = nullptr; // when recording: copy only after these
    StepPlan *learned_ = nullptr;    // when rehearsing: filled in
    size_t planIndex_ = 0;
    uint64_t paints_ = 0;           // paints on the destination so far
    uint64_t settledPaints_ = 0;    // the paint after which settled_ was copied
    std::vector<uint32_t> settled_; // the destination after that paint
    LONGLONG ticksPerRead_;         // the virtual clock's step per read
    LONGLONG readsAtStart_ = 0;     // clock reads before the transition
    LONGLONG paintTime_ = 0;        // virtual time of the latest paint
    bool pending_ = false;          // a state since the last frame not yet emitted
    std::vector<uint32_t> shown_;   // the latest frame, held back until the
    int64_t shownMs_ = 0;           // next different one shows how long it lasts
    bool haveShown_ = false;
    bool watching_ = false;
    bool failed_ = false;
    bool diverged_ = false;
};

} // namespace efxcli
