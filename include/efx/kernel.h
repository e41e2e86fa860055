/* efxkernel: the kernel library the effects library stands on.
 *
 * Tracked creation and deletion of device contexts, GDI objects and memory
 * (each recorded with a source label and line, so a test can ask what is
 * still alive and make any creation fail), the per-thread status callback,
 * the narrow-to-wide text conversion, and bitmap records.
 *
 * Written on the Win32 API only: it builds as libefxkernel.so over softgdi
 * and as efxkernel.dll over the system's GDI. Every export uses the Windows
 * standard calling convention and C linkage. */
#ifndef EFX_KERNEL_H
#define EFX_KERNEL_H

#include <platform/win32.h>

#include <stdint.h>

#ifdef __cplusplus
#define EFXK_EXTERN_C extern "C"
#else
#define EFXK_EXTERN_C
#endif

#if defined(_WIN32)
#if defined(EFXK_BUILDING_LIBRARY)
#define EFXK_API EFXK_EXTERN_C __declspec(dllexport)
#else
#define EFXK_API EFXK_EXTERN_C __declspec(dllimport)
#endif
#else
#define EFXK_API EFXK_EXTERN_C __attribute__((visibility("default")))
#endif

/* Status codes of the kernel library's record operations. */
#define EFXK_OK 1
#define EFXK_ERR_RESOURCE (-1)
#define EFXK_ERR_BAD_ARGUMENT (-13)

/* ---- Status callback ----------------------------------------------------
 * One callback and its user data per thread. A transition fetches it once per
 * run and calls it with the percent done; a result other than 1 stops it. */
typedef int(WINAPI *EfxStatusCallback)(int percent, LPARAM userData);

/* Registers `cb` with `userData` for the calling thread; a null `cb` clears
 * both. */
EFXK_API void WINAPI SetStatusCallback(EfxStatusCallback cb, LPARAM userData);
/* The calling thread's callback (null if none); `*userData` receives its user
 * data (0 if none). `userData` may be null. */
EFXK_API EfxStatusCallback WINAPI FetchStatusCallback(LPARAM *userData);

/* ---- Tracked creation and deletion ----------------------------------------
 * Each creation forwards to the graphics system's function of the same role
 * and records the new handle with its kind, `file` (copied, at most 63
 * characters) and `line`. A creation that fails records nothing and returns
 * null. The matching deletion releases the object and forgets it; a handle
 * that is not tracked (never created here, already deleted, or of the wrong
 * kind for that deletion) makes it return FALSE and touch nothing. */
#define EFX_TRACK_DC 1
#define EFX_TRACK_BITMAP 2
#define EFX_TRACK_BRUSH 3
#define EFX_TRACK_PEN 4
#define EFX_TRACK_REGION 5
#define EFX_TRACK_FONT 6
#define EFX_TRACK_PALETTE 7
#define EFX_TRACK_ARRAY 8
#define EFX_TRACK_GLOBAL 9
#define EFX_TRACK_IMAGE 10 /* pixel memory of a bitmap record (CreateImage) */

EFXK_API HDC WINAPI CreateTrackedMemoryDC(HDC dc, int line, LPCWSTR file);
EFXK_API HBITMAP WINAPI CreateTrackedCompatibleBitmap(HDC dc, int width, int height, int line,
                                                      LPCWSTR file);
EFXK_API HBITMAP WINAPI CreateTrackedBitmap(int width, int height, UINT planes, UINT bitsPerPixel,
                                            const void *bits, int line, LPCWSTR file);
EFXK_API HBITMAP WINAPI CreateTrackedBitmapFromHeader(HDC dc, const BITMAPINFOHEADER *header,
                                                      DWORD init, const void *bits,
                                                      const BITMAPINFO *info, UINT usage, int line,
                                                      LPCWSTR file);
/* A DIB section (CreateDIBSection); `*bits` receives its pixel memory. */
EFXK_API HBITMAP WINAPI CreateTrackedDIBSection(HDC dc, const BITMAPINFO *info, UINT usage,
                                                void **bits, int line, LPCWSTR file);
