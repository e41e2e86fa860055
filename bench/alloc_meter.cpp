// glibc keeps its allocator behind the __libc_ names; defining the public
// names in the executable takes every allocation of the process, shared
// libraries included, through these wrappers. Anonymous mappings made
// directly (softgdi's large bitmaps) are counted too: mmap and munmap are
// wrapped the same way, over the system calls. glibc's allocator maps its
// own large blocks internally, not through these names, so nothing counts
// twice.
#include "alloc_meter.h"

#include <atomic>
#include <malloc.h>
#include <map>
#include <mutex>

#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void __libc_free(void *);
void *__libc_memalign(size_t, size_t);
}

namespace {

std::atomic<long long> inUse{0};
std::atomic<long long> baseline{0};
std::atomic<long long> peak{0};

void added(void *p) {
    if (!p)
        return;
    const long long now =
        inUse.fetch_add((long long)malloc_usable_size(p)) + (long long)malloc_usable_size(p);
    long long seen = peak.load(std::memory_order_relaxed);
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
}
void removed(void *p) {
    if (p)
        inUse.fetch_sub((long long)malloc_usable_size(p));
}

void addBytes(long long n) {
    const long long now = inUse.fetch_add(n) + n;
    long long seen = peak.load(std::memory_order_relaxed);
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
}

// Live anonymous mappings by start address, with their lengths: an unmap may
// cover a part of one (its head or tail) or several.
std::mutex mapLock;
std::map<uintptr_t, size_t> &anonymousMaps() {
    static auto *maps = new std::map<uintptr_t, size_t>;
    return *maps;
}

void unmapped(uintptr_t lo, size_t length) {
    const uintptr_t hi = lo + length;
    std::lock_guard<std::mutex> guard(mapLock);
    auto &maps = anonymousMaps();
    auto it = maps.upper_bound(lo);
    if (it != maps.begin())
        --it;
    while (it != maps.end() && it->first < hi) {
        const uintptr_t a = it->first, b = a + it->second;
        if (b <= lo) {
            ++it;
            continue;
        }
        const uintptr_t cutLo = a > lo ? a : lo, cutHi = b < hi ? b : hi;
        inUse.fetch_sub((long long)(cutHi - cutLo));
        it = maps.erase(it);
        if (a < cutLo)
            maps[a] = cutLo - a;
        if (cutHi < b) { // the rest lies above the unmapped range
            maps[cutHi] = b - cutHi;
            break;
        }
    }
}

} // namespace

extern "C" {
void *malloc(size_t n) {
    void *p = __libc_malloc(n);
    added(p);
    return p;
}
void *calloc(size_t n, size_t size) {
    void *p = __libc_calloc(n, size);
    added(p);
    return p;
}
void *realloc(void *old, size_t n) {
    removed(old);
    void *p = __libc_realloc(old, n);
    added(p ? p : (n ? old : nullptr));
    return p;
}
void free(void *p) {
    removed(p);
    __libc_free(p);
}
void *memalign(size_t alignment, size_t n) {
    void *p = __libc_memalign(alignment, n);
    added(p);
    return p;
}
void *aligned_alloc(size_t alignment, size_t n) {
    return memalign(alignment, n);
}
void *mmap(void *addr, size_t length, int prot, int flags, int fd, off_t offset) {
    const long r = syscall(SYS_mmap, addr, length, prot, flags, fd, offset);
    if (r == -1) // errno is set
        return MAP_FAILED;
    void *p = reinterpret_cast<void *>(r);
    if (flags & MAP_ANONYMOUS) {
        if (flags & MAP_FIXED)
            unmapped(uintptr_t(p), length);
        std::lock_guard<std::mutex> guard(mapLock);
        anonymousMaps()[uintptr_t(p)] = length;
        addBytes((long long)length);
    }
    return p;
}
int munmap(void *addr, size_t length) {
    if (syscall(SYS_munmap, addr, length) != 0) // errno is set
        return -1;
    unmapped(uintptr_t(addr), length);
    return 0;
}
int posix_memalign(void **out, size_t alignment, size_t n) {
    void *p = memalign(alignment, n);
    if (!p)
        return 12; // ENOMEM
    *out = p;
    return 0;
}
}

namespace efxbench {

void allocMeterStart() {
    baseline = inUse.load();
    peak = baseline.load();
}

size_t allocMeterPeak() {
    const long long extra = peak.load() - baseline.load();
    return extra > 0 ? size_t(extra) : 0;
}

} // namespace efxbench
