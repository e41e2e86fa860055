// Stock objects and the object functions every kind shares: DeleteObject,
// SelectObject, GetCurrentObject, GetObjectType, GetObjectW.
#include "core.h"

#include <softgdi/api.h>

#include <cstring>
#include <mutex>

namespace sg {
namespace {

// Builds one table of shared stock objects on first use and serves the calls that work on any kind
// of object through its handle. Each such call turns the handle into an owning reference first,
// then acts by the object's kind. Selection swaps references in the DC's state under that DC's
// lock and hands back the previous object's handle. Bitmaps carry extra bookkeeping (selectedIn,
// selectCount) under one mutex shared by all DCs, which keeps a bitmap in one DC at a time and
// ties selection to deletion. Where both locks are needed, the DC's lock is taken before that
// mutex.
constexpr int kStockCount = DC_PEN + 1;

LOGFONTW stockLogfont(LONG height, LONG width, LONG weight, BYTE charSet, BYTE pitchAndFamily,
                      const char *face) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfWeight = weight;
    lf.lfCharSet = charSet;
    lf.lfPitchAndFamily = pitchAndFamily;
    // Stops one short of the array, so the zeroed last element still ends a name that fills it.
    // Widening char by char suits ASCII names only.
    for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i)
        lf.lfFaceName[i] = WCHAR(face[i]);
    return lf;
}

struct StockTable {
    // Indexed by the GetStockObject constants. These skip 9 (NULL_PEN is 8, OEM_FIXED_FONT is 10),
    // so that entry stays null and users of the table must test for it.
    Object *objects[kStockCount] = {};
    // Kept apart from the array because GetStockObject has no index for a bitmap.
    Bitmap *bitmap = nullptr;
};

Object *stockBrush(UINT style, COLORREF color) {
    auto *b = new Brush;
    b->style = style;
    b->color = color;
    return b;
}

Object *stockPen(UINT style, COLORREF color) {
    auto *p = new Pen;
    p->style = style;
    p->width = 1;
    p->color = color;
    return p;
}

Object *stockFont(const LOGFONTW &lf) {
    auto *f = new Font;
    f->logfont = lf;
    return f;
}

// Pitch and family bytes: FIXED_PITCH = 1, VARIABLE_PITCH = 2, FF_SWISS =
// 0x20, FF_MODERN = 0x30; OEM_CHARSET = 255.
const StockTable &stockTable() {
    // A function-local static: the first caller builds the table while concurrent callers wait.
    // Returning it by value copies only pointers, so the objects registered inside stay where they
    // are.
    static const StockTable table = [] {
        StockTable t;
        t.objects[WHITE_BRUSH] = stockBrush(BS_SOLID, RGB(255, 255, 255));
        t.objects[LTGRAY_BRUSH] = stockBrush(BS_SOLID, RGB(192, 192, 192));
        t.objects[GRAY_BRUSH] = stockBrush(BS_SOLID, RGB(128, 128, 128));
        t.objects[DKGRAY_BRUSH] = stockBrush(BS_SOLID, RGB(64, 64, 64));
        t.objects[BLACK_BRUSH] = stockBrush(BS_SOLID, RGB(0, 0, 0));
        t.objects[NULL_BRUSH] = stockBrush(BS_NULL, 0);
        t.objects[WHITE_PEN] = stockPen(PS_SOLID, RGB(255, 255, 255));
        t.objects[BLACK_PEN] = stockPen(PS_SOLID, RGB(0, 0, 0));
        t.objects[NULL_PEN] = stockPen(PS_NULL, 0);
        t.objects[OEM_FIXED_FONT] =
            stockFont(stockLogfont(12, 8, FW_NORMAL, 255, 0x31, "Terminal"));
        t.objects[ANSI_FIXED_FONT] =
            stockFont(stockLogfont(12, 9, FW_NORMAL, ANSI_CHARSET, 0x31, "Courier"));
        t.objects[ANSI_VAR_FONT] =
            stockFont(stockLogfont(12, 9, FW_NORMAL, ANSI_CHARSET, 0x22, "MS Sans Serif"));
        t.objects[SYSTEM_FONT] =
            stockFont(stockLogfont(16, 7, FW_BOLD, ANSI_CHARSET, 0x22, "System"));
        t.objects[DEVICE_DEFAULT_FONT] =
            stockFont(stockLogfont(16, 7, FW_BOLD, ANSI_CHARSET, 0x22, "System"));
        auto *pal = new Palette;
        pal->entries.assign(defaultPaletteEntries(), defaultPaletteEntries() + kDefaultPaletteSize);
        t.objects[DEFAULT_PALETTE] = pal;
        t.objects[SYSTEM_FIXED_FONT] =
            stockFont(stockLogfont(16, 8, FW_BOLD, ANSI_CHARSET, 0x31, "Fixedsys"));
        // A negative height asks for a character height of 11 rather than a cell height; width 0
        // leaves the width to the font's own proportions.
        t.objects[DEFAULT_GUI_FONT] =
            stockFont(stockLogfont(-11, 0, FW_NORMAL, DEFAULT_CHARSET, 0x22, "MS Shell Dlg"));
        // The DC brush and pen start as white and black; softgdi has no
        // SetDCBrushColor, so they stay so.
        t.objects[DC_BRUSH] = stockBrush(BS_SOLID, RGB(255, 255, 255));
        t.objects[DC_PEN] = stockPen(PS_SOLID, RGB(0, 0, 0));
        for (Object *o : t.objects)
            if (o)
                registerStock(o);
        t.bitmap = makeBitmap(1, 1, 1, false);
        registerStock(t.bitmap);
        return t;
    }();
    return table;
}

