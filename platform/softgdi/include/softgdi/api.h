// The GDI32, USER32, KERNEL32 and MSIMG32 functions softgdi provides, with
// the documented signatures and failure values.
#pragma once

#include "types.h"

// ---- Objects ---------------------------------------------------------------
SG_API HGDIOBJ WINAPI GetStockObject(int i);
// Take the object out of every DC with SelectObject first: by the Win32 contract, deleting a pen
// or brush that is still selected fails. Deleting a pattern brush leaves its bitmap alive, for the
// caller to delete.
SG_API BOOL WINAPI DeleteObject(HGDIOBJ obj);
// Returns the object it displaces, so a caller keeps that handle and selects it back before
// deleting its own. Regions differ: the result is then a complexity code such as SIMPLEREGION, and
// failure is HGDI_ERROR rather than null.
SG_API HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ obj);
SG_API HGDIOBJ WINAPI GetCurrentObject(HDC dc, UINT type);
SG_API DWORD WINAPI GetObjectType(HGDIOBJ obj);
// `size` says which record the caller wants: for a DIB section, sizeof(BITMAP) yields just the
// BITMAP part and sizeof(DIBSECTION) the headers too. With a null `out` the result is the number
// of bytes needed.
SG_API int WINAPI GetObjectW(HANDLE obj, int size, LPVOID out);

// ---- Device contexts -------------------------------------------------------
SG_API HDC WINAPI CreateCompatibleDC(HDC dc);
SG_API HDC WINAPI CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const void *devmode);
SG_API BOOL WINAPI DeleteDC(HDC dc);
SG_API int WINAPI SaveDC(HDC dc);
// A positive `saved` is a level SaveDC returned; a negative one counts back from the newest, so -1
// undoes the last save. The restored level and those above it are dropped: after saves 1, 2 and 3,
// restoring 2 leaves level 1.
SG_API BOOL WINAPI RestoreDC(HDC dc, int saved);
SG_API int WINAPI GetDeviceCaps(HDC dc, int index);
SG_API COLORREF WINAPI SetTextColor(HDC dc, COLORREF color);
SG_API COLORREF WINAPI GetTextColor(HDC dc);
SG_API COLORREF WINAPI SetBkColor(HDC dc, COLORREF color);
SG_API COLORREF WINAPI GetBkColor(HDC dc);
SG_API int WINAPI SetBkMode(HDC dc, int mode);
SG_API int WINAPI GetBkMode(HDC dc);
SG_API BOOL WINAPI SetBrushOrgEx(HDC dc, int x, int y, LPPOINT previous);
SG_API BOOL WINAPI GetBrushOrgEx(HDC dc, LPPOINT out);
SG_API int WINAPI SetStretchBltMode(HDC dc, int mode);
SG_API int WINAPI GetStretchBltMode(HDC dc);
SG_API int WINAPI SetPolyFillMode(HDC dc, int mode);
SG_API int WINAPI GetPolyFillMode(HDC dc);
SG_API UINT WINAPI SetTextAlign(HDC dc, UINT align);
SG_API UINT WINAPI GetTextAlign(HDC dc);
SG_API int WINAPI GetClipBox(HDC dc, LPRECT out);

// ---- Bitmaps ---------------------------------------------------------------
SG_API HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel,
                                   const void *bits);
SG_API HBITMAP WINAPI CreateBitmapIndirect(const BITMAP *bm);
// For a memory DC the format follows the bitmap selected in it. A fresh memory DC holds a 1x1
// monochrome bitmap, so passing one gives a monochrome result; pass the screen DC to get colour.
SG_API HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height);
// A positive biHeight means bottom-up rows, a negative one top-down. Rows are padded to 4 bytes: 5
// pixels at 24 bits take 15 bytes, stored as 16. With a null `section`, `*bits` points into memory
// the bitmap owns, so it dies with the bitmap.
SG_API HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO *info, UINT usage, void **bits,
                                       HANDLE section, DWORD offset);
SG_API HBITMAP WINAPI CreateDIBitmap(HDC dc, const BITMAPINFOHEADER *header, DWORD init,
                                     const void *bits, const BITMAPINFO *info, UINT usage);
SG_API LONG WINAPI GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits);
SG_API LONG WINAPI SetBitmapBits(HBITMAP bitmap, DWORD size, const void *bits);
// A null `bits` asks for the bitmap's format in `info` instead of its pixels, which is how callers
// size the buffer. The bitmap must not be selected in a DC during the call.
SG_API int WINAPI GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits,
                            LPBITMAPINFO info, UINT usage);
SG_API int WINAPI SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void *bits,
                            const BITMAPINFO *info, UINT usage);
SG_API int WINAPI StretchDIBits(HDC dc, int x, int y, int width, int height, int srcX, int srcY,
                                int srcWidth, int srcHeight, const void *bits,
                                const BITMAPINFO *info, UINT usage, DWORD rop);
SG_API int WINAPI SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int srcX,
                                    int srcY, UINT start, UINT lines, const void *bits,
                                    const BITMAPINFO *info, UINT usage);
