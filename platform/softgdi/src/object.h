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
// serialised and every selection change is atomic. The lock is a word of its
// own in the DC's slot, holding the owning thread's tag (0 = free): locking is
// one compare-and-swap, unlocking one plain release store, and a thread that
// already holds the lock finds its own tag there and goes on (internal calls
// and paint observers may call back into the DC). Holding the lock keeps the
// DC alive without a reference: a DC is destroyed only by a thread holding
// its lock (see lockDcHandle and handles.cpp), so the thread dropping a DC's
// last reference (normally DeleteDC's) waits for a call in flight on it to
// finish. A call on two DCs (BitBlt, StretchBlt, AlphaBlend) locks them in
// slot order, so two threads blitting A to B and B to A cannot deadlock.
// Contended waiters spin, then yield, then sleep.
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

// ---- The handle table's slots -------------------------------------------------
// Handle layout (64-bit): generation in bits 32..63, slot index + 1 in bits
// 4..31, kind in bits 0..3. Index 0 is never used, so no valid handle is
// small, and the generation is never 0, so zeroed memory is never a handle.
// The slot state word: generation in bits 32..63, then the flags, then the
// reference count in the low bits.
namespace slots {
constexpr unsigned kChunkBits = 12;
constexpr uint32_t kChunkSize = 1u << kChunkBits;
constexpr uint32_t kIndexMask = (1u << 28) - 1;
// Every index a handle can hold has its chunk entry (unused ones stay null).
constexpr uint32_t kMaxChunks = (kIndexMask >> kChunkBits) + 1;
constexpr uint64_t kAlive = 1u << 31; // the handle is valid
constexpr uint64_t kStock = 1u << 30; // a stock object: never counted, never freed
constexpr uint64_t kRefMask = kStock - 1;
} // namespace slots

struct Slot {
    std::atomic<uint64_t> state{0};
    std::atomic<Object *> object{nullptr};
    // A DC's lock: the holder's thread tag, 0 when free.
    std::atomic<uintptr_t> lock{0};
    // The DC's last reference went while its own holder had it locked: the
    // holder's outermost unlock destroys it. Touched only by the holder.
    bool reclaimPending = false;
};

// The chunks of slots; a chunk, once made, is never freed or moved.
extern std::atomic<Slot *> gSlotChunks[slots::kMaxChunks];

// The calling thread's identity for the DC locks: the address of a byte in
// the static TLS block (initial-exec: one instruction, no call).
extern __thread char tThreadTag __attribute__((tls_model("initial-exec")));
inline uintptr_t threadTag() {
    return reinterpret_cast<uintptr_t>(&tThreadTag);
}

// Waits for a slot's DC lock held by another thread, then takes it.
void lockSlotContended(Slot &s, uintptr_t me);
// Releases a DC lock whose holder must destroy the DC (reclaimPending).
void unlockSlotReclaiming(Slot &s);

// Locks the DC behind a handle and returns it, or null when the handle is
// not a live DC. `taken` is the slot whose lock this call took (null when
// the thread held it already or the call failed); unlockDc(taken) undoes it.
//
// Why the DC stays alive: the object of a slot is destroyed only by a thread
// holding the slot's lock (handles.cpp, reclaim), and only once its handle is
// dead (the alive bit clears before the table's reference goes). So after
// taking the lock, a state word that still shows the handle's generation
// alive means the object is the handle's and lives until the unlock: a
// concurrent DeleteDC that drops the last reference waits for the lock (or,
// on the holder's own thread, leaves the destruction to its last unlock).
// The lock's acquire and release order every access to the DC between
// holders, and the state's acquire load sees the object pointer published
// with it.
//
// A handle of generation 0 needs no test of its own: no used slot has
// generation 0, so the state check fails.
inline Object *lockDcHandle(HANDLE h, Slot *&taken) {
    using namespace slots;
    taken = nullptr;
    const uint64_t v = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(h));
    const uint32_t index = uint32_t(v >> 4) & kIndexMask;
    if ((v & 15) != uint64_t(Kind::Dc) || index == 0) // index 0: a null handle
        return nullptr;
    Slot *chunk = gSlotChunks[index >> kChunkBits].load(std::memory_order_acquire);
    if (!chunk)
        return nullptr;
    Slot &s = chunk[index & (kChunkSize - 1)];
    const uintptr_t me = threadTag();
    uintptr_t holder = 0;
    if (s.lock.compare_exchange_strong(holder, me, std::memory_order_acquire,
                                       std::memory_order_relaxed)) {
        taken = &s;
    } else if (holder != me) { // only this thread ever stores its own tag
        lockSlotContended(s, me);
        taken = &s;
    }
    // The handle's generation, alive, not stock.
    constexpr uint64_t kChecked = ~uint64_t(0xFFFFFFFF) | kAlive | kStock;
    const uint64_t expected = (v & ~uint64_t(0xFFFFFFFF)) | kAlive;
    if ((s.state.load(std::memory_order_acquire) ^ expected) & kChecked) {
        // Stale, deleted or foreign: nothing was done under the lock, and no
        // reclaim can be pending on a lock this call just took.
        if (taken)
            taken->lock.store(0, std::memory_order_release);
        taken = nullptr;
        return nullptr;
    }
    return s.object.load(std::memory_order_relaxed);
}

inline void unlockDc(Slot *taken) {
    if (!taken)
        return;
    if (__builtin_expect(taken->reclaimPending, 0))
        unlockSlotReclaiming(*taken);
    else
        taken->lock.store(0, std::memory_order_release);
}

} // namespace sg
