// Tracked creation and deletion of DCs, GDI objects and memory blocks.
#include "registry.h"

#include <cstdlib>

using namespace efxk;

namespace {

// Requests above this many bytes fail alike on 32- and 64-bit builds.
constexpr uint64_t kMaxBlockBytes = 0x7FFFFFFFu;

// Runs `make` unless an armed fault fails this creation, and records what
// it made. If the registry cannot record it, the object is released again
// and the creation fails: an untracked object would escape the leak checks.
template <class Handle, class Make, class Destroy>
Handle createTracked(int kind, int line, LPCWSTR file, Make make, Destroy destroy) {
    // Asked before make runs, so an armed fault leaves nothing to undo. The attempt is counted
    // even when make itself then fails.
    if (!beginCreation(kind))
        return nullptr;
    Handle handle = make();
    if (!handle)
        return nullptr;
    // On failure no entry was made, so destroy hands the object straight to the system; the
    // tracked deletes work only through an entry.
    if (!registry().add(kind, handle, nullptr, 0, line, file)) {
        destroy(handle);
        return nullptr;
    }
    return handle;
}

template <class Handle, class Make>
Handle createGdiObject(int kind, int line, LPCWSTR file, Make make) {
    return createTracked<Handle>(kind, line, file, make, [](Handle h) { DeleteObject(h); });
}

// Multiplied in 64 bits so that the product cannot wrap: 65536 elements of 65536 bytes give
// 4294967296, which is over the limit, where 32 bits would give 0. A zero count or size passes
// with 0 bytes, and the callers deal with that.
bool byteCount(UINT count, UINT elementSize, uint64_t *bytes) {
    *bytes = uint64_t(count) * uint64_t(elementSize);
    return *bytes <= kMaxBlockBytes;
}

// The object kinds GetObjectType reports for each GDI tracking kind.
bool objectTypeMatches(int kind, DWORD type) {
    switch (kind) {
    case EFX_TRACK_DC:
        return type == OBJ_DC || type == OBJ_MEMDC;
    case EFX_TRACK_BITMAP:
        return type == OBJ_BITMAP;
    case EFX_TRACK_BRUSH:
        return type == OBJ_BRUSH;
    case EFX_TRACK_PEN:
#ifdef OBJ_EXTPEN
        return type == OBJ_PEN || type == OBJ_EXTPEN;
#else
        return type == OBJ_PEN;
#endif
    case EFX_TRACK_REGION:
        return type == OBJ_REGION;
    case EFX_TRACK_FONT:
        return type == OBJ_FONT;
    case EFX_TRACK_PALETTE:
        return type == OBJ_PAL;
    default:
        return false;
    }
}

// Compares with each stock index in turn. The object must not be null, because an index without a
// stock object yields null and would match; the caller checks this first.
bool isStockObject(HGDIOBJ object) {
    for (int i = WHITE_BRUSH; i <= DC_PEN; ++i)
        if (GetStockObject(i) == object)
            return true;
    return false;
}

} // namespace

EFXK_API HDC WINAPI CreateTrackedMemoryDC(HDC dc, int line, LPCWSTR file) {
    return createTracked<HDC>(
        EFX_TRACK_DC, line, file, [&] { return CreateCompatibleDC(dc); },
        [](HDC made) { DeleteDC(made); });
}

EFXK_API HDC WINAPI CreateTrackedDC(LPCWSTR driver, LPCWSTR device, LPCWSTR port,
                                    const void *devmode, int line, LPCWSTR file) {
    return createTracked<HDC>(
        EFX_TRACK_DC, line, file,
        [&] {
#ifdef _WIN32
            return CreateDCW(driver, device, port, static_cast<const DEVMODEW *>(devmode));
#else
            return CreateDCW(driver, device, port, devmode);
#endif
        },
        [](HDC made) { DeleteDC(made); });
}

EFXK_API HBITMAP WINAPI CreateTrackedCompatibleBitmap(HDC dc, int width, int height, int line,
                                                      LPCWSTR file) {
    return createGdiObject<HBITMAP>(EFX_TRACK_BITMAP, line, file,
                                    [&] { return CreateCompatibleBitmap(dc, width, height); });
}

EFXK_API HBITMAP WINAPI CreateTrackedBitmap(int width, int height, UINT planes, UINT bitsPerPixel,
                                            const void *bits, int line, LPCWSTR file) {
    return createGdiObject<HBITMAP>(EFX_TRACK_BITMAP, line, file, [&] {
        return CreateBitmap(width, height, planes, bitsPerPixel, bits);
    });
}

