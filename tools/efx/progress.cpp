/*
 * Draws a text bar by overwriting one terminal line with carriage returns, and writes nothing to a
 * stream that is no terminal. The percent and line width last drawn are remembered, so an
 * unchanged update is skipped and a shorter line covers the longer one before it.
 */
#include "progress.h"

#include <algorithm>
#include <unistd.h>

namespace efxcli {

ProgressBar::ProgressBar(std::FILE *stream)
    : stream_(stream), enabled_(stream && isatty(fileno(stream)) == 1) {}

ProgressBar::~ProgressBar() {
    clear();
}

void ProgressBar::setLabel(std::string label) {
    // Keep the line short enough for an 80-column terminal.
    constexpr size_t kMaxLabel = 40;
    if (label.size() > kMaxLabel)
        label = label.substr(0, kMaxLabel - 3) + "...";
    if (label != label_) {
        label_ = std::move(label);
        // -1 equals no clamped percent, so the next update redraws even at the same value.
        shownPercent_ = -1;
    }
}

void ProgressBar::update(int percent) {
    if (!enabled_)
        return;
    percent = std::clamp(percent, 0, 100);
    if (percent == shownPercent_)
        return;
    constexpr int kCells = 30;
    // Rounds down: 50 percent fills 15 of 30 cells and 99 fills 29, so only 100 fills the bar.
    const int filled = percent * kCells / 100;
    std::string line = label_.empty() ? std::string() : label_ + " ";
    line += "[" + std::string(size_t(filled), '#') + std::string(size_t(kCells - filled), '.') +
            "] " + std::to_string(percent) + "%";
    // Pad over the remains of a longer previous line.
    const size_t length = line.size();
    if (length < shownLength_)
        line += std::string(shownLength_ - length, ' ');
    std::fprintf(stream_, "\r%s", line.c_str());
    std::fflush(stream_);
    shownPercent_ = percent;
    shownLength_ = length;
}

void ProgressBar::clear() {
    if (!enabled_ || shownLength_ == 0)
        return;
    std::fprintf(stream_, "\r%s\r", std::string(shownLength_, ' ').c_str());
    std::fflush(stream_);
    shownLength_ = 0;
    shownPercent_ = -1;
}

} // namespace efxcli
