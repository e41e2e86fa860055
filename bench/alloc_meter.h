// Heap accounting for the benchmarks: the process's malloc family is wrapped
// so that a benchmark can read the peak of bytes allocated beyond a baseline
// (the library's and softgdi's working images included).
#pragma once

#include <cstddef>

namespace efxbench {

// Starts a measurement at the current heap use.
void allocMeterStart();
// The highest number of bytes in use above the start since allocMeterStart.
size_t allocMeterPeak();

} // namespace efxbench
