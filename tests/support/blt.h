// K_EfxEffectBlt with named arguments and defaults, so that a table of cases
// states only what it changes.
#pragma once

#include "surface.h"

#include <efx/efx.h>

#include <vector>

namespace efxtest {

struct BltArgs {
    HDC dest = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
    HDC src = nullptr;
    int sx = 0, sy = 0;
    UINT code = EFX_EFFECT_COPY;
    UINT grain = 8;
    UINT delay = 0;
    int amplitude = 0, cycles = 0;
    UINT passIndex = 1, passCount = 1;
    BOOL useKey = FALSE;
    COLORREF key = 0;
    UINT band = 0;
    COLORREF bandColor = 0;
    DWORD rop = SRCCOPY;

    int run() const {
        return K_EfxEffectBlt(dest, x, y, width, height, src, sx, sy, code, grain, delay, amplitude,
                              cycles, passIndex, passCount, useKey, key, band, bandColor, rop);
    }
    // Whole-surface transition from src into dest.
    static BltArgs whole(const Surface &dest, const Surface &src, UINT code, UINT grain) {
        BltArgs a;
        a.dest = dest.dc();
        a.src = src.dc();
        a.width = dest.width();
        a.height = dest.height();
        a.code = code;
        a.grain = grain;
        return a;
    }
};

// A status callback that appends every percent to the std::vector<int> its
// user data points to and stops the run with -3 at the second report.
inline int WINAPI stopAtSecondReport(int percent, LPARAM user) {
    auto *reports = reinterpret_cast<std::vector<int> *>(user);
    reports->push_back(percent);
    return reports->size() >= 2 ? -3 : 1;
}

} // namespace efxtest