// Allocated once and never destroyed, so calls made during process exit still find a valid mutex.
std::mutex &selectionLock() {
    static std::mutex *m = new std::mutex;
    return *m;
}

} // namespace

Object *stockObject(int index) {
    if (index < 0 || index >= kStockCount)
        return nullptr;
    return stockTable().objects[index];
}

Bitmap *stockBitmap() {
    return stockTable().bitmap;
}

// Claims a bitmap for a DC. Each success on a non-stock bitmap adds one to selectCount and must be
// paired with a dropBitmap on the same DC. Null and stock bitmaps succeed uncounted, so a stock
// bitmap can be in several DCs at once.
bool holdBitmap(Dc &dc, Bitmap *bm) {
    if (!bm || bm->stock)
        return true;
    std::lock_guard<std::mutex> guard(selectionLock());
    // A bitmap whose handle is gone (deleted on another thread) cannot be
    // selected any more.
    if ((bm->selectedIn && bm->selectedIn != &dc) || (!bm->selectedIn && !bm->handle.load()))
        return false;
    bm->selectedIn = &dc;
    ++bm->selectCount;
    return true;
}

void dropBitmap(Dc &dc, Bitmap *bm) {
    if (!bm || bm->stock)
        return;
    std::lock_guard<std::mutex> guard(selectionLock());
    // The owner test comes first, so a DC that doesn't hold the bitmap leaves the count alone. The
    // bitmap becomes free for other DCs, and deletable, only when the count reaches 0.
    if (bm->selectedIn == &dc && --bm->selectCount == 0)
        bm->selectedIn = nullptr;
}

} // namespace sg

using namespace sg;

SG_API HGDIOBJ WINAPI GetStockObject(int i) {
    Object *o = stockObject(i);
    return o ? o->handle.load() : nullptr;
}

SG_API BOOL WINAPI DeleteObject(HGDIOBJ h) {
    Ref<Object> o = lookupAny(h);
    if (!o)
        return FALSE;
    // Reports success although the object and its handle stay valid.
    if (o->stock)
        return TRUE;
    if (o->kind == Kind::Dc)
        return FALSE;
    switch (o->kind) {
    case Kind::Bitmap: {
        // A bitmap selected into a DC cannot be deleted.
        std::lock_guard<std::mutex> guard(selectionLock());
        auto *bm = static_cast<Bitmap *>(o.get());
        // Tested under the same lock as the removal below, so no holdBitmap can slip in between:
        // it either claims the bitmap first, and this fails, or finds the handle gone.
        if (bm->selectedIn)
            return FALSE;
        // False if another thread removed the handle first. `o` outlives the guard, so the bitmap
        // is never destroyed while the mutex is held.
        return unregisterObject(h, Kind::Bitmap) ? TRUE : FALSE;
    }
    case Kind::Brush:
    case Kind::Pen:
    case Kind::Region:
    case Kind::Font:
    case Kind::Palette:
        // A selected object keeps living (the DC holds a reference) while its
        // handle goes away now.
        return unregisterObject(h, o->kind) ? TRUE : FALSE;
    default:
        return FALSE;
    }
}

