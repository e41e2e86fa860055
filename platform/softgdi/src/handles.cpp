#include "object.h"

#include <array>
#include <chrono>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace sg {

constinit std::atomic<Slot *> gSlotChunks[slots::kMaxChunks]{};
__thread char tThreadTag __attribute__((tls_model("initial-exec")));

namespace {

using namespace slots;

struct Table {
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
    Slot *base = gSlotChunks[chunk].load(std::memory_order_acquire);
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

void freeSlot(uint32_t index) {
    Table &t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    try {
        t.freeSlots.push_back(index);
    } catch (...) {
        // Out of memory: the slot stays unused, nothing else is lost.
    }
}

// Destroys a DC whose lock this thread holds, then frees the lock and the
// slot. Lockers that come later find the generation dead.
void destroyLockedDc(Slot &s, Object *o) {
    const uint32_t index = o->slotIndex;
    s.reclaimPending = false;
    delete o;
    s.lock.store(0, std::memory_order_release);
    freeSlot(index);
}

// The last reference went: the object is destroyed and its slot recycled.
// A DC is destroyed only under its lock, so a call holding the lock keeps
// using it safely: another thread waits for the lock here; on the holder's
// own thread (a paint observer deleting the DC being painted) the holder's
// outermost unlock destroys it.
void reclaim(Object *o) {
    if (o->kind == Kind::Dc) {
        Slot &s = *slotOf(o);
        const uintptr_t me = threadTag();
        if (s.lock.load(std::memory_order_relaxed) == me) {
            s.reclaimPending = true;
            return;
        }
        uintptr_t free = 0;
        if (!s.lock.compare_exchange_strong(free, me, std::memory_order_acquire,
                                            std::memory_order_relaxed))
            lockSlotContended(s, me);
        destroyLockedDc(s, o);
        return;
    }
    const uint32_t index = o->slotIndex;
    delete o;
    freeSlot(index);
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
            (!gSlotChunks[index >> kChunkBits].load(std::memory_order_relaxed) &&
             !(chunk = new (std::nothrow) Slot[kChunkSize]))) {
            guard.unlock();
            delete o;
            return nullptr;
        }
        if (chunk)
            gSlotChunks[index >> kChunkBits].store(chunk, std::memory_order_release);
        ++t.nextSlot;
    }
    Slot *s = slotAt(index);
    uint32_t gen = uint32_t(s->state.load(std::memory_order_relaxed) >> 32) + 1;
    if (gen == 0)
        gen = 1;
    o->stock = stock;
    o->handle.store(encode(index, gen, o->kind), std::memory_order_relaxed);
    s->object.store(o, std::memory_order_relaxed);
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

void lockSlotContended(Slot &s, uintptr_t me) {
    // Holders release with a plain store, so nobody wakes a sleeper: waiters
    // poll, spinning first (most holds are short), then yielding, then
    // sleeping a little between looks.
    for (unsigned round = 0;; ++round) {
        uintptr_t free = 0;
        if (s.lock.load(std::memory_order_relaxed) == 0 &&
            s.lock.compare_exchange_weak(free, me, std::memory_order_acquire,
                                         std::memory_order_relaxed))
            return;
        if (round < 64) {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        } else if (round < 256) {
            std::this_thread::yield();
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }
}

void unlockSlotReclaiming(Slot &s) {
    destroyLockedDc(s, s.object.load(std::memory_order_relaxed));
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
