// PaintImage: a bitmap record painted into a DC, stretched, clipped and
// combined by a raster operation; and the per-thread mode flags.
#include <efx/display.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

#ifdef _WIN32
#define EFXD_WIDE(s) L##s
#else
#define EFXD_WIDE(s) u##s
#endif

const WCHAR kLabel[] = EFXD_WIDE("efxdisplay PaintImage");

// Extents up to 2^30 keep every mapping product, (2 i + 1) * sw with i < dw,
// below 2^61.
constexpr int64_t kMaxExtent = int64_t(1) << 30;

thread_local DWORD modeFlags = 0;

// A half-open interval of coordinates.
struct Span {
    int64_t begin, end;
    bool empty() const { return end <= begin; }
    Span meet(Span other) const { return {std::max(begin, other.begin), std::min(end, other.end)}; }
};

// The mapping of one axis from destination to source coordinates.
struct Axis {
    int64_t sourceStart = 0, sourceExtent = 0;
    int64_t destStart = 0, destExtent = 0;
    bool mirrored = false;

    // Nearest pixel: destination pixel i (from destStart) samples the source
    // at its centre, (i + 1/2) * sw / dw, rounded down.
    int64_t sourceOf(int64_t dest) const {
        int64_t i = dest - destStart;
        int64_t j = (2 * i + 1) * sourceExtent / (2 * destExtent);
        if (mirrored)
            j = sourceExtent - 1 - j;
        return sourceStart + j;
    }
    Span dest() const { return {destStart, destStart + destExtent}; }
    Span source() const { return {sourceStart, sourceStart + sourceExtent}; }
};

// Normalises both rectangles' edges on one axis. False for an extent beyond
// the limit; `*empty` when either extent is 0.
bool makeAxis(LONG s0, LONG s1, LONG d0, LONG d1, Axis *axis, bool *empty) {
    int64_t sw = int64_t(s1) - s0, dw = int64_t(d1) - d0;
    if (sw < -kMaxExtent || sw > kMaxExtent || dw < -kMaxExtent || dw > kMaxExtent)
        return false;
    *empty = *empty || sw == 0 || dw == 0;
    axis->sourceStart = sw < 0 ? s1 : s0;
    axis->sourceExtent = sw < 0 ? -sw : sw;
    axis->destStart = dw < 0 ? d1 : d0;
    axis->destExtent = dw < 0 ? -dw : dw;
    axis->mirrored = (sw < 0) != (dw < 0);
    return true;
}