EFXK_API HDC WINAPI CreateTrackedDC(LPCWSTR driver, LPCWSTR device, LPCWSTR port,
                                    const void *devmode, int line, LPCWSTR file);
EFXK_API HBRUSH WINAPI CreateTrackedSolidBrush(COLORREF color, int line, LPCWSTR file);
EFXK_API HBRUSH WINAPI CreateTrackedHatchBrush(int hatch, COLORREF color, int line, LPCWSTR file);
EFXK_API HBRUSH WINAPI CreateTrackedPatternBrush(HBITMAP bitmap, int line, LPCWSTR file);
EFXK_API HBRUSH WINAPI CreateTrackedBrushIndirect(const LOGBRUSH *lb, int line, LPCWSTR file);
EFXK_API HPEN WINAPI CreateTrackedPen(int style, int width, COLORREF color, int line, LPCWSTR file);
EFXK_API HPALETTE WINAPI CreateTrackedPalette(const LOGPALETTE *lp, int line, LPCWSTR file);
EFXK_API HFONT WINAPI CreateTrackedFontIndirect(const LOGFONTW *lf, int line, LPCWSTR file);
EFXK_API HRGN WINAPI CreateTrackedRectRegion(int left, int top, int right, int bottom, int line,
                                             LPCWSTR file);
EFXK_API HRGN WINAPI CreateTrackedEllipticRegion(int left, int top, int right, int bottom, int line,
                                                 LPCWSTR file);
EFXK_API HRGN WINAPI CreateTrackedPolygonRegion(const POINT *points, int count, int fillMode,
                                                int line, LPCWSTR file);

/* Takes over an object made elsewhere, so that the matching tracked deletion
 * releases it (DeleteTrackedDC for EFX_TRACK_DC, DeleteTrackedObject for the
 * GDI kinds). FALSE, and nothing recorded, when `kind` is not one of
 * EFX_TRACK_DC .. EFX_TRACK_PALETTE, the handle is not a live object of that
 * kind, is a stock object, or is already tracked. Not a creation: fault
 * injection does not reach it. */
EFXK_API BOOL WINAPI AdoptTrackedObject(int kind, HGDIOBJ object, int line, LPCWSTR file);

/* DeleteDC of a tracked DC. FALSE if `dc` is not a tracked DC, or if the
 * system refuses the deletion (the DC then stays tracked). */
EFXK_API BOOL WINAPI DeleteTrackedDC(HDC dc, int line, LPCWSTR file);
/* DeleteObject of a tracked bitmap, brush, pen, region, font or palette.
 * FALSE if it is not one, or if the system refuses (Windows refuses an object
 * still selected into a DC): the object then stays tracked, so a leak check
 * reports it. */
EFXK_API BOOL WINAPI DeleteTrackedObject(HGDIOBJ object, int line, LPCWSTR file);

/* Zero-filled memory of count * elementSize bytes (a zero size gives a valid
 * one-byte block). Null when the size exceeds 2^31 - 1 bytes or memory runs
 * out. */
EFXK_API void *WINAPI AllocTrackedArray(UINT count, UINT elementSize, int line, LPCWSTR file);
/* Frees an array of AllocTrackedArray; null or an untracked pointer is
 * ignored. */
EFXK_API void WINAPI FreeTrackedArray(void *array, int line, LPCWSTR file);
/* A movable, zero-filled global block (GlobalAlloc GHND) of size * elementSize
 * bytes, for GlobalLock. Limits as for arrays. */
EFXK_API HGLOBAL WINAPI AllocTrackedGlobal(UINT size, UINT elementSize, int line, LPCWSTR file);
/* GlobalFree of a tracked block; null or an untracked handle is ignored. */
EFXK_API void WINAPI FreeTrackedGlobal(HGLOBAL block, int line, LPCWSTR file);

