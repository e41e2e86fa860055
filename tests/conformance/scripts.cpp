// Drawing scripts of the conformance suite, written on the Win32 API: built
// over softgdi on Linux and for Windows (run under Wine), each build paints
// the same cases and writes their pixels to a dump that the comparer reads.
//
// Dump: for every case a line "case GROUP NAME WIDTH HEIGHT\n" followed by
// WIDTH * HEIGHT little-endian 32-bit values: 0x00RRGGBB for direct-colour
// surfaces, the palette index for indexed ones (so a different palette choice
// shows even where two entries hold close colours).
//
// Usage: conformance_dump OUTPUT_FILE
#include <platform/win32.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#ifdef _WIN32
// The literal type has to fit the WCHAR strings of the API in each build: wide literals on
// Windows, 16-bit char16_t literals elsewhere.
#define W(s) L##s
#else
#define W(s) u##s
#endif

namespace {

// Opened by main before the first group runs; dump appends to it and main closes it.
FILE *g_out = nullptr;

// A DIB section selected into its own memory DC. Top-down unless told.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    // The bitmap the DC was created with. It goes back in before the destructor deletes ours, and
    // some DIB transfers select it for the length of a call.
    HGDIOBJ old = nullptr;
    void *bits = nullptr;
    int width = 0, height = 0, bpp = 32;
    // Copy of the bitfields given to the constructor; stays zero for surfaces without them.
    uint32_t masks[3] = {0, 0, 0};
    bool bottomUp = false;

    // bitfields, when given, points to three masks in the order red, green, blue. A surface that
    // cannot be made ends the program with code 2, so the scripts use their canvases without
    // checking.
    Canvas(int w, int h, int bitsPerPixel = 32, bool bottomUpRows = false,
           const uint32_t *bitfields = nullptr)
        : width(w), height(h), bpp(bitsPerPixel), bottomUp(bottomUpRows) {
        // BITMAPINFO itself declares a single colour entry. This layout adds room for the 256
        // entries of an 8-bit table, and the same place holds the three masks of a bitfields
        // surface.
        struct {
            BITMAPINFOHEADER header;
            RGBQUAD colors[256];
        } info;
        std::memset(&info, 0, sizeof(info));
        info.header.biSize = sizeof(BITMAPINFOHEADER);
        info.header.biWidth = w;
        // A negative height asks for top-down rows, a positive one for bottom-up rows.
        info.header.biHeight = bottomUp ? h : -h;
        info.header.biPlanes = 1;
        info.header.biBitCount = WORD(bpp);
        info.header.biCompression = BI_RGB;
        if (bitfields) {
            info.header.biCompression = BI_BITFIELDS;
            std::memcpy(info.colors, bitfields, 3 * sizeof(uint32_t));
            std::memcpy(masks, bitfields, sizeof(masks));
        }
        if (bpp == 1) {
            // Entry 0 is already black from the memset, so a set bit is white and a clear bit
            // black.
            info.colors[1] = RGBQUAD{255, 255, 255, 0};
        } else if (bpp == 4) {
            // The 16 colours of the standard VGA table.
            static const BYTE vga[16][3] = {
                {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
            // RGBQUAD is laid out blue, green, red, hence the reversed order of the columns.
            for (int i = 0; i < 16; ++i)
                info.colors[i] = RGBQUAD{vga[i][2], vga[i][1], vga[i][0], 0};
        } else if (bpp == 8) {
            // A 6x6x6 colour cube, then 40 greys.
            for (int i = 0; i < 216; ++i)
                info.colors[i] =
                    RGBQUAD{BYTE((i % 6) * 51), BYTE((i / 6 % 6) * 51), BYTE((i / 36) * 51), 0};
            // In the cube above, blue is the fastest digit and red the slowest: index 37 has blue
            // 51, green 0, red 51. The greys spread 40 steps evenly with both ends included: index
            // 216 gives 0, 217 gives 6 and 255 gives 255.
            for (int i = 216; i < 256; ++i) {
                const BYTE g = BYTE((i - 216) * 255 / 39);
                info.colors[i] = RGBQUAD{g, g, g, 0};
            }
        }
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS, &bits,
                                  nullptr, 0);
        if (!dc || !bitmap || !bits) {
            std::fprintf(stderr, "conformance: cannot make a %dx%d %d-bpp surface\n", w, h, bpp);
            std::exit(2);
        }
        old = SelectObject(dc, bitmap);
    }
    // The order matters: GDI does not delete a bitmap that is still selected into a DC, so the
    // first bitmap is put back before ours is deleted.
    ~Canvas() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // A copy would own the same handles and release them a second time. groupDepth therefore
    // passes canvases around by unique_ptr.
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;

    // DIB rows are padded to whole 32-bit units. 21 pixels of 24 bits are 504 bits, which gives 16
    // units or 64 bytes; 13 pixels of 4 bits give 8 bytes.
    int stride() const { return ((width * bpp + 31) / 32) * 4; }
    // y counts from the top of the picture in both orientations. In a bottom-up surface row(height
    // - 1) is thus the start of the memory, which the DIB transfers below use as their bits
    // pointer.
    uint8_t *row(int y) const {
        const int r = bottomUp ? height - 1 - y : y;
        return static_cast<uint8_t *>(bits) + size_t(r) * size_t(stride());
    }
    // The pixel as 0x00RRGGBB (direct colour) or its index (indexed).
    uint32_t value(int x, int y) const {
        const uint8_t *p = row(y);
        switch (bpp) {
        case 1:
            // The leftmost pixel is the highest bit of its byte: x = 10 is bit 5 of byte 1.
            return (p[x / 8] >> (7 - x % 8)) & 1;
        case 4:
            // An even x sits in the high half of the byte, an odd x in the low half.
            return (p[x / 2] >> (x % 2 ? 0 : 4)) & 15;
        case 8:
            return p[x];
        case 16: {
            const uint32_t v = uint32_t(p[2 * x]) | uint32_t(p[2 * x + 1]) << 8;
            return v; // raw: the comparison is of the stored bits
        }
        case 24:
            return uint32_t(p[3 * x]) | uint32_t(p[3 * x + 1]) << 8 | uint32_t(p[3 * x + 2]) << 16;
        default: {
            uint32_t v;
            std::memcpy(&v, p + 4 * x, 4);
            // The fourth byte of a 32-bit pixel is not part of the colour, so whatever a drawing
            // call leaves there does not count as a difference.
            return v & 0xFFFFFFu;
        }
        }
    }
    // The inverse of value: stores bits as they are, with no colour conversion or palette search,
    // so test pictures do not depend on the drawing code under test.
    void setRaw(int x, int y, uint32_t v) {
        uint8_t *p = row(y);
        switch (bpp) {
        case 1:
            p[x / 8] = uint8_t((p[x / 8] & ~(0x80 >> (x % 8))) | ((v & 1) << (7 - x % 8)));
            break;
        case 4:
            // The neighbouring pixel in the other half of the byte has to survive. Bits of v above
            // the low four fall out in the cast when the high half is written.
            p[x / 2] = uint8_t(x % 2 ? (p[x / 2] & 0xF0) | (v & 15) : (p[x / 2] & 0x0F) | (v << 4));
            break;
        case 8:
            p[x] = uint8_t(v);
            break;
        case 16:
            p[2 * x] = uint8_t(v);
            p[2 * x + 1] = uint8_t(v >> 8);
            break;
        case 24:
            p[3 * x] = uint8_t(v);
            p[3 * x + 1] = uint8_t(v >> 8);
            p[3 * x + 2] = uint8_t(v >> 16);
            break;
        default:
            // All four bytes are stored, top byte included; groupAlpha keeps its per-pixel alpha
            // there.
            std::memcpy(p + 4 * x, &v, 4);
            break;
        }
    }
    // Unlike setRaw this goes through GDI, so the colour is converted to the format or table of
    // the surface. The brush is deselected before it is deleted.
    void clear(COLORREF color) {
        HBRUSH b = CreateSolidBrush(color);
        HGDIOBJ o = SelectObject(dc, b);
        PatBlt(dc, 0, 0, width, height, PATCOPY);
        SelectObject(dc, o);
        DeleteObject(b);
    }
};

// A coordinate-coded picture: every pixel a different colour.
void fillCoded(Canvas &c, int seed = 0) {
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            // 7 and 11 are odd, so red differs between any two columns and green between any two
            // rows up to 256 of each. A misplaced pixel therefore shows up as a difference. The
            // seed shifts the picture so that source and destination can be told apart.
            const uint32_t r = uint32_t(x * 7 + seed * 13) & 0xFF;
            const uint32_t g = uint32_t(y * 11 + seed * 5) & 0xFF;
            const uint32_t b = uint32_t((x ^ y) * 9 + seed * 29) & 0xFF;
            uint32_t v = r << 16 | g << 8 | b;
            // Indexed surfaces have too few values for a unique one per pixel and get repeating
            // patterns instead: with 8 bits, x = 10, y = 4 and seed 1 give index 63. The 16-bit
            // case mixes the 24-bit value by multiplication and keeps 16 bits of the product.
            if (c.bpp == 8)
                v = uint32_t(x * 5 + y * 3 + seed) & 0xFF;
            else if (c.bpp == 4)
                v = uint32_t(x + y * 3 + seed) & 15;
            else if (c.bpp == 1)
                v = uint32_t((x * 3 + y * 5 + seed) % 7 < 3);
            else if (c.bpp == 16)
                v = (v * 2654435761u >> 8) & 0xFFFF;
            c.setRaw(x, y, v);
        }
}

// Deterministic pseudo-random values for the scripts.
struct Rng {
    // The state must not be 0, because shifts and XORs would then yield 0 for ever. The seeds used
    // below, 11 and 21, start from other values. Being plain 32-bit arithmetic, the sequence is
    // the same in every build.
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed * 2654435761u + 1) {}
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    int range(int lo, int hi) { return lo + int(next() % uint32_t(hi - lo + 1)); }
};