EFXK_API HBITMAP WINAPI CreateTrackedBitmapFromHeader(HDC dc, const BITMAPINFOHEADER *header,
                                                      DWORD init, const void *bits,
                                                      const BITMAPINFO *info, UINT usage, int line,
                                                      LPCWSTR file) {
    return createGdiObject<HBITMAP>(EFX_TRACK_BITMAP, line, file, [&]() -> HBITMAP {
        // Checked inside the callback, so a call with a null header still counts as a creation and
        // can use up an armed fault; the null checks in the creators below work the same way.
        if (!header)
            return nullptr;
        return CreateDIBitmap(dc, header, init, bits, info, usage);
    });
}

EFXK_API HBITMAP WINAPI CreateTrackedDIBSection(HDC dc, const BITMAPINFO *info, UINT usage,
                                                void **bits, int line, LPCWSTR file) {
    void *ignored = nullptr;
    // The caller may pass null for bits; the local pointer then takes the address, so the code
    // below can write through out without a test.
    void **out = bits ? bits : &ignored;
    *out = nullptr;
    HBITMAP made = createGdiObject<HBITMAP>(EFX_TRACK_BITMAP, line, file, [&]() -> HBITMAP {
        if (!info)
            return nullptr;
        return CreateDIBSection(dc, info, usage, out, nullptr, 0);
    });
    // CreateDIBSection may have succeeded before the registry failed to record the section; the
    // section is then deleted again and its pixel address must not reach the caller.
    if (!made)
        *out = nullptr;
    return made;
}

EFXK_API HBRUSH WINAPI CreateTrackedSolidBrush(COLORREF color, int line, LPCWSTR file) {
    return createGdiObject<HBRUSH>(EFX_TRACK_BRUSH, line, file,
                                   [&] { return CreateSolidBrush(color); });
}

EFXK_API HBRUSH WINAPI CreateTrackedHatchBrush(int hatch, COLORREF color, int line, LPCWSTR file) {
    return createGdiObject<HBRUSH>(EFX_TRACK_BRUSH, line, file,
                                   [&] { return CreateHatchBrush(hatch, color); });
}

EFXK_API HBRUSH WINAPI CreateTrackedPatternBrush(HBITMAP bitmap, int line, LPCWSTR file) {
    return createGdiObject<HBRUSH>(EFX_TRACK_BRUSH, line, file,
                                   [&] { return CreatePatternBrush(bitmap); });
}

EFXK_API HBRUSH WINAPI CreateTrackedBrushIndirect(const LOGBRUSH *lb, int line, LPCWSTR file) {
    return createGdiObject<HBRUSH>(EFX_TRACK_BRUSH, line, file, [&]() -> HBRUSH {
        return lb ? CreateBrushIndirect(lb) : nullptr;
    });
}

EFXK_API HPEN WINAPI CreateTrackedPen(int style, int width, COLORREF color, int line,
                                      LPCWSTR file) {
    return createGdiObject<HPEN>(EFX_TRACK_PEN, line, file,
                                 [&] { return CreatePen(style, width, color); });
}

EFXK_API HPALETTE WINAPI CreateTrackedPalette(const LOGPALETTE *lp, int line, LPCWSTR file) {
    return createGdiObject<HPALETTE>(EFX_TRACK_PALETTE, line, file, [&]() -> HPALETTE {
        return lp ? CreatePalette(lp) : nullptr;
    });
}

EFXK_API HFONT WINAPI CreateTrackedFontIndirect(const LOGFONTW *lf, int line, LPCWSTR file) {
    return createGdiObject<HFONT>(EFX_TRACK_FONT, line, file, [&]() -> HFONT {
        return lf ? CreateFontIndirectW(lf) : nullptr;
    });
}

EFXK_API HRGN WINAPI CreateTrackedRectRegion(int left, int top, int right, int bottom, int line,
                                             LPCWSTR file) {
    return createGdiObject<HRGN>(EFX_TRACK_REGION, line, file,
                                 [&] { return CreateRectRgn(left, top, right, bottom); });
}

EFXK_API HRGN WINAPI CreateTrackedEllipticRegion(int left, int top, int right, int bottom, int line,
                                                 LPCWSTR file) {
    return createGdiObject<HRGN>(EFX_TRACK_REGION, line, file,
                                 [&] { return CreateEllipticRgn(left, top, right, bottom); });
}

EFXK_API HRGN WINAPI CreateTrackedPolygonRegion(const POINT *points, int count, int fillMode,
                                                int line, LPCWSTR file) {
    return createGdiObject<HRGN>(EFX_TRACK_REGION, line, file, [&]() -> HRGN {
        if (!points || count <= 0)
            return nullptr;
        return CreatePolygonRgn(points, count, fillMode);
    });
}

