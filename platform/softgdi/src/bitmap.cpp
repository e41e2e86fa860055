// Bitmaps: creation (device-dependent, compatible, DIB sections), their bits
// in both layouts (GetBitmapBits' WORD rows, GetDIBits' DWORD rows), colour
// tables and the raw <-> colour mapping.
#include "core.h"
#include "rop.h"

#include <softgdi/api.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <vector>

namespace sg {
namespace {

// Bitmaps larger than this fail to be made: an absurd size gets a null handle
// rather than an allocation the system might grant lazily.
constexpr uint64_t kMaxBitmapBytes = uint64_t(1) << 30;

constexpr RGBQUAD quad(int r, int g, int b) {
    return RGBQUAD{BYTE(b), BYTE(g), BYTE(r), 0};
}

// The static system colours: ten at the start of the system palette, ten at its end.
constexpr RGBQUAD kStaticLow[10] = {quad(0, 0, 0),      quad(128, 0, 0),     quad(0, 128, 0),
                                    quad(128, 128, 0),  quad(0, 0, 128),     quad(128, 0, 128),
                                    quad(0, 128, 128),  quad(192, 192, 192), quad(192, 220, 192),
                                    quad(166, 202, 240)};
constexpr RGBQUAD kStaticHigh[10] = {quad(255, 251, 240), quad(160, 160, 164), quad(128, 128, 128),
                                     quad(255, 0, 0),     quad(0, 255, 0),     quad(255, 255, 0),
                                     quad(0, 0, 255),     quad(255, 0, 255),   quad(0, 255, 255),
                                     quad(255, 255, 255)};

std::atomic<uint64_t> gNextStamp{16};

uint32_t rgbOfColor(COLORREF c) {
    return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}

void setDefaultTable(Bitmap &bm) {
    if (bm.bitsPerPixel == 1) {
        bm.colors[0] = quad(0, 0, 0);
        bm.colors[1] = quad(255, 255, 255);
        bm.colorCount = 2;
        bm.colorStamp = kStampMono;
    } else if (bm.bitsPerPixel == 4) {
        std::copy(defaultColorTable4().begin(), defaultColorTable4().end(), bm.colors.begin());
        bm.colorCount = 16;
        bm.colorStamp = kStamp4;
    } else if (bm.bitsPerPixel == 8) {
        bm.colors = defaultColorTable8();
        bm.colorCount = 256;
        bm.colorStamp = kStamp8;
    }
}

bool sameTable(const Bitmap &a, const Bitmap &b) {
    if (a.colorStamp == b.colorStamp)
        return true;
    return a.colorCount == b.colorCount && std::memcmp(a.colors.data(), b.colors.data(),
                                                       sizeof(RGBQUAD) * size_t(a.colorCount)) == 0;
}

// Nearest-entry results per colour table, direct-mapped; reset when the
// table (stamp) changes.
struct NearestCache {
    uint64_t stamp = 0;
    uint32_t keys[4096];
    uint8_t values[4096];
};

uint8_t cachedNearest(const Bitmap &to, uint32_t rgbRaw) {
    thread_local NearestCache cache;
    if (cache.stamp != to.colorStamp) {
        std::memset(cache.keys, 0, sizeof cache.keys);
        cache.stamp = to.colorStamp;
    }
    uint32_t key = (rgbRaw & 0xFFFFFF) | 0x01000000;
    uint32_t slot = ((rgbRaw & 0xFFFFFF) * 2654435761u) >> 20;
    if (cache.keys[slot] != key) {
        COLORREF c = RGB((rgbRaw >> 16) & 0xFF, (rgbRaw >> 8) & 0xFF, rgbRaw & 0xFF);
        cache.values[slot] = uint8_t(nearestIndex(to.colors.data(), to.colorCount, c));
        cache.keys[slot] = key;
    }
    return cache.values[slot];
}

// Colour of a raw value as 0x00RRGGBB.
uint32_t rgbOfRaw(const Bitmap &bm, uint32_t raw) {
    if (bm.indexed()) {
        if (raw >= uint32_t(bm.colorCount))
            return 0;
        const RGBQUAD &q = bm.colors[raw];
        return uint32_t(q.rgbRed) << 16 | uint32_t(q.rgbGreen) << 8 | q.rgbBlue;
    }
    // 24 and 32 bits hold the colour itself; only 16 bits convert.
    return bm.bitsPerPixel >= 24 ? raw & 0xFFFFFF : bm.ops->rgbOf(raw);
}

// A key for a direct-colour format in the index -> raw table cache: above
// every colour stamp.
uint64_t formatKey(const FormatOps &f) {
    return uint64_t(f.bitsPerPixel) << 56 | uint64_t(f.masks[1]) << 24;
}

struct LutCacheEntry {
    uint64_t from = 0, to = 0;
    uint32_t lut[256];
};

} // namespace

uint64_t newColorStamp() {
    return gNextStamp.fetch_add(1, std::memory_order_relaxed);
}

const std::array<RGBQUAD, 256> &defaultColorTable8() {
    static const std::array<RGBQUAD, 256> table = [] {
        std::array<RGBQUAD, 256> t{};
        for (int i = 0; i < 10; ++i) {
            t[size_t(i)] = kStaticLow[i];
            t[size_t(246 + i)] = kStaticHigh[i];
        }
        // Between them: a 6x6x6 colour cube and 20 grey levels.
        int k = 10;
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    t[size_t(k++)] = quad(r * 51, g * 51, b * 51);
        for (int i = 0; i < 20; ++i) {
            int v = (i + 1) * 255 / 21;
            t[size_t(k++)] = quad(v, v, v);
        }
        return t;
    }();
    return table;
}

const std::array<RGBQUAD, 16> &defaultColorTable4() {
    static const std::array<RGBQUAD, 16> table = [] {
        std::array<RGBQUAD, 16> t{};
        for (int i = 0; i < 8; ++i) {
            t[size_t(i)] = kStaticLow[i];
            t[size_t(8 + i)] = kStaticHigh[2 + i];
        }
        return t;
    }();
    return table;
}

const PALETTEENTRY *defaultPaletteEntries() {
    static const auto entries = [] {
        std::array<PALETTEENTRY, kDefaultPaletteSize> e{};
        for (int i = 0; i < 10; ++i) {
            e[size_t(i)] = PALETTEENTRY{kStaticLow[i].rgbRed, kStaticLow[i].rgbGreen,
                                        kStaticLow[i].rgbBlue, 0};
            e[size_t(10 + i)] = PALETTEENTRY{kStaticHigh[i].rgbRed, kStaticHigh[i].rgbGreen,
                                             kStaticHigh[i].rgbBlue, 0};
        }
        return e;
    }();
    return entries.data();
}

uint32_t nearestIndex(const RGBQUAD *table, int count, COLORREF color) {
    int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    uint32_t best = 0;
    int bestDistance = INT_MAX;
    for (int i = 0; i < count; ++i) {
        int dr = table[i].rgbRed - r, dg = table[i].rgbGreen - g, db = table[i].rgbBlue - b;
        int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = uint32_t(i);
            if (d == 0)
                break;
        }
    }
    return best;
}

