#include "gdi_probe.h"

#include <platform/dib_surface.h>

#include <cstdint>

namespace efxtest {

namespace {

// With a single pattern pixel set at (0, 0), paints a white source read from
// (0, 0) into a black destination at (dx, dy) with (P AND S) OR (NOT P AND
// D) and checks that exactly the pixels at multiples of 8 changed.
bool patternLandsOnTheGrid(int dx, int dy) {
    constexpr int kSize = 16;
    DibSurface dest(kSize, kSize), src(kSize, kSize);
    const WORD rows[8] = {0x80, 0, 0, 0, 0, 0, 0, 0};
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH brush = pattern ? CreatePatternBrush(pattern) : nullptr;
    bool aligned = false;
    if (dest.ok() && src.ok() && brush) {
        HGDIOBJ keptBrush = SelectObject(dest.dc(), brush);
        uint32_t *d = dest.pixels();
        uint32_t *s = src.pixels();
        for (int i = 0; i < kSize * kSize; ++i)
            d[i] = 0, s[i] = 0x00FFFFFF;
        BitBlt(dest.dc(), dx, dy, kSize - dx, kSize - dy, src.dc(), 0, 0, 0x00CA0749);
#ifdef _WIN32
        GdiFlush();
#endif
        aligned = true;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const bool onGrid = x % 8 == 0 && y % 8 == 0 && x >= dx && y >= dy;
                if ((d[y * kSize + x] != 0) != onGrid)
                    aligned = false;
            }
        SelectObject(dest.dc(), keptBrush);
    }
    if (brush)
        DeleteObject(brush);
    if (pattern)
        DeleteObject(pattern);
    return aligned;
}

} // namespace

bool sourceBlitAlignsPattern() {
    static const bool aligned = patternLandsOnTheGrid(3, 2) && patternLandsOnTheGrid(5, 0);
    return aligned;
}

} // namespace efxtest
