// The KERNEL32 subset: the performance counter (monotonic, or virtual for
// tests), global memory blocks behind validated handles, UTF-8 to UTF-16
// conversion, and the thread's last error.
#include "object.h"
#include "surface.h"

#include <softgdi/api.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>

namespace sg {
namespace {

constexpr DWORD kErrorInvalidHandle = 6;
constexpr DWORD kErrorNotEnoughMemory = 8;
constexpr DWORD kErrorInvalidParameter = 87;
constexpr DWORD kErrorInsufficientBuffer = 122;
constexpr DWORD kErrorNotLocked = 158;
constexpr DWORD kErrorInvalidFlags = 1004;
constexpr DWORD kErrorNoUnicodeTranslation = 1113;

// Each thread has its own value. Success usually leaves it untouched, so a caller should read it
// only after a call has reported failure; GlobalUnlock alone resets it to 0.
thread_local DWORD tLastError = 0;

// ---- Clock ------------------------------------------------------------------
// Ticks are microseconds. Real time is CLOCK_MONOTONIC plus an offset that
// keeps the counter from going back when the virtual clock, which may have
// run ahead, is switched off.
constexpr LONGLONG kFrequency = 1000000;

// The lock guards every field but reads, which is atomic so that it can be counted and queried
// without taking the lock.
struct Clock {
    std::mutex lock;
    bool isVirtual = false;
    LONGLONG now = 0; // virtual time
    LONGLONG step = 0;
    LONGLONG offset = 0;
    std::atomic<LONGLONG> reads{0};
};

// The clock is created on first use and never deleted, so calls made during static destruction
// still find it.
Clock &theClock() {
    static Clock *c = new Clock;
    return *c;
}

LONGLONG monotonicMicros() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return LONGLONG(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// ---- Global memory ------------------------------------------------------------
struct GlobalBlock final : Object {
    static constexpr Kind kKind = Kind::Global;
    GlobalBlock() : Object(Kind::Global) {}
    // Blocks of 2 MiB or more live on huge pages, as large bitmaps do: a
    // frame-sized work buffer then costs a few page faults, not thousands.
    ~GlobalBlock() override { freePixels(static_cast<uint8_t *>(data), size ? size : 1); }
    void *data = nullptr;
    // The size as requested, possibly 0. The allocation is then one byte, and the destructor must
    // make the same substitution when it frees it.
    size_t size = 0;
    bool moveable = false;
    // Counts GlobalLock calls not yet matched by GlobalUnlock. It holds no reference to the block:
    // GlobalFree does not look at it, so a locked pointer is good only until the block is freed.
    std::atomic<int> locks{0};
};

// The limit is inclusive: a request of exactly 2 GiB still goes on to the allocator.
constexpr SIZE_T kMaxGlobalBytes = SIZE_T(1) << 31;

// ---- UTF-8 --------------------------------------------------------------------
// Decodes one code point from s[0..n). Returns the bytes consumed; *cp is
// U+FFFD and *valid false for an ill-formed sequence, which consumes its
// longest valid prefix (at least one byte), as the Unicode standard
// recommends for replacement.
int decodeUtf8(const uint8_t *s, int n, uint32_t *cp, bool *valid) {
    // The caller must pass n >= 1, since the lead byte is read without a check.
    const uint8_t b = s[0];
    *valid = true;
    if (b < 0x80) {
        *cp = b;
        return 1;
    }
    int length;
    uint8_t lo = 0x80, hi = 0xBF; // range of the second byte
    uint32_t value;
    // Lead bytes 80 to C1 match no branch and end in the last else: 80 to BF are continuation
    // bytes, and C0 and C1 could only start overlong forms.
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        value = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        value = b & 0x0F;
        if (b == 0xE0)
            lo = 0xA0; // no overlong forms
        if (b == 0xED)
            hi = 0x9F; // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        value = b & 0x07;
        if (b == 0xF0)
            lo = 0x90;
        if (b == 0xF4)
            hi = 0x8F; // nothing above U+10FFFF
    } else {
        *cp = 0xFFFD;
        *valid = false;
        return 1;
    }
    for (int k = 1; k < length; ++k) {
        const uint8_t lower = k == 1 ? lo : 0x80, upper = k == 1 ? hi : 0xBF;
        // The offending byte is not consumed, so the next call starts on it. E2 82 41 returns 2
        // here, and 41 then decodes as 'A'. ED A0 80 fails at its second byte, so its three bytes
        // give three replacements.
        if (k >= n || s[k] < lower || s[k] > upper) {
            *cp = 0xFFFD;
            *valid = false;
            return k;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
        value = (value << 6) | (s[k] & 0x3F);
    }
    *cp = value;
    return length;
}

} // namespace
} // namespace sg

using namespace sg;

SG_API DWORD WINAPI GetLastError(void) {
    return tLastError;
}
SG_API void WINAPI SetLastError(DWORD error) {
    tLastError = error;
}

SG_API BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER *out) {
    if (!out)
        return FALSE;
    out->QuadPart = kFrequency;
    return TRUE;
}