COLORREF colorOfRaw(const Bitmap &bm, uint32_t raw) {
    uint32_t rgb = rgbOfRaw(bm, raw);
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

uint32_t rawOfColor(const Bitmap &bm, COLORREF color) {
    if ((color >> 24) == 0x01) { // PALETTEINDEX
        uint32_t index = color & 0xFFFF;
        if (bm.indexed())
            return index < uint32_t(bm.colorCount) ? index : 0;
        const PALETTEENTRY &e = defaultPaletteEntries()[index < kDefaultPaletteSize ? index : 0];
        color = RGB(e.peRed, e.peGreen, e.peBlue);
    }
    color &= 0xFFFFFF;
    if (bm.indexed())
        return nearestIndex(bm.colors.data(), bm.colorCount, color);
    return bm.bitsPerPixel >= 24 ? rgbOfColor(color) : bm.ops->rawOf(rgbOfColor(color));
}

void ColorMapper::init(const Bitmap &from, const Bitmap &to) {
    to_ = &to;
    lut_ = nullptr;
    from_ = &from;
    if (sameFormat(from, to) && (!from.indexed() || sameTable(from, to))) {
        mode_ = Identity;
        return;
    }
    if (!from.indexed()) {
        // 24 and 32 bits hold the colour as it is; 16 bits convert.
        const bool plain = from.bitsPerPixel >= 24 && (to.indexed() || to.bitsPerPixel >= 24);
        mode_ = to.indexed() ? (plain ? DirectToIndexed : WideToIndexed)
                             : (plain ? DirectToDirect : Converted);
        return;
    }
    mode_ = FromIndexed;
    // Index -> raw tables, a few per thread, keyed by both colour tables.
    thread_local LutCacheEntry cache[4];
    thread_local unsigned next = 0;
    uint64_t toKey = to.indexed() ? to.colorStamp : formatKey(*to.ops);
    for (auto &e : cache) {
        if (e.from == from.colorStamp && e.to == toKey) {
            lut_ = e.lut;
            return;
        }
    }
    LutCacheEntry &e = cache[next++ & 3];
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t rgb = rgbOfRaw(from, i);
        e.lut[i] = to.indexed() ? cachedNearest(to, rgb) : to.ops->rawOf(rgb);
    }
    e.from = from.colorStamp;
    e.to = toKey;
    lut_ = e.lut;
}

uint32_t ColorMapper::map(uint32_t raw) const {
    switch (mode_) {
    case Identity:
        return raw;
    case FromIndexed:
        return lut_[raw & 0xFF];
    case DirectToDirect:
        return raw & 0xFFFFFF;
    case DirectToIndexed:
        return cachedNearest(*to_, raw);
    case Converted:
        return to_->ops->rawOf(from_->ops->rgbOf(raw));
    case WideToIndexed:
        return cachedNearest(*to_, from_->ops->rgbOf(raw));
    }
    return raw;
}

