// Image DCs: a device context that paints into a bitmap record's image.
//
// The DC holds a DIB section of the record's depth, colour table and row
// order; the record's pixels are copied into it when the DC is made and back
// into the record when it is released (see kernel.h for why a copy).
#include "registry.h"

#include <cstring>
#include <new>
#include <vector>

using namespace efxk;

namespace {

const WCHAR kImageDcLabel[] = EFXK_WIDE("efxkernel CreateImageDC");

// One live image DC: what it was made from, so that the copy back writes to
// the same image only.
struct ImageDc {
    HDC dc;
    HBITMAP section;
    HGDIOBJ previous;
    BYTE *bits;    // the section's pixels
    EfxImage *rec; // the caller's record
    BYTE *pixels;  // the record's pixels when the DC was made
    int width, height, bitsPerPixel, bytesPerRow, colorOrder;
};

Lock tableLock;
std::vector<ImageDc> &table() {
    static std::vector<ImageDc> *entries = new std::vector<ImageDc>; // outlives static teardown
    return *entries;
}

// Bytes of one DIB row of the image: what both layouts share.
size_t dibRowBytes(int width, int bitsPerPixel) {
    return (size_t(width) * size_t(bitsPerPixel) + 31) / 32 * 4;
}

// Copies the rows between the record's layout and the section's; 24 and 32
// bits per pixel in red-first order swap red and blue, as a DIB is blue
// first.
void copyRows(BYTE *to, size_t toStride, const BYTE *from, size_t fromStride, int width, int height,
              int bitsPerPixel, bool swapRedBlue) {
    size_t bytes = (size_t(width) * size_t(bitsPerPixel) + 7) / 8;
    size_t step = size_t(bitsPerPixel / 8);
    for (int y = 0; y < height; ++y) {
        BYTE *d = to + size_t(y) * toStride;
        const BYTE *s = from + size_t(y) * fromStride;
        std::memcpy(d, s, bytes);
        if (swapRedBlue)
            for (size_t x = 0; x < size_t(width); ++x)
                std::swap(d[x * step], d[x * step + 2]);
    }
}

void flushGdi() {
#ifdef _WIN32
    GdiFlush(); // batched drawing reaches the section's memory before it is read
#endif
}

} // namespace

EFXK_API HDC WINAPI CreateImageDC(EfxImage *rec) {
    if (CheckImageRecord(rec) != EFXK_OK)
        return nullptr;
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info;
    std::memset(&info, 0, sizeof info);
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = rec->width;
    // Rows in the record's order: a top-down DIB has a negative height.
    info.header.biHeight = rec->rowOrder == EFX_IMAGE_TOP_DOWN ? -rec->height : rec->height;
    info.header.biPlanes = 1;
    info.header.biBitCount = WORD(rec->bitsPerPixel);
    info.header.biCompression = BI_RGB;
    if (rec->bitsPerPixel <= 8) {
        info.header.biClrUsed = DWORD(rec->colorCount);
        std::memcpy(info.colours, rec->palette, size_t(rec->colorCount) * sizeof(RGBQUAD));
    }

    HDC dc = CreateTrackedMemoryDC(nullptr, __LINE__, kImageDcLabel);
    if (!dc)
        return nullptr;
    void *bits = nullptr;
    HBITMAP section = CreateTrackedDIBSection(dc, reinterpret_cast<BITMAPINFO *>(&info),
                                              DIB_RGB_COLORS, &bits, __LINE__, kImageDcLabel);
    HGDIOBJ previous = section && bits ? SelectObject(dc, section) : nullptr;
    if (!previous || previous == HGDI_ERROR) {
        if (section)
            DeleteTrackedObject(section, __LINE__, kImageDcLabel);
        DeleteTrackedDC(dc, __LINE__, kImageDcLabel);
        return nullptr;
    }
    auto *sectionBits = static_cast<BYTE *>(bits);
    const bool swap = rec->bitsPerPixel >= 24 && rec->colorOrder == EFX_IMAGE_ORDER_RGB;
    copyRows(sectionBits, dibRowBytes(rec->width, rec->bitsPerPixel), rec->pixels,
             size_t(rec->bytesPerRow), rec->width, rec->height, rec->bitsPerPixel, swap);

    ImageDc entry{dc,
                  section,
                  previous,
                  sectionBits,
                  rec,
                  rec->pixels,
                  rec->width,
                  rec->height,
                  rec->bitsPerPixel,
                  rec->bytesPerRow,
                  rec->colorOrder};
    try {
        LockGuard guard(tableLock);
        table().push_back(entry);
    } catch (const std::bad_alloc &) {
        SelectObject(dc, previous);
        DeleteTrackedObject(section, __LINE__, kImageDcLabel);
        DeleteTrackedDC(dc, __LINE__, kImageDcLabel);
        return nullptr;
    }
    return dc;
}

EFXK_API int WINAPI DeleteImageDC(HDC dc) {
    if (!dc)
        return EFXK_ERR_BAD_ARGUMENT;
    ImageDc entry;
    {
        LockGuard guard(tableLock);
        std::vector<ImageDc> &entries = table();
        size_t i = 0;
        while (i < entries.size() && entries[i].dc != dc)
            ++i;
        if (i == entries.size())
            return EFXK_ERR_BAD_ARGUMENT;
        entry = entries[i];
        entries.erase(entries.begin() + std::ptrdiff_t(i));
    }
    // The copy back goes only to the image the DC was made from: if the
    // record has been freed, reused or redescribed since, it is skipped.
    flushGdi();
    EfxImage *rec = entry.rec;
    const bool same = CheckImageRecord(rec) == EFXK_OK && rec->pixels == entry.pixels &&
                      rec->width == entry.width && rec->height == entry.height &&
                      rec->bitsPerPixel == entry.bitsPerPixel &&
                      rec->bytesPerRow == entry.bytesPerRow && rec->colorOrder == entry.colorOrder;
    if (same)
        copyRows(rec->pixels, size_t(rec->bytesPerRow), entry.bits,
                 dibRowBytes(entry.width, entry.bitsPerPixel), entry.width, entry.height,
                 entry.bitsPerPixel,
                 entry.bitsPerPixel >= 24 && entry.colorOrder == EFX_IMAGE_ORDER_RGB);
    SelectObject(dc, entry.previous);
    DeleteTrackedObject(entry.section, __LINE__, kImageDcLabel);
    DeleteTrackedDC(dc, __LINE__, kImageDcLabel);
    return same ? EFXK_OK : EFXK_ERR_BAD_ARGUMENT;
}