SG_API HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) try {
    // Looked up before the DC is locked, so that it is released after the
    // unlock: the last reference to a DC passed here by mistake may wait for
    // that DC's lock, never while holding another.
    Ref<Object> o = lookupAny(h);
    DcLock dc(hdc);
    if (!dc || !o)
        return nullptr;
    DcState &st = dc->st;
    switch (o->kind) {
    case Kind::Bitmap: {
        auto *bm = static_cast<Bitmap *>(o.get());
        // The new bitmap is claimed before the old one is dropped. Reselecting the current bitmap
        // takes its count from 1 to 2 and back to 1, never through 0.
        if (dc->isDisplay || !holdBitmap(*dc, bm))
            return nullptr;
        // This extra reference keeps the old bitmap alive after the assignment below, for
        // dropBitmap and the handle read.
        Ref<Bitmap> previous = st.bitmap;
        st.bitmap = Ref<Bitmap>(bm);
        dropBitmap(*dc, previous.get());
        return previous ? previous->handle.load() : nullptr;
    }
    case Kind::Brush: {
        // Read before the assignment, which may release the last reference to a brush already
        // deleted. The result is null for such a brush, as its handle is gone.
        HGDIOBJ previous = st.brush ? st.brush->handle.load() : nullptr;
        st.brush = Ref<Brush>(static_cast<Brush *>(o.get()));
        return previous;
    }
    case Kind::Pen: {
        HGDIOBJ previous = st.pen ? st.pen->handle.load() : nullptr;
        st.pen = Ref<Pen>(static_cast<Pen *>(o.get()));
        return previous;
    }
    case Kind::Font: {
        HGDIOBJ previous = st.font ? st.font->handle.load() : nullptr;
        st.font = Ref<Font>(static_cast<Font *>(o.get()));
        return previous;
    }
    case Kind::Region: {
        // Selecting a region sets the clip region; the result is its type.
        int type = SelectClipRgn(hdc, static_cast<HRGN>(h));
        // A success such as SIMPLEREGION comes back as the pointer value 2, which is not a handle
        // to select again later.
        return type == ERROR ? HGDI_ERROR : reinterpret_cast<HGDIOBJ>(intptr_t(type));
    }
    default:
        // Palettes are selected with SelectPalette, as in GDI.
        return nullptr;
    }
} catch (...) {
    // Out of memory in a container: the call fails, nothing is kept.
    return nullptr;
}

SG_API HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type) {
    DcLock dc(hdc);
    if (!dc)
        return nullptr;
    const DcState &st = dc->st;
    const Object *o = nullptr;
    switch (type) {
    case OBJ_PEN:
        o = st.pen.get();
        break;
    case OBJ_BRUSH:
        o = st.brush.get();
        break;
    case OBJ_PAL:
        o = st.palette.get();
        break;
    case OBJ_FONT:
        o = st.font.get();
        break;
    case OBJ_BITMAP:
        o = st.bitmap.get();
        break;
    default:
        return nullptr;
    }
    // Null also when the object is still selected but its handle has been deleted.
    return o ? o->handle.load() : nullptr;
}

SG_API DWORD WINAPI GetObjectType(HGDIOBJ h) {
    Ref<Object> o = lookupAny(h);
    if (!o)
        return 0;
    switch (o->kind) {
    case Kind::Dc:
        return static_cast<Dc *>(o.get())->isDisplay ? OBJ_DC : OBJ_MEMDC;
    case Kind::Bitmap:
        return OBJ_BITMAP;
    case Kind::Brush:
        return OBJ_BRUSH;
    case Kind::Pen:
        return OBJ_PEN;
    case Kind::Region:
        return OBJ_REGION;
    case Kind::Font:
        return OBJ_FONT;
    case Kind::Palette:
        return OBJ_PAL;
    default:
        return 0;
    }
}

SG_API int WINAPI GetObjectW(HANDLE h, int size, LPVOID out) {
    Ref<Object> o = lookupAny(h);
    // A null `out` is a size query and passes with any non-negative size: a palette then answers
    // 2, the size of a WORD. A real buffer of size 0 fails.
    if (!o || size < 0 || (out && size == 0))
        return 0;
    switch (o->kind) {
    case Kind::Bitmap:
    case Kind::Brush:
    case Kind::Pen:
    case Kind::Font:
    case Kind::Palette:
        return o->describe(size, out);
    default:
        return 0;
    }
}