/* ---- Tracking queries and fault injection (tests, diagnostics) ---------- */
typedef struct EfxTrackedEntry {
    int kind;           /* EFX_TRACK_* */
    const void *handle; /* handle, array pointer, global block, or image pixels */
    int line;
    WCHAR file[64]; /* the creation's source label, zero-terminated */
} EfxTrackedEntry;

/* Tracked objects alive now, over all threads. */
EFXK_API int WINAPI KernelTrackedCount(void);
/* Copies up to `max` entries, oldest first, into `out`; returns the number
 * alive (which may exceed `max`). `out` may be null when `max` is 0. */
EFXK_API int WINAPI KernelTrackedList(EfxTrackedEntry *out, int max);
/* Calling thread only: the n-th tracked creation from now fails as if the
 * system had refused it (1 = the next one); 0 disarms. */
EFXK_API void WINAPI KernelFailNthCreation(int n);
/* Calling thread only: the next creation of `kind` fails. Several kinds may be
 * armed at once; each fires once. An unknown kind is ignored. */
EFXK_API void WINAPI KernelFailNextOfKind(int kind);
/* Disarms every fault of the calling thread. */
EFXK_API void WINAPI KernelClearFaults(void);
/* Tracked creations the calling thread has attempted so far, failed ones
 * included: run an operation once, read the difference, then fail each of
 * them in turn. */
EFXK_API UINT WINAPI KernelCreationCount(void);

/* ---- Narrow-to-wide conversion ------------------------------------------
 * The narrow text is in the system's narrow code page (UTF-8 on Linux, the
 * ANSI code page on Windows). The converted text is a tracked array. */

/* Converts zero-terminated `narrow`; returns the wide text (release it with
 * KernelFreeWide) and stores its length in characters, terminator included,
 * in `*length` (if not null). Null for null or invalid input, or when memory
 * runs out. */
EFXK_API WCHAR *WINAPI KernelConvertToWide(const char *narrow, int *length);
EFXK_API void WINAPI KernelFreeWide(WCHAR *wide);

#ifdef __cplusplus
/* Holds one converted text for as long as the object lives. */
class K_A2W {
  public:
    K_A2W() = default;
    ~K_A2W() { KernelFreeWide(value_); }
    K_A2W(const K_A2W &) = delete;
    K_A2W &operator=(const K_A2W &) = delete;

    /* Converts `narrow`, dropping any earlier result. Returns the length in
     * wide characters with the terminator (at least 1), or 0 on failure (null
     * or invalid text, no memory). */
    int Convert(const char *narrow) {
        KernelFreeWide(value_);
        int length = 0;
        value_ = KernelConvertToWide(narrow, &length);
        return value_ ? length : 0;
    }
    /* The converted text; an empty text before a successful Convert. */
    const WCHAR *Value() const { return value_ ? value_ : kEmpty; }

  private:
    static constexpr WCHAR kEmpty[1] = {0};
    WCHAR *value_ = nullptr;
};
#endif

/* ---- Bitmap records --------------------------------------------------------
 * A 168-byte description of an image, laid out alike on 32- and 64-bit
 * builds. Pixels are stored as in a DIB: rows padded to 4 bytes, 1 and 4 bits
 * per pixel packed from the most significant bit, 24 and 32 bits per pixel in
 * the colour order of `colorOrder`. Coordinates given for a record (pixels,
 * rectangles) count rows in the record's row order. */
#define EFX_IMAGE_RECORD_SIZE 168

#define EFX_IMAGE_ALLOCATED 0x00000001u  /* pixels allocated by CreateImage */
#define EFX_IMAGE_LUT_IN_USE 0x00002000u /* lookupTable maps every channel */

#define EFX_IMAGE_TOP_DOWN 1  /* first stored row is the top row */
#define EFX_IMAGE_BOTTOM_UP 2 /* first stored row is the bottom row */