// Fills `map` with the source coordinate of every destination coordinate of
// `visible`, then narrows `visible` to the coordinates whose source lies in
// `allowed`. The mapping is monotonic, so they form one run. Returns the
// offset of that run in `map`.
int64_t mapAxis(const Axis &axis, Span allowed, Span *visible, int32_t *map) {
    int64_t count = visible->end - visible->begin;
    int64_t first = -1, last = -1;
    for (int64_t i = 0; i < count; ++i) {
        int64_t s = axis.sourceOf(visible->begin + i);
        if (s >= allowed.begin && s < allowed.end) {
            map[i] = int32_t(s);
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0) {
        *visible = {0, 0};
        return 0;
    }
    *visible = {visible->begin + first, visible->begin + last + 1};
    return first;
}

int destinationDepth(HDC dc) {
    if (GetObjectType(dc) == OBJ_MEMDC) {
        BITMAP bm;
        HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
        if (!bitmap || GetObjectW(bitmap, sizeof bm, &bm) != int(sizeof bm))
            return 0;
        return bm.bmBitsPixel * bm.bmPlanes;
    }
    return GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
}

// The colours a 4- or 8-bit destination shows: its DIB section's colour
// table, else the palette selected into it. 0 for other destinations.
int destinationColours(HDC dc, RGBQUAD (&colours)[256]) {
    int depth = destinationDepth(dc);
    if (depth != 4 && depth != 8)
        return 0;
    UINT n = GetDIBColorTable(dc, 0, 256, colours);
    if (n > 0)
        return int(std::min<UINT>(n, 256));
    HGDIOBJ palette = GetCurrentObject(dc, OBJ_PAL);
    PALETTEENTRY entries[256];
    n = palette ? GetPaletteEntries(static_cast<HPALETTE>(palette), 0, 256, entries) : 0;
    n = std::min<UINT>(n, 256);
    for (UINT i = 0; i < n; ++i) {
        colours[i].rgbRed = entries[i].peRed;
        colours[i].rgbGreen = entries[i].peGreen;
        colours[i].rgbBlue = entries[i].peBlue;
        colours[i].rgbReserved = 0;
    }
    return int(n);
}

inline uint32_t pack(int red, int green, int blue) {
    return (uint32_t(red) << 16) | (uint32_t(green) << 8) | uint32_t(blue);
}

// Nearest-colour search over a destination's colours with a small
// direct-mapped cache of exact colours, so runs of one colour cost one
// search.
class NearestColour {
  public:
    NearestColour(const RGBQUAD *colours, int count, uint32_t *cacheKeys, BYTE *cacheIndex)
        : colours_(colours), count_(count), keys_(cacheKeys), index_(cacheIndex) {}

    int find(int red, int green, int blue) {
        uint32_t key = pack(red, green, blue) | 0x01000000u; // never 0: 0 marks a free slot
        uint32_t slot = (key * 2654435761u) >> (32 - kCacheBits);
        if (keys_[slot] == key)
            return index_[slot];
        int best = 0, bestDistance = 0x7FFFFFFF;
        for (int i = 0; i < count_; ++i) {
            int dr = colours_[i].rgbRed - red, dg = colours_[i].rgbGreen - green,
                db = colours_[i].rgbBlue - blue;
            int distance = dr * dr + dg * dg + db * db;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = i;
            }
        }
        keys_[slot] = key;
        index_[slot] = BYTE(best);
        return best;
    }

    static constexpr int kCacheBits = 12;
    static constexpr size_t kCacheSize = size_t(1) << kCacheBits;

  private:
    const RGBQUAD *colours_;
    int count_;
    uint32_t *keys_;
    BYTE *index_;
};

// Floyd-Steinberg error diffusion of the 0x00RRGGBB pixels in place: each
// pixel becomes its nearest destination colour and passes 7/16 of its error
// to the right, 3/16, 5/16 and 1/16 to the row below. `errors` holds two rows
// of (width + 2) * 3 ints.
void diffuse(uint32_t *pixels, int width, int height, const RGBQUAD *colours, int *errors,
             NearestColour &nearest) {
    size_t rowInts = (size_t(width) + 2) * 3;
    int *current = errors, *below = errors + rowInts;
    std::memset(current, 0, rowInts * sizeof(int));
    for (int y = 0; y < height; ++y) {
        std::memset(below, 0, rowInts * sizeof(int));
        uint32_t *row = pixels + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            int *e = current + size_t(x + 1) * 3;
            int want[3] = {int(row[x] >> 16 & 0xFF) + e[0], int(row[x] >> 8 & 0xFF) + e[1],
                           int(row[x] & 0xFF) + e[2]};
            for (int &c : want)
                c = std::clamp(c, 0, 255);
            const RGBQUAD &got = colours[nearest.find(want[0], want[1], want[2])];
            row[x] = pack(got.rgbRed, got.rgbGreen, got.rgbBlue);
            int error[3] = {want[0] - got.rgbRed, want[1] - got.rgbGreen, want[2] - got.rgbBlue};
            int *right = e + 3, *downLeft = below + size_t(x) * 3;
            for (int c = 0; c < 3; ++c) {
                right[c] += error[c] * 7 / 16;
                downLeft[c] += error[c] * 3 / 16;
                downLeft[3 + c] += error[c] * 5 / 16;
                downLeft[6 + c] += error[c] / 16;
            }
        }
        std::swap(current, below);
    }
}

