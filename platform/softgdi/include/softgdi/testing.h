// softgdi's own controls for tests and tools: object accounting, the virtual
// screen, module-load failure and the virtual clock. Not part of the Win32 API.
#pragma once

#include "types.h"

// Kinds counted by sg_live_objects (non-stock objects alive now).
enum sg_kind {
    SG_KIND_DC = 0,
    SG_KIND_BITMAP,
    SG_KIND_BRUSH,
    SG_KIND_PEN,
    SG_KIND_REGION,
    SG_KIND_FONT,
    SG_KIND_PALETTE,
    SG_KIND_GLOBAL,
    SG_KIND_MODULE,
    SG_KIND_COUNT
};

// Live objects of one kind, or of every kind for SG_KIND_COUNT.
SG_API long sg_live_objects(int kind);
// Bytes of glyph images the glyph cache holds over all faces (bounded; a
// face's glyphs go when no font uses it any more).
SG_API size_t sg_glyph_cache_bytes(void);

// Depth of the virtual screen behind CreateDCW(L"DISPLAY"): 1, 8, 24 or 32
// (default 32). Returns FALSE for another depth. Takes effect for DCs and
// bitmaps created afterwards.
SG_API BOOL sg_set_screen_depth(int bitsPerPixel);
SG_API int sg_screen_depth(void);

// Makes LoadLibraryW of the named built-in module fail (fail = TRUE) or work
// again (fail = FALSE). A null name applies to every module.
SG_API void sg_fail_module_load(LPCWSTR name, BOOL fail);
// Makes GetProcAddress of the named export fail (fail = TRUE) in every
// module, or work again (fail = FALSE); the module still loads. A null name
// applies to every export.
SG_API void sg_fail_proc_lookup(LPCSTR name, BOOL fail);

// Virtual clock: while on, QueryPerformanceCounter returns virtual time, which
// advances by `stepTicks` on every read (frequency: 1,000,000 per second), so
// busy waits finish at once in real time. sg_clock_advance moves it by hand.
SG_API void sg_clock_virtual(BOOL on, LONGLONG stepTicks);
SG_API void sg_clock_advance(LONGLONG ticks);
SG_API LONGLONG sg_clock_reads(void);
// The virtual clock's current count, without advancing it or counting a read.
SG_API LONGLONG sg_clock_now(void);

// Observer called after every drawing call that changed pixels of a DC's
// bitmap (blits, fills, shapes, text); one per thread.
typedef void (*sg_paint_observer)(HDC dc, void *user);
SG_API void sg_set_paint_observer(sg_paint_observer observer, void *user);

// Turns softgdi's raster fast paths off (TRUE) so that tests can compare
// them against the generic per-pixel path on the same inputs.
SG_API void sg_use_generic_paths(BOOL on);
