// Quarter turns and mirrors of a bitmap record's image, on its stored rows.
#include "pixel_rows.h"
#include "registry.h"

#include <cstring>
#include <utility>

namespace {

// One pixel's bits, whatever the depth: 1 and 4 bits per pixel are packed
// from the most significant bit, 8, 24 and 32 are whole bytes.
struct Pixels {
    BYTE *base;
    size_t stride;
    int bpp;

    uint32_t get(int x, int y) const {
        const BYTE *row = base + size_t(y) * stride;
        switch (bpp) {
        case 1:
            return (row[x >> 3] >> (7 - (x & 7))) & 1u;
        case 4:
            return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0Fu;
        case 8:
            return row[x];
        default: {
            const BYTE *p = row + size_t(x) * size_t(bpp / 8);
            uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
            if (bpp == 32)
                v |= uint32_t(p[3]) << 24;
            return v;
        }
        }
    }
    void set(int x, int y, uint32_t v) const {
        BYTE *row = base + size_t(y) * stride;
        switch (bpp) {
        case 1: {
            const int bit = 7 - (x & 7);
            row[x >> 3] = BYTE((row[x >> 3] & ~(1u << bit)) | (v << bit));
            break;
        }
        case 4: {
            const int shift = (x & 1) ? 0 : 4;
            row[x >> 1] = BYTE((row[x >> 1] & ~(0x0Fu << shift)) | (v << shift));
            break;
        }
        case 8:
            row[x] = BYTE(v);
            break;
        default: {
            BYTE *p = row + size_t(x) * size_t(bpp / 8);
            p[0] = BYTE(v);
            p[1] = BYTE(v >> 8);
            p[2] = BYTE(v >> 16);
            if (bpp == 32)
                p[3] = BYTE(v >> 24);
        }
        }
    }
};

Pixels pixelsOf(const EfxImage *rec) {
    return Pixels{rec->pixels, size_t(uint32_t(rec->bytesPerRow)), rec->bitsPerPixel};
}

template <int B> void turnRows(const Pixels &from, const Pixels &to, int w, int h, int quarters) {
    const ptrdiff_t fromStride = ptrdiff_t(from.stride);
    if (quarters == 2) {
        // Half a turn: target row y is source row h - 1 - y reversed.
        for (int y = 0; y < h; ++y)
            efxk::reverseCopy<B>(from.base + size_t(h - 1 - y) * from.stride,
                                 to.base + size_t(y) * to.stride, size_t(w));
    } else if (quarters == 1) {
        // Target row Y is source column w - 1 - Y read downwards.
        efxk::turnTiles<B>(from.base, fromStride, to.base, to.stride, h, w, 0, 1, w - 1, -1);
    } else {
        // Target row Y is source column Y read upwards.
        efxk::turnTiles<B>(from.base, fromStride, to.base, to.stride, h, w, h - 1, -1, 0, 1);
    }
}

// Quarter turns of 8-, 24- and 32-bit images: whole pixels copied in tiles.
void turnWholeBytes(const Pixels &from, const Pixels &to, int w, int h, int quarters) {
    if (from.bpp == 8)
        turnRows<1>(from, to, w, h, quarters);
    else if (from.bpp == 24)
        turnRows<3>(from, to, w, h, quarters);
    else
        turnRows<4>(from, to, w, h, quarters);
}

// Mirrors of 8-, 24- and 32-bit images: each stored row reversed in place.
void mirrorWholeBytes(const Pixels &p, int w, int h) {
    for (int y = 0; y < h; ++y) {
        BYTE *row = p.base + size_t(y) * p.stride;
        if (p.bpp == 8)
            efxk::reverseRow<1>(row, size_t(w));
        else if (p.bpp == 24)
            efxk::reverseRow<3>(row, size_t(w));
        else
            efxk::reverseRow<4>(row, size_t(w));
    }
}

} // namespace

EFXK_API int WINAPI RotateImage(EfxImage *rec, int angle, int flag, COLORREF fill) {
    (void)fill; // quarter turns cover every pixel of the turned image
    if (CheckImageRecord(rec) != EFXK_OK || flag != 1 || angle % 9000 != 0)
        return EFXK_ERR_BAD_ARGUMENT;
    const int quarters = ((angle / 9000) % 4 + 4) % 4; // counter-clockwise in stored rows
    if (quarters == 0)
        return EFXK_OK;
    const int w = rec->width, h = rec->height;
    const int tw = quarters == 2 ? w : h, th = quarters == 2 ? h : w;

    EfxImage turned;
    const int made = CreateImage(&turned, EFX_IMAGE_RECORD_SIZE, rec->memoryKind, tw, th,
                                 rec->bitsPerPixel, rec->colorOrder, rec->rowOrder);
    if (made != EFXK_OK)
        return made == EFXK_ERR_RESOURCE ? EFXK_ERR_RESOURCE : EFXK_ERR_BAD_ARGUMENT;
    if (rec->colorCount > 0)
        std::memcpy(turned.palette, rec->palette, size_t(rec->colorCount) * sizeof(RGBQUAD));
    const Pixels from = pixelsOf(rec), to = pixelsOf(&turned);
    const int bpp = rec->bitsPerPixel;
    if (bpp >= 8)
        turnWholeBytes(from, to, w, h, quarters);
    else
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t v = from.get(x, y);
                switch (quarters) {
                case 1: // counter-clockwise: the right column becomes the top row
                    to.set(y, w - 1 - x, v);
                    break;
                case 2:
                    to.set(w - 1 - x, h - 1 - y, v);
                    break;
                default: // clockwise: the left column becomes the top row
                    to.set(h - 1 - y, x, v);
                    break;
                }
            }

    // The record takes the turned image; what else it describes (resolution,
    // flags beyond the allocation, the caller's lookup table) stays.
    EfxImage old = *rec;
    FreeImage(&old);
    rec->width = turned.width;
    rec->height = turned.height;
    rec->bytesPerRow = turned.bytesPerRow;
    rec->dataSize = turned.dataSize;
    rec->pixels = turned.pixels;
    rec->palette = turned.palette;
    rec->flags |= EFX_IMAGE_ALLOCATED;
    std::swap(rec->xResolution, rec->yResolution);
    if (quarters == 2)
        std::swap(rec->xResolution, rec->yResolution);
    return EFXK_OK;
}

EFXK_API int WINAPI MirrorImage(EfxImage *rec) {
    if (CheckImageRecord(rec) != EFXK_OK)
        return EFXK_ERR_BAD_ARGUMENT;
    const Pixels p = pixelsOf(rec);
    if (p.bpp >= 8) {
        mirrorWholeBytes(p, rec->width, rec->height);
        return EFXK_OK;
    }
    for (int y = 0; y < rec->height; ++y)
        for (int x = 0, r = rec->width - 1; x < r; ++x, --r) {
            const uint32_t a = p.get(x, y);
            p.set(x, y, p.get(r, y));
            p.set(r, y, a);
        }
    return EFXK_OK;
}
