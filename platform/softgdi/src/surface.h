// Bitmaps (device-dependent and DIB sections) and the table of per-format
// pixel primitives that every blit goes through.
//
// Pixels are handled as "raw" 32-bit values in the bitmap's own format: a
// palette index for 1, 4 and 8 bits per pixel, the 16-bit word for 16 bits
// (5-5-5 or 5-6-5, red in the high bits), 0x00RRGGBB for 24 bits and the
// whole 32-bit word (0xAARRGGBB) for 32 bits, which is the order of the bytes
// in memory (blue first). Raster operations work bitwise on raw values, as
// GDI's do.
#pragma once

#include "object.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace sg {

struct Bitmap;
struct Dc;

// Per-format primitives, one table per bits-per-pixel value, chosen once when
// a bitmap is made. Spans never cross the bitmap's bounds: callers clip first.
struct FormatOps {
    int bitsPerPixel;
    // Red, green and blue masks of a direct-colour format (zero when indexed).
    uint32_t masks[3];
    // Reads n raw pixels of row y from column x.
    void (*fetch)(const Bitmap &bm, int x, int y, int n, uint32_t *out);
    // Writes n raw pixels to row y from column x.
    void (*store)(Bitmap &bm, int x, int y, int n, const uint32_t *in);
    // Writes n copies of one raw value.
    void (*fill)(Bitmap &bm, int x, int y, int n, uint32_t raw);
    // Direct-colour formats: raw values to colours (0x00RRGGBB) and back.
    // Narrow channels widen by repeating their high bits (5 bits abcde give
    // abcdeabc), so black and white stay exact; colours narrow by dropping
    // low bits. Null for indexed formats.
    void (*toRgb)(const uint32_t *raw, uint32_t *rgb, int n);
    void (*fromRgb)(const uint32_t *rgb, uint32_t *raw, int n);

    uint32_t rgbOf(uint32_t raw) const {
        uint32_t rgb;
        toRgb(&raw, &rgb, 1);
        return rgb;
    }
    uint32_t rawOf(uint32_t rgb) const {
        uint32_t raw;
        fromRgb(&rgb, &raw, 1);
        return raw;
    }
};

// The format of a depth (16 bits: 5-5-5); null for an unsupported depth.
const FormatOps *formatOpsFor(int bitsPerPixel);
// The direct-colour format of a depth with the given red, green and blue
// masks: 5-5-5 or 5-6-5 at 16 bits, 8-8-8 at 32 bits; null for any other.
const FormatOps *formatOpsFor(int bitsPerPixel, const uint32_t masks[3]);

struct Bitmap final : Object {
    static constexpr Kind kKind = Kind::Bitmap;
    Bitmap() : Object(Kind::Bitmap) {}
    ~Bitmap() override;
    int describe(int size, void *out) const override;

    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    const FormatOps *ops = nullptr;
    uint8_t *top = nullptr;     // first byte of the top row
    ptrdiff_t stride = 0;       // bytes from a row to the one below it (negative: bottom-up DIB)
    uint8_t *storage = nullptr; // the allocation (lowest address)
    size_t storageBytes = 0;
    bool isDib = false;     // made by CreateDIBSection: bits are the caller's view
    bool topDown = false;   // DIB with negative height
    bool bitfields = false; // DIB made from a BI_BITFIELDS header
    // Colour table of 1-, 4- and 8-bit bitmaps (raw index -> colour).
    std::array<RGBQUAD, 256> colors{};
    int colorCount = 0;
    Dc *selectedIn = nullptr; // a bitmap is selected into at most one DC
    int selectCount = 0;      // states of selectedIn (current and saved) holding it
    // Equal stamps mean equal colour tables: lets blits map indices once and
    // cache the mapping. Whoever changes `colors` assigns newColorStamp().
    uint64_t colorStamp = 0;

    bool indexed() const { return bitsPerPixel <= 8; }

    uint8_t *row(int y) const { return top + ptrdiff_t(y) * stride; }
    size_t rowBytes() const { return size_t(std::abs(stride)); }
};

// Whether two bitmaps hold their pixels in the same raw format (colour
// tables aside).
inline bool sameFormat(const Bitmap &a, const Bitmap &b) {
    return a.ops == b.ops;
}

// Makes a bitmap of the given size and depth with zeroed pixels, DWORD-aligned
// rows, top-down unless bottomUp. Null for a bad depth, a non-positive or
// overflowing size. 1-, 4- and 8-bit bitmaps get the default colour table of
// their depth (black/white; the 16 VGA colours; the default 256-colour table).
Bitmap *makeBitmap(int width, int height, int bitsPerPixel, bool bottomUp);
// The same in a given format (16 bits: 5-5-5 or 5-6-5).
Bitmap *makeBitmap(int width, int height, const FormatOps *format, bool bottomUp);

// The colour a raw pixel value stands for, and the raw value nearest to a
// colour. PALETTEINDEX colours select the index directly on indexed bitmaps.
COLORREF colorOfRaw(const Bitmap &bm, uint32_t raw);
uint32_t rawOfColor(const Bitmap &bm, COLORREF color);

// Copies n bytes of pixel rows (memmove semantics): a vector loop that keeps
// its speed whatever the distance between the rows' addresses.
void copyBytes(void *dst, const void *src, size_t n);
// Writes count copies of a 32-bit word with the widest stores available.
void fillWords(uint32_t *dst, uint32_t value, size_t count);

// Zero-filled pixel storage of `bytes` bytes (null when it cannot be had);
// 2 MiB or more lies 2 MiB-aligned on transparent huge pages where the system
// offers them. freePixels takes the same byte count back.
uint8_t *allocPixels(size_t bytes);
void freePixels(uint8_t *pixels, size_t bytes);

// The default 256-entry colour table of 8-bit surfaces.
const std::array<RGBQUAD, 256> &defaultColorTable8();
// The default 16-entry colour table of 4-bit surfaces: the first eight and
// the last eight static system colours (the 16 VGA colours).
const std::array<RGBQUAD, 16> &defaultColorTable4();

// A fresh stamp for a colour table that differs from every other one.
uint64_t newColorStamp();
// The stamps of the default tables (black/white; the default 256 colours;
// the 16 VGA colours).
constexpr uint64_t kStampMono = 1;
constexpr uint64_t kStamp8 = 2;
constexpr uint64_t kStamp4 = 3;

// Index of the table entry nearest to a colour (first of equals), 0 for an
// empty table.
uint32_t nearestIndex(const RGBQUAD *table, int count, COLORREF color);

} // namespace sg
