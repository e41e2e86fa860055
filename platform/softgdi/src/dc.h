// Device contexts: the drawing state that SaveDC/RestoreDC save and restore,
// and the DC object that owns it.
#pragma once

#include "gdiobjects.h"
#include "surface.h"

#include <optional>
#include <vector>

namespace sg {

// A path being recorded (BeginPath .. EndPath) or finished.
struct PathState {
    enum Mode { None, Open, Closed } mode = None;
    std::vector<std::vector<POINT>> figures; // each figure a polyline
    std::vector<bool> closed;                // per figure: CloseFigure called
};

struct DcState {
    Ref<Bitmap> bitmap;
    Ref<Brush> brush;
    Ref<Pen> pen;
    Ref<Font> font;
    Ref<Palette> palette;
    std::optional<PixRegion> clip; // device coordinates; none = whole surface
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    POINT brushOrg{0, 0};
    int stretchMode = BLACKONWHITE;
    int polyFillMode = ALTERNATE;
    UINT textAlign = TA_LEFT | TA_TOP;
    POINT position{0, 0};
    bool paletteBackground = false;
    PathState path;
};

struct Dc final : Object {
    static constexpr Kind kKind = Kind::Dc;
    Dc() : Object(Kind::Dc) {}
    ~Dc() override;

    bool isDisplay = false; // CreateDCW(L"DISPLAY"): paints on the virtual screen
    int deviceBpp = 32;     // depth of the device (screen) the DC is compatible with
    DcState st;
    std::vector<DcState> saved;

    Bitmap &surface() const { return *st.bitmap; }
};

// Holds the lock of the DC behind a handle for its lifetime (see object.h):
// null when the handle is not a live DC. Every entry point that touches a DC
// goes through one.
class DcLock {
  public:
    DcLock() = default;
    explicit DcLock(HDC h) { lock(h); }
    ~DcLock() { unlockDc(taken_); }
    DcLock(const DcLock &) = delete;
    DcLock &operator=(const DcLock &) = delete;
    void lock(HDC h) { dc_ = static_cast<Dc *>(lockDcHandle(h, taken_)); }
    operator Dc *() const { return dc_; } // NOLINT: implicit by design
    Dc *operator->() const { return dc_; }
    Dc &operator*() const { return *dc_; }

  private:
    Dc *dc_ = nullptr;
    Slot *taken_ = nullptr;
};

// The locks of two DCs (the second may be null or the same handle), taken in
// slot order so that opposite blits between two DCs cannot deadlock. One
// handle named twice is locked once.
class DcLockPair {
  public:
    DcLockPair(HDC a, HDC b) {
        if (!b || a == b) {
            a_.lock(a);
            same_ = a == b;
            return;
        }
        auto order = [](HDC h) {
            return (reinterpret_cast<uintptr_t>(h) >> 4) & slots::kIndexMask;
        };
        if (order(a) <= order(b)) {
            a_.lock(a);
            b_.lock(b);
        } else {
            b_.lock(b);
            a_.lock(a);
        }
    }
    Dc *first() const { return a_; }
    Dc *second() const { return same_ ? static_cast<Dc *>(a_) : static_cast<Dc *>(b_); }

