// The family table both benchmark programs time: every built row of the code
// map by one code (for generated rows the code whose quadrants take four
// different motions), and a few more variants whose work differs from their
// row's first code. Rows that refuse every code are left out: nothing to time.
#pragma once

#include <efx/efx.h>
#include <efx/kernel.h>
#include <support/code_map.h>

#include <string>
#include <vector>

namespace efxbench {

struct Family {
    std::string name;
    UINT code;
};

inline std::vector<Family> families() {
    std::vector<Family> out;
    for (const efxtest::MapRow &row : efxtest::builtRows()) {
        if (row.has(EFX_MAP_REJECTS))
            continue;
        const bool generated = row.has(EFX_MAP_GENERATED);
        out.push_back({row.family, UINT(row.first + (generated ? 27 : 0))});
    }
    const Family extras[] = {
        {"diagonal wipe", 2004},
        {"alternate strips", 2012},
        {"comb", 2020},
        {"mirrored strips", 2027},
        {"cross", 2040},
        {"quadrant diagonal wipe", 2400},
        {"box wipe opening", 3001},
        {"split push", 5004},
        {"corner slide", 6004},
        {"interleaved slide", 6008},
        {"split unroll", 7004},
        {"stretch from the top", 8002},
        {"zoom", 9001},
        {"staircase blinds", 11002},
        {"crossed blinds", 11006},
        {"random dissolve", 12005},
        {"band dissolve", 12007},
        {"checkerboard and back", 13004},
        {"inward spiral", 14004},
        {"outward spiral", 14005},
        {"split page peel", 19007},
        {"quadrant page peel", 19093},
        {"mirrored page peel from the bottom-right", 20003},
        {"streaked band, falling", 22001},
        {"mirrored column wave", 18003},
        {"tinted cross-fade", 24002},
    };
    for (const Family &f : extras)
        out.push_back(f);
    return out;
}

// One full-HD run of a family's code, grain 8, no delay, SRCCOPY; the wave
// with amplitude 8 and one cycle (the other families ignore both).
inline void runFamily(HDC dest, HDC source, int width, int height, UINT code) {
    K_EfxEffectBlt(dest, 0, 0, width, height, source, 0, 0, code, 8, 0, 8, 1, 1, 1, FALSE, 0, 0, 0,
                   SRCCOPY);
}

} // namespace efxbench
