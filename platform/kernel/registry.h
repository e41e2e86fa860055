// The registry of tracked objects and the per-thread state of the kernel
// library (status callback, armed faults, creation count).
#pragma once

#include <efx/kernel.h>

#include <cstdint>
#include <unordered_map>

#ifndef _WIN32
#include <mutex>
#endif

#ifdef _WIN32
#define EFXK_WIDE(s) L##s
#else
#define EFXK_WIDE(s) u##s
#endif

namespace efxk {

// A plain exclusive lock: the system's slim lock on Windows (the MinGW
// runtime may lack std::mutex), std::mutex elsewhere.
class Lock {
  public:
    Lock() = default;
    Lock(const Lock &) = delete;
    Lock &operator=(const Lock &) = delete;
#ifdef _WIN32
    void lock() {
        AcquireSRWLockExclusive(&lock_);
    }
    void unlock() {
        ReleaseSRWLockExclusive(&lock_);
    }

  private:
    SRWLOCK lock_ = SRWLOCK_INIT;
#else
    void lock() {
        mutex_.lock();
    }
    void unlock() {
        mutex_.unlock();
    }

  private:
    std::mutex mutex_;
#endif
};

class LockGuard {
  public:
    explicit LockGuard(Lock &lock) : lock_(lock) { lock_.lock(); }
    ~LockGuard() { lock_.unlock(); }
    LockGuard(const LockGuard &) = delete;
    LockGuard &operator=(const LockGuard &) = delete;

  private:
    Lock &lock_;
};

// Handles of different name spaces may share a value (a GDI handle and a
// global block, say), so each kind belongs to one space and the key is the
// pair. DCs share the GDI space with the other GDI objects, as on Windows.
enum class Space : int { Gdi, Array, Global, Image };

Space spaceOf(int kind);
bool isGdiKind(int kind);
bool isKnownKind(int kind);

struct Entry {
    int kind = 0;
    const void *handle = nullptr;
    void *extra = nullptr; // images: the palette block
    uint64_t size = 0;     // arrays, globals, images: bytes
    int line = 0;
    WCHAR file[64] = {};
    uint64_t sequence = 0; // creation order
};

class Registry {
  public:
    // Records a new object. Replaces a stale entry of the same handle (one
    // released behind the registry's back). False only when memory runs out.
    bool add(int kind, const void *handle, void *extra, uint64_t size, int line,
             LPCWSTR file) noexcept;
    // As add, but false (nothing changed) when the handle is already tracked.
    bool addUnique(int kind, const void *handle, int line, LPCWSTR file) noexcept;

    // Finds the entry of `handle` in `space` and, if `accept(entry)`, runs
    // `release(entry)`; when that returns true the entry is dropped. Returns
    // whether an entry was released. All under the registry lock, so no
    // other thread can reuse the handle value in between.
    template <class Accept, class Release>
    bool release(Space space, const void *handle, Accept accept, Release release) {
        LockGuard guard(lock_);
        auto it = entries_.find(Key{space, reinterpret_cast<uintptr_t>(handle)});
        if (it == entries_.end() || !accept(it->second))
            return false;
        if (!release(it->second))
            return false;
        entries_.erase(it);
        return true;
    }

    // Copies the entry of `handle` in `space` to `out`; false if none.
    bool find(Space space, const void *handle, Entry *out);

    int count();
    int list(EfxTrackedEntry *out, int max);

  private:
    struct Key {
        Space space;
        uintptr_t handle;
        bool operator==(const Key &other) const {
            return space == other.space && handle == other.handle;
        }
    };
    struct KeyHash {
        size_t operator()(const Key &key) const {
            return std::hash<uintptr_t>()(key.handle) ^ (size_t(key.space) << 1);
        }
    };

    Lock lock_;
    std::unordered_map<Key, Entry, KeyHash> entries_;
    uint64_t nextSequence_ = 0;
};

Registry &registry();

// State private to each thread.
struct ThreadState {
    EfxStatusCallback callback = nullptr;
    LPARAM userData = 0;
    int failCountdown = 0;  // the creation that brings it to 0 fails
    uint32_t failKinds = 0; // bit k: the next creation of kind k fails
    UINT creations = 0;
};

ThreadState &threadState();

// Counts a creation attempt of `kind` on this thread; false when an armed
// fault makes it fail.
bool beginCreation(int kind);

} // namespace efxk
