// The library's code map as the tests, the benchmarks and the fuzzers read
// it: every row with its flags, and a sample of codes per row, so that a new
// family is covered by adding its row.
#pragma once

#include <efx/efx.h>

#include <cstdint>
#include <vector>

namespace efxtest {

struct MapRow {
    const char *id;
    int32_t first, last;
    const char *family;
    uint32_t flags;
    bool has(uint32_t flag) const { return (flags & flag) == flag; }
    int32_t size() const { return last - first + 1; }
};

inline const std::vector<MapRow> &mapRows() {
#define EFX_RANGE(id, first, last, routine, param, family, flags, names)                           \
    MapRow{#id, first, last, family, flags},
    static const std::vector<MapRow> rows = {
#include <efx/effect_map.inc>
    };
#undef EFX_RANGE
    return rows;
}

// Built rows only, optionally with every flag of `need` set.
inline std::vector<MapRow> builtRows(uint32_t need = 0) {
    std::vector<MapRow> out;
    for (const MapRow &r : mapRows())
        if (r.has(EFX_MAP_BUILT | need))
            out.push_back(r);
    return out;
}

// Codes of a row: all of them up to `most`, otherwise `most` codes spread
// evenly from the first to the last (both included).
inline std::vector<int32_t> sampleCodes(const MapRow &row, int32_t most) {
    std::vector<int32_t> codes;
    const int64_t n = row.size();
    if (n <= most || most < 2) {
        for (int32_t c = row.first; c <= row.last; ++c)
            codes.push_back(c);
        return codes;
    }
    for (int64_t i = 0; i < most; ++i)
        codes.push_back(int32_t(row.first + i * (n - 1) / (most - 1)));
    return codes;
}

} // namespace efxtest
