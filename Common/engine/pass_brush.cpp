#include "compositing.h"

namespace efx {

const uint8_t kBayer8[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

void passPatternRows(uint32_t p, uint32_t m, WORD rows[8]) {
    // Bands [lo, hi) over the passes 0..m cover 0..63 exactly once. Formed
    // in 64 bits: m + 1 and p * 64 do not fit 32 bits for every pass count.
    const uint64_t passes = uint64_t(m) + 1;
    const uint64_t lo = uint64_t(p) * 64 / passes;
    const uint64_t hi = (uint64_t(p) + 1) * 64 / passes;
    for (int i = 0; i < 8; ++i) {
        WORD row = 0;
        for (int j = 0; j < 8; ++j) {
            const uint64_t t = kBayer8[i][j];
            if (lo <= t && t < hi)
                row = WORD(row | (0x80 >> j));
        }
        rows[i] = row;
    }
}

HBRUSH makePassBrush(uint32_t p, uint32_t m) {
    WORD rows[8];
    passPatternRows(p, m, rows);
    HBITMAP pattern = CreateTrackedBitmap(8, 8, 1, 1, rows, EFX_AT);
    if (!pattern)
        return nullptr;
    HBRUSH brush = CreateTrackedPatternBrush(pattern, EFX_AT);
    DeleteTrackedObject(pattern, EFX_AT);
    return brush;
}

} // namespace efx