SG_API BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER *out) {
    if (!out)
        return FALSE;
    Clock &c = theClock();
    // Counted in both clock modes. sg_clock_now reads the time without counting or stepping.
    c.reads.fetch_add(1, std::memory_order_relaxed);
    std::lock_guard<std::mutex> guard(c.lock);
    if (c.isVirtual) {
        // The step is added before the value is returned: from 100 with step 5, successive reads
        // give 105 and 110. Comparing against the room left avoids signed overflow, and the
        // counter then stays at LLONG_MAX.
        c.now = c.step > LLONG_MAX - c.now ? LLONG_MAX : c.now + c.step;
        out->QuadPart = c.now;
    } else {
        out->QuadPart = monotonicMicros() + c.offset;
    }
    return TRUE;
}

SG_API void sg_clock_virtual(BOOL on, LONGLONG stepTicks) {
    Clock &c = theClock();
    std::lock_guard<std::mutex> guard(c.lock);
    const LONGLONG real = monotonicMicros() + c.offset;
    if (on) {
        // Only the switch from real to virtual moves the time, and never backwards. A repeated
        // call while virtual just changes the step.
        if (!c.isVirtual)
            c.now = std::max(c.now, real);
        c.isVirtual = true;
        // A negative step counts as 0, which freezes the clock between calls to sg_clock_advance.
        c.step = std::max<LONGLONG>(stepTicks, 0);
    } else {
        // With real at 1000 and the virtual time at 5000, the offset grows by 4000, so real time
        // carries on from 5000.
        if (c.isVirtual && c.now > real)
            c.offset += c.now - real;
        c.isVirtual = false;
    }
}

SG_API void sg_clock_advance(LONGLONG ticks) {
    if (ticks <= 0)
        return;
    Clock &c = theClock();
    std::lock_guard<std::mutex> guard(c.lock);
    // This changes the virtual time only. While the clock is real, readings are unaffected, and
    // the stored value matters later only if it exceeds real time at the switch.
    c.now = ticks > LLONG_MAX - c.now ? LLONG_MAX : c.now + ticks;
}

SG_API LONGLONG sg_clock_reads(void) {
    return theClock().reads.load();
}

SG_API LONGLONG sg_clock_now(void) {
    Clock &c = theClock();
    std::lock_guard<std::mutex> guard(c.lock);
    return c.isVirtual ? c.now : monotonicMicros() + c.offset;
}

SG_API HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes) {
    if (bytes > kMaxGlobalBytes) {
        tLastError = kErrorNotEnoughMemory;
        return nullptr;
    }
    void *data = allocPixels(bytes ? bytes : 1);
    if (!data) {
        tLastError = kErrorNotEnoughMemory;
        return nullptr;
    }
    auto *block = new (std::nothrow) GlobalBlock;
    if (!block) {
        freePixels(static_cast<uint8_t *>(data), bytes ? bytes : 1);
        tLastError = kErrorNotEnoughMemory;
        return nullptr;
    }
    // From here the block owns the memory, and its destructor frees it.
    block->data = data;
    block->size = bytes;
    block->moveable = (flags & GMEM_MOVEABLE) != 0;
    // On failure registerObject has already deleted the block, and the memory with it, so freeing
    // either here would be a double free.
    HGLOBAL h = registerObject(block);
    if (!h)
        tLastError = kErrorNotEnoughMemory;
    return h;
}

SG_API LPVOID WINAPI GlobalLock(HGLOBAL mem) {
    Ref<GlobalBlock> block = lookupAs<GlobalBlock>(mem);
    if (!block) {
        tLastError = kErrorInvalidHandle;
        return nullptr;
    }
    // A zero-byte moveable block has no memory to lock (it is discarded).
    if (block->moveable && block->size == 0)
        return nullptr;
    block->locks.fetch_add(1, std::memory_order_relaxed);
    return block->data;
}