void ColorMapper::mapRow(const uint32_t *in, uint32_t *out, int n) const {
    switch (mode_) {
    case Identity:
        if (in != out)
            copyBytes(out, in, size_t(n) * 4);
        return;
    case FromIndexed:
        for (int i = 0; i < n; ++i)
            out[i] = lut_[in[i] & 0xFF];
        return;
    case DirectToDirect:
        for (int i = 0; i < n; ++i)
            out[i] = in[i] & 0xFFFFFF;
        return;
    case DirectToIndexed:
        for (int i = 0; i < n; ++i)
            out[i] = cachedNearest(*to_, in[i]);
        return;
    case Converted:
        from_->ops->toRgb(in, out, n);
        to_->ops->fromRgb(out, out, n);
        return;
    case WideToIndexed:
        from_->ops->toRgb(in, out, n);
        for (int i = 0; i < n; ++i)
            out[i] = cachedNearest(*to_, out[i]);
        return;
    }
}

size_t dibStride(int64_t width, int bitsPerPixel) {
    if (width <= 0 || width > INT_MAX)
        return 0;
    return size_t(((uint64_t(width) * uint64_t(bitsPerPixel) + 31) / 32) * 4);
}

void initView(Bitmap &view, void *bits, int width, int height, const FormatOps *format,
              bool topDown) {
    const int bitsPerPixel = format->bitsPerPixel;
    view.width = width;
    view.height = height;
    view.bitsPerPixel = bitsPerPixel;
    view.ops = format;
    ptrdiff_t stride = ptrdiff_t(dibStride(width, bitsPerPixel));
    uint8_t *base = static_cast<uint8_t *>(bits);
    view.top = topDown ? base : base + ptrdiff_t(height - 1) * stride;
    view.stride = topDown ? stride : -stride;
    view.storage = nullptr; // not owned
    view.topDown = topDown;
    setDefaultTable(view);
}

Bitmap::~Bitmap() {
    freePixels(storage, storageBytes);
}

int Bitmap::describe(int size, void *out) const {
    if (!out)
        return int(isDib ? sizeof(DIBSECTION) : sizeof(BITMAP));
    if (size < int(sizeof(BITMAP)))
        return 0;
    BITMAP bm{};
    bm.bmType = 0;
    bm.bmWidth = width;
    bm.bmHeight = height;
    // Device-dependent bitmaps report WORD-aligned rows (GetBitmapBits'
    // layout); DIB sections their own DWORD-aligned rows.
    bm.bmWidthBytes =
        isDib ? LONG(rowBytes()) : LONG(((int64_t(width) * bitsPerPixel + 15) / 16) * 2);
    bm.bmPlanes = 1;
    bm.bmBitsPixel = WORD(bitsPerPixel);
    bm.bmBits = isDib ? storage : nullptr;
    if (!isDib || size < int(sizeof(DIBSECTION))) {
        std::memcpy(out, &bm, sizeof bm);
        return int(sizeof bm);
    }
    DIBSECTION ds{};
    ds.dsBm = bm;
    ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
    ds.dsBmih.biWidth = width;
    ds.dsBmih.biHeight = topDown ? -height : height;
    ds.dsBmih.biPlanes = 1;
    ds.dsBmih.biBitCount = WORD(bitsPerPixel);
    // 16-bit sections always describe their layout by masks (a plain one is
    // 5-5-5), as the reference GDI reports them; 24- and 32-bit ones only
    // when made with masks.
    const bool masks = bitfields || bitsPerPixel == 16;
    ds.dsBmih.biCompression = masks ? BI_BITFIELDS : BI_RGB;
    ds.dsBmih.biSizeImage = DWORD(storageBytes);
    ds.dsBmih.biClrUsed = indexed() ? DWORD(colorCount) : 0;
    for (int i = 0; i < 3; ++i)
        ds.dsBitfields[i] = masks ? ops->masks[i] : 0;
    std::memcpy(out, &ds, sizeof ds);
    return int(sizeof ds);
}

Bitmap *makeBitmap(int width, int height, int bitsPerPixel, bool bottomUp) {
    return makeBitmap(width, height, formatOpsFor(bitsPerPixel), bottomUp);
}

Bitmap *makeBitmap(int width, int height, const FormatOps *ops, bool bottomUp) {
    if (!ops || width <= 0 || height <= 0)
        return nullptr;
    const int bitsPerPixel = ops->bitsPerPixel;
    size_t stride = dibStride(width, bitsPerPixel);
    uint64_t bytes = uint64_t(stride) * uint64_t(height);
    if (stride == 0 || bytes > kMaxBitmapBytes)
        return nullptr;
    uint8_t *storage = allocPixels(size_t(bytes));
    if (!storage)
        return nullptr;
    auto *bm = new Bitmap;
    bm->width = width;
    bm->height = height;
    bm->bitsPerPixel = bitsPerPixel;
    bm->ops = ops;
    bm->storage = storage;
    bm->storageBytes = size_t(bytes);
    bm->stride = bottomUp ? -ptrdiff_t(stride) : ptrdiff_t(stride);
    bm->top = bottomUp ? storage + ptrdiff_t(stride) * (height - 1) : storage;
    bm->topDown = !bottomUp;
    setDefaultTable(*bm);
    return bm;
}

