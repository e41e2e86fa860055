// The library's code map as the command shows it: each range with its
// family, whether its routine is built, and the names of its codes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace efxcli {

struct CodeRange {
    int32_t first, last; // inclusive
    std::string family;
    bool built;
    bool rejects;       // every code of the range names no effect: the library returns -13
    uint32_t flags = 0; // the row's EFX_MAP_* flags (effect_map.inc)
};

// The ranges of the library's code map, in code order.
const std::vector<CodeRange> &codeMap();
// The range holding `code`, or null for a code outside the map.
const CodeRange *findRange(int32_t code);

} // namespace efxcli