  private:
    DcLock a_, b_;
    bool same_ = false;
};

// Two handles of kind DC naming different slots, their slots, and whether
// the first one's lock is taken first.
struct BlitPair {
    HDC dst, src;
    Slot *ds, *ss;
    bool dstFirst;
};
extern __thread BlitPair tLastBlitPair __attribute__((tls_model("initial-exec")));

// The locks of a blit's two DCs, taken with as little work as the small
// blits of cell transitions allow: both handles are decoded before either
// lock is taken (a thread's last pair of handles once only: a handle's slot
// is fixed by its bits, and slots never move), the locks are taken in slot
// order (as DcLockPair takes them), and each DC is checked live under its
// lock (as lockDcHandle checks it), on every call. The source handle may be
// null (no source) or the destination handle (locked once). Two different
// handles of one slot cannot both be live, so such a pair fails without
// locking anything.
class BlitLocks {
  public:
    BlitLocks(HDC dst, HDC src) {
        const uintptr_t me = threadTag();
        if (!src || src == dst) {
            Slot *ds = slotOfDc(dst);
            if (!ds)
                return;
            dstTaken_ = lockSlot(*ds, me);
            dst_ = liveIn(*ds, dst, dstTaken_);
            src_ = src ? dst_ : nullptr;
            return;
        }
        // The walk of a cell transition names one pair again and again.
        BlitPair &last = tLastBlitPair;
        if (last.dst != dst || last.src != src) {
            Slot *ds = slotOfDc(dst), *ss = slotOfDc(src);
            if (!ds || !ss || ds == ss)
                return;
            last = BlitPair{dst, src, ds, ss, orderOf(dst) <= orderOf(src)};
        }
        Slot &ds = *last.ds, &ss = *last.ss;
        if (last.dstFirst) {
            dstTaken_ = lockSlot(ds, me);
            srcTaken_ = lockSlot(ss, me);
        } else {
            srcTaken_ = lockSlot(ss, me);
            dstTaken_ = lockSlot(ds, me);
        }
        dst_ = liveIn(ds, dst, dstTaken_);
        src_ = liveIn(ss, src, srcTaken_);
    }
    ~BlitLocks() {
        unlockDc(dstTaken_);
        unlockDc(srcTaken_);
    }
    BlitLocks(const BlitLocks &) = delete;
    BlitLocks &operator=(const BlitLocks &) = delete;
    // Null when the handle is not a live DC (or the pair failed).
    Dc *dst() const { return dst_; }
    Dc *src() const { return src_; }

  private:
    static uint32_t orderOf(HDC h) {
        return uint32_t(reinterpret_cast<uintptr_t>(h) >> 4) & slots::kIndexMask;
    }
    // The slot a handle of kind DC names, or null (another kind, index 0,
    // no such chunk).
    static Slot *slotOfDc(HDC h) {
        using namespace slots;
        const uint64_t v = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(h));
        const uint32_t index = uint32_t(v >> 4) & kIndexMask;
        if ((v & 15) != uint64_t(Kind::Dc) || index == 0)
            return nullptr;
        Slot *chunk = gSlotChunks[index >> kChunkBits].load(std::memory_order_acquire);
        return chunk ? chunk + (index & (kChunkSize - 1)) : nullptr;
    }
    // Takes the slot's lock for this thread: the slot to unlock afterwards,
    // or null when this thread holds it already.
    static Slot *lockSlot(Slot &s, uintptr_t me) {
        uintptr_t holder = 0;
        if (s.lock.compare_exchange_strong(holder, me, std::memory_order_acquire,
                                           std::memory_order_relaxed))
            return &s;
        if (holder == me) // only this thread ever stores its own tag
            return nullptr;
        lockSlotContended(s, me);
        return &s;
    }
    // The DC of a locked slot when h is its live handle; otherwise null, and
    // the lock this call took is given back (nothing was done under it).
    static Dc *liveIn(Slot &s, HDC h, Slot *&taken) {
        constexpr uint64_t kChecked = ~uint64_t(0xFFFFFFFF) | slots::kAlive | slots::kStock;
        const uint64_t v = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(h));
        const uint64_t expected = (v & ~uint64_t(0xFFFFFFFF)) | slots::kAlive;
        if ((s.state.load(std::memory_order_acquire) ^ expected) & kChecked) {
            if (taken)
                taken->lock.store(0, std::memory_order_release);
            taken = nullptr;
            return nullptr;
        }
        return static_cast<Dc *>(s.object.load(std::memory_order_relaxed));
    }

    Dc *dst_ = nullptr, *src_ = nullptr;
    Slot *dstTaken_ = nullptr, *srcTaken_ = nullptr;
};

// The virtual screen's surface at the current depth (a stock bitmap).
Bitmap *screenSurface();

} // namespace sg
