// A one-line progress bar on a terminal, redrawn in place.
#pragma once

#include <cstdio>
#include <string>

namespace efxcli {

class ProgressBar {
  public:
    // Draws on `stream` only when it is a terminal.
    explicit ProgressBar(std::FILE *stream);
    // Erases the bar.
    ~ProgressBar();
    ProgressBar(const ProgressBar &) = delete;
    ProgressBar &operator=(const ProgressBar &) = delete;

    bool enabled() const { return enabled_; }
    // Text before the bar; takes effect at the next update.
    void setLabel(std::string label);
    // Redraws with `percent` (clamped to 0..100) when it or the label changed.
    void update(int percent);
    // Erases the bar so that other output starts on a clean line.
    void clear();

  private:
    std::FILE *stream_;
    bool enabled_;
    std::string label_;
    int shownPercent_ = -1;
    size_t shownLength_ = 0;
};

} // namespace efxcli