// Reads the mapped pixels of the record into 0x00RRGGBB rows.
void readPixels(const EfxImage &rec, const int32_t *xs, int width, const int32_t *ys, int height,
                uint32_t *out) {
    BYTE identity[256];
    const BYTE *lut = (rec.flags & EFX_IMAGE_LUT_IN_USE) ? rec.lookupTable : nullptr;
    if (!lut) {
        for (int i = 0; i < 256; ++i)
            identity[i] = BYTE(i);
        lut = identity;
    }
    uint32_t colours[256] = {};
    int colourCount = rec.bitsPerPixel <= 8 ? std::min(rec.colorCount, 256) : 0;
    for (int i = 0; i < colourCount; ++i)
        colours[i] = pack(lut[rec.palette[i].rgbRed], lut[rec.palette[i].rgbGreen],
                          lut[rec.palette[i].rgbBlue]);
    int redAt = rec.colorOrder == EFX_IMAGE_ORDER_RGB ? 0 : 2;
    int blueAt = 2 - redAt;
    bool topDown = rec.rowOrder == EFX_IMAGE_TOP_DOWN;

    for (int r = 0; r < height; ++r) {
        int stored = topDown ? ys[r] : rec.height - 1 - ys[r];
        const BYTE *row = rec.pixels + size_t(stored) * size_t(rec.bytesPerRow);
        uint32_t *dest = out + size_t(r) * size_t(width);
        switch (rec.bitsPerPixel) {
        case 32:
        case 24: {
            size_t step = size_t(rec.bitsPerPixel / 8);
            for (int c = 0; c < width; ++c) {
                const BYTE *p = row + size_t(xs[c]) * step;
                dest[c] = pack(lut[p[redAt]], lut[p[1]], lut[p[blueAt]]);
            }
            break;
        }
        case 8:
            for (int c = 0; c < width; ++c)
                dest[c] = colours[row[xs[c]]];
            break;
        case 4:
            for (int c = 0; c < width; ++c)
                dest[c] = colours[(row[xs[c] >> 1] >> ((xs[c] & 1) ? 0 : 4)) & 0x0F];
            break;
        default: // 1
            for (int c = 0; c < width; ++c)
                dest[c] = colours[(row[xs[c] >> 3] >> (7 - (xs[c] & 7))) & 1];
            break;
        }
    }
}

// What one PaintImage call holds, released in reverse order on every path.
struct Work {
    int32_t *maps = nullptr;
    void *ditherBuffers = nullptr;
    HBITMAP dib = nullptr;
    HDC memory = nullptr;
    HGDIOBJ previous = nullptr;

    ~Work() {
        if (previous)
            SelectObject(memory, previous);
        if (memory)
            DeleteTrackedDC(memory, __LINE__, kLabel);
        if (dib)
            DeleteTrackedObject(dib, __LINE__, kLabel);
        FreeTrackedArray(ditherBuffers, __LINE__, kLabel);
        FreeTrackedArray(maps, __LINE__, kLabel);
    }
};

} // namespace

EFXD_API DWORD WINAPI GetDisplayModeFlags(void) {
    return modeFlags;
}

EFXD_API DWORD WINAPI SetDisplayModeFlags(DWORD mask, DWORD flags) {
    DWORD previous = modeFlags;
    modeFlags = (previous & ~mask) | (flags & mask);
    return previous;
}

