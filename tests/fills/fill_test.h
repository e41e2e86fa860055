// Shared pieces of the fill and frame tests: colours as a surface stores
// them, a record of a DC's state, and an independent model of the gradient
// bands that PatBlt paints.
#pragma once

#include <support/leak_check.h>

#include <efx/efx.h>

#include <cstdint>
#include <string>
#include <vector>

namespace efxtest {

// A COLORREF (0x00BBGGRR) as a 32-bpp surface stores it (0x00RRGGBB).
inline Pixel pixelOf(COLORREF c) {
    return (Pixel(GetRValue(c)) << 16) | (Pixel(GetGValue(c)) << 8) | Pixel(GetBValue(c));
}

// What a call must give back as it found it: text state, brush origin,
// selected brush and pen, and the clip region.
struct DcState {
    int bkMode = 0;
    COLORREF bkColor = 0, textColor = 0;
    POINT brushOrigin{};
    HGDIOBJ brush = nullptr, pen = nullptr;
    bool hasClip = false;
    HRGN clip = nullptr; // a copy, owned

    explicit DcState(HDC dc);
    ~DcState();
    DcState(const DcState &) = delete;
    DcState &operator=(const DcState &) = delete;
    // Empty when `dc` is in this state; else what differs.
    std::string differences(HDC dc) const;
};

// A surface the test owns outright (no leak fixture), for reference
// pictures.
std::vector<Pixel> snapshot(const Surface &s);

// The band of a gradient that PatBlt paints last at column c, row r of a
// W x H rectangle (codes 1000-1015, 2000-2007, 3000-3001), from the band
// shapes alone: -1 when no band covers it.
int64_t modelBand(uint32_t code, int64_t W, int64_t H, int64_t N, int64_t c, int64_t r);
// Colour of band i of N from start to end (the swapping codes swapped).
COLORREF modelColour(uint32_t code, COLORREF start, COLORREF end, int64_t i, int64_t N);

// Every pixel of `s` outside `inside` equals `before`; returns the first that
// differs as text, or empty.
std::string outsideUnchanged(const Surface &s, const std::vector<Pixel> &before,
                             const RECT &inside);

} // namespace efxtest
