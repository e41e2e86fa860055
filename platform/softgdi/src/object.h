// The handle table and the object model shared by every part of softgdi.
//
// A handle encodes a slot index, the slot's generation and the object kind, so
// a stale handle (slot reused), a handle of another kind, or garbage fails the
// lookup instead of reaching memory. Lookups are lock-free; creation and
// deletion take the table lock. Objects are reference-counted: the table
// holds one reference and every selection into a DC (or a saved DC state)
// holds one, so deleting a selected pen, brush, font or palette frees its
// handle at once and the object when the last DC lets go of it.
#pragma once

#include <softgdi/testing.h>
#include <softgdi/types.h>

#include <atomic>
#include <cstdint>
#include <utility>

namespace sg {

enum class Kind : uint8_t {
    Dc = SG_KIND_DC,
    Bitmap = SG_KIND_BITMAP,
    Brush = SG_KIND_BRUSH,
    Pen = SG_KIND_PEN,
    Region = SG_KIND_REGION,
    Font = SG_KIND_FONT,
    Palette = SG_KIND_PALETTE,
    Global = SG_KIND_GLOBAL,
    Module = SG_KIND_MODULE,
};

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    Object(const Object &) = delete;
    Object &operator=(const Object &) = delete;

    // GetObjectW for this kind: bytes written (or needed when out is null), 0 on failure.
    virtual int describe(int size, void *out) const {
        (void)size;
        (void)out;
        return 0;
    }

    const Kind kind;
    bool stock = false;           // never deleted, never counted
    std::atomic<int32_t> refs{1}; // the creator's (table's) reference
    HANDLE handle = nullptr;      // null once the handle is deleted
};

inline void retain(Object *o) {
    if (o)
        o->refs.fetch_add(1, std::memory_order_relaxed);
}
inline void release(Object *o) {
    if (o && o->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete o;
}

// An owning reference to an object (retains on copy, releases on destruction).
template <class T> class Ref {
  public:
    Ref() = default;
    Ref(T *p) : p_(p) { retain(p_); } // NOLINT: implicit by design
    Ref(const Ref &o) : p_(o.p_) { retain(p_); }
    Ref(Ref &&o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~Ref() { release(p_); }
    Ref &operator=(Ref o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    T *get() const { return p_; }
    T *operator->() const { return p_; }
    T &operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

  private:
    T *p_ = nullptr;
};

// Registers a new object (taking the creator's reference) and returns its
// handle, or null when the table is full (the object is then destroyed).
HANDLE registerObject(Object *o);
// Registers a stock object: never deleted, not counted as live.
HANDLE registerStock(Object *o);
// The object behind a handle, or null when the handle is not a live object of
// that kind. The pointer is borrowed: valid until the handle is deleted.
Object *lookup(HANDLE h, Kind k);
Object *lookupAny(HANDLE h);
// Removes the handle and drops the table's reference. False for stale or
// stock handles (stock: nothing happens, callers decide what to report).
bool unregisterObject(HANDLE h, Kind k);

template <class T> T *lookupAs(HANDLE h) {
    return static_cast<T *>(lookup(h, T::kKind));
}

} // namespace sg
