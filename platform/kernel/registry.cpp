/*
 * Keeps one process-wide table of live objects, keyed by name space and handle value, and for each
 * thread its own fault settings. Creation code asks beginCreation whether to go ahead, then
 * records what it made with add or addUnique; the release template in the header drops the entry
 * once the object is gone. The table is read and written under its lock, while the thread state
 * needs none. The exported functions at the end show both: the count and list cover the whole
 * process, the faults and the creation count only the calling thread.
 */
#include "registry.h"

#include <algorithm>
#include <new>
#include <vector>

namespace efxk {

bool isKnownKind(int kind) {
    return kind >= EFX_TRACK_DC && kind <= EFX_TRACK_IMAGE;
}

bool isGdiKind(int kind) {
    return kind >= EFX_TRACK_DC && kind <= EFX_TRACK_PALETTE;
}

// A kind not listed falls into the GDI space, so a new kind whose handles are not GDI handles
// needs its own case here.
Space spaceOf(int kind) {
    switch (kind) {
    case EFX_TRACK_ARRAY:
        return Space::Array;
    case EFX_TRACK_GLOBAL:
        return Space::Global;
    case EFX_TRACK_IMAGE:
        return Space::Image;
    default:
        return Space::Gdi;
    }
}

namespace {

// Copies at most 63 characters of the caller's label, so a long or
// unterminated label reads no further than that.
void copyLabel(WCHAR (&out)[64], LPCWSTR file) {
    int i = 0;
    if (file)
        for (; i < 63 && file[i] != 0; ++i)
            out[i] = file[i];
    out[i] = 0;
}

} // namespace

bool Registry::add(int kind, const void *handle, void *extra, uint64_t size, int line,
                   LPCWSTR file) noexcept {
    Entry entry;
    entry.kind = kind;
    entry.handle = handle;
    entry.extra = extra;
    entry.size = size;
    entry.line = line;
    copyLabel(entry.file, file);
    try {
        LockGuard guard(lock_);
        // Taken under the lock, so the numbers follow the order of recording. A replaced entry
        // gets a new number and lists as the newest; a failed insert only leaves a gap.
        entry.sequence = nextSequence_++;
        entries_.insert_or_assign(Key{spaceOf(kind), reinterpret_cast<uintptr_t>(handle)}, entry);
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

bool Registry::addUnique(int kind, const void *handle, int line, LPCWSTR file) noexcept {
    Entry entry;
    entry.kind = kind;
    entry.handle = handle;
    entry.line = line;
    copyLabel(entry.file, file);
    try {
        LockGuard guard(lock_);
        entry.sequence = nextSequence_;
        if (!entries_.try_emplace(Key{spaceOf(kind), reinterpret_cast<uintptr_t>(handle)}, entry)
                 .second)
            return false;
        ++nextSequence_;
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

bool Registry::find(Space space, const void *handle, Entry *out) {
    LockGuard guard(lock_);
    auto it = entries_.find(Key{space, reinterpret_cast<uintptr_t>(handle)});
    if (it == entries_.end())
        return false;
    *out = it->second;
    return true;
}

int Registry::count() {
    LockGuard guard(lock_);
    return int(entries_.size());
}

int Registry::list(EfxTrackedEntry *out, int max) {
    // Holds pointers into the table, which may be used only while the lock below is held.
    std::vector<const Entry *> alive;
    LockGuard guard(lock_);
    int total = int(entries_.size());
    if (!out || max <= 0)
        return total;
    try {
        alive.reserve(entries_.size());
    } catch (const std::bad_alloc &) {
        return total; // nothing copied; the count is still right
    }
    for (const auto &item : entries_)
        alive.push_back(&item.second);
    std::sort(alive.begin(), alive.end(),
              [](const Entry *a, const Entry *b) { return a->sequence < b->sequence; });
    // With 5 entries and max 3, the 3 oldest are copied and 5 is returned, so the caller learns
    // how much room a full list needs.
    int copied = std::min(max, total);
    for (int i = 0; i < copied; ++i) {
        const Entry &e = *alive[size_t(i)];
        out[i].kind = e.kind;
        out[i].handle = e.handle;
        out[i].line = e.line;
        std::copy(std::begin(e.file), std::end(e.file), out[i].file);
    }
    return total;
}

Registry &registry() {
    // Never destroyed: threads may still release objects while the process
    // runs its exit handlers.
    static Registry *instance = new Registry;
    return *instance;
}

ThreadState &threadState() {
    static thread_local ThreadState state;
    return state;
}

bool beginCreation(int kind) {
    ThreadState &state = threadState();
    ++state.creations;
    bool fail = false;
    // Armed with 3, the countdown goes to 2, 1 and 0, so the third creation fails; at 0 it is
    // disarmed and later ones pass.
    if (state.failCountdown > 0 && --state.failCountdown == 0)
        fail = true;
    uint32_t bit = 1u << kind;
    // Tested even when the countdown has just fired, so one attempt can use up both faults.
    if (state.failKinds & bit) {
        state.failKinds &= ~bit;
        fail = true;
    }
    return !fail;
}

} // namespace efxk

using namespace efxk;

EFXK_API int WINAPI KernelTrackedCount(void) {
    return registry().count();
}

EFXK_API int WINAPI KernelTrackedList(EfxTrackedEntry *out, int max) {
    return registry().list(out, max);
}

EFXK_API void WINAPI KernelFailNthCreation(int n) {
    threadState().failCountdown = n > 0 ? n : 0;
}

EFXK_API void WINAPI KernelFailNextOfKind(int kind) {
    if (isKnownKind(kind))
        threadState().failKinds |= 1u << kind;
}

EFXK_API void WINAPI KernelClearFaults(void) {
    threadState().failCountdown = 0;
    threadState().failKinds = 0;
}

EFXK_API UINT WINAPI KernelCreationCount(void) {
    return threadState().creations;
}