// The reader splits the header at white space and takes at most 199 characters per field, so group
// and name must be free of spaces and not empty.
void dump(const char *group, const std::string &name, const Canvas &c) {
    std::fprintf(g_out, "case %s %s %d %d\n", group, name.c_str(), c.width, c.height);
    std::vector<uint8_t> out(size_t(c.width) * size_t(c.height) * 4);
    size_t k = 0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            // Reading through value makes the dump independent of pixel format and row order:
            // bottom-up surfaces are also written top row first.
            const uint32_t v = c.value(x, y);
            out[k++] = uint8_t(v);
            out[k++] = uint8_t(v >> 8);
            out[k++] = uint8_t(v >> 16);
            out[k++] = uint8_t(v >> 24);
        }
    std::fwrite(out.data(), 1, out.size(), g_out);
}

std::string num(long v) {
    return std::to_string(v);
}

// ---- blit ------------------------------------------------------------------
void groupBlit() {
    // The source has seed 1 and the destinations seed 2, so a pixel that should have been copied
    // but was not, or the reverse, is visible.
    Canvas src(40, 32);
    fillCoded(src, 1);
    // Besides plain copies these run over the left and top edge of the destination, over its right
    // and bottom edge, start left of and above the source, and run out of it: from (35, 28) the 40
    // x 32 source has only 5 x 4 pixels left for the 10 x 10 asked for.
    struct {
        int x, y, w, h, sx, sy;
    } cases[] = {{0, 0, 40, 32, 0, 0},   {5, 3, 20, 10, 7, 9},    {-4, -6, 30, 30, 0, 0},
                 {20, 20, 40, 40, 0, 0}, {2, 2, 30, 20, -5, -3},  {0, 0, 10, 10, 35, 28},
                 {10, 5, 12, 12, 3, 3},  {30, 25, 20, 20, 30, 25}};
    int i = 0;
    for (auto &q : cases) {
        // A fresh canvas per case, so that no case inherits an error from the one before it.
        Canvas d(40, 32);
        fillCoded(d, 2);
        BitBlt(d.dc, q.x, q.y, q.w, q.h, src.dc, q.sx, q.sy, SRCCOPY);
        dump("blit", "copy" + num(i++), d);
    }
    // Overlapping blits inside one surface, every direction.
    const int moves[][2] = {{3, 0}, {-3, 0}, {0, 4}, {0, -4}, {5, 5}, {-5, -5}, {6, -2}};
    i = 0;
    for (auto &m : moves) {
        Canvas d(40, 32);
        fillCoded(d, 3);
        // Source and destination are the same memory. For the move {3, 0} the columns 4 to 31 go
        // to 7 to 34; copied left to right without care, pixels would be overwritten before they
        // are read.
        BitBlt(d.dc, 4 + m[0], 4 + m[1], 28, 20, d.dc, 4, 4, SRCCOPY);
        dump("blit", "self" + num(i++), d);
    }
    // Through a clip region.
    Canvas d(40, 32);
    fillCoded(d, 4);
    HRGN clip = CreateEllipticRgn(4, 2, 36, 30);
    // The DC works with its own copy of the region, and passing null afterwards removes the
    // clipping again.
    SelectClipRgn(d.dc, clip);
    BitBlt(d.dc, 0, 0, 40, 32, src.dc, 0, 0, SRCCOPY);
    SelectClipRgn(d.dc, nullptr);
    DeleteObject(clip);
    dump("blit", "clipped", d);
}