Bitmap *makeCompatibleBitmap(const Dc &dc, int width, int height, bool keepDib) {
    const Bitmap &model = dc.surface();
    bool dib = keepDib && model.isDib;
    Bitmap *bm = makeBitmap(width, height, model.ops, dib);
    if (!bm)
        return nullptr;
    bm->bitfields = dib && model.bitfields;
    if (model.indexed()) {
        bm->colors = model.colors;
        bm->colorCount = model.colorCount;
        bm->colorStamp = model.colorStamp;
    }
    bm->isDib = dib;
    return bm;
}

} // namespace sg

using namespace sg;

namespace {

HBITMAP registerBitmap(Bitmap *bm) {
    return bm ? static_cast<HBITMAP>(registerObject(bm)) : nullptr;
}

size_t ddbRowBytes(const Bitmap &bm) {
    return size_t(((int64_t(bm.width) * bm.bitsPerPixel + 15) / 16) * 2);
}

// Reads the colour table that follows a BITMAPINFO header: RGBQUADs, or WORD
// indices into the DC's palette (DIB_PAL_COLORS). False for a bad usage.
bool readColorTable(const BITMAPINFO *info, UINT usage, const Dc *dc, int count,
                    std::array<RGBQUAD, 256> &out) {
    const uint8_t *table = reinterpret_cast<const uint8_t *>(info) + info->bmiHeader.biSize;
    if (usage == DIB_RGB_COLORS) {
        std::memcpy(out.data(), table, sizeof(RGBQUAD) * size_t(count));
        for (int i = 0; i < count; ++i)
            out[size_t(i)].rgbReserved = 0;
        return true;
    }
    if (usage != DIB_PAL_COLORS)
        return false;
    const PALETTEENTRY *entries = defaultPaletteEntries();
    size_t size = kDefaultPaletteSize;
    if (dc && dc->st.palette && !dc->st.palette->entries.empty()) {
        entries = dc->st.palette->entries.data();
        size = dc->st.palette->entries.size();
    }
    for (int i = 0; i < count; ++i) {
        WORD index;
        std::memcpy(&index, table + size_t(i) * 2, 2);
        const PALETTEENTRY &e = entries[index < size ? index : 0];
        out[size_t(i)] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
    }
    return true;
}

bool supportedDepth(int bpp) {
    return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}

// The red, green and blue masks of a BI_BITFIELDS header: the three DWORDs
// that follow a BITMAPINFOHEADER, which are the mask members of the larger
// (V4, V5) headers at the same offset.
void headerMasks(const BITMAPINFO *info, uint32_t masks[3]) {
    std::memcpy(masks, reinterpret_cast<const uint8_t *>(info) + sizeof(BITMAPINFOHEADER),
                3 * sizeof(uint32_t));
}

// The pixel format of a BITMAPINFO header softgdi can read, null for any
// other: BI_RGB at 1, 4, 8, 16 (5-5-5), 24 or 32 bits; BI_BITFIELDS at 16 bits
// with the 5-5-5 or 5-6-5 masks and at 32 bits with the 8-8-8 ones (the
// layouts every GDI accepts; BI_BITFIELDS is valid only at 16 and 32 bits);
// a positive width and a height whose magnitude is representable.
const FormatOps *dibFormat(const BITMAPINFO *info) {
    if (!info)
        return nullptr;
    const BITMAPINFOHEADER &h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > 1024)
        return nullptr;
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT_MIN || h.biPlanes != 1)
        return nullptr;
    if (!supportedDepth(h.biBitCount))
        return nullptr;
    if (h.biCompression == BI_BITFIELDS) {
        uint32_t masks[3];
        headerMasks(info, masks);
        return formatOpsFor(h.biBitCount, masks);
    }
    return h.biCompression == BI_RGB ? formatOpsFor(h.biBitCount) : nullptr;
}

int tableSize(const BITMAPINFOHEADER &h) {
    if (h.biBitCount > 8)
        return 0;
    int full = 1 << h.biBitCount;
    return (h.biClrUsed == 0 || h.biClrUsed > DWORD(full)) ? full : int(h.biClrUsed);
}

// Copies rows between a bitmap and DIB memory (either direction) with colour
// mapping. `view` describes the DIB memory; rows are bitmap rows.
void transferRows(const Bitmap &from, Bitmap &to, int fromRow0, int toRow0, int rows, bool down,
                  int columns) {
    ColorMapper mapper;
    mapper.init(from, to);
    if (mapper.identity()) {
        size_t bytes = (size_t(columns) * size_t(from.bitsPerPixel) + 7) / 8;
        for (int i = 0; i < rows; ++i) {
            int fy = fromRow0 + (down ? i : -i), ty = toRow0 + i;
            if (from.bitsPerPixel == 1 && (columns & 7)) {
                // Keep the bits beyond the last column of the target's last byte.
                copyBytes(to.row(ty), from.row(fy), bytes - 1);
                uint8_t keep = uint8_t(0xFFu >> (columns & 7));
                uint8_t *last = to.row(ty) + bytes - 1;
                *last = uint8_t((*last & keep) | (from.row(fy)[bytes - 1] & ~keep));
            } else {
                copyBytes(to.row(ty), from.row(fy), bytes);
            }
        }
        return;
    }
    uint32_t *buf = scratch(0, size_t(columns));
    for (int i = 0; i < rows; ++i) {
        int fy = fromRow0 + (down ? i : -i), ty = toRow0 + i;
        from.ops->fetch(from, 0, fy, columns, buf);
        mapper.mapRow(buf, buf, columns);
        to.ops->store(to, 0, ty, columns, buf);
    }
}

} // namespace

