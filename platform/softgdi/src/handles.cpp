#include "object.h"

#include <array>
#include <mutex>
#include <new>
#include <vector>

namespace sg {
namespace {

// Handle layout (64-bit): generation in bits 32..63, slot index + 1 in bits
// 4..31, kind in bits 0..3. Index 0 is never used, so no valid handle is
// small, and the generation is never 0, so zeroed memory is never a handle.
constexpr unsigned kChunkBits = 12;
constexpr uint32_t kChunkSize = 1u << kChunkBits;
constexpr uint32_t kMaxChunks = 1u << 14; // 64 M slots

// The slot state word: generation in bits 32..63, then the flags, then the
// reference count in the low bits.
constexpr uint64_t kAlive = 1u << 31;   // the handle is valid
constexpr uint64_t kStock = 1u << 30;   // a stock object: never counted, never freed
constexpr uint64_t kLocked = 1u << 29;  // a DC's lock is held
constexpr uint64_t kWaiters = 1u << 28; // threads sleep on the word for the lock
constexpr uint64_t kRefMask = kWaiters - 1;

struct Slot {
    std::atomic<uint64_t> state{0};
    std::atomic<Object *> object{nullptr};
    std::atomic<uintptr_t> owner{0}; // the thread holding a DC's lock
};

struct Table {
    std::array<std::atomic<Slot *>, kMaxChunks> chunks{};
    std::mutex lock; // creation and slot recycling
    std::vector<uint32_t> freeSlots;
    uint32_t nextSlot = 1;
    std::array<std::atomic<long>, SG_KIND_COUNT> live{};
};

Table &table() {
    static Table *t = new Table; // never destroyed: stock objects outlive static destructors
    return *t;
}

Slot *slotAt(uint32_t index) {
    uint32_t chunk = index >> kChunkBits;
    if (chunk >= kMaxChunks)
        return nullptr;
    Slot *base = table().chunks[chunk].load(std::memory_order_acquire);
    return base ? &base[index & (kChunkSize - 1)] : nullptr;
}

HANDLE encode(uint32_t index, uint32_t generation, Kind k) {
    uint64_t v = (uint64_t(generation) << 32) | (uint64_t(index) << 4) | uint64_t(k);
    return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(v));
}

struct Parsed {
    Slot *slot;
    uint32_t generation;
    unsigned kind;
};

bool parse(HANDLE h, Parsed &out) {
    uint64_t v = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(h));
    uint32_t index = uint32_t(v >> 4) & ((1u << 28) - 1);
    out.generation = uint32_t(v >> 32);
    out.kind = unsigned(v & 15);
    if (index == 0 || out.generation == 0)
        return false;
    out.slot = slotAt(index);
    return out.slot != nullptr;
}

bool liveIn(uint64_t state, uint32_t generation) {
    return uint32_t(state >> 32) == generation && (state & kAlive);
}

Slot *slotOf(const Object *o) {
    // slotState is the first member of the slot.
    return reinterpret_cast<Slot *>(o->slotState);
}

// The calling thread's identity for the DC locks: the address of a
// thread-local byte (initial-exec: one instruction, no call).
__attribute__((tls_model("initial-exec"))) thread_local char tThreadTag;
uintptr_t self() {
    return reinterpret_cast<uintptr_t>(&tThreadTag);
}

// The last reference went: the object is destroyed and its slot recycled.
void reclaim(Object *o) {
    uint32_t index = o->slotIndex;
    delete o;
    Table &t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    try {
        t.freeSlots.push_back(index);
    } catch (...) {
        // Out of memory: the slot stays unused, nothing else is lost.
    }
}

HANDLE insert(Object *o, bool stock) {
    Table &t = table();
    std::unique_lock<std::mutex> guard(t.lock);
    uint32_t index;
    if (!t.freeSlots.empty()) {
        index = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        Slot *chunk = nullptr;
        index = t.nextSlot;
        if (index >= kMaxChunks * kChunkSize || index >= (1u << 28) ||
            (!t.chunks[index >> kChunkBits].load(std::memory_order_relaxed) &&
             !(chunk = new (std::nothrow) Slot[kChunkSize]))) {
            guard.unlock();
            delete o;
            return nullptr;
        }
        if (chunk)
            t.chunks[index >> kChunkBits].store(chunk, std::memory_order_release);
        ++t.nextSlot;
    }
    Slot *s = slotAt(index);
    uint32_t gen = uint32_t(s->state.load(std::memory_order_relaxed) >> 32) + 1;
    if (gen == 0)
        gen = 1;
    o->stock = stock;
    o->handle.store(encode(index, gen, o->kind), std::memory_order_relaxed);
    s->object.store(o, std::memory_order_relaxed);
    s->owner.store(0, std::memory_order_relaxed);
    uint64_t refs = stock ? 0 : uint64_t(o->refs.load(std::memory_order_relaxed)) & kRefMask;
    o->slotState = &s->state;
    o->slotIndex = index;
    s->state.store((uint64_t(gen) << 32) | kAlive | (stock ? kStock : 0) | refs,
                   std::memory_order_release);
    if (!stock)
        t.live[size_t(o->kind)].fetch_add(1, std::memory_order_relaxed);
    return encode(index, gen, o->kind);
}

} // namespace

