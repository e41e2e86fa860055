#include "recorder.h"

namespace efxtest {

StepRecorder::StepRecorder(const Surface *watched) : watched_(watched) {
    SetStatusCallback(&StepRecorder::callback, reinterpret_cast<LPARAM>(this));
}

StepRecorder::~StepRecorder() {
    SetStatusCallback(nullptr, 0);
}

int WINAPI StepRecorder::callback(int percent, LPARAM self) {
    auto *r = reinterpret_cast<StepRecorder *>(self);
    const size_t index = r->percents_.size();
    r->percents_.push_back(percent);
    if (r->watched_)
        r->snapshots_.push_back(r->watched_->pixels());
    return index == r->stopCall_ ? r->stopValue_ : 1;
}

// Written from the reporting rule rather than the library's stepper: the
// percent after step k is floor(100 k / n); a report is made whenever that
// value changes, or on every step when n <= 100.
std::vector<int> expectedReports(unsigned n) {
    std::vector<int> out{0};
    int last = 0;
    for (unsigned k = 1; k <= n; ++k) {
        int percent = int(uint64_t(100) * k / n);
        if (n <= 100 || percent != last)
            out.push_back(percent);
        last = percent;
    }
    return out;
}

} // namespace efxtest