SG_API HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel,
                                   const void *bits) try {
    if (width < 0 || height < 0 || planes != 1 || !supportedDepth(int(bitsPerPixel)))
        return nullptr;
    if (width == 0 || height == 0)
        return registerBitmap(makeBitmap(1, 1, 1, false));
    Bitmap *bm = makeBitmap(width, height, int(bitsPerPixel), false);
    if (!bm)
        return nullptr;
    if (bits) {
        // The caller's rows are WORD-aligned, top row first.
        size_t in = ddbRowBytes(*bm);
        for (int y = 0; y < height; ++y)
            std::memcpy(bm->row(y), static_cast<const uint8_t *>(bits) + in * size_t(y), in);
    }
    return registerBitmap(bm);
} catch (...) {
    // Out of memory in a container: the call fails, nothing is kept.
    return nullptr;
}

SG_API HBITMAP WINAPI CreateBitmapIndirect(const BITMAP *bm) {
    if (!bm || bm->bmType != 0)
        return nullptr;
    return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

SG_API HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int width, int height) try {
    DcLock dc(hdc);
    if (!dc || width < 0 || height < 0)
        return nullptr;
    if (width == 0 || height == 0)
        return registerBitmap(makeBitmap(1, 1, 1, false));
    return registerBitmap(makeCompatibleBitmap(*dc, width, height, true));
} catch (...) {
    // Out of memory in a container: the call fails, nothing is kept.
    return nullptr;
}

SG_API HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO *info, UINT usage, void **bits,
                                       HANDLE section, DWORD offset) try {
    (void)offset;
    if (bits)
        *bits = nullptr;
    const FormatOps *format = dibFormat(info);
    if (!format || section != nullptr)
        return nullptr;
    if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)
        return nullptr;
    const DcLock dc(hdc);
    if (usage == DIB_PAL_COLORS && hdc && !dc)
        return nullptr;
    const BITMAPINFOHEADER &h = info->bmiHeader;
    bool topDown = h.biHeight < 0;
    int height = topDown ? -h.biHeight : h.biHeight;
    Bitmap *bm = makeBitmap(h.biWidth, height, format, !topDown);
    if (!bm)
        return nullptr;
    bm->isDib = true;
    bm->bitfields = h.biCompression == BI_BITFIELDS;
    if (bm->indexed()) {
        int n = tableSize(h);
        bm->colors = {};
        if (!readColorTable(info, usage, dc, n, bm->colors)) {
            release(bm);
            return nullptr;
        }
        bm->colorCount = n;
        bm->colorStamp = newColorStamp();
    }
    HBITMAP handle = registerBitmap(bm);
    if (handle && bits)
        *bits = bm->storage;
    return handle;
} catch (...) {
    // Out of memory in a container: the call fails, nothing is kept.
    return nullptr;
}

SG_API HBITMAP WINAPI CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER *header, DWORD init,
                                     const void *bits, const BITMAPINFO *info, UINT usage) try {
    if (!header || header->biSize < sizeof(BITMAPINFOHEADER))
        return nullptr;
    DcLock dc;
    if (hdc && (dc.lock(hdc), !dc))
        return nullptr;
    int width = header->biWidth;
    if (width < 0 || header->biHeight == INT_MIN)
        return nullptr;
    int height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    if (width == 0 || height == 0)
        return registerBitmap(makeBitmap(1, 1, 1, false));
    // Compatible with the DC (a bitmap made without one is monochrome).
    Bitmap *bm =
        dc ? makeCompatibleBitmap(*dc, width, height, false) : makeBitmap(width, height, 1, false);
    HBITMAP handle = registerBitmap(bm);
    if (!handle)
        return nullptr;
    if ((init & CBM_INIT) && bits && info) {
        if (SetDIBits(hdc, handle, 0, UINT(height), bits, info, usage) == 0) {
            DeleteObject(handle);
            return nullptr;
        }
    }
    return handle;
} catch (...) {
    // Out of memory in a container: the call fails, nothing is kept.
    return nullptr;
}

SG_API LONG WINAPI GetBitmapBits(HBITMAP hbm, LONG size, LPVOID bits) {
    Ref<Bitmap> bm = lookupAs<Bitmap>(hbm);
    if (!bm || size < 0)
        return 0;
    size_t rowBytes = ddbRowBytes(*bm);
    uint64_t total = uint64_t(rowBytes) * uint64_t(bm->height);
    if (total > uint64_t(LONG_MAX))
        return 0;
    if (!bits)
        return LONG(total);
    size_t want = std::min<size_t>(size_t(size), size_t(total));
    auto *out = static_cast<uint8_t *>(bits);
    for (int y = 0; y < bm->height && want > 0; ++y) {
        size_t n = std::min(want, rowBytes);
        std::memcpy(out, bm->row(y), n);
        out += n;
        want -= n;
    }
    return LONG(out - static_cast<uint8_t *>(bits));
}