HANDLE registerObject(Object *o) {
    return insert(o, false);
}
HANDLE registerStock(Object *o) {
    return insert(o, true);
}

void releaseRegistered(Object *o) {
    uint64_t previous = o->slotState->fetch_sub(1, std::memory_order_acq_rel);
    if ((previous & kRefMask) == 1)
        reclaim(o);
}

Ref<Object> lookupAny(HANDLE h) {
    Parsed p;
    if (!parse(h, p))
        return {};
    Slot *s = p.slot;
    uint64_t v = s->state.load(std::memory_order_acquire);
    for (;;) {
        if (!liveIn(v, p.generation))
            return {};
        if (v & kStock) {
            Object *o = s->object.load(std::memory_order_relaxed);
            return o->kind == Kind(p.kind) ? Ref<Object>::adopt(o) : Ref<Object>();
        }
        if ((v & kRefMask) == kRefMask)
            return {}; // the count is saturated: refuse rather than wrap
        if (s->state.compare_exchange_weak(v, v + 1, std::memory_order_acquire,
                                           std::memory_order_acquire))
            break;
    }
    Object *o = s->object.load(std::memory_order_relaxed);
    if (o->kind != Kind(p.kind)) {
        release(o);
        return {};
    }
    return Ref<Object>::adopt(o);
}

Ref<Object> lookup(HANDLE h, Kind k) {
    Parsed p;
    if (!parse(h, p) || p.kind != unsigned(k))
        return {};
    return lookupAny(h);
}

Object *lockDcHandle(HANDLE h, bool &nested) {
    Parsed p;
    if (!parse(h, p) || p.kind != unsigned(Kind::Dc))
        return nullptr;
    Slot *s = p.slot;
    const uintptr_t me = self();
    uint64_t v = s->state.load(std::memory_order_acquire);
    for (;;) {
        if (!liveIn(v, p.generation) || (v & kStock) || (v & kRefMask) == kRefMask)
            return nullptr;
        if (v & kLocked) {
            if (s->owner.load(std::memory_order_relaxed) == me) {
                // This thread holds the lock (so the slot cannot change under it).
                if (s->state.compare_exchange_weak(v, v + 1, std::memory_order_acquire,
                                                   std::memory_order_acquire)) {
                    nested = true;
                    return s->object.load(std::memory_order_relaxed);
                }
                continue;
            }
            if (!(v & kWaiters) &&
                !s->state.compare_exchange_weak(v, v | kWaiters, std::memory_order_acquire,
                                                std::memory_order_acquire))
                continue;
            s->state.wait(v | kWaiters, std::memory_order_acquire);
            v = s->state.load(std::memory_order_acquire);
            continue;
        }
        if (s->state.compare_exchange_weak(v, (v | kLocked) + 1, std::memory_order_acquire,
                                           std::memory_order_acquire))
            break;
    }
    s->owner.store(me, std::memory_order_relaxed);
    nested = false;
    return s->object.load(std::memory_order_relaxed);
}

void unlockObject(Object *o, bool nested) {
    if (nested) {
        releaseRegistered(o); // the outer holder keeps a reference: never the last
        return;
    }
    Slot *s = slotOf(o);
    s->owner.store(0, std::memory_order_relaxed);
    // One subtraction drops the lock bit and the holder's reference; only
    // when threads sleep on the word does a second step clear their flag and
    // wake them.
    uint64_t v = s->state.fetch_sub(kLocked + 1, std::memory_order_acq_rel);
    if (v & kWaiters) {
        s->state.fetch_and(~kWaiters, std::memory_order_relaxed);
        s->state.notify_all();
    }
    if ((v & kRefMask) == 1)
        reclaim(o);
}

bool unregisterObject(HANDLE h, Kind k) {
    Parsed p;
    if (!parse(h, p) || p.kind != unsigned(k))
        return false;
    Slot *s = p.slot;
    uint64_t v = s->state.load(std::memory_order_acquire);
    do {
        if (!liveIn(v, p.generation) || (v & kStock))
            return false;
    } while (!s->state.compare_exchange_weak(v, v & ~kAlive, std::memory_order_acq_rel,
                                             std::memory_order_acquire));
    // This thread cleared the alive bit: it owns the table's reference.
    Object *o = s->object.load(std::memory_order_relaxed);
    o->handle.store(nullptr, std::memory_order_relaxed);
    table().live[size_t(k)].fetch_sub(1, std::memory_order_relaxed);
    releaseRegistered(o);
    return true;
}

} // namespace sg

SG_API long sg_live_objects(int kind) {
    auto &t = sg::table();
    if (kind >= 0 && kind < SG_KIND_COUNT)
        return t.live[size_t(kind)].load();
    if (kind != SG_KIND_COUNT)
        return -1;
    long total = 0;
    for (auto &n : t.live)
        total += n.load();
    return total;
}