EFXD_API int WINAPI PaintImage(HDC dc, const EfxImage *rec, const RECT *src, const RECT *srcClip,
                               const RECT *dst, const RECT *dstClip, DWORD rop) {
    if (!dc || !dst || CheckImageRecord(rec) != EFXK_OK)
        return EFXK_ERR_BAD_ARGUMENT;

    // Source rectangles in picture terms (rows from the top).
    RECT s = src ? *src : RECT{0, 0, rec->width, rec->height};
    // Without a clip the source rectangle bounds the pixels, also when it
    // is reversed (a mirrored painting).
    RECT q = srcClip ? *srcClip
                     : RECT{std::min(s.left, s.right), std::min(s.top, s.bottom),
                            std::max(s.left, s.right), std::max(s.top, s.bottom)};
    if (ConvertRectRowOrder(rec, EFX_IMAGE_TOP_DOWN, &s) != EFXK_OK ||
        ConvertRectRowOrder(rec, EFX_IMAGE_TOP_DOWN, &q) != EFXK_OK)
        return EFXK_ERR_BAD_ARGUMENT;

    Axis ax, ay;
    bool empty = false;
    if (!makeAxis(s.left, s.right, dst->left, dst->right, &ax, &empty) ||
        !makeAxis(s.top, s.bottom, dst->top, dst->bottom, &ay, &empty))
        return EFXK_ERR_BAD_ARGUMENT;

    RECT box;
    int boxKind = GetClipBox(dc, &box);
    if (boxKind == ERROR)
        return EFXK_ERR_BAD_ARGUMENT;
    if (empty || boxKind == NULLREGION)
        return EFXK_OK;

    Span vx = ax.dest().meet({box.left, box.right});
    Span vy = ay.dest().meet({box.top, box.bottom});
    if (dstClip) {
        vx = vx.meet({dstClip->left, dstClip->right});
        vy = vy.meet({dstClip->top, dstClip->bottom});
    }
    if (vx.empty() || vy.empty())
        return EFXK_OK;

    Work work;
    int64_t mapCount = (vx.end - vx.begin) + (vy.end - vy.begin);
    work.maps = static_cast<int32_t *>(AllocTrackedArray(
        UINT(std::min<int64_t>(mapCount, UINT32_MAX)), sizeof(int32_t), __LINE__, kLabel));
    if (!work.maps)
        return EFXK_ERR_RESOURCE;
    int32_t *xs = work.maps, *ys = work.maps + (vx.end - vx.begin);
    Span sourceX = ax.source().meet({q.left, q.right}).meet({0, rec->width});
    Span sourceY = ay.source().meet({q.top, q.bottom}).meet({0, rec->height});
    xs += mapAxis(ax, sourceX, &vx, xs);
    ys += mapAxis(ay, sourceY, &vy, ys);
    if (vx.empty() || vy.empty())
        return EFXK_OK;
    // Both spans lie inside the clip box, so they fit in 32 bits.
    int width = int(vx.end - vx.begin), height = int(vy.end - vy.begin);

    BITMAPINFO info;
    std::memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    work.dib = CreateTrackedDIBSection(dc, &info, DIB_RGB_COLORS, &bits, __LINE__, kLabel);
    if (!work.dib || !bits)
        return EFXK_ERR_RESOURCE;
    auto *pixels = static_cast<uint32_t *>(bits);
    readPixels(*rec, xs, width, ys, height, pixels);

    if (modeFlags & EFX_DISPLAY_DITHER) {
        RGBQUAD colours[256];
        int count = destinationColours(dc, colours);
        if (count > 0) {
            size_t errorInts = (size_t(width) + 2) * 3 * 2;
            size_t bytes =
                NearestColour::kCacheSize * (sizeof(uint32_t) + 1) + errorInts * sizeof(int);
            if (bytes > 0x7FFFFFFFu)
                return EFXK_ERR_RESOURCE;
            work.ditherBuffers = AllocTrackedArray(UINT(bytes), 1, __LINE__, kLabel);
            if (!work.ditherBuffers)
                return EFXK_ERR_RESOURCE;
            auto *keys = static_cast<uint32_t *>(work.ditherBuffers);
            auto *errors = reinterpret_cast<int *>(keys + NearestColour::kCacheSize);
            auto *index = reinterpret_cast<BYTE *>(errors + errorInts);
            NearestColour nearest(colours, count, keys, index);
            diffuse(pixels, width, height, colours, errors, nearest);
        }
    }

    work.memory = CreateTrackedMemoryDC(dc, __LINE__, kLabel);
    if (!work.memory)
        return EFXK_ERR_RESOURCE;
    work.previous = SelectObject(work.memory, work.dib);
    if (!work.previous || work.previous == HGDI_ERROR) {
        work.previous = nullptr;
        return EFXK_ERR_RESOURCE;
    }
    if (!BitBlt(dc, int(vx.begin), int(vy.begin), width, height, work.memory, 0, 0, rop))
        return EFXK_ERR_RESOURCE;
    return EFXK_OK;
}
