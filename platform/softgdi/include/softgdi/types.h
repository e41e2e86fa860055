// Win32 base types, records and constants as softgdi exposes them on Linux.
// Written from the documented API: sizes and field orders match the 32-bit
// Windows records (LONG, DWORD and UINT are exactly 32 bits, WCHAR is UTF-16).
#pragma once

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h> /* char16_t for C callers */
#endif

#ifdef __cplusplus
// Keeps exported names unmangled, so that C and C++ callers link to the same symbols.
#define SG_EXTERN_C extern "C"
#else
#define SG_EXTERN_C
#endif

// Default visibility keeps a function exported even when the library is built with hidden
// visibility.
#define SG_API SG_EXTERN_C __attribute__((visibility("default")))

#define WINAPI
#define CALLBACK
#define APIENTRY

typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
// Not `unsigned long`, which is 64 bits on 64-bit Linux and would break the record sizes asserted
// below.
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int32_t INT;
typedef uint32_t UINT;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef char CHAR;
// A distinct type from wchar_t, which is normally 32 bits on Linux, so constant strings are
// written as u"..." literals.
typedef char16_t WCHAR;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef float FLOAT;
typedef void VOID;
typedef void *LPVOID;
typedef const void *LPCVOID;
typedef BYTE *LPBYTE;
typedef DWORD *LPDWORD;
typedef LONG *LPLONG;
typedef INT *LPINT;
typedef WCHAR *LPWSTR;
typedef const WCHAR *LPCWSTR;
typedef CHAR *LPSTR;
typedef const CHAR *LPCSTR;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t SIZE_T;
typedef LONG_PTR LPARAM;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LRESULT;
// Red is in the low byte: 0x00BBGGRR. AlphaBlend works on 0xAARRGGBB rows instead, so colours are
// converted between the two orders and cannot be passed across as they are.
typedef DWORD COLORREF;
typedef COLORREF *LPCOLORREF;

// Gives each handle kind its own struct pointer type, so mixing up an HPEN and an HBRUSH is a
// compile error.
#define SG_DECLARE_HANDLE(name)                                                                    \
    struct name##__ {                                                                              \
        int unused;                                                                                \
    };                                                                                             \
    typedef struct name##__ *name

// Typed handles convert to this implicitly, which lets SelectObject and DeleteObject take them
// all. In C++ the way back needs a cast.
typedef void *HANDLE;
SG_DECLARE_HANDLE(HDC);
SG_DECLARE_HANDLE(HBITMAP);
SG_DECLARE_HANDLE(HBRUSH);
SG_DECLARE_HANDLE(HPEN);
SG_DECLARE_HANDLE(HRGN);
SG_DECLARE_HANDLE(HFONT);
SG_DECLARE_HANDLE(HPALETTE);
SG_DECLARE_HANDLE(HWND);
SG_DECLARE_HANDLE(HINSTANCE);
typedef HANDLE HGDIOBJ;
typedef HANDLE HGLOBAL;
typedef HINSTANCE HMODULE;
typedef INT_PTR(WINAPI *FARPROC)();

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef NULL
#define NULL 0
#endif

// The halves overlay QuadPart only because the low word comes first, which matches little-endian
// machines.
typedef union _LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
} LARGE_INTEGER;

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT, *LPPOINT;
typedef const POINT *LPCPOINT;

typedef struct tagSIZE {
    LONG cx;
    LONG cy;
} SIZE, *LPSIZE;

typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *LPRECT;
typedef const RECT *LPCRECT;

// A region's rectangles, as GetRegionData gives them: the header, then
// nCount rectangles in bands from the top, left to right within a band.
#define RDH_RECTANGLES 1
typedef struct _RGNDATAHEADER {
    DWORD dwSize; // of the header
    DWORD iType;  // RDH_RECTANGLES
    DWORD nCount;
    DWORD nRgnSize; // bytes of the rectangles
    RECT rcBound;
} RGNDATAHEADER, *PRGNDATAHEADER;
// Buffer is the start of a variable-length array of RECTs at offset 32. Allocate by nRgnSize plus
// the header, not by sizeof(RGNDATA).
typedef struct _RGNDATA {
    RGNDATAHEADER rdh;
    char Buffer[1];
} RGNDATA, *PRGNDATA, *LPRGNDATA;

// Blue comes first in memory, the reverse of PALETTEENTRY, so entries must be copied field by
// field between the two.
typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD;

typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    // A pointer, so 8 bytes on a 64-bit build, where alignment makes the record 32 bytes instead
    // of 24. Pass sizeof(BITMAP) to GetObjectW, never a literal.
    LPVOID bmBits;
} BITMAP, *LPBITMAP;

typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    // Zero means the full table for the depth, for example 256 entries at 8 bits.
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER, *LPBITMAPINFOHEADER;

typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    // First element of a longer table; the caller allocates the rest. With BI_BITFIELDS three
    // DWORD channel masks stand here instead, and with DIB_PAL_COLORS 16-bit palette indices.
    RGBQUAD bmiColors[1];
} BITMAPINFO, *LPBITMAPINFO;

typedef struct tagDIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
} DIBSECTION;

typedef struct tagLOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
} LOGBRUSH, *LPLOGBRUSH;

typedef struct tagLOGPEN {
    UINT lopnStyle;
    // Only x is the width; y is ignored.
    POINT lopnWidth;
    COLORREF lopnColor;
} LOGPEN, *LPLOGPEN;

typedef struct tagPALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
} PALETTEENTRY, *LPPALETTEENTRY;

