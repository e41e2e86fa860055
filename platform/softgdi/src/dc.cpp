// Device contexts: memory DCs, the display DC over the virtual screen, the
// saved-state stack and the simple attribute setters and getters.
#include "core.h"

#include <softgdi/api.h>

#include <atomic>
#include <mutex>

namespace sg {

// Implements the life of a device context, from creation through its stack of saved states to
// deletion, plus the entry points that read or change single attributes. A new DC gets stock
// objects and a surface, either the shared virtual screen or the stock bitmap, and is then
// registered to obtain its handle. Later calls go through DcLock, which yields null for a handle
// that is not a live DC, and work on the current state. SaveDC and RestoreDC must keep the bitmap
// holds in step with the states that name the bitmap.
__thread BlitPair tLastBlitPair __attribute__((tls_model("initial-exec")));

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr int kLogPixels = 96;
constexpr size_t kMaxSavedStates = 1 << 16;

std::atomic<int> gScreenDepth{32};

// Replaces only the object references; the other attributes keep the defaults from DcState, such
// as no clip region and black text on white.
void initState(DcState &st, Bitmap *surface) {
    st.bitmap = Ref<Bitmap>(surface);
    st.brush = Ref<Brush>(static_cast<Brush *>(stockObject(WHITE_BRUSH)));
    st.pen = Ref<Pen>(static_cast<Pen *>(stockObject(BLACK_PEN)));
    st.font = Ref<Font>(static_cast<Font *>(stockObject(SYSTEM_FONT)));
    st.palette = Ref<Palette>(static_cast<Palette *>(stockObject(DEFAULT_PALETTE)));
}

HDC makeDc(bool display, int deviceBpp) {
    auto *dc = new Dc;
    dc->isDisplay = display;
    dc->deviceBpp = deviceBpp;
    initState(dc->st, display ? screenSurface() : stockBitmap());
    return static_cast<HDC>(registerObject(dc));
}

// Folds only `s` to upper case, so `ascii` must already be upper case. Letters outside a-z are
// compared as they are.
bool equalsIgnoreCase(LPCWSTR s, const char *ascii) {
    if (!s)
        return false;
    for (; *ascii; ++s, ++ascii) {
        WCHAR c = *s;
        if (c >= u'a' && c <= u'z')
            c = WCHAR(c - u'a' + u'A');
        // A shorter `s` stops here, because its terminator differs from the next expected
        // character, so nothing past its end is read.
        if (c != WCHAR(*ascii))
            return false;
    }
    // Rejects a longer string: "DISPLAY2" passes the loop for "DISPLAY" but still has a character
    // left.
    return *s == 0;
}

} // namespace

// Gives back one hold for the current state and one for each saved state, matching the
// one-count-per-state rule of holdBitmap.
Dc::~Dc() {
    dropBitmap(*this, st.bitmap.get());
    for (DcState &s : saved)
        dropBitmap(*this, s.bitmap.get());
}

Bitmap *screenSurface() {
    // One stock surface per depth, made on first use.
    static std::atomic<Bitmap *> surfaces[33];
    // Serialises creation only; once a depth has its surface, the acquire load below finds it
    // without locking.
    static std::mutex lock;
    int depth = gScreenDepth.load(std::memory_order_relaxed);
    Bitmap *bm = surfaces[depth].load(std::memory_order_acquire);
    if (bm)
        return bm;
    std::lock_guard<std::mutex> guard(lock);
    // Checked again under the lock, since another thread may have made the surface between the
    // first load and this point.
    bm = surfaces[depth].load(std::memory_order_relaxed);
    if (!bm) {
        bm = makeBitmap(kScreenWidth, kScreenHeight, depth, false);
        registerStock(bm);
        // Published last, with release order, so a thread that sees the pointer also sees a
        // finished and registered bitmap.
        surfaces[depth].store(bm, std::memory_order_release);
    }
    return bm;
}

} // namespace sg

using namespace sg;

SG_API BOOL sg_set_screen_depth(int bitsPerPixel) {
    // These limits also keep the depth a valid index into the 33-entry table in screenSurface.
    if (bitsPerPixel != 1 && bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32)
        return FALSE;
    gScreenDepth.store(bitsPerPixel);
    return TRUE;
}