// ---- rop3 ------------------------------------------------------------------
HBITMAP patternBitmap() {
    // Makes a device-dependent copy of a coded 8 x 8 picture. The caller owns the returned bitmap
    // and deletes it.
    Canvas p(8, 8);
    fillCoded(p, 7);
    // With no initial bits the contents are undefined until the BitBlt below covers all 64 pixels.
    HBITMAP copy = CreateBitmap(8, 8, 1, 32, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ o = SelectObject(dc, copy);
    BitBlt(dc, 0, 0, 8, 8, p.dc, 0, 0, SRCCOPY);
    // The bitmap has to leave the temporary DC before that DC is deleted and the handle handed
    // out.
    SelectObject(dc, o);
    DeleteDC(dc);
    return copy;
}

void groupRop3() {
    // Source, pattern and destination carry seeds 5, 7 and 6, so each of the three operands
    // contributes different bits and a mixed-up operand changes the result.
    Canvas src(20, 20);
    fillCoded(src, 5);
    HBITMAP pat = patternBitmap();
    HBRUSH brush = CreatePatternBrush(pat);
    // Covers the whole range, including codes that ignore some operands: 204 is a plain source
    // copy, 240 a plain pattern copy, 0 black and 255 white. The case name is the code in decimal.
    for (int code = 0; code < 256; ++code) {
        // The ROP3 codes' full values carry the operation in the high word.
        const DWORD rop = DWORD(code) << 16;
        Canvas d(20, 20);
        fillCoded(d, 6);
        HGDIOBJ o = SelectObject(d.dc, brush);
        BitBlt(d.dc, 0, 0, 20, 20, src.dc, 0, 0, rop);
        SelectObject(d.dc, o);
        dump("rop3", num(code), d);
    }
    // Blits away from the surface's corner: the pattern stays aligned with
    // the destination surface (see the recorded levels for the reference's
    // placement with ROPs that read pattern and source).
    const DWORD shifted[] = {MERGECOPY, 0x00B8074A, 0x00E20746, 0x00FC008A, PATCOPY, SRCCOPY};
    for (DWORD rop : shifted) {
        Canvas d(20, 20);
        fillCoded(d, 6);
        HGDIOBJ o = SelectObject(d.dc, brush);
        // The source point (0, 1) differs from the destination point (1, 2), so a pattern that
        // wrongly followed the source position would be shifted. The 18 x 17 block stays inside
        // both 20 x 20 surfaces.
        BitBlt(d.dc, 1, 2, 18, 17, src.dc, 0, 1, rop);
        SelectObject(d.dc, o);
        dump("rop3_offset_source", num(long(rop >> 16)), d);
    }
    // A non-zero brush origin with ROPs reading the pattern only.
    const DWORD patOnly[] = {PATCOPY, PATINVERT, 0x00A000C9 /* PDa */, 0x005A0049};
    for (DWORD rop : patOnly) {
        Canvas d(20, 20);
        fillCoded(d, 6);
        // The origin is set before the brush is selected, since GDI applies it to the next brush
        // selected. With (3, 5) the pattern's first pixel falls on (3, 5), so the blit's corner
        // (1, 2) takes pattern pixel (6, 5).
        SetBrushOrgEx(d.dc, 3, 5, nullptr);
        HGDIOBJ o = SelectObject(d.dc, brush);
        BitBlt(d.dc, 1, 2, 18, 17, src.dc, 1, 2, rop);
        SelectObject(d.dc, o);
        dump("rop3_origin", num(long(rop >> 16)), d);
    }
    // ... and ROPs reading pattern and source (where Wine places the pattern
    // differently: see the recorded levels).
    const DWORD both[] = {MERGECOPY, 0x00B8074A, 0x00E20746, 0x00960000 >> 0};
    for (DWORD rop : both) {
        Canvas d(20, 20);
        fillCoded(d, 6);
        SetBrushOrgEx(d.dc, 3, 5, nullptr);
        HGDIOBJ o = SelectObject(d.dc, brush);
        BitBlt(d.dc, 1, 2, 18, 17, src.dc, 1, 2, rop);
        SelectObject(d.dc, o);
        dump("rop3_origin_source", num(long(rop >> 16)), d);
    }
    DeleteObject(brush);
    DeleteObject(pat);
}

// ---- brush -----------------------------------------------------------------
void groupBrush() {
    // The second fill overlaps the first in columns 10 to 18 and rows 10 to 17. There the colour
    // is XORed with itself and becomes black; elsewhere the inversion works on the coded
    // background.
    const COLORREF colors[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(12, 200, 99),
                               RGB(255, 0, 128)};
    int i = 0;
    for (COLORREF c : colors) {
        Canvas d(24, 24);
        fillCoded(d, 1);
        HBRUSH b = CreateSolidBrush(c);
        HGDIOBJ o = SelectObject(d.dc, b);
        PatBlt(d.dc, 2, 3, 17, 15, PATCOPY);
        PatBlt(d.dc, 10, 10, 12, 12, PATINVERT);
        SelectObject(d.dc, o);
        DeleteObject(b);
        dump("brush", "solid" + num(i++), d);
    }
    HBITMAP pat = patternBitmap();
    HBRUSH b = CreatePatternBrush(pat);
    // Includes a negative origin, where the remainder by 8 has to be taken so that it does not go
    // negative.
    const int origins[][2] = {{0, 0}, {3, 5}, {7, 1}, {-2, -3}};
    i = 0;
    for (auto &org : origins) {
        Canvas d(24, 24);
        fillCoded(d, 1);
        SetBrushOrgEx(d.dc, org[0], org[1], nullptr);
        HGDIOBJ o = SelectObject(d.dc, b);
        PatBlt(d.dc, 1, 2, 21, 19, PATCOPY);
        SelectObject(d.dc, o);
        dump("brush", "pattern" + num(i++), d);
    }
    // A monochrome pattern brush takes the text and background colours.
    const BYTE monoBits[16] = {0xF0, 0, 0xCC, 0, 0xAA, 0, 0x0F, 0,
                               0x33, 0, 0x55, 0, 0x81, 0, 0x7E, 0};
    // CreateBitmap expects rows padded to 16 bits, so just the first byte of each pair carries the
    // pattern. Clear bits take the text colour and set bits the background colour: the row 0xF0
    // paints four blue pixels, then four red ones.
    HBITMAP mono = CreateBitmap(8, 8, 1, 1, monoBits);
    HBRUSH mb = CreatePatternBrush(mono);
    Canvas d(24, 24);
    fillCoded(d, 1);
    SetTextColor(d.dc, RGB(200, 10, 10));
    SetBkColor(d.dc, RGB(10, 10, 200));
    HGDIOBJ o = SelectObject(d.dc, mb);
    PatBlt(d.dc, 0, 0, 24, 24, PATCOPY);
    SelectObject(d.dc, o);
    dump("brush", "mono", d);
    DeleteObject(mb);
    DeleteObject(mono);
    DeleteObject(b);
    DeleteObject(pat);
}

// ---- hatch -----------------------------------------------------------------
void groupHatch() {
    // Six hatch styles, two background modes and two origins make 24 cases, named by style, mode
    // letter and origin: "5t1" is the diagonal cross, transparent, with the origin moved.
    for (int style = HS_HORIZONTAL; style <= HS_DIAGCROSS; ++style)
        for (int mode = 0; mode < 2; ++mode)
            for (int org = 0; org < 2; ++org) {
                Canvas d(24, 24);
                d.clear(RGB(255, 255, 255));
                HBRUSH b = CreateHatchBrush(style, RGB(200, 0, 0));
                // In OPAQUE mode the space between the hatch lines is filled with the background
                // colour, blue here; in TRANSPARENT mode the white of the canvas stays.
                SetBkMode(d.dc, mode ? TRANSPARENT : OPAQUE);
                SetBkColor(d.dc, RGB(0, 0, 220));
                if (org)
                    SetBrushOrgEx(d.dc, 3, 2, nullptr);
                RECT r{1, 2, 23, 21};
                // FillRgn is handed the brush directly; it is also selected here, after the origin
                // was set, and deselected again before it is deleted.
                HGDIOBJ o = SelectObject(d.dc, b);
                HRGN rgn = CreateRectRgnIndirect(&r);
                FillRgn(d.dc, rgn, b);
                DeleteObject(rgn);
                SelectObject(d.dc, o);
                DeleteObject(b);
                dump("hatch", num(style) + (mode ? "t" : "o") + num(org), d);
            }
}

// ---- mono conversions ------------------------------------------------------
// A monochrome device-dependent bitmap in its own DC, dumped through
// GetBitmapBits (rows of whole 16-bit words).
struct MonoDdb {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    int width, height;
    MonoDdb(int w, int h, int seed) : width(w), height(h) {
        // Rows are padded to 16 bits here, not to 32 as in a DIB: 24 pixels need 3 bytes and take
        // 4.
        const int stride = (w + 15) / 16 * 2;
        std::vector<BYTE> bits(size_t(stride) * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((x * 3 + y * 5 + seed) % 7 < 3)
                    bits[size_t(y * stride + x / 8)] |= BYTE(0x80 >> (x % 8));
        // The bits follow the same formula as fillCoded uses for 1-bit canvases, so 3 of every 7
        // neighbouring pixels in a row are set.
        bitmap = CreateBitmap(w, h, 1, 1, bits.data());
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
    }
    ~MonoDdb() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // Such a bitmap has no memory to look into, so its bits are fetched and unpacked into a 32-bit
    // canvas as the plain values 0 and 1. The comparer then sees them like palette indices.
    void dumpAs(const char *group, const std::string &name) {
        const int stride = (width + 15) / 16 * 2;
        std::vector<BYTE> bits(size_t(stride) * size_t(height));
        GetBitmapBits(bitmap, LONG(bits.size()), bits.data());
        Canvas c(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                c.setRaw(x, y, (bits[size_t(y * stride + x / 8)] >> (7 - x % 8)) & 1);
        dump(group, name, c);
    }
};

void groupMono() {
    // In the first loop clear bits of the source take the destination's text colour, set bits its
    // background colour. The text colour changes per case while the background colour stays fixed.
    MonoDdb mono(24, 20, 3);
    const COLORREF fg[] = {RGB(0, 0, 0), RGB(255, 0, 0), RGB(10, 20, 30)};
    int i = 0;
    for (COLORREF c : fg) {
        Canvas d(24, 20);
        fillCoded(d, 1);
        SetTextColor(d.dc, c);
        SetBkColor(d.dc, RGB(240, 250, 130));
        BitBlt(d.dc, 0, 0, 24, 20, mono.dc, 0, 0, SRCCOPY);
        dump("mono", "to32_" + num(i++), d);
    }
    // Colour to monochrome: the source's background colour becomes 1, every
    // other colour 0.
    Canvas src(24, 20);
    fillCoded(src, 2);
    for (int k = 0; k < 3; ++k) {
        MonoDdb d(24, 20, 0);
        SetBkColor(src.dc, src.value(k * 5, k * 3));
        BitBlt(d.dc, 0, 0, 24, 20, src.dc, 0, 0, SRCCOPY);
        d.dumpAs("mono", "from32_" + num(k));
    }
}

// ---- stretch ---------------------------------------------------------------
struct StretchCase {
    // Destination box, then source box. A negative width or height mirrors: x = 39 with w = -40
    // starts at the right and runs left to column 0.
    int x, y, w, h, sx, sy, sw, sh;
};
// groupDepth picks entries 0, 3 and 6 by position and the case names are positions too, so
// inserting or reordering entries changes what those cases mean. New entries belong at the end.
const StretchCase kStretch[] = {
    {0, 0, 20, 16, 0, 0, 60, 48},     // shrink by 3
    {0, 0, 17, 13, 0, 0, 60, 48},     // shrink, uneven
    {2, 1, 23, 31, 5, 3, 50, 40},     // shrink one way, enlarge the other
    {0, 0, 60, 48, 0, 0, 23, 17},     // enlarge, uneven
    {0, 0, 64, 48, 4, 4, 16, 12},     // enlarge by 4
    {0, 0, 40, 30, 0, 0, 59, 47},     // slight shrink
    {39, 0, -40, 30, 0, 0, 60, 48},   // mirrored horizontally
    {0, 29, 40, -30, 0, 0, 60, 48},   // mirrored vertically
    {0, 0, 40, 30, 59, 47, -60, -48}, // source mirrored both ways
    {-10, -7, 50, 40, 0, 0, 33, 29},  // clipped by the destination
    {0, 0, 30, 25, -10, -6, 50, 40},  // partly outside the source
    {5, 5, 31, 27, 3, 2, 57, 44},
};

void groupStretch(int mode, const char *group, bool monoSource) {
    // The source is 60 x 48, the extent the table was written for. A monochrome one has a black
    // and white table, so combining dropped pixels by AND or OR is directly visible.
    Canvas src(60, 48, monoSource ? 1 : 32);
    fillCoded(src, 8);
    int i = 0;
    for (const StretchCase &q : kStretch) {
        Canvas d(64, 48);
        // A colour of its own marks the pixels the stretch leaves alone, such as those outside a
        // clipped or small destination box.
        d.clear(RGB(90, 160, 30));
        SetStretchBltMode(d.dc, mode);
        // Windows asks for the brush origin to be set after HALFTONE is chosen, because that mode
        // dithers with a brush; for the other modes the call changes nothing.
        SetBrushOrgEx(d.dc, 0, 0, nullptr);
        StretchBlt(d.dc, q.x, q.y, q.w, q.h, src.dc, q.sx, q.sy, q.sw, q.sh, SRCCOPY);
        dump(group, num(i++), d);
    }
}

void groupStretchAll() {
    // When shrinking, COLORONCOLOR drops the surplus rows and columns, BLACKONWHITE combines them
    // by AND, which keeps dark pixels, and WHITEONBLACK by OR, which keeps light ones.
    groupStretch(COLORONCOLOR, "stretch_coloroncolor", false);
    groupStretch(BLACKONWHITE, "stretch_blackonwhite", false);
    groupStretch(WHITEONBLACK, "stretch_whiteonblack", false);
    groupStretch(BLACKONWHITE, "stretch_blackonwhite_mono", true);
    groupStretch(WHITEONBLACK, "stretch_whiteonblack_mono", true);
    groupStretch(HALFTONE, "stretch_halftone", false);
}

// ---- palette ---------------------------------------------------------------
void groupPalette() {
    // Every 32-bit colour of a spread into the 8-bit cube-and-grey table.
    Canvas src(16, 16);
    // One generator feeds both the random picture and the brush colours at the end of this
    // function, so an extra draw in between would change the later case.
    Rng rng(11);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            src.setRaw(x, y, rng.next() & 0xFFFFFF);
    Canvas d(16, 16, 8);
    BitBlt(d.dc, 0, 0, 16, 16, src.dc, 0, 0, SRCCOPY);
    dump("palette", "to8_random", d);
    // Red rises with x and green with y in steps of 17 up to 255, blue is x * y and reaches 225.
    // Neighbouring colours are close, which tests where the nearest-entry search switches from one
    // table entry to the next.
    Canvas grad(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            grad.setRaw(x, y, uint32_t(x * 17) << 16 | uint32_t(y * 17) << 8 | uint32_t(x * y));
    Canvas d2(16, 16, 8);
    BitBlt(d2.dc, 0, 0, 16, 16, grad.dc, 0, 0, SRCCOPY);
    dump("palette", "to8_gradient", d2);
    // 8 bits to 32.
    Canvas s8(16, 16, 8);
    fillCoded(s8, 1);
    Canvas d3(16, 16);
    BitBlt(d3.dc, 0, 0, 16, 16, s8.dc, 0, 0, SRCCOPY);
    dump("palette", "from8", d3);
    // Solid brushes on an 8-bit surface.
    Canvas d4(16, 16, 8);
    // One brush per column, each a full 16 rows high, so the whole surface is painted and each
    // column shows the index chosen for one colour.
    for (int k = 0; k < 16; ++k) {
        HBRUSH b = CreateSolidBrush(rng.next() & 0xFFFFFF);
        HGDIOBJ o = SelectObject(d4.dc, b);
        PatBlt(d4.dc, k, 0, 1, 16, PATCOPY);
        SelectObject(d4.dc, o);
        DeleteObject(b);
    }
    dump("palette", "brush8", d4);
}

// ---- regions ---------------------------------------------------------------
void fillRegion(const char *group, const std::string &name, HRGN rgn, int w, int h) {
    // Takes over the region: callers pass a newly created one, and it is deleted here after the
    // fill.
    Canvas d(w, h);
    d.clear(RGB(255, 255, 255));
    HBRUSH b = CreateSolidBrush(RGB(0, 0, 0));
    FillRgn(d.dc, rgn, b);
    DeleteObject(b);
    DeleteObject(rgn);
    dump(group, name, d);
}

void groupRegions() {
    // Right and bottom edges are exclusive, so the first covers 18 x 14 pixels. The third reaches
    // beyond the canvas on three sides, and the last has no width and must paint nothing.
    const RECT rects[] = {{2, 3, 20, 17}, {0, 0, 40, 40}, {-5, 4, 10, 50}, {10, 10, 10, 20}};
    int i = 0;
    for (const RECT &r : rects)
        fillRegion("region_rect", num(i++), CreateRectRgnIndirect(&r), 40, 40);
    HRGN a = CreateRectRgn(2, 2, 30, 30), b = CreateRectRgn(15, 10, 38, 36);
    const int modes[] = {RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF};
    for (int m : modes) {
        // CombineRgn writes into a region that already exists, so an empty one is made first. a
        // and b are only read and serve all four modes.
        HRGN c = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(c, a, b, m);
        fillRegion("region_combine", num(m), c, 40, 40);
    }
    DeleteObject(a);
    DeleteObject(b);
    // Besides ordinary sizes there are boxes of one and two pixels, very flat and very narrow
    // ones, and a last box whose left edge lies right of its right edge.
    const RECT ellipses[] = {{2, 2, 38, 38}, {0, 0, 7, 5},   {3, 5, 36, 20},   {1, 1, 4, 4},
                             {5, 2, 12, 38}, {0, 0, 40, 39}, {10, 10, 13, 30}, {2, 4, 33, 9},
                             {4, 4, 5, 5},   {4, 4, 6, 6},   {3, 2, 5, 11},    {20, 1, 1, 9}};
    i = 0;
    for (const RECT &r : ellipses)
        fillRegion("region_ellipse", num(i++), CreateEllipticRgnIndirect(&r), 40, 40);
    // Most of this ellipse lies outside the canvas: its box starts at x = -100 and ends at x =
    // 150, of which columns 0 to 63 are seen.
    fillRegion("region_ellipse", "large", CreateEllipticRgn(-100, 5, 150, 120), 64, 64);
    // Neighbouring ellipses as a transition grows them: the union must have
    // no hole where they meet.
    const POINT star[] = {{20, 1},  {25, 15}, {39, 15}, {28, 24}, {32, 38},
                          {20, 29}, {8, 38},  {12, 24}, {1, 15},  {15, 15}};
    const POINT tri[] = {{3, 3}, {36, 10}, {12, 37}};
    // The outline crosses itself, leaving two triangles that meet in the middle, one at the left
    // and one at the right.
    const POINT bow[] = {{2, 2}, {37, 37}, {37, 2}, {2, 37}};
    fillRegion("region_polygon", "star_alt", CreatePolygonRgn(star, 10, ALTERNATE), 40, 40);
    fillRegion("region_polygon", "star_wind", CreatePolygonRgn(star, 10, WINDING), 40, 40);
    fillRegion("region_polygon", "tri", CreatePolygonRgn(tri, 3, ALTERNATE), 40, 40);
    fillRegion("region_polygon", "bow", CreatePolygonRgn(bow, 4, ALTERNATE), 40, 40);
    // Frames of regions.
    Canvas d(40, 40);
    d.clear(RGB(255, 255, 255));
    HRGN e = CreateEllipticRgn(3, 3, 37, 30);
    HBRUSH br = CreateSolidBrush(RGB(0, 0, 255));
    // Upright parts of the frame are 2 pixels thick and level parts 3, so swapped arguments would
    // show.
    FrameRgn(d.dc, e, br, 2, 3);
    DeleteObject(br);
    DeleteObject(e);
    dump("region_frame", "ellipse", d);
}

// ---- lines and pens --------------------------------------------------------
void groupLines() {
    const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};
    const char *names[] = {"solid", "dash", "dot", "dashdot", "dashdotdot"};
    for (int s = 0; s < 5; ++s) {
        Canvas d(48, 48);
        d.clear(RGB(255, 255, 255));
        HPEN p = CreatePen(styles[s], 1, RGB(0, 0, 0));
        HGDIOBJ o = SelectObject(d.dc, p);
        // A new DC starts in OPAQUE background mode, so the gaps of the dashed styles are painted
        // in this green.
        SetBkColor(d.dc, RGB(0, 200, 0));
        for (int k = 0; k < 8; ++k) {
            MoveToEx(d.dc, 24, 24, nullptr);
            // The eight rays run from the centre along both axes, the diagonals and one uneven
            // slope, (47, 5). LineTo leaves out its end point, and each ray starts with a new
            // MoveToEx, so the position left by the one before has no effect.
            const int ex[] = {47, 47, 24, 0, 0, 0, 24, 47}, ey[] = {24, 47, 47, 47, 24, 0, 0, 5};
            LineTo(d.dc, ex[k], ey[k]);
        }
        SelectObject(d.dc, o);
        DeleteObject(p);
        dump("pen_thin", names[s], d);
    }
    const int widths[] = {2, 3, 6};
    for (int w : widths) {
        Canvas d(48, 48);
        d.clear(RGB(255, 255, 255));
        HPEN p = CreatePen(PS_SOLID, w, RGB(0, 0, 0));
        HGDIOBJ o = SelectObject(d.dc, p);
        // Two connected segments test the corner of a wide pen, and a separate level line tests
        // its plain width and ends.
        MoveToEx(d.dc, 5, 5, nullptr);
        LineTo(d.dc, 40, 12);
        LineTo(d.dc, 20, 42);
        MoveToEx(d.dc, 8, 30, nullptr);
        LineTo(d.dc, 40, 30);
        SelectObject(d.dc, o);
        DeleteObject(p);
        dump("pen_wide", "lines" + num(w), d);
    }
    // The first point is repeated as the eleventh because Polyline does not close a figure.
    const POINT star[] = {{24, 2},  {30, 18}, {46, 18}, {33, 28}, {38, 45}, {24, 35},
                          {10, 45}, {15, 28}, {2, 18},  {18, 18}, {24, 2}};
    for (int w : {1, 3}) {
        Canvas d(48, 48);
        d.clear(RGB(255, 255, 255));
        HPEN p = CreatePen(PS_SOLID, w, RGB(0, 0, 128));
        HGDIOBJ o = SelectObject(d.dc, p);
        Polyline(d.dc, star, 11);
        SelectObject(d.dc, o);
        DeleteObject(p);
        // The group depends on the width, so that thin and wide pens are held to separate levels.
        dump(w == 1 ? "pen_thin" : "pen_wide", "star" + num(w), d);
    }
}

// ---- shapes ----------------------------------------------------------------
void groupShapes() {
    // Width 0 stands for a pen of one pixel, so 0 and 1 should look alike; both go into the thin
    // group.
    for (int w : {0, 1, 3, 6}) {
        for (int shape = 0; shape < 5; ++shape) {
            Canvas d(48, 48);
            d.clear(RGB(255, 255, 255));
            HPEN p = CreatePen(PS_SOLID, w, RGB(0, 0, 0));
            HBRUSH b = CreateSolidBrush(RGB(0, 160, 255));
            HGDIOBJ op = SelectObject(d.dc, p), ob = SelectObject(d.dc, b);
            const POINT poly[] = {{5, 5}, {42, 9}, {30, 43}, {8, 30}};
            switch (shape) {
            case 0:
                Rectangle(d.dc, 4, 5, 40, 37);
                break;
            case 1:
                Ellipse(d.dc, 4, 5, 40, 37);
                break;
            case 2:
                RoundRect(d.dc, 4, 5, 40, 37, 12, 9);
                break;
            case 3:
                // The last four numbers are two points that only give directions from the centre
                // of the box. The pie runs counter-clockwise from the ray through (40, 5) to the
                // one through (4, 30).
                Pie(d.dc, 4, 5, 40, 37, 40, 5, 4, 30);
                break;
            default:
                Polygon(d.dc, poly, 4);
                break;
            }
            SelectObject(d.dc, op);
            SelectObject(d.dc, ob);
            DeleteObject(p);
            DeleteObject(b);
            const char *names[] = {"rect", "ellipse", "roundrect", "pie", "polygon"};
            dump(w <= 1 ? "shape_thin" : "shape_wide", std::string(names[shape]) + num(w), d);
        }
    }
}

// ---- paths -----------------------------------------------------------------
void groupPaths() {
    const POINT tri[] = {{4, 4}, {44, 12}, {14, 44}};
    for (int k = 0; k < 2; ++k) {
        Canvas d(48, 48);
        fillCoded(d, 2);
        // From here to EndPath the drawing calls are recorded and paint nothing. The coded
        // background would reveal any that did.
        BeginPath(d.dc);
        if (k == 0) {
            MoveToEx(d.dc, tri[0].x, tri[0].y, nullptr);
            LineTo(d.dc, tri[1].x, tri[1].y);
            LineTo(d.dc, tri[2].x, tri[2].y);
            CloseFigure(d.dc);
        } else {
            // The figures overlap. PathToRegion follows the polygon fill mode of the DC, by
            // default ALTERNATE, so the overlap is left out of the region.
            Rectangle(d.dc, 5, 6, 40, 30);
            Ellipse(d.dc, 10, 12, 46, 46);
        }
        EndPath(d.dc);
        // This uses up the path and returns a region that belongs to the caller. If none comes
        // back, the dump shows the untouched background.
        HRGN rgn = PathToRegion(d.dc);
        HBRUSH b = CreateSolidBrush(RGB(0, 0, 0));
        if (rgn)
            FillRgn(d.dc, rgn, b);
        DeleteObject(b);
        DeleteObject(rgn);
        dump("path", "region" + num(k), d);
    }
}

// ---- text ------------------------------------------------------------------
HFONT makeFont(int height, int escapement = 0) {
    // A negative height asks for a character height rather than a cell height. The angle is in
    // tenths of a degree, so 900 is a quarter turn, and is given both for the line and for the
    // characters. Without antialiasing a glyph pixel is either painted or not.
    return CreateFontW(height, 0, escapement, escapement, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                       DEFAULT_PITCH, W("DejaVu Sans"));
}

void groupText() {
    {
        Canvas d(96, 24);
        d.clear(RGB(255, 255, 255));
        HFONT f = makeFont(-14);
        HGDIOBJ o = SelectObject(d.dc, f);
        SetBkMode(d.dc, TRANSPARENT);
        // The number 10 is the length of the string in characters and has to change along with it.
        ExtTextOutW(d.dc, 2, 3, 0, nullptr, W("Hello, Wg!"), 10, nullptr);
        SelectObject(d.dc, o);
        DeleteObject(f);
        dump("text_out", "plain", d);
    }
    {
        Canvas d(96, 24);
        d.clear(RGB(255, 255, 255));
        HFONT f = makeFont(-12);
        HGDIOBJ o = SelectObject(d.dc, f);
        SetBkColor(d.dc, RGB(255, 255, 0));
        RECT r{1, 1, 90, 22};
        // ETO_OPAQUE fills the rectangle with the background colour first, so yellow covers 89 x
        // 21 pixels regardless of how wide the text is.
        ExtTextOutW(d.dc, 4, 4, ETO_OPAQUE, &r, W("Opaque 123"), 10, nullptr);
        SelectObject(d.dc, o);
        DeleteObject(f);
        dump("text_out", "opaque", d);
    }
    // The first three combine horizontal and vertical alignment, which works for single lines
    // only. The last two break the text at words to fit the 90 pixels of the rectangle.
    const UINT formats[] = {
        DT_LEFT | DT_TOP | DT_SINGLELINE, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
        DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, DT_LEFT | DT_WORDBREAK, DT_CENTER | DT_WORDBREAK};
    int i = 0;
    for (UINT fmt : formats) {
        Canvas d(96, 64);
        d.clear(RGB(255, 255, 255));
        HFONT f = makeFont(-12);
        HGDIOBJ o = SelectObject(d.dc, f);
        SetBkMode(d.dc, TRANSPARENT);
        RECT r{3, 2, 93, 62};
        DrawTextW(d.dc, W("Text laid out in lines here"), -1, &r, fmt);
        SelectObject(d.dc, o);
        DeleteObject(f);
        dump("text_draw", num(i++), d);
    }
    {
        // The text is turned upwards, so the canvas is tall and the starting point is near its
        // bottom.
        Canvas d(32, 96);
        d.clear(RGB(255, 255, 255));
        HFONT f = makeFont(-14, 900);
        HGDIOBJ o = SelectObject(d.dc, f);
        SetBkMode(d.dc, TRANSPARENT);
        TextOutW(d.dc, 6, 90, W("Upward"), 6);
        SelectObject(d.dc, o);
        DeleteObject(f);
        dump("text_escapement", "900", d);
    }
}

// Text over an OPAQUE background mode without an opaquing rectangle: the
// background of the character cells is filled before the glyphs.
void groupTextOpaque() {
    // x and y are the reference point that align refers to: the top left corner of the text for
    // most scripts, the middle of the baseline for "centre_base", the bottom right corner for
    // "right_bottom".
    struct Script {
        const char *name;
        int height;
        int weight;
        BYTE italic;
        UINT align;
        int x, y;
        // This is char16_t in both builds, while the WCHAR of Windows is a different type of the
        // same size. The text is therefore copied into a WCHAR vector before the call.
        const char16_t *text;
        bool spacing; // an explicit advance array
    };
    const Script scripts[] = {
        {"plain", -14, FW_NORMAL, 0, TA_LEFT | TA_TOP, 2, 3, u"Hello, Wg!", false},
        {"small", -9, FW_NORMAL, 0, TA_LEFT | TA_TOP, 3, 6, u"fiji .,;", false},
        {"bold", -13, FW_BOLD, 0, TA_LEFT | TA_TOP, 4, 2, u"Bold WAV", false},
        {"italic", -14, FW_NORMAL, 1, TA_LEFT | TA_TOP, 5, 3, u"fly jig", false},
        {"centre_base", -12, FW_NORMAL, 0, TA_CENTER | TA_BASELINE, 48, 16, u"Centred", false},
        {"right_bottom", -12, FW_NORMAL, 0, TA_RIGHT | TA_BOTTOM, 92, 22, u"Right", false},
        {"spaced", -12, FW_NORMAL, 0, TA_LEFT | TA_TOP, 2, 4, u"Spaced", true},
        {"clipped", -14, FW_NORMAL, 0, TA_LEFT | TA_TOP, -6, -4, u"Edges", false},
    };
    for (const Script &s : scripts) {
        Canvas d(96, 24);
        d.clear(RGB(255, 255, 255));
        HFONT f = CreateFontW(s.height, 0, 0, 0, s.weight, s.italic, 0, 0, DEFAULT_CHARSET,
                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                              DEFAULT_PITCH, W("DejaVu Sans"));
        HGDIOBJ o = SelectObject(d.dc, f);
        SetBkMode(d.dc, OPAQUE);
        SetBkColor(d.dc, RGB(255, 255, 0));
        SetTextColor(d.dc, RGB(0, 0, 160));
        SetTextAlign(d.dc, s.align);
        const UINT n = UINT(std::char_traits<char16_t>::length(s.text));
        std::vector<WCHAR> text(s.text, s.text + n);
        // A fixed advance of 9 pixels per character, one entry for each. It is handed over only
        // when spacing is set; the other scripts use the advances of the font.
        std::vector<INT> dx(n, 9);
        if (s.spacing)
            ExtTextOutW(d.dc, s.x, s.y, 0, nullptr, text.data(), n, dx.data());
        else
            TextOutW(d.dc, s.x, s.y, text.data(), int(n));
        SelectObject(d.dc, o);
        DeleteObject(f);
        dump("text_opaque", s.name, d);
    }
}

// Cosmetic styled pens on figures: the dash pattern along rectangles,
// polygons and polylines, and along a chain of LineTo calls, in both
// background modes.
void groupPenStyles() {
    // Four styles, eight figures and two modes give 64 cases, with names such as "dash_rect" and
    // "dash_rect_opaque".
    const int styles[] = {PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};
    const char *names[] = {"dash", "dot", "dashdot", "dashdotdot"};
    const POINT poly[] = {{5, 5}, {42, 9}, {30, 43}, {8, 30}};
    const POINT zigzag[] = {{2, 44}, {9, 3}, {17, 44}, {25, 10}, {33, 44}, {45, 20}};
    for (int s = 0; s < 4; ++s) {
        for (int figure = 0; figure < 8; ++figure) {
            for (int mode : {TRANSPARENT, OPAQUE}) {
                Canvas d(48, 48);
                d.clear(RGB(255, 255, 255));
                // The small rectangles use width 0 so that this spelling of the one-pixel pen is
                // tested with styles as well.
                HPEN p = CreatePen(styles[s], figure == 4 ? 0 : 1, RGB(0, 0, 0));
                HGDIOBJ op = SelectObject(d.dc, p);
                // Without a brush the interior stays white, and each changed pixel comes from the
                // pen or from its gaps in OPAQUE mode.
                HGDIOBJ ob = SelectObject(d.dc, GetStockObject(NULL_BRUSH));
                SetBkMode(d.dc, mode);
                SetBkColor(d.dc, RGB(0, 200, 0));
                const char *fig[] = {"rect",       "polygon",   "polyline", "lineto",
                                     "rect_small", "roundrect", "ellipse",  "pie"};
                switch (figure) {
                case 0:
                    Rectangle(d.dc, 3, 4, 45, 41);
                    break;
                case 1:
                    Polygon(d.dc, poly, 4);
                    break;
                case 2:
                    Polyline(d.dc, zigzag, 6);
                    break;
                case 3:
                    // The same points as in the polyline case, but in separate calls. Together the
                    // two show whether the dash pattern goes on from one LineTo to the next.
                    MoveToEx(d.dc, zigzag[0].x, zigzag[0].y, nullptr);
                    for (int i = 1; i < 6; ++i)
                        LineTo(d.dc, zigzag[i].x, zigzag[i].y);
                    break;
                case 4:
                    // Edges shorter than one period of the pattern, among them a box one pixel
                    // wide and one two pixels high, where opposite edges meet or touch.
                    Rectangle(d.dc, 10, 12, 17, 16);
                    Rectangle(d.dc, 20, 20, 40, 44);
                    Rectangle(d.dc, 3, 20, 4, 30);
                    Rectangle(d.dc, 5, 44, 18, 46);
                    break;
                case 5:
                    // Three nested boxes. The innermost asks for corners of 30 x 40 in a box of 20
                    // x 13, so the corner size has to be limited to the box.
                    RoundRect(d.dc, 3, 4, 45, 41, 12, 9);
                    RoundRect(d.dc, 8, 10, 40, 35, 7, 12);
                    RoundRect(d.dc, 14, 16, 34, 29, 30, 40);
                    break;
                case 6:
                    Ellipse(d.dc, 3, 4, 45, 41);
                    break;
                default:
                    Pie(d.dc, 3, 4, 45, 41, 45, 4, 3, 30);
                    break;
                }
                SelectObject(d.dc, op);
                SelectObject(d.dc, ob);
                DeleteObject(p);
                dump("pen_styles",
                     std::string(names[s]) + "_" + fig[figure] + (mode == OPAQUE ? "_opaque" : ""),
                     d);
            }
        }
    }
}

// ---- alpha -----------------------------------------------------------------
void groupAlpha() {
    Canvas src(32, 32);
    fillCoded(src, 3);
    // The ends 0 and 255 should leave the destination alone or replace it; 1 and 254 catch
    // rounding right beside them.
    for (int a : {0, 1, 77, 128, 200, 254, 255}) {
        Canvas d(32, 32);
        fillCoded(d, 9);
        // The last field is 0, so the top byte of the source pixels is not used and the constant
        // alone sets the weight.
        BLENDFUNCTION bf{AC_SRC_OVER, 0, BYTE(a), 0};
        AlphaBlend(d.dc, 0, 0, 32, 32, src.dc, 0, 0, 32, 32, bf);
        dump("alpha_const", num(a), d);
    }
    // Per-pixel alpha, premultiplied.
    Canvas ps(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const uint32_t al = uint32_t(x * 8 + y) & 0xFF;
            // Premultiplied means that no colour part exceeds the alpha. At x = 10, y = 5 the
            // alpha is 85, red 40 * 85 / 255 = 13, green 50 * 85 / 255 = 16 and blue 42.
            const uint32_t r = uint32_t(y * 8) * al / 255, g = uint32_t(x * 5) * al / 255,
                           b = al / 2;
            ps.setRaw(x, y, al << 24 | r << 16 | g << 8 | b);
        }
    for (int a : {255, 128}) {
        Canvas d(32, 32);
        fillCoded(d, 9);
        // With AC_SRC_ALPHA the constant scales the per-pixel alpha further, so 255 uses the
        // pixels as they are and 128 roughly halves them.
        BLENDFUNCTION bf{AC_SRC_OVER, 0, BYTE(a), AC_SRC_ALPHA};
        AlphaBlend(d.dc, 0, 0, 32, 32, ps.dc, 0, 0, 32, 32, bf);
        dump("alpha_pixel", num(a), d);
    }
}

// ---- scroll ----------------------------------------------------------------
void groupScroll() {
    const int moves[][2] = {{3, 2}, {-4, 0}, {0, -5}, {7, -3}};
    int i = 0;
    for (auto &m : moves) {
        Canvas d(32, 32);
        fillCoded(d, 4);
        RECT r{2, 2, 30, 28};
        // The same rectangle limits both what is moved and where it may land, so the border
        // outside columns 2 to 29 and rows 2 to 27 must stay unchanged.
        ScrollDC(d.dc, m[0], m[1], &r, &r, nullptr, nullptr);
        dump("scroll", num(i++), d);
    }
}

// ---- DIB transfers ---------------------------------------------------------
void groupDib() {
    // 24-bit bottom-up bits into a 32-bit surface through SetDIBits.
    Canvas src(21, 13, 24, true);
    fillCoded(src, 5);
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD c[256];
    } info{};
    // A positive height describes bottom-up rows, matching src. 21 pixels of 3 bytes are 63 bytes,
    // so each row also carries one byte of padding that the transfer has to skip.
    info.h.biSize = sizeof(BITMAPINFOHEADER);
    info.h.biWidth = 21;
    info.h.biHeight = 13;
    info.h.biPlanes = 1;
    info.h.biBitCount = 24;
    info.h.biCompression = BI_RGB;
    Canvas d(21, 13);
    d.clear(0);
    SetDIBits(d.dc, d.bitmap, 0, 13, src.row(12), reinterpret_cast<BITMAPINFO *>(&info),
              DIB_RGB_COLORS);
    dump("dib", "set24", d);
    // GetDIBits of a 32-bit surface as 24-bit rows, bottom-up.
    Canvas c(21, 13);
    fillCoded(c, 6);
    Canvas out(21, 13, 24, true);
    HGDIOBJ o = SelectObject(c.dc, GetStockObject(BLACK_BRUSH)); // any selection
    SelectObject(c.dc, o);
    // GetDIBits requires that the bitmap is not selected into a DC. It is taken out for the call
    // and selected again right after it.
    SelectObject(c.dc, c.old);
    // The header from above fits here as well, since out has the same size, depth and row order as
    // src. row(12) is the lowest row and thus the first in memory.
    GetDIBits(c.dc, c.bitmap, 0, 13, out.row(12), reinterpret_cast<BITMAPINFO *>(&info),
              DIB_RGB_COLORS);
    SelectObject(c.dc, c.bitmap);
    dump("dib", "get24", out);
    // A device-independent 8-bit picture into a 32-bit surface.
    Canvas s8(16, 16, 8);
    fillCoded(s8, 2);
    Canvas d8(16, 16);
    BitBlt(d8.dc, 0, 0, 16, 16, s8.dc, 0, 0, SRCCOPY);
    dump("dib", "blit8", d8);
}

// ---- 4- and 16-bit surfaces --------------------------------------------------
// One group per format: conversions to and from the other depths, mono
// conversions, stretching, brushes and ROPs, text, lines, blending, pixels,
// DIB transfers and the surface's own description.
const uint32_t kMasks565[3] = {0xF800, 0x07E0, 0x001F};
// This is also the layout a 16-bit surface has without masks; giving it explicitly runs the same
// colours through the bitfields description.
const uint32_t kMasks555[3] = {0x7C00, 0x03E0, 0x001F};

// masks is null for surfaces without bitfields. The group name is shared by all cases in here, so
// the case names have to be unique within the function.
void groupDepth(const char *group, int bpp, const uint32_t *masks) {
    const int w = 24, h = 20;
    auto canvas = [&](int cw, int ch) {
        return std::make_unique<Canvas>(cw, ch, bpp, false, masks);
    };
    // 32 bits into the format and the format into 32 bits.
    {
        Canvas src(w, h);
        fillCoded(src, 3);
        auto d = canvas(w, h);
        BitBlt(d->dc, 0, 0, w, h, src.dc, 0, 0, SRCCOPY);
        dump(group, "from32", *d);
        Canvas wide(w, h);
        // Back from the narrower format, which shows how the reduced colours are widened again to
        // 8 bits per channel.
        BitBlt(wide.dc, 0, 0, w, h, d->dc, 0, 0, SRCCOPY);
        dump(group, "back32", wide);
    }
    {
        auto s = canvas(w, h);
        fillCoded(*s, 4);
        Canvas wide(w, h);
        BitBlt(wide.dc, 0, 0, w, h, s->dc, 0, 0, SRCCOPY);
        dump(group, "to32", wide);
        Canvas c24(w, h, 24);
        BitBlt(c24.dc, 0, 0, w, h, s->dc, 0, 0, SRCCOPY);
        dump(group, "to24", c24);
        Canvas c8(w, h, 8);
        BitBlt(c8.dc, 0, 0, w, h, s->dc, 0, 0, SRCCOPY);
        dump(group, "to8", c8);
        // Between the new depths.
        Canvas c4(w, h, 4);
        BitBlt(c4.dc, 0, 0, w, h, s->dc, 0, 0, SRCCOPY);
        dump(group, "to4", c4);
        Canvas c555(w, h, 16);
        BitBlt(c555.dc, 0, 0, w, h, s->dc, 0, 0, SRCCOPY);
        dump(group, "to555", c555);
        Canvas c565(w, h, 16, false, kMasks565);
        BitBlt(c565.dc, 0, 0, w, h, s->dc, 0, 0, SRCCOPY);
        dump(group, "to565", c565);
        Canvas s8(w, h, 8);
        fillCoded(s8, 5);
        auto d = canvas(w, h);
        BitBlt(d->dc, 0, 0, w, h, s8.dc, 0, 0, SRCCOPY);
        dump(group, "from8", *d);
        // Mono: the source's background colour becomes 1; 0 and 1 take the
        // destination's text and background colours.
        for (int k = 0; k < 2; ++k) {
            MonoDdb m(w, h, 0);
            const int kx = 3 + k * 7, ky = 2 + k * 5;
            // The key is read from the picture itself, so at least that pixel, (3, 2) in the first
            // round and (10, 7) in the second, has to become 1.
            COLORREF key = GetPixel(s->dc, kx, ky);
            SetBkColor(s->dc, key);
            BitBlt(m.dc, 0, 0, w, h, s->dc, 0, 0, SRCCOPY);
            m.dumpAs(group, "tomono" + num(k));
        }
        MonoDdb mono(w, h, 2);
        auto d2 = canvas(w, h);
        SetTextColor(d2->dc, RGB(200, 40, 90));
        SetBkColor(d2->dc, RGB(30, 220, 120));
        BitBlt(d2->dc, 0, 0, w, h, mono.dc, 0, 0, SRCCOPY);
        dump(group, "frommono", *d2);
    }
    // Stretching within the format.
    {
        auto s = canvas(60, 48);
        fillCoded(*s, 6);
        const int modes[] = {COLORONCOLOR, BLACKONWHITE, WHITEONBLACK};
        for (int mode : modes)
            for (int k : {0, 3, 6}) {
                // Positions in the shared table: an even shrink by 3, an uneven enlargement and a
                // horizontal mirror.
                const StretchCase &q = kStretch[k];
                auto d = canvas(64, 48);
                d->clear(RGB(90, 160, 30));
                SetStretchBltMode(d->dc, mode);
                StretchBlt(d->dc, q.x, q.y, q.w, q.h, s->dc, q.sx, q.sy, q.sw, q.sh, SRCCOPY);
                dump(group, "stretch" + num(mode) + "_" + num(k), *d);
            }
    }
    // Brushes and ROPs: solid and hatched brushes, every ROP3 with a source of
    // the format and a pattern brush.
    {
        const COLORREF colors[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(12, 200, 99),
                                   RGB(255, 0, 128)};
        int i = 0;
        for (COLORREF c : colors) {
            auto d = canvas(w, h);
            fillCoded(*d, 1);
            HBRUSH b = CreateSolidBrush(c);
            HGDIOBJ o = SelectObject(d->dc, b);
            PatBlt(d->dc, 2, 3, 17, 15, PATCOPY);
            PatBlt(d->dc, 10, 10, 12, 9, PATINVERT);
            // DSTINVERT uses no brush. Columns 0 to 5 are inverted over the full height, which
            // includes part of the first fill.
            PatBlt(d->dc, 0, 0, 6, 20, DSTINVERT);
            SelectObject(d->dc, o);
            DeleteObject(b);
            dump(group, "solid" + num(i++), *d);
        }
        auto d = canvas(w, h);
        fillCoded(*d, 2);
        HBRUSH hb = CreateHatchBrush(HS_DIAGCROSS, RGB(255, 0, 0));
        HGDIOBJ o = SelectObject(d->dc, hb);
        SetBkColor(d->dc, RGB(0, 0, 255));
        PatBlt(d->dc, 1, 1, 22, 18, PATCOPY);
        SelectObject(d->dc, o);
        DeleteObject(hb);
        dump(group, "hatch", *d);
        auto src = canvas(20, 20);
        fillCoded(*src, 5);
        auto pattern = canvas(8, 8);
        fillCoded(*pattern, 7);
        // The brush is made from a bitmap of the tested format itself, so pattern, source and
        // destination share one depth in the 256 cases that follow.
        HBRUSH brush = CreatePatternBrush(pattern->bitmap);
        for (int code = 0; code < 256; ++code) {
            auto t = canvas(20, 20);
            fillCoded(*t, 6);
            HGDIOBJ ob = SelectObject(t->dc, brush);
            BitBlt(t->dc, 0, 0, 20, 20, src->dc, 0, 0, DWORD(code) << 16);
            SelectObject(t->dc, ob);
            dump(group, "rop" + num(code), *t);
        }
        DeleteObject(brush);
    }
    // Text, lines and a shape.
    {
        auto d = canvas(96, 24);
        d->clear(RGB(255, 255, 255));
        HFONT f = makeFont(-14);
        HGDIOBJ o = SelectObject(d->dc, f);
        SetTextColor(d->dc, RGB(0, 0, 160));
        SetBkColor(d->dc, RGB(255, 255, 0));
        RECT r{1, 1, 90, 22};
        ExtTextOutW(d->dc, 2, 3, ETO_OPAQUE, &r, W("Hello, Wg!"), 10, nullptr);
        SelectObject(d->dc, o);
        DeleteObject(f);
        dump(group, "text", *d);
    }
    {
        auto d = canvas(48, 48);
        d->clear(RGB(255, 255, 255));
        HPEN solid = CreatePen(PS_SOLID, 1, RGB(0, 128, 0));
        HPEN p = CreatePen(PS_DASH, 1, RGB(128, 0, 0));
        HBRUSH b = CreateSolidBrush(RGB(0, 160, 255));
        HGDIOBJ op = SelectObject(d->dc, solid), ob = SelectObject(d->dc, b);
        Rectangle(d->dc, 4, 5, 40, 37);
        // This replaces the solid pen, while op still holds the pen the DC started with. Restoring
        // op below thus frees both created pens for deletion.
        SelectObject(d->dc, p);
        for (int k = 0; k < 8; ++k) {
            MoveToEx(d->dc, 24, 24, nullptr);
            const int ex[] = {47, 47, 24, 0, 0, 0, 24, 47}, ey[] = {24, 47, 47, 47, 24, 0, 0, 5};
            LineTo(d->dc, ex[k], ey[k]);
        }
        SelectObject(d->dc, op);
        SelectObject(d->dc, ob);
        DeleteObject(p);
        DeleteObject(solid);
        DeleteObject(b);
        dump(group, "lines", *d);
    }
    // Constant-alpha blending from 32 bits.
    {
        Canvas src(w, h);
        fillCoded(src, 8);
        for (int a : {255, 128, 77}) {
            auto d = canvas(w, h);
            fillCoded(*d, 9);
            BLENDFUNCTION bf{AC_SRC_OVER, 0, BYTE(a), 0};
            AlphaBlend(d->dc, 0, 0, w, h, src.dc, 0, 0, w, h, bf);
            dump(group, "alpha" + num(a), *d);
        }
    }
    // Pixels: SetPixel of a spread of colours, and GetPixel of every pixel.
    {
        auto d = canvas(16, 16);
        Rng rng(21);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                SetPixel(d->dc, x, y, rng.next() & 0xFFFFFF);
        dump(group, "setpixel", *d);
        fillCoded(*d, 10);
        Canvas got(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                got.setRaw(x, y, GetPixel(d->dc, x, y));
        dump(group, "getpixel", got);
    }
    // DIB transfers: the format's rows out to 32 bits and 32-bit rows in.
    {
        struct {
            BITMAPINFOHEADER h;
            RGBQUAD c[256];
        } info{};
        info.h.biSize = sizeof(BITMAPINFOHEADER);
        info.h.biWidth = w;
        // Negative, because the canvases of this block keep their rows top-down and their bits are
        // handed over directly.
        info.h.biHeight = -h;
        info.h.biPlanes = 1;
        info.h.biBitCount = 32;
        info.h.biCompression = BI_RGB;
        auto s = canvas(w, h);
        fillCoded(*s, 11);
        Canvas out(w, h);
        HDC dc = CreateCompatibleDC(nullptr);
        // The transfers run through a separate DC, and the bitmap is out of its own one for both
        // calls, as they require.
        SelectObject(s->dc, s->old);
        GetDIBits(dc, s->bitmap, 0, UINT(h), out.bits, reinterpret_cast<BITMAPINFO *>(&info),
                  DIB_RGB_COLORS);
        dump(group, "getdibits32", out);
        Canvas in(w, h);
        fillCoded(in, 12);
        SetDIBits(dc, s->bitmap, 0, UINT(h), in.bits, reinterpret_cast<BITMAPINFO *>(&info),
                  DIB_RGB_COLORS);
        SelectObject(s->dc, s->bitmap);
        dump(group, "setdibits32", *s);
        // The format's own rows into a 32-bit surface.
        info.h.biBitCount = WORD(bpp);
        info.h.biCompression = masks ? BI_BITFIELDS : BI_RGB;
        if (masks)
            std::memcpy(info.c, masks, 12);
        // A table unlike the one of the canvas: entry 3 is blue 48, green 207, red 15. The result
        // must follow the table passed with the rows, not the colours the rows were made with.
        if (bpp == 4)
            for (int i = 0; i < 16; ++i)
                info.c[i] = RGBQUAD{BYTE(i * 16), BYTE(255 - i * 16), BYTE(i * 5), 0};
        auto rows = canvas(w, h);
        fillCoded(*rows, 13);
        Canvas target(w, h);
        SelectObject(target.dc, target.old);
        SetDIBits(dc, target.bitmap, 0, UINT(h), rows->bits, reinterpret_cast<BITMAPINFO *>(&info),
                  DIB_RGB_COLORS);
        SelectObject(target.dc, target.bitmap);
        dump(group, "setdibits_own", target);
        DeleteDC(dc);
    }
    // DIB memory of the format painted onto devices: StretchDIBits (bottom-up
    // and top-down rows, shrinking, enlarging, a part of the image) and
    // SetDIBitsToDevice (the whole image, and a band of scan lines).
    for (bool bottomUp : {true, false}) {
        Canvas rows(30, 22, bpp, bottomUp, masks);
        fillCoded(rows, 14);
        struct {
            BITMAPINFOHEADER h;
            RGBQUAD c[256];
        } info{};
        info.h.biSize = sizeof(BITMAPINFOHEADER);
        info.h.biWidth = 30;
        info.h.biHeight = bottomUp ? 22 : -22;
        info.h.biPlanes = 1;
        info.h.biBitCount = WORD(bpp);
        info.h.biCompression = masks ? BI_BITFIELDS : BI_RGB;
        if (masks)
            std::memcpy(info.c, masks, 12);
        // For indexed rows the header needs their colours. They are read from the DC, where the
        // bitmap of rows is still selected.
        if (bpp <= 8)
            GetDIBColorTable(rows.dc, 0, 256, info.c);
        // A view of info, not a copy: the change of depth further down is seen through the same
        // pointer.
        const BITMAPINFO *bi = reinterpret_cast<const BITMAPINFO *>(&info);
        const std::string order = bottomUp ? "_up" : "_down";
        // Destination box, then source box. In the last one the width of -30 paints from column 35
        // to the left, mirrored.
        const int cases[][8] = {{0, 0, 30, 22, 0, 0, 30, 22},
                                {2, 1, 20, 15, 0, 0, 30, 22},
                                {0, 0, 40, 30, 3, 4, 17, 11},
                                {35, 2, -30, 22, 0, 0, 30, 22}};
        int k = 0;
        for (const auto &q : cases) {
            Canvas d(40, 30);
            d.clear(RGB(90, 160, 30));
            SetStretchBltMode(d.dc, COLORONCOLOR);
            StretchDIBits(d.dc, q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7], rows.bits, bi,
                          DIB_RGB_COLORS, SRCCOPY);
            dump(group, "stretchdibits" + order + num(k++), d);
        }
        {
            Canvas d(40, 30);
            d.clear(RGB(90, 160, 30));
            SetDIBitsToDevice(d.dc, 3, 2, 30, 22, 0, 0, 0, 22, rows.bits, bi, DIB_RGB_COLORS);
            // The second call takes a 12 x 9 part from (5, 4) and paints over the lower right of
            // the first, so both the offset into the image and the order are checked.
            SetDIBitsToDevice(d.dc, 20, 15, 12, 9, 5, 4, 0, 22, rows.bits, bi, DIB_RGB_COLORS);
            dump(group, "setdibitstodevice" + order, d);
        }
        if (bottomUp) {
            // A band of 8 scan lines from scan line 6 (counted from the bottom).
            Canvas d(40, 30);
            d.clear(RGB(90, 160, 30));
            const uint8_t *band = rows.row(22 - 1 - 6);
            SetDIBitsToDevice(d.dc, 1, 1, 30, 22, 0, 0, 6, 8, band, bi, DIB_RGB_COLORS);
            dump(group, "setdibitstodevice_band", d);
        }
        // 32-bit rows onto a surface of the format.
        Canvas wide(30, 22, 32, bottomUp);
        fillCoded(wide, 15);
        // Size and row order stay as set above and fit wide, which was made with the same
        // orientation; depth and compression alone have to change.
        info.h.biBitCount = 32;
        info.h.biCompression = BI_RGB;
        auto d = canvas(40, 30);
        d->clear(RGB(90, 160, 30));
        StretchDIBits(d->dc, 1, 2, 37, 26, 0, 0, 30, 22, wide.bits, bi, DIB_RGB_COLORS, SRCCOPY);
        dump(group, "stretchdibits32" + order, *d);
        // Enlarging 30 to 37 puts a pixel centre on a source boundary.
        for (int mirrored = 0; mirrored < 2; ++mirrored) {
            // Destination column 17 of 37, counted from 0, has its centre at 17.5 * 30 / 37, just
            // above 14; for column 18 it is 18.5 * 30 / 37 = 15 exactly, the border between two
            // source columns. The mirrored run shows to which side the tie goes there.
            auto e = canvas(40, 30);
            e->clear(RGB(90, 160, 30));
            StretchBlt(e->dc, mirrored ? 38 : 1, mirrored ? 28 : 2, mirrored ? -37 : 37,
                       mirrored ? -26 : 26, wide.dc, 0, 0, 30, 22, SRCCOPY);
            dump(group, "stretchtie" + order + num(mirrored), *e);
        }
    }
    // The description of the surface: GetObject's DIBSECTION and a device-
    // dependent bitmap of the depth, as values.
    {
        auto s = canvas(13, 5);
        DIBSECTION ds{};
        GetObjectW(s->bitmap, sizeof ds, &ds);
        HBITMAP ddb = CreateBitmap(13, 5, 1, UINT(bpp), nullptr);
        BITMAP bm{};
        GetObjectW(ddb, sizeof bm, &bm);
        // Called without a buffer, for its return value alone. A bitmap that could not be made is
        // recorded as -1, which the 24 bits kept per pixel turn into 0xFFFFFF.
        const LONG bits = ddb ? GetBitmapBits(ddb, 0, nullptr) : -1;
        DeleteObject(ddb);
        // The numbers travel as pixels of a 12 x 1 picture, so the ordinary comparison covers
        // them. Their order in v is their column in the dump.
        Canvas values(12, 1);
        const uint32_t v[12] = {uint32_t(ds.dsBm.bmWidthBytes),
                                ds.dsBm.bmBitsPixel,
                                ds.dsBmih.biCompression,
                                ds.dsBitfields[0],
                                ds.dsBitfields[1],
                                ds.dsBitfields[2],
                                uint32_t(ds.dsBmih.biSizeImage),
                                uint32_t(ddb != nullptr),
                                uint32_t(bm.bmWidthBytes),
                                bm.bmBitsPixel,
                                uint32_t(bits),
                                uint32_t(ds.dsBmih.biClrUsed)};
        for (int i = 0; i < 12; ++i)
            values.setRaw(i, 0, v[i]);
        dump(group, "describe", values);
    }
}

// The second and third call describe the same pixel layout, once by default and once through
// masks, and are kept apart because the description and the transfers take different paths.
void groupDepths() {
    groupDepth("dib4", 4, nullptr);
    groupDepth("dib16_555", 16, nullptr);
    groupDepth("dib16_555_bitfields", 16, kMasks555);
    groupDepth("dib16_565", 16, kMasks565);
}

// ---- dense ellipses ----------------------------------------------------------
// Which pixels an ellipse takes is not documented, so the reference's are the
// ones to match: every box of 1..40 x 1..40 pixels (one case per width, the
// heights stacked down the canvas at shifting offsets) and a few large and
// reversed boxes, drawn with a thin pen and no brush, with a brush, and with
// a brush and no pen.
void groupEllipsesDense() {
    struct Style {
        const char *group;
        bool pen, brush;
    };
    const Style styles[] = {{"ellipse_thin", true, false},
                            {"ellipse_filled", true, true},
                            {"ellipse_nopen", false, true}};
    for (const Style &style : styles) {
        // Selects new objects without keeping the previous ones; release has to follow before the
        // canvas goes away.
        auto select = [&](Canvas &d) {
            SelectObject(d.dc, style.pen
                                   ? static_cast<HGDIOBJ>(CreatePen(PS_SOLID, 1, RGB(0, 0, 0)))
                                   : GetStockObject(NULL_PEN));
            SelectObject(d.dc, style.brush
                                   ? static_cast<HGDIOBJ>(CreateSolidBrush(RGB(0, 160, 255)))
                                   : GetStockObject(NULL_BRUSH));
        };
        // SelectObject returns what was selected before, which is how the pen and brush made by
        // select are found again. Stock objects are left alone; only created ones are deleted.
        auto release = [&](Canvas &d) {
            HGDIOBJ p = SelectObject(d.dc, GetStockObject(BLACK_PEN));
            HGDIOBJ b = SelectObject(d.dc, GetStockObject(WHITE_BRUSH));
            if (style.pen)
                DeleteObject(p);
            if (style.brush)
                DeleteObject(b);
        };
        for (int w = 1; w <= 40; ++w) {
            // The heights 1 to 40 add up to 820, the gaps of 2 to 80, and 4 more rows serve as
            // margins: 904 in all. The last ellipse ends at row 900.
            Canvas d(w + 6, 40 * 2 + 41 * 40 / 2 + 4);
            d.clear(RGB(255, 255, 255));
            select(d);
            int y = 2;
            for (int h = 1; h <= 40; ++h) {
                // The left edge cycles through 3, 4 and 2, so positions vary while w + 6 columns
                // always leave at least 2 free at the right.
                const int x = 2 + h % 3;
                Ellipse(d.dc, x, y, x + w, y + h);
                y += h + 2;
            }
            release(d);
            dump(style.group, "w" + num(w), d);
        }
        // Boxes 5 and 7 have their corners reversed, box 6 begins outside the canvas, and the
        // others range from long and flat to nearly the full 260 pixels.
        const RECT large[] = {{2, 2, 202, 39}, {3, 2, 40, 202}, {2, 3, 257, 257},   {2, 2, 122, 9},
                              {3, 3, 10, 123}, {210, 40, 3, 2}, {-30, -20, 90, 70}, {5, 90, 61, 4}};
        for (int i = 0; i < 8; ++i) {
            Canvas d(260, 260);
            d.clear(RGB(255, 255, 255));
            select(d);
            Ellipse(d.dc, large[i].left, large[i].top, large[i].right, large[i].bottom);
            release(d);
            dump(style.group, "large" + num(i), d);
        }
    }
}

// Pies with a thin pen and a brush over a few boxes and rays: the arcs follow
// the stepped ellipse; the radii (where they meet the arc, which side the
// fill stops) are compared here.
void groupPiesDense() {
    // Four boxes with eight pairs of rays give 32 cases. The number counts on across the boxes, so
    // case 10 is the third pair on the second box.
    const RECT boxes[] = {{4, 5, 40, 37}, {3, 4, 45, 41}, {2, 2, 30, 20}, {5, 3, 26, 44}};
    const RECT rays[] = {{40, 5, 4, 30},  {45, 4, 3, 30}, {47, 0, 0, 47},  {0, 10, 47, 40},
                         {24, 0, 24, 47}, {30, 0, 0, 20}, {47, 20, 10, 0}, {5, 47, 47, 30}};
    int i = 0;
    for (const RECT &b : boxes) {
        for (const RECT &r : rays) {
            Canvas d(48, 48);
            d.clear(RGB(255, 255, 255));
            HPEN p = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
            HBRUSH br = CreateSolidBrush(RGB(0, 160, 255));
            HGDIOBJ op = SelectObject(d.dc, p), ob = SelectObject(d.dc, br);
            Pie(d.dc, b.left, b.top, b.right, b.bottom, r.left, r.top, r.right, r.bottom);
            SelectObject(d.dc, op);
            SelectObject(d.dc, ob);
            DeleteObject(p);
            DeleteObject(br);
            dump("pie_thin", num(i++), d);
        }
    }
}

// Pies over boxes of each parity of width and height, the rays from the
// centre pixel in directions that put pixel positions on them (the axes,
// the diagonals, shallow and steep slopes), and start and end on one ray:
// where the arc ends, where the radii run and what the brush fills (also
// without a pen); also the dotted pattern along the radii.
void groupPieRays() {
    // Sizes from 43 x 37 down to 5 x 4 and 3 x 5, with even and odd extents in all four
    // combinations.
    const RECT boxes[] = {{4, 5, 40, 37}, {3, 4, 46, 41},   {2, 3, 31, 21},
                          {6, 2, 18, 45}, {10, 10, 15, 14}, {20, 20, 23, 25}};
    // Listed counter-clockwise as seen on the screen, where y grows downwards. Pie runs the same
    // way, so an end further on in the list gives a longer arc.
    const POINT dirs[] = {{20, 0},   {20, -3},   {20, -10}, {16, -16}, {5, -20}, {0, -20},
                          {-4, -20}, {-20, -20}, {-20, -7}, {-20, 0},  {-20, 1}, {-20, 12},
                          {-9, 20},  {0, 20},    {2, 20},   {20, 20},  {20, 9},  {20, 1}};
    const int count = int(sizeof(dirs) / sizeof(dirs[0]));
    for (int b = 0; b < 6; ++b) {
        const RECT &box = boxes[b];
        const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
        for (int i = 0; i < count; ++i) {
            // The distance between start and end in the list: 0 puts both on one ray, 3 gives a
            // narrow piece and 9, half of the 18 entries, about half an ellipse. The index wraps,
            // so direction 16 with 3 ends at direction 1.
            for (int k : {0, 3, 9}) {
                const POINT s = dirs[i], e = dirs[(i + k) % count];
                for (int style = 0; style < 4; ++style) {
                    // The dotted pen is tried at the widest distance only. That makes 10 cases per
                    // direction and 1080 for the whole group.
                    if (style == 2 && k != 9)
                        continue;
                    Canvas d(48, 48);
                    d.clear(RGB(255, 255, 255));
                    // 0: pen, 1: pen and brush, 2: dotted pen, 3: brush alone.
                    HPEN p = style == 3
                                 ? nullptr
                                 : CreatePen(style == 2 ? PS_DOT : PS_SOLID, 1, RGB(0, 0, 0));
                    // Made for all styles but selected for 1 and 3 alone; after the old brush is
                    // restored it can be deleted in any case.
                    HBRUSH br = CreateSolidBrush(RGB(0, 160, 255));
                    HGDIOBJ op =
                        SelectObject(d.dc, p ? static_cast<HGDIOBJ>(p) : GetStockObject(NULL_PEN));
                    HGDIOBJ ob =
                        SelectObject(d.dc, style == 1 || style == 3 ? static_cast<HGDIOBJ>(br)
                                                                    : GetStockObject(NULL_BRUSH));
                    SetBkMode(d.dc, OPAQUE);
                    SetBkColor(d.dc, RGB(0, 200, 0));
                    Pie(d.dc, box.left, box.top, box.right, box.bottom, cx + s.x, cy + s.y,
                        cx + e.x, cy + e.y);
                    SelectObject(d.dc, op);
                    SelectObject(d.dc, ob);
                    if (p)
                        DeleteObject(p);
                    DeleteObject(br);
                    const char *kind[] = {"", "_brush", "_dot", "_nopen"};
                    // The name lists box, direction and distance, then the style: "0_16_3_brush"
                    // is the first box from direction 16 to direction 1 with pen and brush.
                    dump("pie_rays", num(b) + "_" + num(i) + "_" + num(k) + kind[style], d);
                }
            }
        }
    }
}
} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: conformance_dump OUTPUT_FILE\n");
        return 2;
    }
    // Binary mode matters on Windows, where text mode would insert a byte before each pixel byte
    // that happens to equal a newline.
    g_out = std::fopen(argv[1], "wb");
    if (!g_out) {
        std::fprintf(stderr, "conformance: cannot write %s\n", argv[1]);
        return 2;
    }
    // The comparer pairs the two dumps by position, so the order of these calls and of the cases
    // within them has to be the same in both builds. After a change here both dumps must be made
    // anew.
    groupBlit();
    groupRop3();
    groupBrush();
    groupHatch();
    groupMono();
    groupStretchAll();
    groupPalette();
    groupRegions();
    groupLines();
    groupShapes();
    groupPaths();
    groupText();
    groupTextOpaque();
    groupPenStyles();
    groupAlpha();
    groupScroll();
    groupDib();
    groupDepths();
    groupEllipsesDense();
    groupPiesDense();
    groupPieRays();
    // Buffered data may be written as late as fclose, so its result decides the exit code.
    return std::fclose(g_out) == 0 ? 0 : 1;
}
