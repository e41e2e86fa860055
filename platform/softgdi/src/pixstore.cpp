// Pixel storage of bitmaps. Small bitmaps come from the heap; bitmaps of
// 2 MiB or more get their own anonymous mapping aligned to 2 MiB, marked for
// transparent huge pages. Narrow pieces of a large frame (a column of cells,
// a strip one pixel wide) touch one row per 4 KiB page otherwise: every row
// is then a TLB miss, and on huge pages a whole frame lives in a handful of
// TLB entries. Both kinds start zero-filled: fresh anonymous pages are zero.
#include "surface.h"

#include <cstdlib>

#include <sys/mman.h>

namespace sg {
namespace {

constexpr size_t kHugePage = size_t(2) << 20;

size_t mappedBytes(size_t bytes) {
    return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

} // namespace

uint8_t *allocPixels(size_t bytes) {
    if (bytes < kHugePage)
        return static_cast<uint8_t *>(std::calloc(bytes ? bytes : 1, 1));
    if (bytes > SIZE_MAX - 2 * kHugePage)
        return nullptr;
    const size_t length = mappedBytes(bytes);
    const int prot = PROT_READ | PROT_WRITE, flags = MAP_PRIVATE | MAP_ANONYMOUS;
    // The system often places a mapping of whole huge pages on a huge-page
    // boundary by itself; else over-map by one huge page and give back the
    // unaligned head and the tail.
    void *raw = mmap(nullptr, length, prot, flags, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    auto *base = static_cast<uint8_t *>(raw);
    size_t head = 0;
    if (reinterpret_cast<uintptr_t>(base) % kHugePage != 0) {
        munmap(base, length);
        const size_t span = length + kHugePage;
        raw = mmap(nullptr, span, prot, flags, -1, 0);
        if (raw == MAP_FAILED)
            return nullptr;
        base = static_cast<uint8_t *>(raw);
        const uintptr_t at = reinterpret_cast<uintptr_t>(base);
        head = size_t(((at + kHugePage - 1) & ~uintptr_t(kHugePage - 1)) - at);
        if (head)
            munmap(base, head);
        if (span - head > length)
            munmap(base + head + length, span - head - length);
    }
    uint8_t *pixels = base + head;
#ifdef MADV_HUGEPAGE
    // Advice only: without huge pages the mapping works as before.
    madvise(pixels, length, MADV_HUGEPAGE);
#endif
    return pixels;
}

void freePixels(uint8_t *pixels, size_t bytes) {
    if (!pixels)
        return;
    if (bytes < kHugePage)
        std::free(pixels);
    else
        munmap(pixels, mappedBytes(bytes));
}

} // namespace sg