SG_API int sg_screen_depth(void) {
    return gScreenDepth.load();
}

SG_API HDC WINAPI CreateCompatibleDC(HDC hdc) try {
    int depth = gScreenDepth.load();
    if (hdc) {
        DcLock model(hdc);
        if (!model)
            return nullptr;
        // Takes the model's device depth, not that of its selected bitmap: a DC for a 32-bit
        // device holding a monochrome bitmap still yields 32.
        depth = model->deviceBpp;
    }
    return makeDc(false, depth);
} catch (...) {
    // Out of memory in a container: the call fails, nothing is kept.
    return nullptr;
}

SG_API HDC WINAPI CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const void *devmode) try {
    (void)port;
    (void)devmode;
    // The device name counts only when the driver is null; any other driver name fails, whatever
    // the device says.
    bool display = equalsIgnoreCase(driver, "DISPLAY") ||
                   (!driver && (equalsIgnoreCase(device, "DISPLAY") ||
                                equalsIgnoreCase(device, "\\\\.\\DISPLAY1")));
    if (!display)
        return nullptr;
    return makeDc(true, gScreenDepth.load());
} catch (...) {
    // Out of memory in a container: the call fails, nothing is kept.
    return nullptr;
}

SG_API BOOL WINAPI DeleteDC(HDC hdc) {
    return unregisterObject(hdc, Kind::Dc) ? TRUE : FALSE;
}

SG_API int WINAPI SaveDC(HDC hdc) try {
    DcLock dc(hdc);
    // The result is the new stack size, a level starting at 1, which leaves 0 free to mean
    // failure.
    if (!dc || dc->saved.size() >= kMaxSavedStates)
        return 0;
    dc->saved.push_back(dc->st);          // first: it may throw
    holdBitmap(*dc, dc->st.bitmap.get()); // same DC: always succeeds
    return int(dc->saved.size());
} catch (...) {
    // Out of memory in a container: the call fails, nothing is kept.
    return 0;
}

SG_API BOOL WINAPI RestoreDC(HDC hdc, int level) {
    DcLock dc(hdc);
    if (!dc || level == 0)
        return FALSE;
    // Negative: relative to the newest state (-1 = the last SaveDC);
    // positive: the level SaveDC returned.
    int64_t count = int64_t(dc->saved.size());
    // With three saved states, -1 gives 3 - 1 = 2, the newest, and level 1 gives index 0, the
    // oldest. Level -4 gives -1 and is refused below. The 64-bit type keeps extreme levels from
    // overflowing.
    int64_t index = level < 0 ? count + level : int64_t(level) - 1;
    if (index < 0 || index >= count)
        return FALSE;
    Bitmap *old = dc->st.bitmap.get();
    // The move below overwrites the DC's own reference, which could be the last one, while `old`
    // is still needed.
    Ref<Bitmap> keep = dc->st.bitmap; // dropBitmap below must not outlive it
    dc->st = std::move(dc->saved[size_t(index)]);
    dropBitmap(*dc, old);
    // Starts after the restored state, whose hold passes to the current state along with its
    // bitmap. Restoring level 1 of three drops the holds of indexes 1 and 2.
    for (size_t i = size_t(index) + 1; i < dc->saved.size(); ++i)
        dropBitmap(*dc, dc->saved[i].bitmap.get());
    // Removes the restored entry as well as the newer ones, so a level can be restored only once.
    dc->saved.resize(size_t(index));
    return TRUE;
}