SG_API BOOL WINAPI GlobalUnlock(HGLOBAL mem) {
    Ref<GlobalBlock> block = lookupAs<GlobalBlock>(mem);
    if (!block) {
        tLastError = kErrorInvalidHandle;
        return FALSE;
    }
    // A failed exchange reloads locks and the loop tests it again, so the count cannot fall below
    // zero. When two threads race to undo one lock, one succeeds and the other gets
    // kErrorNotLocked.
    int locks = block->locks.load(std::memory_order_relaxed);
    do {
        if (locks <= 0) {
            tLastError = kErrorNotLocked;
            return FALSE;
        }
    } while (!block->locks.compare_exchange_weak(locks, locks - 1, std::memory_order_relaxed));
    // With two locks held, the first unlock returns TRUE, the second FALSE with error 0, and a
    // third FALSE with kErrorNotLocked. Callers need the last error to tell the two FALSE results
    // apart.
    if (locks - 1 > 0)
        return TRUE;
    tLastError = 0; // now unlocked: FALSE with no error
    return FALSE;
}

SG_API HGLOBAL WINAPI GlobalFree(HGLOBAL mem) {
    if (!mem)
        return nullptr;
    // Unregistering kills the handle at once, so freeing it a second time fails here. The block
    // itself is destroyed when its last reference goes, which may be in another thread's running
    // call.
    if (!unregisterObject(mem, Kind::Global)) {
        tLastError = kErrorInvalidHandle;
        return mem;
    }
    return nullptr;
}

SG_API SIZE_T WINAPI GlobalSize(HGLOBAL mem) {
    Ref<GlobalBlock> block = lookupAs<GlobalBlock>(mem);
    if (!block) {
        tLastError = kErrorInvalidHandle;
        return 0;
    }
    return block->size;
}

SG_API int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int bytes,
                                      LPWSTR out, int outChars) {
    // CP_ACP is UTF-8 on this platform, as CP_UTF8 is.
    if (codePage != CP_ACP && codePage != CP_UTF8) {
        tLastError = kErrorInvalidParameter;
        return 0;
    }
    // Flags are checked for CP_UTF8 only; with CP_ACP unknown flags are ignored.
    if (codePage == CP_UTF8 && (flags & ~DWORD(MB_ERR_INVALID_CHARS)) != 0) {
        tLastError = kErrorInvalidFlags;
        return 0;
    }
    if (!text || bytes == 0 || bytes < -1 || outChars < 0 || (outChars > 0 && !out)) {
        tLastError = kErrorInvalidParameter;
        return 0;
    }
    if (out && static_cast<const void *>(out) == static_cast<const void *>(text)) {
        tLastError = kErrorInvalidParameter;
        return 0;
    }
    // With -1 the terminating null is converted and counted too. With an explicit length none is
    // added, so the output ends in a null only if the input does.
    const int64_t length = bytes == -1 ? int64_t(std::strlen(text)) + 1 : bytes;
    const bool strict = (flags & MB_ERR_INVALID_CHARS) != 0;
    const auto *s = reinterpret_cast<const uint8_t *>(text);
    int64_t produced = 0;
    for (int64_t i = 0; i < length;) {
        uint32_t cp;
        bool valid;
        // No sequence is longer than four bytes, so the decoder needs to see no more, and the
        // 64-bit rest fits an int.
        int remaining = int(std::min<int64_t>(length - i, 4));
        i += decodeUtf8(s + i, remaining, &cp, &valid);
        if (!valid && strict) {
            tLastError = kErrorNoUnicodeTranslation;
            return 0;
        }
        const int units = cp >= 0x10000 ? 2 : 1;
        if (produced + units > INT32_MAX) {
            tLastError = kErrorInvalidParameter;
            return 0;
        }
        // With outChars 0 the same loop only measures, so the size it returns matches what a
        // second call will write.
        if (outChars > 0) {
            // A surrogate pair is written whole or not at all. Units stored before the failure
            // remain in the buffer.
            if (produced + units > outChars) {
                tLastError = kErrorInsufficientBuffer;
                return 0;
            }
            if (units == 2) {
                // U+1F600 less 0x10000 is 0xF600: the upper bits, 0x3D, give D83D, and the low
                // ten, 0x200, give DE00.
                out[produced] = WCHAR(0xD800 + ((cp - 0x10000) >> 10));
                out[produced + 1] = WCHAR(0xDC00 + ((cp - 0x10000) & 0x3FF));
            } else {
                out[produced] = WCHAR(cp);
            }
        }
        produced += units;
    }
    return int(produced);
}
