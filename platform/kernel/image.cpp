// Bitmap records: description, allocation, pixel writes, row order.
#include "nearest.h"
#include "registry.h"

#include <cstdlib>
#include <cstring>

using namespace efxk;

namespace {

// Creates, checks, edits and frees the pixel and palette memory behind bitmap records.
// InitImageRecord only writes a description, while CreateImage also allocates zeroed memory,
// enters it in the registry and then marks the record as allocated. CheckImageRecord and
// SetImagePixel compare the record's fields with its registry entry before relying on them, since
// a caller can alter the record. FreeImage finds the memory through the registry and then clears
// the record's pointers. ConvertRectRowOrder needs only the height and row order, so it also works
// on a record without pixels.
constexpr uint64_t kMaxImageBytes = 0x7FFFFFFFu;
const WCHAR kImageLabel[] = EFXK_WIDE("efxkernel CreateImage");

bool isImageDepth(int bitsPerPixel) {
    return bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 24 ||
           bitsPerPixel == 32;
}

int paletteSize(int bitsPerPixel) {
    return bitsPerPixel <= 8 ? 1 << bitsPerPixel : 0;
}

// Bytes of one stored row, padded to 4 bytes as in a DIB; false if it does
// not fit the limit.
bool rowBytes(int width, int bitsPerPixel, uint64_t *bytes) {
    // The product is taken in 64 bits so that a large width cannot wrap. Ten pixels of 24 bits are
    // 240 bits, which round up to 8 words, or 32 bytes.
    uint64_t bits = uint64_t(width) * uint64_t(bitsPerPixel);
    *bytes = (bits + 31) / 32 * 4;
    return *bytes <= kMaxImageBytes;
}

void describe(EfxImage *rec, int width, int height, int bitsPerPixel, uint64_t stride) {
    // Whatever the record held is overwritten, not freed, so an image it owns must be released
    // before the record is described again.
    std::memset(rec, 0, sizeof *rec);
    rec->recordSize = EFX_IMAGE_RECORD_SIZE;
    rec->memoryKind = EFX_IMAGE_MEMORY_CONVENTIONAL;
    rec->colorOrder = EFX_IMAGE_ORDER_BGR;
    rec->width = width;
    rec->height = height;
    rec->bitsPerPixel = bitsPerPixel;
    rec->bytesPerRow = int32_t(stride);
    // paletteSize(0) would give 1, so a depth of zero is handled apart and gets no colours.
    rec->colorCount = bitsPerPixel > 0 ? paletteSize(bitsPerPixel) : 0;
    rec->xResolution = 96;
    rec->yResolution = 96;
    rec->rowOrder = EFX_IMAGE_TOP_DOWN;
}

RGBQUAD quad(int red, int green, int blue) {
    RGBQUAD q;
    q.rgbRed = BYTE(red);
    q.rgbGreen = BYTE(green);
    q.rgbBlue = BYTE(blue);
    q.rgbReserved = 0;
    return q;
}

void fillDefaultPalette(RGBQUAD *palette, int bitsPerPixel) {
    if (bitsPerPixel == 1) {
        palette[0] = quad(0, 0, 0);
        palette[1] = quad(255, 255, 255);
    } else if (bitsPerPixel == 4) {
        static const BYTE vga[16][3] = {
            {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
            {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
            {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
            {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
        for (int i = 0; i < 16; ++i)
            palette[i] = quad(vga[i][0], vga[i][1], vga[i][2]);
    } else {
        // The index is 36 r + 6 g + b with each digit from 0 to 5: entry 100 has digits 2, 4, 4
        // and so the colour (102, 204, 204).
        for (int i = 0; i < 216; ++i)
            palette[i] = quad(i / 36 * 51, i / 6 % 6 * 51, i % 6 * 51);
        for (int k = 0; k < 40; ++k) {
            // The greys run from 6 to 248; black and white are already in the cube.
            int grey = (k + 1) * 255 / 41;
            palette[216 + k] = quad(grey, grey, grey);
        }
    }
}

// True when `rec` holds an image this library allocated and its description
// stays inside that memory, so a damaged or foreign record is never read.
bool holdsTrackedImage(const EfxImage *rec, Entry *entry) {
    if (!rec || !(rec->flags & EFX_IMAGE_ALLOCATED) || !rec->pixels)
        return false;
    // The pixel address is only looked up here, not read through, and the entry found supplies the
    // size and palette block for the tests below.
    if (!registry().find(Space::Image, rec->pixels, entry))
        return false;
    if (rec->width <= 0 || rec->height <= 0 || !isImageDepth(rec->bitsPerPixel))
        return false;
    // A negative bytesPerRow becomes a huge value and passes the first comparison, but as an
    // unsigned 32-bit number it is at least 2^31, which is more than CreateImage ever registers,
    // so the size test rejects it.
    uint64_t stride = 0;
    if (!rowBytes(rec->width, rec->bitsPerPixel, &stride) || uint64_t(rec->bytesPerRow) < stride ||
        uint64_t(uint32_t(rec->bytesPerRow)) * uint64_t(rec->height) > entry->size)
        return false;
    // The palette must be the very block registered with the pixels and have its full count, so
    // every index a pixel can hold stays inside it.
    if (rec->bitsPerPixel <= 8 &&
        (rec->palette != entry->extra || rec->colorCount != paletteSize(rec->bitsPerPixel)))
        return false;
    return true;
}

int nearestPaletteIndex(const RGBQUAD *palette, int count, COLORREF color) {
    return nearestEntry(palette, count, GetRValue(color), GetGValue(color), GetBValue(color));
}

} // namespace

EFXK_API int WINAPI InitImageRecord(EfxImage *rec, int recordSize, int width, int height,
                                    int bitsPerPixel) {
    // Zero sizes and a zero depth are accepted here, unlike in CreateImage; the resulting record
    // has no pixels and fails CheckImageRecord.
    if (!rec || recordSize != EFX_IMAGE_RECORD_SIZE || width < 0 || height < 0 ||
        (bitsPerPixel != 0 && !isImageDepth(bitsPerPixel)))
        return EFXK_ERR_BAD_ARGUMENT;
    uint64_t stride = 0;
    if (!rowBytes(width, bitsPerPixel, &stride))
        return EFXK_ERR_BAD_ARGUMENT;
    describe(rec, width, height, bitsPerPixel, stride);
    return EFXK_OK;
}

EFXK_API int WINAPI CreateImage(EfxImage *rec, int recordSize, int memoryKind, int width,
                                int height, int bitsPerPixel, int order, int rowOrder) {
    if (!rec || recordSize != EFX_IMAGE_RECORD_SIZE ||
        memoryKind != EFX_IMAGE_MEMORY_CONVENTIONAL || width <= 0 || height <= 0 ||
        !isImageDepth(bitsPerPixel) ||
        (order != EFX_IMAGE_ORDER_BGR && order != EFX_IMAGE_ORDER_RGB) ||
        (rowOrder != EFX_IMAGE_TOP_DOWN && rowOrder != EFX_IMAGE_BOTTOM_UP))
        return EFXK_ERR_BAD_ARGUMENT;
    uint64_t stride = 0;
    // With the stride already limited to below 2^31, its product with the height cannot wrap in 64
    // bits.
    if (!rowBytes(width, bitsPerPixel, &stride) || stride * uint64_t(height) > kMaxImageBytes)
        return EFXK_ERR_BAD_ARGUMENT;
    uint64_t bytes = stride * uint64_t(height);

    // The description is written before anything can fail, so after EFXK_ERR_RESOURCE the record
    // is described but has no flag or pointers, and FreeImage accepts it as having nothing to
    // free.
    describe(rec, width, height, bitsPerPixel, stride);
    rec->colorOrder = order;
    rec->rowOrder = rowOrder;
    if (!beginCreation(EFX_TRACK_IMAGE))
        return EFXK_ERR_RESOURCE;

    auto *pixels = static_cast<BYTE *>(std::calloc(1, size_t(bytes)));
    RGBQUAD *palette = nullptr;
    if (rec->colorCount > 0)
        palette = static_cast<RGBQUAD *>(std::calloc(size_t(rec->colorCount), sizeof(RGBQUAD)));
    if (!pixels || (rec->colorCount > 0 && !palette) ||
        !registry().add(EFX_TRACK_IMAGE, pixels, palette, bytes, 0, kImageLabel)) {
        // One branch serves a failed allocation and a failed registration alike, because free
        // ignores a null pointer.
        std::free(pixels);
        std::free(palette);
        return EFXK_ERR_RESOURCE;
    }
    if (palette)
        fillDefaultPalette(palette, bitsPerPixel);
    rec->pixels = pixels;
    rec->palette = palette;
    rec->dataSize = bytes;
    rec->flags = EFX_IMAGE_ALLOCATED;
    return EFXK_OK;
}

EFXK_API int WINAPI FreeImage(EfxImage *rec) {
    if (!rec)
        return EFXK_ERR_BAD_ARGUMENT;
    // A record without the flag counts as already freed, so a second call on the same record
    // succeeds and does nothing.
    if (!(rec->flags & EFX_IMAGE_ALLOCATED))
        return EFXK_OK;
    // The palette block is taken from the registry, not from the record, so
    // a damaged record cannot make us free foreign memory.
    bool released =
        rec->pixels && registry().release(
                           Space::Image, rec->pixels, [](const Entry &) { return true; },
                           [&](const Entry &entry) {
                               std::free(const_cast<void *>(entry.handle));
                               std::free(entry.extra);
                               return true;
                           });
    // On this failure the record keeps its flag and pointers unchanged.
    if (!released)
        return EFXK_ERR_BAD_ARGUMENT;
    rec->flags &= ~EFX_IMAGE_ALLOCATED;
    rec->pixels = nullptr;
    rec->palette = nullptr;
    rec->dataSize = 0;
    return EFXK_OK;
}

EFXK_API int WINAPI CheckImageRecord(const EfxImage *rec) {
    Entry entry;
    return holdsTrackedImage(rec, &entry) ? EFXK_OK : EFXK_ERR_BAD_ARGUMENT;
}

EFXK_API int WINAPI SetImagePixel(EfxImage *rec, int x, int y, COLORREF color) {
    Entry entry;
    if (!holdsTrackedImage(rec, &entry) || x < 0 || y < 0 || x >= rec->width || y >= rec->height)
        return EFXK_ERR_BAD_ARGUMENT;
    BYTE *row = rec->pixels + size_t(y) * size_t(rec->bytesPerRow);
    int bpp = rec->bitsPerPixel;
    // A high byte of 1 marks the colour as a palette index in the low 16 bits: 0x01000005 selects
    // entry 5. Other values are matched to the nearest palette colour.
    bool isIndex = (color >> 24) == 0x01;
    if (bpp <= 8) {
        int index;
        if (isIndex) {
            index = int(color & 0xFFFF);
            if (index >= rec->colorCount)
                return EFXK_ERR_BAD_ARGUMENT;
        } else {
            index = nearestPaletteIndex(rec->palette, rec->colorCount, color);
        }
        if (bpp == 8) {
            row[x] = BYTE(index);
        } else if (bpp == 4) {
            // The even pixel of a pair sits in the high half of the byte, so x = 3 goes to the low
            // half of byte 1; the neighbour's bits are kept.
            int shift = (x & 1) ? 0 : 4;
            row[x / 2] = BYTE((row[x / 2] & ~(0x0F << shift)) | (index << shift));
        } else {
            // The leftmost pixel is the top bit: x = 10 is bit 5 of byte 1.
            int bit = 7 - (x & 7);
            row[x / 8] = BYTE((row[x / 8] & ~(1 << bit)) | (index << bit));
        }
        return EFXK_OK;
    }
    // True-colour pixels have no palette through which an index could be resolved.
    if (isIndex)
        return EFXK_ERR_BAD_ARGUMENT;
    BYTE *p = row + size_t(x) * size_t(bpp / 8);
    BYTE first = rec->colorOrder == EFX_IMAGE_ORDER_RGB ? GetRValue(color) : GetBValue(color);
    BYTE last = rec->colorOrder == EFX_IMAGE_ORDER_RGB ? GetBValue(color) : GetRValue(color);
    p[0] = first;
    p[1] = GetGValue(color);
    p[2] = last;
    if (bpp == 32)
        p[3] = 0;
    return EFXK_OK;
}

EFXK_API int WINAPI ConvertRectRowOrder(const EfxImage *rec, int rowOrder, RECT *rect) {
    auto known = [](int order) {
        return order == EFX_IMAGE_TOP_DOWN || order == EFX_IMAGE_BOTTOM_UP;
    };
    if (!rec || !rect || !known(rowOrder) || !known(rec->rowOrder))
        return EFXK_ERR_BAD_ARGUMENT;
    if (rowOrder == rec->rowOrder)
        return EFXK_OK;
    // Stored row k is picture row height - 1 - k, so the half-open row range
    // [top, bottom) of one order is [height - bottom, height - top) of the
    // other.
    int64_t top = int64_t(rec->height) - rect->bottom;
    int64_t bottom = int64_t(rec->height) - rect->top;
    // The rectangle need not lie inside the image, so the results can leave the 32-bit range;
    // testing both before either is stored leaves the caller's rectangle intact on failure.
    if (top < INT32_MIN || top > INT32_MAX || bottom < INT32_MIN || bottom > INT32_MAX)
        return EFXK_ERR_BAD_ARGUMENT;
    // With height 100, rows [10, 30) become [70, 90), and converting those again gives [10, 30).
    rect->top = LONG(top);
    rect->bottom = LONG(bottom);
    return EFXK_OK;
}