SG_API LONG WINAPI SetBitmapBits(HBITMAP hbm, DWORD size, const void *bits) {
    Ref<Bitmap> bm = lookupAs<Bitmap>(hbm);
    if (!bm || !bits)
        return 0;
    size_t rowBytes = ddbRowBytes(*bm);
    uint64_t total = uint64_t(rowBytes) * uint64_t(bm->height);
    if (total > uint64_t(LONG_MAX))
        return 0;
    size_t want = std::min<size_t>(size_t(size), size_t(total));
    auto *in = static_cast<const uint8_t *>(bits);
    const uint8_t *start = in;
    for (int y = 0; y < bm->height && want > 0; ++y) {
        size_t n = std::min(want, rowBytes);
        std::memcpy(bm->row(y), in, n);
        in += n;
        want -= n;
    }
    return LONG(in - start);
}

SG_API int WINAPI GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, LPVOID bits,
                            LPBITMAPINFO info, UINT usage) try {
    DcLock dc(hdc);
    Ref<Bitmap> bm = lookupAs<Bitmap>(hbm);
    if (!dc || !bm || !info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) ||
        info->bmiHeader.biSize > 1024)
        return 0;
    if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)
        return 0;
    BITMAPINFOHEADER &h = info->bmiHeader;
    if (!bits && h.biBitCount == 0) {
        // Format query: the bitmap's own format, bottom-up, no colour table;
        // a 5-6-5 bitmap says so with BI_BITFIELDS and its masks.
        const bool masks = bm->ops != formatOpsFor(bm->bitsPerPixel);
        h.biWidth = bm->width;
        h.biHeight = bm->height;
        h.biPlanes = 1;
        h.biBitCount = WORD(bm->bitsPerPixel);
        h.biCompression = masks ? BI_BITFIELDS : BI_RGB;
        if (masks)
            std::memcpy(reinterpret_cast<uint8_t *>(info) + sizeof(BITMAPINFOHEADER),
                        bm->ops->masks, sizeof bm->ops->masks);
        h.biSizeImage = DWORD(dibStride(bm->width, bm->bitsPerPixel) * size_t(bm->height));
        h.biXPelsPerMeter = h.biYPelsPerMeter = 0;
        h.biClrUsed = h.biClrImportant = 0;
        return bm->height;
    }
    // BI_BITFIELDS asks for a 16- or 32-bit layout by its masks; without
    // masks of a known layout it gets the bitmap's own layout of that depth
    // (else the plain one), and the masks are written back.
    const FormatOps *format = dibFormat(info);
    if (!format && h.biCompression == BI_BITFIELDS && (h.biBitCount == 16 || h.biBitCount == 32)) {
        BITMAPINFOHEADER plain = h;
        plain.biCompression = BI_RGB;
        if (dibFormat(reinterpret_cast<const BITMAPINFO *>(&plain))) {
            format = bm->bitsPerPixel == h.biBitCount ? bm->ops : formatOpsFor(h.biBitCount);
            std::memcpy(reinterpret_cast<uint8_t *>(info) + sizeof(BITMAPINFOHEADER), format->masks,
                        sizeof format->masks);
        }
    }
    if (!format)
        return 0;
    const int bpp = h.biBitCount;
    const bool topDown = h.biHeight < 0;
    const int dibHeight = topDown ? -h.biHeight : h.biHeight;
    size_t stride = dibStride(h.biWidth, bpp);
    if (stride == 0 || uint64_t(stride) * uint64_t(dibHeight) > uint64_t(UINT32_MAX))
        return 0;
    h.biSizeImage = DWORD(stride * size_t(dibHeight));

    // The target's colour table: the bitmap's own at its depth, else the default one.
    Bitmap target;
    initView(target, bits ? bits : nullptr, h.biWidth, 1, format, true);
    if (bpp == bm->bitsPerPixel && bm->indexed()) {
        target.colors = bm->colors;
        target.colorCount = bm->colorCount;
        target.colorStamp = bm->colorStamp;
    }
    if (bpp <= 8) {
        int n = 1 << bpp;
        uint8_t *table = reinterpret_cast<uint8_t *>(info) + h.biSize;
        for (int i = 0; i < n; ++i) {
            if (usage == DIB_RGB_COLORS) {
                RGBQUAD q = i < target.colorCount ? target.colors[size_t(i)] : RGBQUAD{0, 0, 0, 0};
                std::memcpy(table + size_t(i) * 4, &q, 4);
            } else {
                WORD index = WORD(i);
                std::memcpy(table + size_t(i) * 2, &index, 2);
            }
        }
        h.biClrUsed = 0;
    }
    if (!bits)
        return bm->height;
    if (start >= UINT(bm->height))
        return 0;
    int count = int(std::min<UINT>(lines, UINT(bm->height) - start));
    count = std::min(count, dibHeight);
    if (count <= 0)
        return 0;
    // DIB scan line k is bitmap row k (top-down) or row height-1-k (bottom-up).
    // The output buffer holds `count` lines from scan line `start`, in DIB order.
    initView(target, bits, h.biWidth, count, format, true);
    target.colorStamp =
        (bpp == bm->bitsPerPixel && bm->indexed()) ? bm->colorStamp : target.colorStamp;
    if (bpp == bm->bitsPerPixel && bm->indexed()) {
        target.colors = bm->colors;
        target.colorCount = bm->colorCount;
    }
    int columns = std::min(h.biWidth, LONG(bm->width));
    int firstRow = topDown ? int(start) : bm->height - 1 - int(start);
    transferRows(*bm, target, firstRow, 0, count, topDown, columns);
    return count;
} catch (...) {
    // Out of memory in a container: the call fails, nothing is kept.
    return 0;
}

