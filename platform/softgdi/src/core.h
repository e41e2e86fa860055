// Internal pieces shared by the raster core: bitmap selection bookkeeping,
// colour resolution against a DC, prepared brush patterns and the ROP3 engine
// that BitBlt, PatBlt, StretchBlt, ScrollDC and paintArea run through.
#pragma once

#include "dc.h"
#include "raster.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace sg {

// ---- Bitmap selection ------------------------------------------------------
// A non-stock bitmap belongs to at most one DC; every state of that DC
// (current or saved) that names it counts once. False when it belongs to
// another DC.
bool holdBitmap(Dc &dc, Bitmap *bm);
void dropBitmap(Dc &dc, Bitmap *bm);

// ---- Colours ---------------------------------------------------------------
// The raw value of a colour on the DC's surface. PALETTEINDEX colours go
// through the DC's palette on surfaces without a colour table.
uint32_t dcRawOfColor(const Dc &dc, COLORREF color);
// The 20 entries of DEFAULT_PALETTE (the static system colours).
const PALETTEENTRY *defaultPaletteEntries();
constexpr int kDefaultPaletteSize = 20;
// A bitmap in the format of the one selected in the DC (the screen's for the
// display DC), colour table included; DIB-ness kept when asDib.
Bitmap *makeCompatibleBitmap(const Dc &dc, int width, int height, bool keepDib);

// Colour -> colour mapping between two surfaces' raw formats: through the
// colour each raw value stands for, nearest table entry on indexed targets;
// identity when both have the same format and colour table. No mono rules:
// GetDIBits/SetDIBits and colour patterns map this way.
class ColorMapper {
  public:
    void init(const Bitmap &from, const Bitmap &to);
    uint32_t map(uint32_t raw) const;
    void mapRow(const uint32_t *in, uint32_t *out, int n) const;
    bool identity() const { return mode_ == Identity; }

  private:
    // DirectToDirect/DirectToIndexed: 24 or 32 bits, whose raw value is the
    // colour; Converted/WideToIndexed: through the source format's colours.
    enum Mode {
        Identity,
        FromIndexed,
        DirectToDirect,
        DirectToIndexed,
        Converted,
        WideToIndexed
    } mode_ = Identity;
    const Bitmap *from_ = nullptr;
    const Bitmap *to_ = nullptr;
    const uint32_t *lut_ = nullptr;
};

// A bitmap object over memory it does not own (a DIB the caller passed in),
// for the format primitives. Never registered.
void initView(Bitmap &view, void *bits, int width, int height, const FormatOps *format,
              bool topDown);
// Bytes per row of a DIB: DWORD-aligned. 0 on overflow.
size_t dibStride(int64_t width, int bitsPerPixel);

// ---- Geometry ----------------------------------------------------------------
// The device columns (or rows) a blit extent covers: a positive extent covers
// [origin, origin + extent); a negative one covers the pixels from origin back
// to origin + extent + 1, as GDI orders a rectangle given right to left.
struct Span64 {
    int64_t lo, hi; // [lo, hi)
};
inline Span64 extentSpan(int origin, int extent) {
    int64_t o = origin, e = extent;
    return e >= 0 ? Span64{o, o + e} : Span64{o + e + 1, o + 1};
}
// Intersection of a 64-bit rectangle with [0, w) x [0, h); false when empty.
// Inline: every blit call starts with it.
inline bool clampToSurface(int64_t l, int64_t t, int64_t r, int64_t b, int w, int h, RECT &out) {
    l = std::max<int64_t>(l, 0);
    t = std::max<int64_t>(t, 0);
    r = std::min<int64_t>(r, w);
    b = std::min<int64_t>(b, h);
    if (l >= r || t >= b)
        return false;
    out = RECT{LONG(l), LONG(t), LONG(r), LONG(b)};
    return true;
}

// The visible rectangles of a device rectangle already inside the surface:
// itself, or its pieces inside the DC's clip region. Appends to out.
void clipRects(const Dc &dc, const RECT &rc, std::vector<RECT> &out);

// ---- Patterns ------------------------------------------------------------------
// A brush prepared for one destination: raw values of the destination format.
struct PatternInfo {
    enum Kind { Null, Solid, Tile } kind = Null;
    uint32_t solid = 0;
    int w = 0, h = 0;               // tile size
    int orgX = 0, orgY = 0;         // brush origin (device coordinates)
    const uint32_t *tile = nullptr; // w * h raw values, row-major
    const uint8_t *mask = nullptr;  // w * h, 1 = the brush paints (transparent hatch); null = all
};
// Prepares a brush for painting on the DC's surface with the DC's current
// colours, background mode and brush origin. The tile lives in thread-local
// storage until the next call on this thread.
PatternInfo preparePattern(const Dc &dc, const Brush *brush);

inline int floorMod(int64_t v, int m) {
    int64_t r = v % m;
    return int(r < 0 ? r + m : r);
}

// ---- ROP3 engine --------------------------------------------------------------
struct SourceInfo {
    const Bitmap *bm = nullptr;
    const Dc *dc = nullptr; // for the colour->mono rule (its background colour)
    int offX = 0, offY = 0; // source pixel of device (x, y) is (x + offX, y + offY)
};

// Runs a ROP3 over visible destination rectangles (inside the surface and
// the clip). src may be null when the ROP does not read the source; pat is
// the prepared brush (kind Null means no brush). Handles a source that is the
// destination surface itself, in every direction.
void runRop(Dc &dst, const RECT *rects, int count, uint8_t rop, const PatternInfo &pat,
            const SourceInfo *src);

// Converts raw source pixels to the destination's raw format with GDI's
// blit rules: mono->mono as is; mono->colour 0 = the destination DC's text
// colour, 1 = its background colour; colour->mono 1 (white) where the pixel
// equals the source DC's background colour, else 0; colour->colour through
// the colour (nearest entry on indexed destinations).
struct SourceConverter {
    void init(const Bitmap &src, const Dc *srcDc, const Bitmap &dst, const Dc &dstDc);
    void convert(const uint32_t *in, uint32_t *out, int n) const;
    bool identity() const { return mode_ == Identity; }

  private:
    enum Mode { Identity, MonoToColor, ToMono, Mapped } mode_ = Identity;
    uint32_t mono_[2] = {0, 0};
    uint32_t key_ = 0, keyMask_ = 0;
    ColorMapper mapper_;
};

// The same rules one pixel at a time, straight from the colour functions:
// the reference the generic path uses.
uint32_t convertPixelSlow(const Bitmap &src, const Dc *srcDc, const Bitmap &dst, const Dc &dstDc,
                          uint32_t raw);

bool useGenericPaths();

// Thread-local scratch buffers, grown outside pixel loops.
uint32_t *scratch(int slot, size_t count);

// A thread-local bitmap over reused memory (contents undefined), with the
// colour table of `like`: temporary copies without a fresh allocation per
// call. Null when the size is absurd. Slot 0 is the blit snapshot, slot 1
// StretchBlt's stretched source.
Bitmap *scratchBitmap(int slot, int width, int height, const Bitmap &like);

} // namespace sg
