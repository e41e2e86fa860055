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

// The virtual screen's surface at the current depth (a stock bitmap).
Bitmap *screenSurface();

} // namespace sg