SG_API int WINAPI SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, const void *bits,
                            const BITMAPINFO *info, UINT usage) try {
    DcLock dc;
    if (hdc && (dc.lock(hdc), !dc))
        return 0;
    Ref<Bitmap> bm = lookupAs<Bitmap>(hbm);
    const FormatOps *format = dibFormat(info);
    if (!bm || !bits || !format)
        return 0;
    if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)
        return 0;
    const BITMAPINFOHEADER &h = info->bmiHeader;
    const int bpp = h.biBitCount;
    const bool topDown = h.biHeight < 0;
    const int dibHeight = topDown ? -h.biHeight : h.biHeight;
    if (dibStride(h.biWidth, bpp) == 0 || start >= UINT(dibHeight))
        return 0;
    int count = int(std::min<UINT>(lines, UINT(dibHeight) - start));
    Bitmap source;
    initView(source, const_cast<void *>(bits), h.biWidth, count, format, true);
    if (bpp <= 8) {
        int n = tableSize(h);
        source.colors = {};
        if (!readColorTable(info, usage, dc, n, source.colors))
            return 0;
        source.colorCount = n;
        source.colorStamp = newColorStamp();
    }
    // Source line i is DIB scan line start + i: bitmap row start + i
    // (top-down) or height - 1 - (start + i) (bottom-up, rows beyond the
    // bitmap skipped).
    int columns = std::min(h.biWidth, LONG(bm->width));
    int done = 0;
    for (int i = 0; i < count; ++i) {
        int64_t scan = int64_t(start) + i;
        int64_t row = topDown ? scan : int64_t(bm->height) - 1 - scan;
        if (row < 0 || row >= bm->height)
            continue;
        transferRows(source, *bm, i, int(row), 1, true, columns);
        ++done;
    }
    return done;
} catch (...) {
    // Out of memory in a container: the call fails, nothing is kept.
    return 0;
}

SG_API UINT WINAPI GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD *colors) {
    DcLock dc(hdc);
    if (!dc || !colors)
        return 0;
    const Bitmap &bm = dc->surface();
    if (!bm.isDib || !bm.indexed() || start >= UINT(bm.colorCount))
        return 0;
    UINT n = std::min(count, UINT(bm.colorCount) - start);
    std::memcpy(colors, bm.colors.data() + start, sizeof(RGBQUAD) * n);
    return n;
}

SG_API UINT WINAPI SetDIBColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD *colors) {
    DcLock dc(hdc);
    if (!dc || !colors)
        return 0;
    Bitmap &bm = dc->surface();
    if (!bm.isDib || !bm.indexed() || start >= UINT(bm.colorCount))
        return 0;
    UINT n = std::min(count, UINT(bm.colorCount) - start);
    std::memcpy(bm.colors.data() + start, colors, sizeof(RGBQUAD) * n);
    for (UINT i = 0; i < n; ++i)
        bm.colors[start + i].rgbReserved = 0;
    bm.colorStamp = newColorStamp();
    return n;
}

// ---- DIB memory to a device: StretchDIBits, SetDIBitsToDevice ---------------

namespace {

// The caller's DIB rows as a bitmap selected into a memory DC of their own,
// for the length of one call, so that the blit machinery reads them like any
// source (format conversion, ROPs, stretching, clipping). A 1-bit DIB is
// shown as a 4-bit copy with its two colours: DIB colours always come from
// the DIB's table, never from the destination's text and background colours.
class DibSourceDc {
  public:
    ~DibSourceDc() {
        if (previous_)
            SelectObject(dc_, previous_);
        if (bitmap_)
            DeleteObject(bitmap_);
        if (dc_)
            DeleteDC(dc_);
    }
    bool make(HDC like, const BITMAPINFO *info, UINT usage, const void *bits, int rows,
              bool topDown) {
        const FormatOps *format = dibFormat(info);
        if (!format || !bits || rows <= 0 || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS))
            return false;
        const BITMAPINFOHEADER &h = info->bmiHeader;
        if (dibStride(h.biWidth, h.biBitCount) == 0 ||
            uint64_t(dibStride(h.biWidth, h.biBitCount)) * uint64_t(rows) > kMaxBitmapBytes)
            return false;
        Bitmap *bm = nullptr;
        {
            Bitmap view;
            initView(view, const_cast<void *>(bits), h.biWidth, rows, format, topDown);
            if (view.indexed()) {
                const DcLock dc(like);
                const int n = tableSize(h);
                view.colors = {};
                if (!readColorTable(info, usage, dc, n, view.colors))
                    return false;
                view.colorCount = n;
                view.colorStamp = newColorStamp();
            }
            if (format->bitsPerPixel == 1) {
                bm = makeBitmap(h.biWidth, rows, 4, false);
                if (!bm)
                    return false;
                std::vector<uint32_t> row(size_t(h.biWidth));
                for (int y = 0; y < rows; ++y) {
                    view.ops->fetch(view, 0, y, h.biWidth, row.data());
                    bm->ops->store(*bm, 0, y, h.biWidth, row.data());
                }
                bm->colors = view.colors;
                bm->colorCount = view.colorCount;
                bm->colorStamp = view.colorStamp;
            } else {
                bm = new Bitmap;
                initView(*bm, const_cast<void *>(bits), h.biWidth, rows, format, topDown);
                bm->colors = view.colors;
                bm->colorCount = view.colorCount;
                bm->colorStamp = view.colorStamp;
            }
        }
        bm->isDib = true;
        bitmap_ = registerBitmap(bm);
        dc_ = bitmap_ ? CreateCompatibleDC(nullptr) : nullptr;
        previous_ = dc_ ? SelectObject(dc_, bitmap_) : nullptr;
        return previous_ != nullptr;
    }
    HDC dc() const { return dc_; }