#define EFX_IMAGE_ORDER_BGR 0 /* 24/32 bpp bytes: blue, green, red (, unused) */
#define EFX_IMAGE_ORDER_RGB 1 /* 24/32 bpp bytes: red, green, blue (, unused) */

#define EFX_IMAGE_MEMORY_CONVENTIONAL 0 /* pixels in the process heap */

/* The pointer fields sit in 8-byte slots so that the offsets do not depend on
 * the pointer size. */
#define EFXK_POINTER_SLOT(type, name)                                                              \
    union {                                                                                        \
        type name;                                                                                 \
        uint64_t name##Slot;                                                                       \
    }

typedef struct EfxImage {
    int32_t recordSize;                     /* 0: EFX_IMAGE_RECORD_SIZE */
    int32_t memoryKind;                     /* 4: EFX_IMAGE_MEMORY_* */
    int32_t colorOrder;                     /* 8: EFX_IMAGE_ORDER_* */
    int32_t width;                          /* 12 */
    int32_t height;                         /* 16 */
    int32_t bitsPerPixel;                   /* 20: 1, 4, 8, 24 or 32 */
    int32_t bytesPerRow;                    /* 24: stored row length, a multiple of 4 */
    int32_t colorCount;                     /* 28: palette entries (2^bpp up to 8 bpp, else 0) */
    uint32_t reserved32;                    /* 32 */
    uint32_t flags;                         /* 36: EFX_IMAGE_ALLOCATED, EFX_IMAGE_LUT_IN_USE */
    int32_t xResolution;                    /* 40: dots per inch */
    int32_t yResolution;                    /* 44 */
    int32_t rowOrder;                       /* 48: EFX_IMAGE_TOP_DOWN or EFX_IMAGE_BOTTOM_UP */
    uint32_t reserved52;                    /* 52 */
    uint64_t dataSize;                      /* 56: bytesPerRow * height */
    EFXK_POINTER_SLOT(BYTE *, pixels);      /* 64: the first stored row */
    EFXK_POINTER_SLOT(RGBQUAD *, palette);  /* 72: colorCount entries, or null */
    BYTE reserved80[72];                    /* 80 */
    EFXK_POINTER_SLOT(BYTE *, lookupTable); /* 152: 256 entries; the caller's */
    uint64_t reserved160;                   /* 160 */
} EfxImage;

#ifdef __cplusplus
static_assert(sizeof(EfxImage) == 168, "bitmap record size");
static_assert(offsetof(EfxImage, width) == 12, "bitmap record layout");
static_assert(offsetof(EfxImage, height) == 16, "bitmap record layout");
static_assert(offsetof(EfxImage, bitsPerPixel) == 20, "bitmap record layout");
static_assert(offsetof(EfxImage, flags) == 36, "bitmap record layout");
static_assert(offsetof(EfxImage, rowOrder) == 48, "bitmap record layout");
static_assert(offsetof(EfxImage, lookupTable) == 152, "bitmap record layout");
#endif

/* Fills `rec` with an empty record (no pixels) of the description; width and
 * height 0 and bitsPerPixel 0 are allowed. EFXK_OK, or -13 for a null record,
 * a record size other than 168, negative sizes, an unsupported depth or a
 * row that would not fit in 2^31 - 1 bytes. */
EFXK_API int WINAPI InitImageRecord(EfxImage *rec, int recordSize, int width, int height,
                                    int bitsPerPixel);
/* Fills `rec` (its previous contents are ignored: free a held image first)
 * with a new zeroed image: width, height > 0; 1, 4, 8, 24 or 32 bits per
 * pixel; `order` EFX_IMAGE_ORDER_*; `rowOrder` EFX_IMAGE_TOP_DOWN or
 * _BOTTOM_UP; `memoryKind` EFX_IMAGE_MEMORY_CONVENTIONAL. Indexed images get a
 * default palette: black and white; the 16 standard VGA colours; a 6x6x6
 * colour cube followed by 40 greys. The pixel memory is tracked
 * (EFX_TRACK_IMAGE) until FreeImage. EFXK_OK; -13 for bad arguments or more
 * than 2^31 - 1 bytes of pixels; -1 when memory runs out (rec is then an empty
 * record). */
