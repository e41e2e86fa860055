// The services of the maker's libraries, by role, with the library's source
// label attached to every tracked creation and deletion.
#pragma once

#include <efx/efx.h>
#include <efx/kernel.h>

#ifdef _WIN32
#define EFX_WIDE(s) L##s
#else
#define EFX_WIDE(s) u##s
#endif

// Every tracked operation names the library's one source label and a line.
#define EFX_SOURCE_FILE EFX_WIDE(".\\Common\\Effect.cpp")
#define EFX_AT __LINE__, EFX_SOURCE_FILE

namespace efx {

// True for a handle of a live device context (screen, memory or metafile):
// every export checks the DCs it is handed with its other arguments, so a
// deleted DC, another object's handle or garbage is refused with -13.
inline bool isDeviceContext(HDC dc) {
    if (!dc)
        return false;
    switch (GetObjectType(dc)) {
    case OBJ_DC:
    case OBJ_MEMDC:
#ifdef _WIN32
    case OBJ_METADC:
    case OBJ_ENHMETADC:
#endif
        return true;
    default:
        return false;
    }
}

// Selects an object into a DC for the length of a scope and puts the
// previous one back, so every exit path restores the caller's selection.
class ScopedSelect {
  public:
    ScopedSelect(HDC dc, HGDIOBJ obj) : dc_(dc), previous_(obj ? SelectObject(dc, obj) : nullptr) {}
    ~ScopedSelect() { restore(); }
    ScopedSelect(const ScopedSelect &) = delete;
    ScopedSelect &operator=(const ScopedSelect &) = delete;
    void restore() {
        if (previous_ && previous_ != HGDI_ERROR)
            SelectObject(dc_, previous_);
        previous_ = nullptr;
    }
    HGDIOBJ previous() const { return previous_; }

  private:
    HDC dc_;
    HGDIOBJ previous_;
};

// A tracked memory DC with a tracked bitmap selected into it, released in
// reverse order of creation: the bitmap is deselected before either is
// deleted.
class WorkSurface {
  public:
    WorkSurface() = default;
    ~WorkSurface() { release(); }
    WorkSurface(const WorkSurface &) = delete;
    WorkSurface &operator=(const WorkSurface &) = delete;

    // A memory DC compatible with `like` holding a compatible w x h bitmap.
    // Returns EFX_OK or EFX_ERR_RESOURCE (nothing left allocated then).
    int createCompatible(HDC like, int width, int height) {
        return create(like,
                      [&] { return CreateTrackedCompatibleBitmap(like, width, height, EFX_AT); });
    }
    // A memory DC compatible with `like` holding a bitmap from `makeBitmap`.
    template <class MakeBitmap> int create(HDC like, MakeBitmap makeBitmap) {
        release();
        dc_ = CreateTrackedMemoryDC(like, EFX_AT);
        if (!dc_)
            return EFX_ERR_RESOURCE;
        bitmap_ = makeBitmap();
        if (!bitmap_) {
            DeleteTrackedDC(dc_, EFX_AT);
            dc_ = nullptr;
            return EFX_ERR_RESOURCE;
        }
        previous_ = SelectObject(dc_, bitmap_);
        return EFX_OK;
    }
    void release() {
        if (!dc_)
            return;
        if (previous_)
            SelectObject(dc_, previous_);
        DeleteTrackedObject(bitmap_, EFX_AT);
        DeleteTrackedDC(dc_, EFX_AT);
        dc_ = nullptr;
        bitmap_ = nullptr;
        previous_ = nullptr;
    }
    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }

  private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

} // namespace efx