SG_API UINT WINAPI GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD *colors);
// Acts on the DIB section selected in the DC, so select it first; only depths of 8 bits or fewer
// have a table. Returns the number of entries set, 0 on failure.
SG_API UINT WINAPI SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD *colors);
// Gives CLR_INVALID for a point outside the clip. Compare with that before splitting channels,
// since 0xFFFFFFFF would otherwise read as white.
SG_API COLORREF WINAPI GetPixel(HDC dc, int x, int y);
SG_API COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF color);

// ---- Brushes ---------------------------------------------------------------
SG_API HBRUSH WINAPI CreateSolidBrush(COLORREF color);
SG_API HBRUSH WINAPI CreateHatchBrush(int hatch, COLORREF color);
SG_API HBRUSH WINAPI CreatePatternBrush(HBITMAP bitmap);
SG_API HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH *logbrush);

// ---- Blits -----------------------------------------------------------------
SG_API BOOL WINAPI BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX,
                          int srcY, DWORD rop);
// There is no source DC here, so `rop` must be one that reads no source, such as PATCOPY,
// PATINVERT or DSTINVERT.
SG_API BOOL WINAPI PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
SG_API BOOL WINAPI StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX,
                              int srcY, int srcWidth, int srcHeight, DWORD rop);
// Not GDI: says that this thread's next BitBlt will most likely copy this
// rectangle from `src` to `dest`, so that its rows can be asked of the memory
// system while the blit before it runs. A hint only: it paints nothing,
// checks nothing, never fails, and is dropped by the next small copy
// whatever that copies.
SG_API void WINAPI sg_expect_blit(HDC dest, int x, int y, int width, int height, HDC src, int srcX,
                                  int srcY);
// `updateRegion` and `update` receive the area the scroll uncovered, and either may be null. That
// area is not repainted here; doing so is up to the caller.
SG_API BOOL WINAPI ScrollDC(HDC dc, int dx, int dy, const RECT *scroll, const RECT *clip,
                            HRGN updateRegion, LPRECT update);

// ---- Regions and clipping --------------------------------------------------
SG_API HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom);
SG_API HRGN WINAPI CreateRectRgnIndirect(const RECT *rect);
SG_API HRGN WINAPI CreateEllipticRgn(int left, int top, int right, int bottom);
SG_API HRGN WINAPI CreateEllipticRgnIndirect(const RECT *rect);
SG_API HRGN WINAPI CreatePolygonRgn(const POINT *points, int count, int fillMode);
// `dest` must already be a region; its old contents are replaced, and it may also be one of the
// sources. RGN_COPY reads `src1` alone. Compare the result with ERROR, because NULLREGION is a
// success with an empty outcome.
SG_API int WINAPI CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
SG_API int WINAPI OffsetRgn(HRGN region, int dx, int dy);
SG_API int WINAPI GetRgnBox(HRGN region, LPRECT out);
// Call it with a null `out` to learn the size, then again with a buffer. The header is 32 bytes
// and each RECT 16, so a region of three rectangles needs 32 + 3 * 16 = 80 bytes.
SG_API DWORD WINAPI GetRegionData(HRGN region, DWORD bytes, LPRGNDATA out);
SG_API BOOL WINAPI PtInRegion(HRGN region, int x, int y);
SG_API BOOL WINAPI EqualRgn(HRGN a, HRGN b);
SG_API BOOL WINAPI SetRectRgn(HRGN region, int left, int top, int right, int bottom);
SG_API BOOL WINAPI FillRgn(HDC dc, HRGN region, HBRUSH brush);
SG_API BOOL WINAPI PaintRgn(HDC dc, HRGN region);
SG_API BOOL WINAPI FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height);
// The DC clips to a copy, so the caller still owns `region` and may change or delete it
// afterwards. A null region removes the clip.
SG_API int WINAPI SelectClipRgn(HDC dc, HRGN region);
SG_API int WINAPI ExtSelectClipRgn(HDC dc, HRGN region, int mode);
// Does not use the region complexity codes: 0 means the DC has no clip region, 1 that `out` was
// filled, and -1 an error. `out` must be an existing region.
SG_API int WINAPI GetClipRgn(HDC dc, HRGN out);

// ---- Pens, lines, shapes, paths --------------------------------------------
SG_API HPEN WINAPI CreatePen(int style, int width, COLORREF color);
SG_API HPEN WINAPI CreatePenIndirect(const LOGPEN *logpen);
SG_API BOOL WINAPI MoveToEx(HDC dc, int x, int y, LPPOINT previous);
// Stops short of the end point and then makes it the current position, so chained lines do not
// paint their shared pixel twice.
SG_API BOOL WINAPI LineTo(HDC dc, int x, int y);
SG_API BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom);
SG_API BOOL WINAPI RoundRect(HDC dc, int left, int top, int right, int bottom, int ellipseWidth,
                             int ellipseHeight);
SG_API BOOL WINAPI Ellipse(HDC dc, int left, int top, int right, int bottom);
SG_API BOOL WINAPI Pie(HDC dc, int left, int top, int right, int bottom, int xr1, int yr1, int xr2,
                       int yr2);
