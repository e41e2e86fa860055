#include "gdi_probe.h"

#include <platform/win32.h>

#include <cstdint>

namespace efxtest {

namespace {

// With a single pattern pixel set at (0, 0), paints a white source read from
// (0, 0) into a black destination at (dx, dy) with (P AND S) OR (NOT P AND
// D) and checks that exactly the pixels at multiples of 8 changed.
bool patternLandsOnTheGrid(int dx, int dy) {
    constexpr int kSize = 16;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kSize;
    info.bmiHeader.biHeight = -kSize;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC dest = CreateCompatibleDC(nullptr), src = CreateCompatibleDC(nullptr);
    void *destBits = nullptr, *srcBits = nullptr;
    HBITMAP destBitmap = CreateDIBSection(dest, &info, DIB_RGB_COLORS, &destBits, nullptr, 0);
    HBITMAP srcBitmap = CreateDIBSection(src, &info, DIB_RGB_COLORS, &srcBits, nullptr, 0);
    const WORD rows[8] = {0x80, 0, 0, 0, 0, 0, 0, 0};
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH brush = pattern ? CreatePatternBrush(pattern) : nullptr;
    bool aligned = false;
    if (dest && src && destBits && srcBits && brush) {
        HGDIOBJ keptDest = SelectObject(dest, destBitmap);
        HGDIOBJ keptSrc = SelectObject(src, srcBitmap);
        HGDIOBJ keptBrush = SelectObject(dest, brush);
        auto *d = static_cast<uint32_t *>(destBits);
        auto *s = static_cast<uint32_t *>(srcBits);
        for (int i = 0; i < kSize * kSize; ++i)
            d[i] = 0, s[i] = 0x00FFFFFF;
        BitBlt(dest, dx, dy, kSize - dx, kSize - dy, src, 0, 0, 0x00CA0749);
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
        SelectObject(dest, keptBrush);
        SelectObject(src, keptSrc);
        SelectObject(dest, keptDest);
    }
    if (brush)
        DeleteObject(brush);
    if (pattern)
        DeleteObject(pattern);
    if (destBitmap)
        DeleteObject(destBitmap);
    if (srcBitmap)
        DeleteObject(srcBitmap);
    if (dest)
        DeleteDC(dest);
    if (src)
        DeleteDC(src);
    return aligned;
}

} // namespace

bool sourceBlitAlignsPattern() {
    static const bool aligned = patternLandsOnTheGrid(3, 2) && patternLandsOnTheGrid(5, 0);
    return aligned;
}

} // namespace efxtest
