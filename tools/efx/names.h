// Descriptive names of the effect codes, one table per family. The library
// knows its codes only by number and family; the catalogue lives here.
#pragma once

#include <cstdint>
#include <string>

namespace efxcli {

// The name of `code` ("wipe from left to right", "quadrant push: left, right,
// up, down"), or an empty string for a code that no family names.
std::string effectName(int32_t code);

// True for the codes of the shape sweep range that no sweep program defines
// (the library rejects them); their name says so.
bool isUndefinedShapeSweep(int32_t code);

} // namespace efxcli
