// The handle table and the object model shared by every part of softgdi.
//
// A handle encodes a slot index, the slot's generation and the object kind, so
// a stale handle (slot reused), a handle of another kind, or garbage fails the
// lookup instead of reaching memory.
//
// Lifetime. A registered object's reference count lives in its slot's state
// word, next to the generation and an "alive" bit (the handle is valid), so a
// lookup checks the handle and takes a reference in one compare-and-swap:
// lookups return owning references (Ref), never borrowed pointers, and a
// concurrent DeleteObject cannot free what a lookup returned. The table holds
// one reference while the handle lives; every selection into a DC (or a saved
// DC state) and every lookup in flight hold one more. Deleting a handle clears
// the alive bit and drops the table's reference; the object is destroyed and
// the slot reused (with the next generation) when the last reference goes.
// Slot memory is never freed, so a stale handle only ever reads a slot.
// Stock objects are marked in the word and never counted.
//
// Device contexts. Every call that touches a DC holds that DC's lock for its
// whole length, as GDI does, so calls on one DC from several threads are
// serialised and every selection change is atomic. The lock is a bit of the
// same state word: locking a DC by handle is one compare-and-swap that checks
// the handle, takes a reference and sets the bit; unlocking is one more.
// The lock is recursive on its owning thread (internal calls and paint
// observers may call back into the DC); a call on two DCs (BitBlt, StretchBlt,
// AlphaBlend) locks them in slot order, so two threads blitting A to B and B
// to A cannot deadlock. Contended waiters sleep on the word (futex).
//
// Other objects: brushes, pens and fonts are immutable once made (a font's
// face is resolved under the font map's lock); a region's area changes under
// the region's own lock and readers copy it under that lock; bitmap pixels
// and palette entries are plain data whose interleaving, like GDI's, is the
// caller's affair (the memory behind them never moves).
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
    std::atomic<int32_t> refs{1}; // the creator's reference while not registered
    // Registered: the slot whose state word holds the count (see above).
    std::atomic<uint64_t> *slotState = nullptr;
    uint32_t slotIndex = 0;
    std::atomic<HANDLE> handle{nullptr}; // null once the handle is deleted
};

// Drops a reference to a registered object (destroys it and frees the slot
// on the last one).
void releaseRegistered(Object *o);

inline void retain(Object *o) {
    if (!o || o->stock)
        return;
    if (o->slotState)
        o->slotState->fetch_add(1, std::memory_order_relaxed);
    else
        o->refs.fetch_add(1, std::memory_order_relaxed);
}
inline void release(Object *o) {
    if (!o || o->stock)
        return;
    if (o->slotState)
        releaseRegistered(o);
    else if (o->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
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
    // Takes over a reference the caller already holds.
    static Ref adopt(T *p) {
        Ref r;
        r.p_ = p;
        return r;
    }
    T *take() { return std::exchange(p_, nullptr); }
    Ref &operator=(Ref o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    T *get() const { return p_; }
    T *operator->() const { return p_; }
    T &operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // Usable as a plain pointer while the reference lives; a temporary
    // reference cannot decay (its pointer would outlive it).
    operator T *() const & { return p_; } // NOLINT: implicit by design
    operator T *() const && = delete;

  private:
    T *p_ = nullptr;
};

// Registers a new object (taking the creator's reference) and returns its
// handle, or null when the table is full (the object is then destroyed).
HANDLE registerObject(Object *o);
// Registers a stock object: never deleted, not counted as live.
HANDLE registerStock(Object *o);
// A reference to the object behind a handle, or null when the handle is not
// a live object of that kind. Safe against a concurrent delete: the object
// lives as long as the returned reference.
Ref<Object> lookup(HANDLE h, Kind k);
Ref<Object> lookupAny(HANDLE h);
// Removes the handle and drops the table's reference. False for stale or
// stock handles (stock: nothing happens, callers decide what to report).
bool unregisterObject(HANDLE h, Kind k);

template <class T> Ref<T> lookupAs(HANDLE h) {
    return Ref<T>::adopt(static_cast<T *>(lookup(h, T::kKind).take()));
}

// Locks the DC behind a handle (see above) and returns it with a reference
// held, or null when the handle is not a live DC. `nested` tells whether this
// thread already held the lock. unlockObject undoes it.
Object *lockDcHandle(HANDLE h, bool &nested);
void unlockObject(Object *o, bool nested);

} // namespace sg
