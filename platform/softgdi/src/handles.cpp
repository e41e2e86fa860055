#include "object.h"

#include <array>
#include <mutex>
#include <vector>

namespace sg {
namespace {

// Handle layout (64-bit): generation in bits 32..63, slot index + 1 in bits
// 4..31, kind in bits 0..3. Index 0 is never used, so no valid handle is
// small, and the generation is never 0, so zeroed memory is never a handle.
constexpr unsigned kChunkBits = 12;
constexpr uint32_t kChunkSize = 1u << kChunkBits;
constexpr uint32_t kMaxChunks = 1u << 14; // 64 M slots

struct Slot {
    std::atomic<Object *> object{nullptr};
    std::atomic<uint32_t> generation{0};
};

struct Table {
    std::array<std::atomic<Slot *>, kMaxChunks> chunks{};
    std::mutex lock;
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

HANDLE insert(Object *o, bool stock) {
    Table &t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    uint32_t index;
    if (!t.freeSlots.empty()) {
        index = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        if (t.nextSlot >= kMaxChunks * kChunkSize || t.nextSlot >= (1u << 28)) {
            delete o;
            return nullptr;
        }
        index = t.nextSlot++;
        uint32_t chunk = index >> kChunkBits;
        if (!t.chunks[chunk].load(std::memory_order_relaxed))
            t.chunks[chunk].store(new Slot[kChunkSize], std::memory_order_release);
    }
    Slot *s = slotAt(index);
    uint32_t gen = s->generation.load(std::memory_order_relaxed) + 1;
    if (gen == 0)
        gen = 1;
    s->generation.store(gen, std::memory_order_relaxed);
    o->stock = stock;
    o->handle = encode(index, gen, o->kind);
    s->object.store(o, std::memory_order_release);
    if (!stock)
        t.live[size_t(o->kind)].fetch_add(1, std::memory_order_relaxed);
    return o->handle;
}

} // namespace

HANDLE registerObject(Object *o) {
    return insert(o, false);
}
HANDLE registerStock(Object *o) {
    return insert(o, true);
}

Object *lookupAny(HANDLE h) {
    uint64_t v = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(h));
    uint32_t index = uint32_t(v >> 4) & ((1u << 28) - 1);
    uint32_t gen = uint32_t(v >> 32);
    if (index == 0 || gen == 0)
        return nullptr;
    Slot *s = slotAt(index);
    if (!s || s->generation.load(std::memory_order_acquire) != gen)
        return nullptr;
    Object *o = s->object.load(std::memory_order_acquire);
    if (!o || o->handle != h)
        return nullptr;
    return o;
}

Object *lookup(HANDLE h, Kind k) {
    Object *o = lookupAny(h);
    return (o && o->kind == k) ? o : nullptr;
}

bool unregisterObject(HANDLE h, Kind k) {
    Table &t = table();
    Object *o;
    {
        std::lock_guard<std::mutex> guard(t.lock);
        o = lookup(h, k);
        if (!o || o->stock)
            return false;
        uint64_t v = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(h));
        uint32_t index = uint32_t(v >> 4) & ((1u << 28) - 1);
        Slot *s = slotAt(index);
        s->object.store(nullptr, std::memory_order_release);
        s->generation.fetch_add(1, std::memory_order_acq_rel);
        t.freeSlots.push_back(index);
        o->handle = nullptr;
        t.live[size_t(k)].fetch_sub(1, std::memory_order_relaxed);
    }
    release(o);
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
