// A status callback that records every report and a snapshot of the
// destination, and can stop the run at a chosen report.
#pragma once

#include "surface.h"

#include <efx/kernel.h>

#include <vector>

namespace efxtest {

class StepRecorder {
  public:
    // Registers itself as this thread's status callback; `watched` (may be
    // null) is snapshotted at every report.
    explicit StepRecorder(const Surface *watched = nullptr);
    ~StepRecorder(); // unregisters

    // Return `value` from the report with index `call` (0 = the first).
    void stopAt(size_t call, int value) {
        stopCall_ = call;
        stopValue_ = value;
    }

    const std::vector<int> &percents() const { return percents_; }
    const std::vector<std::vector<Pixel>> &snapshots() const { return snapshots_; }
    size_t calls() const { return percents_.size(); }

  private:
    static int WINAPI callback(int percent, LPARAM self);
    const Surface *watched_;
    std::vector<int> percents_;
    std::vector<std::vector<Pixel>> snapshots_;
    size_t stopCall_ = size_t(-1);
    int stopValue_ = 1;
};

// The report sequence of the stepper for a step total n: 0, then one report
// per step where the percent is due.
std::vector<int> expectedReports(unsigned n);

} // namespace efxtest
