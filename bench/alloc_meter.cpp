// glibc keeps its allocator behind the __libc_ names; defining the public
// names in the executable takes every allocation of the process, shared
// libraries included, through these wrappers.
#include "alloc_meter.h"

#include <atomic>
#include <malloc.h>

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
