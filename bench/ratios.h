// Ratio figures: a benchmark's time divided by a baseline's, with the
// target it should meet. Each benchmark file registers its own figures.
#pragma once

#include <string>
#include <vector>

namespace efxbench {

struct Ratio {
    std::string label;
    std::string measured;      // benchmark name, or "name:counter" for a counter's value
    std::string baseline;      // benchmark name, or empty for an absolute figure in ns
    double scale;              // the ratio shown is scale * measured / baseline
    std::string target;        // human-readable target, e.g. ">= 0.8"
    double limit;              // the figure must be <= limit (or >= -limit when negative)
    std::string memoryOf = ""; // the benchmark whose peak memory is shown, if not `measured`
};

std::vector<Ratio> &ratios();

struct RegisterRatio {
    explicit RegisterRatio(Ratio r) { ratios().push_back(std::move(r)); }
};

} // namespace efxbench
