// One-bit masks of bitmap records: a record scaled into a one-bit image, and
// the region of a one-bit image's set pixels.
#include <efx/display.h>

#include <cstdint>
#include <cstring>

namespace {

#ifdef _WIN32
#define EFXD_MASK_WIDE(s) L##s
#else
#define EFXD_MASK_WIDE(s) u##s
#endif

const WCHAR kMaskLabel[] = EFXD_MASK_WIDE("efxdisplay mask");

// The stored row of picture row y (rows counted from the top).
const BYTE *pictureRow(const EfxImage &rec, int y) {
    int stored = rec.rowOrder == EFX_IMAGE_TOP_DOWN ? y : rec.height - 1 - y;
    return rec.pixels + size_t(stored) * size_t(rec.bytesPerRow);
}

// True when the pixel is dark: its luminance is below half.
bool isDark(const EfxImage &rec, const BYTE *row, int x) {
    int red, green, blue;
    if (rec.bitsPerPixel >= 24) {
        const BYTE *p = row + size_t(x) * size_t(rec.bitsPerPixel / 8);
        red = rec.colorOrder == EFX_IMAGE_ORDER_RGB ? p[0] : p[2];
        green = p[1];
        blue = rec.colorOrder == EFX_IMAGE_ORDER_RGB ? p[2] : p[0];
    } else {
        int index;
        if (rec.bitsPerPixel == 8)
            index = row[x];
        else if (rec.bitsPerPixel == 4)
            index = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
        else
            index = (row[x >> 3] >> (7 - (x & 7))) & 1;
        const RGBQUAD &q = rec.palette[index];
        red = q.rgbRed;
        green = q.rgbGreen;
        blue = q.rgbBlue;
    }
    return red * 299 + green * 587 + blue * 114 < 128 * 1000;
}

// The tracked regions of one region build, released on every path but the
// one that hands the result out.
struct RegionWork {
    static constexpr int kLevels = 64;
    HRGN levels[kLevels] = {};
    bool occupied[kLevels] = {};
    HRGN carry = nullptr;

    ~RegionWork() {
        for (HRGN &r : levels)
            if (r)
                DeleteTrackedObject(r, __LINE__, kMaskLabel);
        if (carry)
            DeleteTrackedObject(carry, __LINE__, kMaskLabel);
    }
    static HRGN empty() { return CreateTrackedRectRegion(0, 0, 0, 0, __LINE__, kMaskLabel); }

    // Adds one run. Runs are merged as in a binary counter: level k holds the
    // union of 2^k runs, so every union joins regions of like size and the
    // whole build costs O(n log n) in the number of runs.
    bool add(int x0, int x1, int y) {
        if (!carry && !(carry = empty()))
            return false;
        SetRectRgn(carry, x0, y, x1, y + 1);
        int k = 0;
        for (; occupied[k]; ++k) {
            if (CombineRgn(carry, carry, levels[k], RGN_OR) == ERROR)
                return false;
            occupied[k] = false;
        }
        if (!levels[k] && !(levels[k] = empty()))
            return false;
        HRGN merged = carry;
        carry = levels[k];
        levels[k] = merged;
        occupied[k] = true;
        return true;
    }
};

} // namespace

EFXD_API int WINAPI ScaleImageToMono(const EfxImage *src, const RECT *srcRect, EfxImage *mono) {
    if (CheckImageRecord(src) != EFXK_OK || CheckImageRecord(mono) != EFXK_OK ||
        mono->bitsPerPixel != 1)
        return EFXK_ERR_BAD_ARGUMENT;
    RECT s = srcRect ? *srcRect : RECT{0, 0, src->width, src->height};
    if (ConvertRectRowOrder(src, EFX_IMAGE_TOP_DOWN, &s) != EFXK_OK || s.left < 0 || s.top < 0 ||
        s.right > src->width || s.bottom > src->height || s.left >= s.right || s.top >= s.bottom)
        return EFXK_ERR_BAD_ARGUMENT;
    const int64_t sw = int64_t(s.right) - s.left, sh = int64_t(s.bottom) - s.top;
    const int64_t dw = mono->width, dh = mono->height;
    for (int y = 0; y < mono->height; ++y) {
        // Nearest pixel: destination pixel i samples the source at its
        // centre, (i + 1/2) * sw / dw, rounded down.
        const int sy = int(s.top + (2 * int64_t(y) + 1) * sh / (2 * dh));
        const BYTE *from = pictureRow(*src, sy);
        BYTE *to = const_cast<BYTE *>(pictureRow(*mono, y));
        std::memset(to, 0, size_t(mono->bytesPerRow));
        for (int x = 0; x < mono->width; ++x) {
            const int sx = int(s.left + (2 * int64_t(x) + 1) * sw / (2 * dw));
            if (isDark(*src, from, sx))
                to[x >> 3] = BYTE(to[x >> 3] | (0x80 >> (x & 7)));
        }
    }
    return EFXK_OK;
}

EFXD_API int WINAPI CreateRegionFromMono(const EfxImage *mono, HRGN *region) {
    if (region)
        *region = nullptr;
    if (!region || CheckImageRecord(mono) != EFXK_OK || mono->bitsPerPixel != 1)
        return EFXK_ERR_BAD_ARGUMENT;
    RegionWork work;
    for (int y = 0; y < mono->height; ++y) {
        const BYTE *row = pictureRow(*mono, y);
        int x = 0;
        while (x < mono->width) {
            if (!((row[x >> 3] >> (7 - (x & 7))) & 1)) {
                ++x;
                continue;
            }
            int end = x + 1;
            while (end < mono->width && ((row[end >> 3] >> (7 - (end & 7))) & 1))
                ++end;
            if (!work.add(x, end, y))
                return EFXK_ERR_RESOURCE;
            x = end;
        }
    }
    HRGN result = RegionWork::empty();
    if (!result)
        return EFXK_ERR_RESOURCE;
    for (int k = 0; k < RegionWork::kLevels; ++k) {
        if (work.occupied[k] && CombineRgn(result, result, work.levels[k], RGN_OR) == ERROR) {
            DeleteTrackedObject(result, __LINE__, kMaskLabel);
            return EFXK_ERR_RESOURCE;
        }
    }
    *region = result;
    return EFXK_OK;
}