EFXK_API int WINAPI CreateImage(EfxImage *rec, int recordSize, int memoryKind, int width,
                                int height, int bitsPerPixel, int order, int rowOrder);
/* Releases the image held by `rec` and leaves an empty record of the same
 * description (the lookup table, which is the caller's, is left alone).
 * EFXK_OK, also for a record that holds no image; -13 for a null record or
 * pixels that this library did not allocate (nothing is freed then). */
EFXK_API int WINAPI FreeImage(EfxImage *rec);
/* EFXK_OK when `rec` holds an image allocated by CreateImage and not yet
 * freed, whose description (size, depth, row length, palette) stays within
 * that allocation; -13 otherwise. The operations that read or write a
 * record's pixels check this first. */
EFXK_API int WINAPI CheckImageRecord(const EfxImage *rec);
/* Sets pixel (x, y), y in the record's row order. For indexed images a plain
 * colour takes the nearest palette entry (first of equals) and
 * PALETTEINDEX(i) takes entry i; for 24/32 bpp the colour is stored as is.
 * EFXK_OK, or -13 for no image, (x, y) outside it, or a palette index out of
 * range or on a 24/32 bpp image. */
EFXK_API int WINAPI SetImagePixel(EfxImage *rec, int x, int y, COLORREF color);
/* Rewrites `rect`, given in the record's row order, in terms of `rowOrder`
 * (rows counted from the top for EFX_IMAGE_TOP_DOWN): with different orders
 * the rows are mirrored about the image's height, top = height - bottom and
 * bottom = height - top. EFXK_OK; -13 for a null record or rectangle, a row
 * order that is neither of the two, or a result outside 32 bits (rect is then
 * unchanged). */
EFXK_API int WINAPI ConvertRectRowOrder(const EfxImage *rec, int rowOrder, RECT *rect);

/* ---- Image DCs --------------------------------------------------------------
 * A device context that paints into the image of a bitmap record, for GDI
 * drawing on a record's pixels.
 *
 * The DC holds a DIB section of the record's depth, colour table and row
 * order. A DIB section cannot be laid over memory that the caller already
 * owns on every system this library runs on, so the record's pixels are
 * copied into the section when the DC is made and copied back into the
 * record when it is released: the record shows what was drawn only after
 * DeleteImageDC, and changes made to the record's pixels while the DC lives
 * are overwritten then. The DC and its section are tracked (a DC and a
 * bitmap, each a creation that fault injection can fail). */

/* A memory DC painting into `rec`'s image (coordinates from the picture's
 * top row), or null when `rec` holds no image (CheckImageRecord) or the DC or
 * its section cannot be made. */
EFXK_API HDC WINAPI CreateImageDC(EfxImage *rec);
/* Copies what was drawn back into the record and releases the DC and its
 * section. EFXK_OK; -13 for a DC not made by CreateImageDC (nothing is
 * touched), or when the record no longer holds the image the DC was made
 * from (freed or redescribed since): the DC is then released without a copy
 * back. */
EFXK_API int WINAPI DeleteImageDC(HDC dc);

/* ---- Quarter turns and mirrors -------------------------------------------
 * Both work on the stored rows of a record: for a top-down record (rows from
 * the top of the picture) a positive quarter turn is counter-clockwise on the
 * screen, so that after RotateImage(rec, 9000, 1, 0) pixel (x, y) of a
 * W x H picture lies at (y, W - 1 - x) of the H x W one; for a bottom-up
 * record the same call turns the picture clockwise on the screen. MirrorImage
 * swaps the left and right of every row, whatever the row order. */