SG_API BOOL WINAPI Polygon(HDC dc, const POINT *points, int count);
SG_API BOOL WINAPI Polyline(HDC dc, const POINT *points, int count);
// The order is BeginPath, drawing calls, EndPath, then SelectClipPath or PathToRegion, which use
// the path up. Between the first two brackets, shapes are recorded instead of painted.
SG_API BOOL WINAPI BeginPath(HDC dc);
SG_API BOOL WINAPI EndPath(HDC dc);
SG_API BOOL WINAPI AbortPath(HDC dc);
SG_API BOOL WINAPI CloseFigure(HDC dc);
SG_API BOOL WINAPI SelectClipPath(HDC dc, int mode);
SG_API HRGN WINAPI PathToRegion(HDC dc);

// ---- Palettes --------------------------------------------------------------
SG_API HPALETTE WINAPI CreatePalette(const LOGPALETTE *palette);
SG_API HPALETTE WINAPI SelectPalette(HDC dc, HPALETTE palette, BOOL background);
SG_API UINT WINAPI RealizePalette(HDC dc);
SG_API BOOL WINAPI UnrealizeObject(HGDIOBJ obj);
SG_API COLORREF WINAPI GetNearestColor(HDC dc, COLORREF color);
SG_API UINT WINAPI GetNearestPaletteIndex(HPALETTE palette, COLORREF color);
SG_API UINT WINAPI GetPaletteEntries(HPALETTE palette, UINT start, UINT count,
                                     LPPALETTEENTRY entries);
SG_API UINT WINAPI SetPaletteEntries(HPALETTE palette, UINT start, UINT count,
                                     const PALETTEENTRY *entries);

// ---- Fonts and text ---------------------------------------------------------
SG_API HFONT WINAPI CreateFontIndirectW(const LOGFONTW *logfont);
SG_API HFONT WINAPI CreateFontW(int height, int width, int escapement, int orientation, int weight,
                                DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                                DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                                DWORD pitchAndFamily, LPCWSTR faceName);
SG_API BOOL WINAPI GetTextMetricsW(HDC dc, LPTEXTMETRICW out);
// `count` is in UTF-16 units and a non-null `dx` holds one advance per unit. With ETO_OPAQUE and a
// count of 0 the call just fills `rect` with the background colour.
SG_API BOOL WINAPI ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT *rect, LPCWSTR text,
                               UINT count, const INT *dx);
SG_API BOOL WINAPI TextOutW(HDC dc, int x, int y, LPCWSTR text, int count);
SG_API BOOL WINAPI GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE out);
// A `count` of -1 means the text ends at its null. Returns the text height, 0 on failure; with
// DT_CALCRECT it resizes `rect` and draws nothing.
SG_API int WINAPI DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format);

// ---- MSIMG32 ---------------------------------------------------------------
SG_API BOOL WINAPI AlphaBlend(HDC dest, int x, int y, int width, int height, HDC src, int srcX,
                              int srcY, int srcWidth, int srcHeight, BLENDFUNCTION blend);

// ---- USER32 rectangles -------------------------------------------------------
SG_API BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom);
SG_API BOOL WINAPI SetRectEmpty(LPRECT rect);
SG_API BOOL WINAPI OffsetRect(LPRECT rect, int dx, int dy);
SG_API BOOL WINAPI InflateRect(LPRECT rect, int dx, int dy);
// Rectangles that merely touch do not intersect: columns 0 to 10 and 10 to 20 share none, as right
// edges are exclusive. `out` is then set to zeros and the result is FALSE.
SG_API BOOL WINAPI IntersectRect(LPRECT out, const RECT *a, const RECT *b);
SG_API BOOL WINAPI UnionRect(LPRECT out, const RECT *a, const RECT *b);
SG_API BOOL WINAPI IsRectEmpty(const RECT *rect);
SG_API BOOL WINAPI EqualRect(const RECT *a, const RECT *b);
SG_API BOOL WINAPI PtInRect(const RECT *rect, POINT pt);

// ---- KERNEL32 ----------------------------------------------------------------
SG_API BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER *out);
SG_API BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER *out);
SG_API HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes);
SG_API LPVOID WINAPI GlobalLock(HGLOBAL mem);
SG_API BOOL WINAPI GlobalUnlock(HGLOBAL mem);
// Success is the null return; a failure hands the same handle back.
SG_API HGLOBAL WINAPI GlobalFree(HGLOBAL mem);
SG_API SIZE_T WINAPI GlobalSize(HGLOBAL mem);
// With `outChars` 0 nothing is written and the result is the length needed. A `bytes` of -1
// converts through the terminating null and counts it.
SG_API int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int bytes,
                                      LPWSTR out, int outChars);
SG_API HMODULE WINAPI LoadLibraryW(LPCWSTR name);
SG_API FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name);
SG_API BOOL WINAPI FreeLibrary(HMODULE module);
SG_API DWORD WINAPI GetLastError(void);
// AlphaBlend stores 6 for a missing DC or bitmap and 87 for bad arguments. Its early returns of
// TRUE leave the old value, so read the error only after a failure.
SG_API void WINAPI SetLastError(DWORD error);