typedef struct tagLOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
} LOGPALETTE, *LPLOGPALETTE;

#define LF_FACESIZE 32
typedef struct tagLOGFONTW {
    // Positive asks for a cell height, negative for a character height without internal leading,
    // and 0 for a default size.
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    // Holds at most 31 units plus the terminating null.
    WCHAR lfFaceName[LF_FACESIZE];
} LOGFONTW, *LPLOGFONTW;

typedef struct tagTEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
} TEXTMETRICW, *LPTEXTMETRICW;

typedef struct _BLENDFUNCTION {
    BYTE BlendOp;
    BYTE BlendFlags;
    // AlphaBlend weights the source by this and the destination by 255 minus it. At 128, source
    // 200 over destination 100 gives (200 * 128 + 100 * 127) / 255, rounded to 150. At 0 without
    // AC_SRC_ALPHA the call returns TRUE and paints nothing.
    BYTE SourceConstantAlpha;
    BYTE AlphaFormat;
} BLENDFUNCTION;

#ifdef __cplusplus
static_assert(sizeof(RECT) == 16, "RECT layout");
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER layout");
// Five LONGs, eight BYTEs and 32 two-byte characters: 20 + 8 + 64 = 92. A wchar_t of 4 bytes would
// fail here.
static_assert(sizeof(LOGFONTW) == 92, "LOGFONTW layout");
static_assert(sizeof(PALETTEENTRY) == 4, "PALETTEENTRY layout");
#endif

// Colour macros.
#define RGB(r, g, b)                                                                               \
    ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define PALETTERGB(r, g, b) (0x02000000 | RGB(r, g, b))
#define PALETTEINDEX(i) ((COLORREF)(0x01000000 | (DWORD)(WORD)(i)))
#define GetRValue(c) ((BYTE)(c))
// The WORD cast drops blue before the shift: for 0x00332211 it leaves 0x2211, which gives 0x22.
#define GetGValue(c) ((BYTE)(((WORD)(c)) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))
#define CLR_INVALID 0xFFFFFFFF
#define HGDI_ERROR ((HANDLE)(LONG_PTR)-1)
#define GDI_ERROR 0xFFFFFFFFL

// Raster operations.
#define SRCCOPY 0x00CC0020
// Bits 16 to 23 are the truth table of the operation, found by applying it to 0xF0 for pattern,
// 0xCC for source and 0xAA for destination. Here 0xCC | 0xAA = 0xEE; PATINVERT is 0xF0 ^ 0xAA =
// 0x5A.
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define SRCERASE 0x00440328
#define NOTSRCCOPY 0x00330008
#define NOTSRCERASE 0x001100A6
#define MERGECOPY 0x00C000CA
#define MERGEPAINT 0x00BB0226
#define PATCOPY 0x00F00021
#define PATPAINT 0x00FB0A09
#define PATINVERT 0x005A0049
#define DSTINVERT 0x00550009
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062

// Object kinds (GetObjectType, GetCurrentObject).
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_MEMDC 10

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
#define DC_BRUSH 18
#define DC_PEN 19

// Brush styles and hatches.
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define BS_DIBPATTERN 5
#define BS_DIBPATTERNPT 6
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

// Pen styles.
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define PS_STYLE_MASK 0x0000000F

// Background modes, stretch modes, fill modes, ROP2.
#define TRANSPARENT 1
#define OPAQUE 2
#define BLACKONWHITE 1
#define WHITEONBLACK 2
// Picks one source pixel per destination pixel. By AlphaBlend's centre rule, (2i + 1) * srcCount /
// (2n), two columns stretched to four are read as 0, 0, 1, 1.
#define COLORONCOLOR 3
// After choosing this mode, Win32 callers must call SetBrushOrgEx, or brushes may be misaligned.
#define HALFTONE 4
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE
#define ALTERNATE 1
#define WINDING 2
#define R2_BLACK 1
#define R2_COPYPEN 13
#define R2_WHITE 16

// Bitmap creation.
#define BI_RGB 0
#define BI_BITFIELDS 3
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1
#define CBM_INIT 0x04

// Device capabilities.
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define RASTERCAPS 38
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
#define DT_RASDISPLAY 1
#define RC_PALETTE 0x0100
#define RC_BITBLT 1
#define RC_STRETCHBLT 0x0800
#define RC_DI_BITMAP 0x0080
#define RC_DIBTODEV 0x0200

// Regions and clipping.
#define ERROR 0
// A success code for an empty area; only ERROR, 0, signals failure.
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

// ScrollDC, ExtTextOut, text alignment, DrawText.
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
// Contains the TA_RIGHT bit, as TA_BASELINE contains TA_BOTTOM. Mask the field and compare whole
// values, since testing `align & TA_RIGHT` also matches centred text.
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
// DT_VCENTER and DT_BOTTOM take effect only together with this.
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_NOCLIP 0x00000100
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800

// Fonts.
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define NONANTIALIASED_QUALITY 3
#define DEFAULT_PITCH 0
#define FF_DONTCARE 0

// Palettes.
#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04

// Alpha blending.
#define AC_SRC_OVER 0x00
// Colours must already be multiplied by their alpha. Half-transparent red is 0x80800000, giving
// red 128 over black at constant alpha 255; 0x80FF0000 would give 255.
#define AC_SRC_ALPHA 0x01

// Global memory.
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

// Code pages.
#define CP_ACP 0
#define CP_UTF8 65001
// Makes MultiByteToWideChar fail on malformed input instead of converting what it can.
#define MB_ERR_INVALID_CHARS 0x00000008