  private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

// The scan lines a call reports for a source extent.
int linesOf(int extent) {
    return extent == INT_MIN ? INT_MAX : extent < 0 ? -extent : extent;
}

} // namespace

// The source rectangle's y counts rows up from the DIB's bottom row, for
// either row order, and the picture is shown upright (SetDIBitsToDevice
// documents its source as the lower-left corner; the reference GDI takes
// StretchDIBits' rectangle the same way for top-down DIBs too). Returns the
// number of scan lines of the source rectangle, 0 on failure.
SG_API int WINAPI StretchDIBits(HDC hdc, int x, int y, int width, int height, int srcX, int srcY,
                                int srcWidth, int srcHeight, const void *bits,
                                const BITMAPINFO *info, UINT usage, DWORD rop) try {
    {
        const DcLock dc(hdc);
        if (!dc)
            return 0;
    }
    if (!ropUsesSource(ropByte(rop)))
        return PatBlt(hdc, x, y, width, height, rop) ? linesOf(srcHeight) : 0;
    if (!dibFormat(info))
        return 0;
    const BITMAPINFOHEADER &h = info->bmiHeader;
    const bool topDown = h.biHeight < 0;
    const int rows = topDown ? -h.biHeight : h.biHeight;
    // The view shows the DIB upright: bottom-up memory from its last row.
    DibSourceDc source;
    if (!source.make(hdc, info, usage, bits, rows, topDown))
        return 0;
    // DIB row r (from the bottom) is row rows - 1 - r of the view.
    const int64_t top = int64_t(rows) - srcY - srcHeight;
    if (top < INT_MIN || top > INT_MAX)
        return 0;
    return StretchBlt(hdc, x, y, width, height, source.dc(), srcX, int(top), srcWidth, srcHeight,
                      rop)
               ? linesOf(srcHeight)
               : 0;
} catch (...) {
    // Out of memory in a container: the call fails, nothing is kept.
    return 0;
}

// `bits` holds `lines` scan lines from scan line `start` (from the bottom of
// a bottom-up DIB, from the top of a top-down one); only the part of the
// source rectangle (lower-left corner srcX, srcY) on those lines is painted.
// Returns the lines present, 0 on failure.
SG_API int WINAPI SetDIBitsToDevice(HDC hdc, int x, int y, DWORD width, DWORD height, int srcX,
                                    int srcY, UINT start, UINT lines, const void *bits,
                                    const BITMAPINFO *info, UINT usage) try {
    {
        const DcLock dc(hdc);
        if (!dc)
            return 0;
    }
    if (!dibFormat(info) || width > DWORD(INT_MAX) || height > DWORD(INT_MAX))
        return 0;
    const BITMAPINFOHEADER &h = info->bmiHeader;
    const bool topDown = h.biHeight < 0;
    const int64_t dibRows = topDown ? -int64_t(h.biHeight) : int64_t(h.biHeight);
    if (start >= uint64_t(dibRows) || lines == 0)
        return 0;
    const int rows = int(std::min<uint64_t>(lines, uint64_t(dibRows) - start));
    DibSourceDc source;
    // The band's memory starts with scan line `start`: its top row on the
    // device is scan line start + rows - 1 of a bottom-up DIB, `start` of a
    // top-down one.
    if (!source.make(hdc, info, usage, bits, rows, topDown))
        return 0;
    const int64_t top = topDown ? int64_t(dibRows) - srcY - int64_t(height) - start
                                : int64_t(start) + rows - srcY - int64_t(height);
    if (top < INT_MIN || top > INT_MAX)
        return 0;
    return BitBlt(hdc, x, y, int(width), int(height), source.dc(), srcX, int(top), SRCCOPY) ? rows
                                                                                            : 0;
} catch (...) {
    // Out of memory in a container: the call fails, nothing is kept.
    return 0;
}