/* Turns the image of `rec` by `angle` hundredths of a degree, a multiple of
 * 9000 (9000 and -27000 a quarter turn as above, -9000 and 27000 the other
 * way, 18000 a half turn, 0 nothing). `flag` 1 fits the record to the turned
 * image (a quarter turn swaps width and height); a quarter turn leaves no
 * uncovered pixel, so `fill` is not used. The turned pixels are a new
 * tracked image (fault injection can fail it) and the old pixels are freed.
 * EFXK_OK; -13 for no image, another angle or another flag (nothing
 * changed); -1 when memory runs out (the record keeps its image). */
EFXK_API int WINAPI RotateImage(EfxImage *rec, int angle, int flag, COLORREF fill);
/* Mirrors the image of `rec` left to right, in place. EFXK_OK; -13 for no
 * image. */
EFXK_API int WINAPI MirrorImage(EfxImage *rec);

/* ---- Palettes ---------------------------------------------------------------
 * Reads of the colours of a record's palette and of a GDI palette, and the
 * nearest-entry search behind palette-index colours. */

/* Copies up to `count` entries of the palette of the indexed image `rec` (1,
 * 4 or 8 bits per pixel), from entry `index` on, into `out`. Returns the
 * number copied (at least 1), or 0 when `rec` holds no image
 * (CheckImageRecord), has more than 8 bits per pixel, `index` lies outside
 * its palette, `count` is not positive or `out` is null. */
EFXK_API int WINAPI GetImagePaletteColors(const EfxImage *rec, int index, int count, RGBQUAD *out);
/* GetPaletteEntries of `palette` from entry `first`: the number of entries
 * copied into `out` (at most `count`); with a null `out`, the number of
 * entries the palette holds. 0 for a null or invalid palette, a negative
 * `first` or `count`, or `first` beyond the last entry. */
EFXK_API int WINAPI GetPaletteColors(HPALETTE palette, int first, int count, PALETTEENTRY *out);
/* The index of the entry of `entries[0 .. count)` nearest to (red, green,
 * blue): the smallest squared distance in RGB, the first of equals. The
 * same search picks the index SetImagePixel stores for a plain colour.
 * EFXK_ERR_BAD_ARGUMENT for null entries or a count below 1. */
EFXK_API int WINAPI FindNearestPaletteIndex(const PALETTEENTRY *entries, int count, int red,
                                            int green, int blue);

/* ---- Image conversions -------------------------------------------------------
 * Both replace a record's image with a new tracked one (the old image is
 * freed only once the new one exists, so a failure leaves the record as it
 * was) and keep its row order, resolution and lookup table. Colours of
 * indexed images are read through their palette. */

/* Converts the image of `rec` to `bitsPerPixel` (only 8 is supported) grey
 * levels: palette entry i is (i, i, i) and each pixel takes the level
 * (299 red + 587 green + 114 blue + 500) / 1000 of its colour. EFXK_OK; -13
 * when `rec` holds no image (CheckImageRecord) or for another depth; -1 when
 * memory runs out. */
EFXK_API int WINAPI ConvertImageToGray(EfxImage *rec, int bitsPerPixel);
/* Fills `target` with a copy of the image of `source` at `bitsPerPixel` (24
 * or 32) bits per pixel, in the colour order of `source` (blue first for an
 * indexed source). `target` may be `source`, whose image is then replaced;
 * otherwise its previous contents are ignored (free a held image first).
 * EFXK_OK; -13 for a null target, a record size other than 168, a source
 * that holds no image or another depth; -1 when memory runs out. */
EFXK_API int WINAPI ChangeImageColorDepth(EfxImage *target, const EfxImage *source, int recordSize,
                                          int bitsPerPixel);

/* ---- Memory -------------------------------------------------------------------
 * The platform headers of Windows define FillMemory as a macro; the kernel
 * library's function of that name takes its place. */
#ifdef FillMemory
#undef FillMemory
#endif
/* Sets `size` bytes from `memory` to the low byte of `value`. A null `memory`
 * is ignored. */
EFXK_API void WINAPI FillMemory(void *memory, int value, DWORD size);

#endif /* EFX_KERNEL_H */