SG_API int WINAPI GetDeviceCaps(HDC hdc, int index) {
    DcLock dc(hdc);
    if (!dc)
        return 0;
    // Memory DCs report the device they are compatible with, as in GDI.
    const int bpp = dc->deviceBpp;
    const bool palette = bpp == 8;
    switch (index) {
    case DRIVERVERSION:
        return 0x4000;
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZSIZE:
        // Millimetres at 25.4 per inch, in integers: 1024 * 254 / 960 gives 270, and the height
        // gives 203.
        return kScreenWidth * 254 / (kLogPixels * 10);
    case VERTSIZE:
        return kScreenHeight * 254 / (kLogPixels * 10);
    case HORZRES:
        return kScreenWidth;
    case VERTRES:
        return kScreenHeight;
    case BITSPIXEL:
        return bpp;
    case PLANES:
        return 1;
    case NUMCOLORS:
        // Depths of 24 and 32 bits report -1, as GDI does for devices with more than 8 bits per
        // pixel.
        return bpp == 1 ? 2 : palette ? 20 : -1;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return kLogPixels;
    case RASTERCAPS:
        return RC_BITBLT | RC_STRETCHBLT | RC_DI_BITMAP | RC_DIBTODEV | (palette ? RC_PALETTE : 0);
    case SIZEPALETTE:
        return palette ? 256 : 0;
    case NUMRESERVED:
        return palette ? 20 : 0;
    case COLORRES:
        return palette ? 18 : bpp == 1 ? 1 : 24;
    default:
        return 0;
    }
}

SG_API COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color) {
    DcLock dc(hdc);
    if (!dc)
        return CLR_INVALID;
    COLORREF previous = dc->st.textColor;
    dc->st.textColor = color;
    return previous;
}

SG_API COLORREF WINAPI GetTextColor(HDC hdc) {
    DcLock dc(hdc);
    return dc ? dc->st.textColor : CLR_INVALID;
}

SG_API COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color) {
    DcLock dc(hdc);
    if (!dc)
        return CLR_INVALID;
    COLORREF previous = dc->st.bkColor;
    dc->st.bkColor = color;
    return previous;
}

SG_API COLORREF WINAPI GetBkColor(HDC hdc) {
    DcLock dc(hdc);
    return dc ? dc->st.bkColor : CLR_INVALID;
}

SG_API int WINAPI SetBkMode(HDC hdc, int mode) {
    DcLock dc(hdc);
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    int previous = dc->st.bkMode;
    dc->st.bkMode = mode;
    return previous;
}

SG_API int WINAPI GetBkMode(HDC hdc) {
    DcLock dc(hdc);
    return dc ? dc->st.bkMode : 0;
}

SG_API BOOL WINAPI SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT previous) {
    DcLock dc(hdc);
    if (!dc)
        return FALSE;
    // The old origin is copied out before it is overwritten; a null `previous` just skips this.
    if (previous)
        *previous = dc->st.brushOrg;
    dc->st.brushOrg = POINT{x, y};
    return TRUE;
}

SG_API BOOL WINAPI GetBrushOrgEx(HDC hdc, LPPOINT out) {
    DcLock dc(hdc);
    if (!dc || !out)
        return FALSE;
    *out = dc->st.brushOrg;
    return TRUE;
}

SG_API int WINAPI SetStretchBltMode(HDC hdc, int mode) {
    DcLock dc(hdc);
    // A range test suffices because the stretch modes are consecutive, 1 to 4; 0 is thus free to
    // signal failure.
    if (!dc || mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    int previous = dc->st.stretchMode;
    dc->st.stretchMode = mode;
    return previous;
}

SG_API int WINAPI GetStretchBltMode(HDC hdc) {
    DcLock dc(hdc);
    return dc ? dc->st.stretchMode : 0;
}

SG_API int WINAPI SetPolyFillMode(HDC hdc, int mode) {
    DcLock dc(hdc);
    if (!dc || (mode != ALTERNATE && mode != WINDING))
        return 0;
    int previous = dc->st.polyFillMode;
    dc->st.polyFillMode = mode;
    return previous;
}

SG_API int WINAPI GetPolyFillMode(HDC hdc) {
    DcLock dc(hdc);
    return dc ? dc->st.polyFillMode : 0;
}

SG_API UINT WINAPI SetTextAlign(HDC hdc, UINT align) {
    DcLock dc(hdc);
    // Fails with GDI_ERROR rather than 0, because 0 is a valid alignment (TA_LEFT | TA_TOP).
    if (!dc)
        return GDI_ERROR;
    UINT previous = dc->st.textAlign;
    dc->st.textAlign = align;
    return previous;
}

SG_API UINT WINAPI GetTextAlign(HDC hdc) {
    DcLock dc(hdc);
    return dc ? dc->st.textAlign : GDI_ERROR;
}