EFXK_API BOOL WINAPI AdoptTrackedObject(int kind, HGDIOBJ object, int line, LPCWSTR file) {
    // Stock objects belong to the system, so they are not taken over; the null test has to come
    // before that lookup. Adoption does not go through beginCreation, so it is not counted and
    // armed faults do not touch it.
    if (!isGdiKind(kind) || !object || !objectTypeMatches(kind, GetObjectType(object)) ||
        isStockObject(object))
        return FALSE;
    // An object already tracked is refused and keeps the line and label of its first entry, where
    // add would replace them.
    return registry().addUnique(kind, object, line, file) ? TRUE : FALSE;
}

EFXK_API BOOL WINAPI DeleteTrackedDC(HDC dc, int, LPCWSTR) {
    if (!dc)
        return FALSE;
    // DCs share a space with the other GDI objects, so the kind test keeps a tracked bitmap or pen
    // from reaching DeleteDC. If DeleteDC fails, the entry stays and the DC is still listed.
    bool released = registry().release(
        Space::Gdi, dc, [](const Entry &e) { return e.kind == EFX_TRACK_DC; },
        [&](const Entry &) { return DeleteDC(dc) != FALSE; });
    return released ? TRUE : FALSE;
}

EFXK_API BOOL WINAPI DeleteTrackedObject(HGDIOBJ object, int, LPCWSTR) {
    if (!object)
        return FALSE;
    // The reverse test: a DC is refused here and must go through DeleteTrackedDC. DeleteObject
    // fails for a bitmap still selected into a DC, and its entry then stays; select the previous
    // bitmap back first, then delete.
    bool released = registry().release(
        Space::Gdi, object, [](const Entry &e) { return e.kind != EFX_TRACK_DC; },
        [&](const Entry &) { return DeleteObject(object) != FALSE; });
    return released ? TRUE : FALSE;
}

EFXK_API void *WINAPI AllocTrackedArray(UINT count, UINT elementSize, int line, LPCWSTR file) {
    if (!beginCreation(EFX_TRACK_ARRAY))
        return nullptr;
    uint64_t bytes = 0;
    if (!byteCount(count, elementSize, &bytes))
        return nullptr;
    // calloc may return null for 0 bytes, which would look like a failure, so an empty array gets
    // 1 byte; the entry still records 0. The block comes zeroed.
    void *block = std::calloc(1, bytes ? size_t(bytes) : 1);
    if (!block)
        return nullptr;
    if (!registry().add(EFX_TRACK_ARRAY, block, nullptr, bytes, line, file)) {
        std::free(block);
        return nullptr;
    }
    return block;
}

EFXK_API void WINAPI FreeTrackedArray(void *array, int, LPCWSTR) {
    if (!array)
        return;
    // The lookup decides: a pointer without an entry in the array space is left alone, so freeing
    // twice in a row does nothing the second time.
    registry().release(
        Space::Array, array, [](const Entry &) { return true; },
        [&](const Entry &) {
            // Freed while the lock is held. Otherwise another thread could get the same address
            // from calloc and record it before the old entry is erased, and the erase would then
            // drop the new entry.
            std::free(array);
            return true;
        });
}

EFXK_API HGLOBAL WINAPI AllocTrackedGlobal(UINT size, UINT elementSize, int line, LPCWSTR file) {
    if (!beginCreation(EFX_TRACK_GLOBAL))
        return nullptr;
    uint64_t bytes = 0;
    if (!byteCount(size, elementSize, &bytes))
        return nullptr;
    // GHND asks for a zeroed, movable block, so the result is a handle that needs GlobalLock
    // before its bytes can be used. A request for 0 bytes is raised to 1 and recorded as 0.
    HGLOBAL block = GlobalAlloc(GHND, SIZE_T(bytes ? bytes : 1));
    if (!block)
        return nullptr;
    if (!registry().add(EFX_TRACK_GLOBAL, block, nullptr, bytes, line, file)) {
        GlobalFree(block);
        return nullptr;
    }
    return block;
}

EFXK_API void WINAPI FreeTrackedGlobal(HGLOBAL block, int, LPCWSTR) {
    if (!block)
        return;
    // GlobalFree returns null on success, hence the comparison; on failure the block keeps its
    // entry.
    registry().release(
        Space::Global, block, [](const Entry &) { return true; },
        [&](const Entry &) { return GlobalFree(block) == nullptr; });
}
