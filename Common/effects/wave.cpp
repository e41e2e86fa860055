// Wave transitions 18000-18003: the new picture is shown at once, then a
// sine wave runs through it for a number of wave cycles before it settles.
//
//   variant 0  row wave: every row shows the row the wave moves it to;
//   variant 1  the same, mirrored: counted from the rectangle's bottom row;
//   variant 2  column wave: pixel columns displaced alike;
//   variant 3  the same, mirrored: counted from the rightmost column.
//
// The routine works on the device-dependent bytes (GetBitmapBits: rows
// WORD-aligned) of a capture of the destination taken after the new
// picture is painted; a capture made as a DIB section of the destination's
// own format is worked on in place, its frames written into its pixels.
// Each frame rebuilds the displacement map for its phase, moves the
// captured lines whose place changed into a frame buffer (kept from frame
// to frame), writes it into the capture and copies the capture to the
// destination; the last copy writes the undistorted capture back. When the
// destination is a memory DC holding a DIB section of the capture's format
// under a plain rectangular clip, the frames skip the frame buffer and the
// copy through the capture: the lines whose place changed are written
// straight from the capture into the destination's pixels, or from the
// source's own pixels where the new picture is a plain copy of them (then
// no capture is made at all). No progress is reported and no delay waited:
// the delay argument is the wave's speed and the grain its wavelength.
//
// The capture holds the visible part of the rectangle only (what the
// destination can show of it), so its size never follows the caller's
// position. The map keeps its indices as they are seen from the
// destination's origin (from the rectangle's far edge for the mirrored
// variants), and displaced lines are clamped to the captured ones: near the
// edges a line repeats the first or last captured line.
//
// Pixels narrower than a byte (1, 2 and 4 bits) are moved bit by bit, so
// the column wave works at every depth. Every capture, frame copy and the
// final copy are plain copies: the caller's raster operation has already
// been applied to the new picture by the frame.
#include "../engine/step_surfaces.h"
#include "effects.h"
#include "paint.h"

#include <cmath>
#include <cstring>

namespace efx {
namespace {

constexpr double kPi = 3.1415926535;

// A movable tracked global block, locked for as long as it lives.
class LockedBlock {
  public:
    LockedBlock() = default;
    ~LockedBlock() {
        if (bytes_)
            GlobalUnlock(block_);
        if (block_)
            FreeTrackedGlobal(block_, EFX_AT);
    }
    LockedBlock(const LockedBlock &) = delete;
    LockedBlock &operator=(const LockedBlock &) = delete;

    // False when the block cannot be allocated or locked; sizes beyond what
    // a 32-bit allocation can hold are refused before asking.
    bool make(uint64_t size) {
        if (size == 0 || size > uint64_t(INT32_MAX))
            return false;
        block_ = AllocTrackedGlobal(UINT(size), 1, EFX_AT);
        if (!block_)
            return false;
        bytes_ = static_cast<BYTE *>(GlobalLock(block_));
        return bytes_ != nullptr;
    }
    BYTE *bytes() const { return bytes_; }

  private:
    HGLOBAL block_ = nullptr;
    BYTE *bytes_ = nullptr;
};

// The wave's parameters after clamping.
struct Wave {
    double amplitude, wavelength, speed;
    int32_t cycles;
};

Wave clampedWave(const WaveRecord &w) {
    Wave v;
    const int32_t l = w.Wavelength < 2 ? 1 : w.Wavelength > 256 ? 256 : w.Wavelength;
    const int32_t a = w.Amplitude < 2 ? 1 : w.Amplitude > 256 ? 256 : w.Amplitude;
    const uint32_t s = w.Speed >= 999u ? 999u : w.Speed; // a negative speed is 999 too
    v.wavelength = l;
    v.amplitude = a;
    v.speed = s;
    v.cycles = w.Cycles;
    return v;
}

// The line the wave moves line i to, for phase f: i + A sin(i / (L + a) + f)
// rounded, where the growing term a = |i| L / 100 stretches the wave along
// the line so that its crests lie further apart towards the end.
int64_t displacedLine(const Wave &v, int64_t i, double f) {
    const double di = double(i);
    const double grow = std::fabs(di) * (v.wavelength / 100.0);
    const double d = v.amplitude * std::sin(di / (v.wavelength + grow) + f);
    return int64_t(std::trunc(di + d + 0.5));
}

// The lines of one run: which way they run and which of them the capture
// holds, as offsets from the rectangle's top (left) edge.
struct Lines {
    int64_t origin; // the rectangle's first line, seen from the destination's origin
    int64_t extent; // the rectangle's lines
    int64_t first;  // the first captured line
    int64_t count;  // captured lines
    bool mirrored;
};

// The captured line that captured line j shows.
int32_t mapEntry(const Wave &v, const Lines &l, double f, int64_t j) {
    const int64_t last = l.first + l.count - 1;
    const int64_t k = l.first + j;
    int64_t s;
    if (l.mirrored) {
        const int64_t i = l.extent - 1 - k;
        s = l.extent - 1 - displacedLine(v, i, f);
    } else {
        s = displacedLine(v, l.origin + k, f) - l.origin;
    }
    s = s < l.first ? l.first : s > last ? last : s;
    return int32_t(s - l.first);
}

// Fills map[j] with the captured line that captured line j shows.
void buildMap(const Wave &v, const Lines &l, double f, int32_t *map) {
    for (int64_t j = 0; j < l.count; ++j)
        map[j] = mapEntry(v, l, f, j);
}

// The same over the previous frame's map, storing an entry that changed
// complemented (~entry, negative: entries are line indices, never negative)
// so that the frame moves only those lines.
void markChangedMap(const Wave &v, const Lines &l, double f, int32_t *map) {
    for (int64_t j = 0; j < l.count; ++j) {
        const int32_t m = mapEntry(v, l, f, j);
        if (m != map[j])
            map[j] = ~m;
    }
}

// The capture's pixel bytes as GetBitmapBits lays them out.
struct Layout {
    int32_t width, height, bitsPerPixel;
    uint64_t rowBytes; // WORD-aligned
    uint64_t bytes;
};

bool knownDepth(int32_t bpp) {
    return bpp == 1 || bpp == 2 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}

// Moves pixel column `from` of row `in` to column `to` of row `out`, for
// pixels narrower than a byte; `out` is cleared beforehand, so the pixel is
// ORed into place.
inline void movePixel(const BYTE *in, BYTE *out, int64_t from, int64_t to, int32_t bpp) {
    const uint64_t fromBit = uint64_t(from) * uint64_t(bpp), toBit = uint64_t(to) * uint64_t(bpp);
    const unsigned mask = (1u << bpp) - 1u;
    // The first pixel of a byte sits in its most significant bits.
    const unsigned value = (in[fromBit / 8] >> (8 - bpp - int(fromBit % 8))) & mask;
    out[toBit / 8] = BYTE(out[toBit / 8] | (value << (8 - bpp - int(toBit % 8))));
}

// Copies n bytes between two buffers that do not overlap; most column runs
// are a few pixels long, too short to pay for a library call.
inline void copyRun(BYTE *to, const BYTE *from, size_t n) {
    if (n > 16) {
        std::memcpy(to, from, n);
    } else if (n >= 8) { // two 8-byte moves, overlapping when n < 16
        uint64_t a, b;
        std::memcpy(&a, from, 8);
        std::memcpy(&b, from + n - 8, 8);
        std::memcpy(to, &a, 8);
        std::memcpy(to + n - 8, &b, 8);
    } else if (n >= 4) {
        uint32_t a, b;
        std::memcpy(&a, from, 4);
        std::memcpy(&b, from + n - 4, 4);
        std::memcpy(to, &a, 4);
        std::memcpy(to + n - 4, &b, 4);
    } else {
        for (size_t i = 0; i < n; ++i)
            to[i] = from[i];
    }
}

// The columns a frame moves, as runs: consecutive columns whose sources are
// consecutive too (a stretch of one displacement) make one run, so each row
// moves a run with one copy instead of a lookup and a copy per pixel. Each
// run is three entries of `runs`: first column, first source column, length.
// Returns the number of runs. Decodes the map's changed entries as it goes.
size_t columnRuns(int32_t *map, int64_t count, bool all, int32_t *runs) {
    size_t n = 0;
    for (int64_t j = 0; j < count;) {
        int32_t m = map[j];
        const bool moves = m < 0 || all;
        if (m < 0)
            map[j] = m = ~m;
        if (!moves) {
            ++j;
            continue;
        }
        int64_t k = j + 1;
        for (; k < count; ++k) {
            int32_t mk = map[k];
            if (!(mk < 0 || all) || (mk < 0 ? ~mk : mk) != m + (k - j))
                break;
            if (mk < 0)
                map[k] = ~mk;
        }
        runs[3 * n] = int32_t(j), runs[3 * n + 1] = m, runs[3 * n + 2] = int32_t(k - j);
        ++n;
        j = k;
    }
    return n;
}

// One frame of phase f: the captured lines moved through the map into the
// frame buffer, written into the capture and shown. False when the pixel
// bytes cannot be written back. When `inSection`, the frame buffer is the
// capture's own pixels (a DIB section) and there is nothing to write back.
//
// The frame buffer keeps its bytes from one frame to the next. The first
// frame (`first`) clears it and moves every line; a later one moves only the
// lines whose map entry changed, since every other line of the buffer
// already holds what it shows (at slow speeds most lines stay put). Pixels
// narrower than a byte are ORed into a cleared buffer, so the column wave
// below 8 bits per pixel clears and moves everything every frame.
bool drawFrame(const Wave &v, const Lines &lines, bool rows, const Layout &layout, double f,
               bool first, const BYTE *captured, BYTE *frame, bool inSection, int32_t *map,
               const WorkSurface &capture, HDC dest, int32_t x, int32_t y) {
    const bool all = first || (!rows && layout.bitsPerPixel < 8);
    if (all) {
        FillMemory(frame, 0, DWORD(layout.bytes));
        buildMap(v, lines, f, map);
    } else {
        markChangedMap(v, lines, f, map);
    }
    const size_t rb = size_t(layout.rowBytes);
    if (rows) {
        for (int64_t j = 0; j < lines.count; ++j) {
            int32_t m = map[j];
            if (m < 0)
                map[j] = m = ~m;
            else if (!all)
                continue;
            std::memcpy(frame + size_t(j) * rb, captured + size_t(m) * rb, rb);
        }
    } else if (layout.bitsPerPixel >= 8) {
        int32_t *runs = map + lines.count;
        const size_t n = columnRuns(map, lines.count, all, runs);
        const size_t b = size_t(layout.bitsPerPixel / 8);
        for (int32_t r = 0; r < layout.height; ++r) {
            const BYTE *in = captured + size_t(r) * rb;
            BYTE *out = frame + size_t(r) * rb;
            for (size_t i = 0; i < n; ++i) {
                const int32_t *run = runs + 3 * i;
                copyRun(out + size_t(run[0]) * b, in + size_t(run[1]) * b, size_t(run[2]) * b);
            }
        }
    } else {
        for (int32_t r = 0; r < layout.height; ++r) {
            const BYTE *in = captured + size_t(r) * rb;
            BYTE *out = frame + size_t(r) * rb;
            for (int64_t j = 0; j < lines.count; ++j) {
                const int32_t m = map[j];
                if (m < 0)
                    movePixel(in, out, ~m, j, layout.bitsPerPixel);
                else if (all)
                    movePixel(in, out, m, j, layout.bitsPerPixel);
            }
        }
        for (int64_t j = 0; j < lines.count; ++j)
            if (map[j] < 0)
                map[j] = ~map[j];
    }
    if (!inSection &&
        SetBitmapBits(capture.bitmap(), DWORD(layout.bytes), frame) != LONG(layout.bytes))
        return false;
    BitBlt(dest, x, y, layout.width, layout.height, capture.dc(), 0, 0, SRCCOPY);
    return true;
}

// The destination's own pixels over the capture's area, when a frame may be
// written straight into them: a memory DC holding a plain DIB section of
// the capture's depth, painted 1:1 from the origin, its clip the plain
// rectangle the capture was cut to. Nothing else paints into a memory DC
// during the run, so the destination keeps the previous frame and a frame
// writes only the lines whose place changed.
struct DirectRows {
    BYTE *origin = nullptr; // the capture area's first pixel in the destination
    ptrdiff_t stride = 0;   // from one row to the next (negative for bottom-up rows)
    BYTE *row(int64_t r) const { return origin + ptrdiff_t(r) * stride; }
};

// The same for the pixels a frame reads (`forWriting` false): a memory DC
// holding a plain DIB section of that depth over the whole area (a clip
// does not bound what a copy reads).
bool directRows(HDC dc, int depth, int32_t x, int32_t y, int32_t w, int32_t h, bool forWriting,
                DirectRows &out) {
#ifdef _WIN32
    // There GetObject reports the height of a top-down section as positive
    // (seen under Wine), so the row order of a caller's section cannot be
    // told: the frames go through the capture.
    (void)dc, (void)depth, (void)x, (void)y, (void)w, (void)h, (void)forWriting, (void)out;
    return false;
#else
    if (GetObjectType(dc) != OBJ_MEMDC || plainDibDepth(dc) != depth ||
        !bitmapHolds(dc, x, y, w, h))
        return false;
    RECT box{};
    if (forWriting && (GetClipBox(dc, &box) != SIMPLEREGION || box.left > x || box.top > y ||
                       int64_t(box.right) < int64_t(x) + w || int64_t(box.bottom) < int64_t(y) + h))
        return false;
    DIBSECTION ds{};
    if (GetObjectW(GetCurrentObject(dc, OBJ_BITMAP), int(sizeof ds), &ds) != int(sizeof ds) ||
        !ds.dsBm.bmBits || ds.dsBm.bmWidthBytes <= 0)
        return false;
    const ptrdiff_t stride = ds.dsBm.bmWidthBytes;
    const bool topDown = ds.dsBmih.biHeight < 0;
    const ptrdiff_t firstRow = topDown ? ptrdiff_t(y) : ptrdiff_t(ds.dsBm.bmHeight) - 1 - y;
    out.origin =
        static_cast<BYTE *>(ds.dsBm.bmBits) + firstRow * stride + ptrdiff_t(x) * (depth / 8);
    out.stride = topDown ? stride : -stride;
    return true;
#endif
}

// Where a frame reads the picture it displaces: the capture, or the
// source's own pixels where they are what the destination was painted with.
struct Picture {
    DirectRows rows;
    HDC dc;
    int32_t x, y; // the captured area's corner in it
};

// One frame of phase f written straight into the destination (directRows)
// from the picture's pixels, which stay as they are. `map` holds the previous
// frame's entries (before the first frame the plain picture's: line j
// shows line j); only the lines whose entry changed are written. The last
// piece of the frame goes through BitBlt, so that every frame ends in one
// paint of the destination as on the other paths (a frame that moves
// nothing paints its first pixel again, unchanged).
void drawDirectFrame(const Wave &v, const Lines &lines, bool rows, const Layout &layout, double f,
                     const Picture &in, int32_t *map, const DirectRows &out, HDC dest, int32_t x,
                     int32_t y) {
    markChangedMap(v, lines, f, map);
    const size_t b = size_t(layout.bitsPerPixel / 8);
    flushGdi(); // the previous frame's paint is in the destination's memory
    if (rows) {
        const size_t bytes = size_t(layout.width) * b;
        int64_t pending = -1; // the last changed row seen, written once a later one turns up
        for (int64_t j = 0; j < lines.count; ++j) {
            if (map[j] >= 0)
                continue;
            map[j] = ~map[j];
            if (pending >= 0)
                std::memcpy(out.row(pending), in.rows.row(map[pending]), bytes);
            pending = j;
        }
        if (pending >= 0)
            BitBlt(dest, x, y + int32_t(pending), layout.width, 1, in.dc, in.x, in.y + map[pending],
                   SRCCOPY);
        else
            BitBlt(dest, x, y, 1, 1, in.dc, in.x, in.y + map[0], SRCCOPY);
        return;
    }
    int32_t *runs = map + lines.count;
    const size_t n = columnRuns(map, lines.count, false, runs);
    if (n == 0) {
        BitBlt(dest, x, y, 1, 1, in.dc, in.x + map[0], in.y, SRCCOPY);
        return;
    }
    const int32_t last = layout.height - 1;
    for (int32_t r = 0; r <= last; ++r) {
        const BYTE *from = in.rows.row(r);
        BYTE *to = out.row(r);
        const size_t end = r == last ? n - 1 : n;
        for (size_t i = 0; i < end; ++i) {
            const int32_t *run = runs + 3 * i;
            copyRun(to + size_t(run[0]) * b, from + size_t(run[1]) * b, size_t(run[2]) * b);
        }
    }
    const int32_t *run = runs + 3 * (n - 1);
    BitBlt(dest, x + run[0], y + last, run[2], 1, in.dc, in.x + run[1], in.y + last, SRCCOPY);
}

} // namespace

int32_t effectWave(const EffectCall &call) {
    const EffectContext &c = call.context;
    const WaveRecord &w = call.wave;
    // Every check comes before anything is painted.
    if (w.RecordSize != 56)
        return EFX_ERR_PIXELS;
    if (!w.DestDC || w.Wavelength == 0 || w.Amplitude == 0 || w.Cycles > EFX_WAVE_CYCLES_MAX)
        return EFX_ERR_BAD_ARGUMENT;
    if (w.Width < 1 || w.Height < 1)
        return EFX_OK; // an empty rectangle: nothing to do
    const Wave wave = clampedWave(w);
    const bool rows = call.variant <= 1;

    // The visible part of the rectangle, as offsets from its corner.
    Visible vis = visibleArea(c);
    vis.x0 = vis.x0 > 0 ? vis.x0 : 0;
    vis.y0 = vis.y0 > 0 ? vis.y0 : 0;
    vis.x1 = vis.x1 < w.Width ? vis.x1 : w.Width;
    vis.y1 = vis.y1 < w.Height ? vis.y1 : w.Height;
    if (vis.x0 >= vis.x1 || vis.y0 >= vis.y1) {
        // Nothing of it can be seen: the picture is painted, no wave runs.
        BitBlt(w.DestDC, w.X, w.Y, w.Width, w.Height, c.SourceDC, c.SourceX, c.SourceY, c.RasterOp);
        return EFX_OK;
    }
    const int32_t capX = addClamped(w.X, vis.x0), capY = addClamped(w.Y, vis.y0);
    const int32_t capW = int32_t(vis.x1 - vis.x0), capH = int32_t(vis.y1 - vis.y0);

    // Frames may be written straight into the destination's pixels
    // (directRows). They then read the picture where it lies: where the new
    // picture is a plain copy of a DIB section of the destination's format
    // that holds every pixel of the area (nothing else paints into it during
    // the run), in the source itself, with no capture at all.
    const int destDepth = plainDibDepth(w.DestDC);
    DirectRows direct;
    const bool straight =
        destDepth && directRows(w.DestDC, destDepth, capX, capY, capW, capH, true, direct);
    Picture picture{};
    if (straight && c.RasterOp == SRCCOPY && c.SourceDC && c.SourceDC != w.DestDC &&
        GetCurrentObject(c.SourceDC, OBJ_BITMAP) != GetCurrentObject(w.DestDC, OBJ_BITMAP)) {
        picture.x = addClamped(c.SourceX, vis.x0), picture.y = addClamped(c.SourceY, vis.y0);
        if (directRows(c.SourceDC, destDepth, picture.x, picture.y, capW, capH, false,
                       picture.rows))
            picture.dc = c.SourceDC;
    }

    // The capture and the blocks are made before anything is painted, so a
    // failure leaves the destination as it was.
    //
    // A destination holding a plain 24- or 32-bit DIB section gets a capture
    // of its own format, a top-down DIB section: every frame is written
    // straight into the capture's pixels (rows DWORD-aligned), with no frame
    // buffer and no copy through SetBitmapBits, and the copies between the
    // capture and the destination stay exact copies of the pixel values.
    // Any other destination gets a compatible bitmap, read and written
    // through GetBitmapBits and SetBitmapBits.
    WorkSurface capture;
    Layout layout;
    layout.width = capW;
    layout.height = capH;
    BYTE *sectionBits = nullptr;
    if (picture.dc) {
        layout.bitsPerPixel = destDepth;
        layout.rowBytes = (uint64_t(capW) * uint64_t(destDepth) + 31) / 32 * 4;
    } else if (const int depth = destDepth) {
        const BITMAPINFO info = topDownDibInfo(capW, capH, depth);
        void *bits = nullptr;
        if (capture.create(w.DestDC, [&] {
                return CreateTrackedDIBSection(w.DestDC, &info, DIB_RGB_COLORS, &bits, EFX_AT);
            }) != EFX_OK)
            return EFX_ERR_RESOURCE;
        if (!bits)
            return EFX_ERR_PIXELS;
        sectionBits = static_cast<BYTE *>(bits);
        layout.bitsPerPixel = depth;
        layout.rowBytes = (uint64_t(capW) * uint64_t(depth) + 31) / 32 * 4;
    } else {
        if (capture.createCompatible(w.DestDC, capW, capH) != EFX_OK)
            return EFX_ERR_RESOURCE;
        BITMAP bm{};
        if (GetObjectW(capture.bitmap(), int(sizeof bm), &bm) != int(sizeof bm) ||
            bm.bmPlanes != 1 || bm.bmWidth != capW || bm.bmHeight != capH ||
            !knownDepth(bm.bmBitsPixel))
            return EFX_ERR_PIXELS;
        layout.bitsPerPixel = bm.bmBitsPixel;
        layout.rowBytes = (uint64_t(capW) * uint64_t(bm.bmBitsPixel) + 15) / 16 * 2;
    }
    // A checked 64-bit product: a block must fit a 32-bit allocation.
    if (layout.rowBytes > uint64_t(INT32_MAX) / uint64_t(capH))
        return EFX_ERR_RESOURCE;
    layout.bytes = layout.rowBytes * uint64_t(capH);
    Lines lines;
    lines.origin = rows ? w.Y : w.X;
    lines.extent = rows ? w.Height : w.Width;
    lines.first = rows ? vis.y0 : vis.x0;
    lines.count = rows ? capH : capW;
    lines.mirrored = call.variant == 1 || call.variant == 3;
    // Frames written straight into the destination read a picture that stays
    // as it is; the others need the capture's bytes as taken and a frame
    // buffer (none when the frames are written into the capture). Then the
    // map, for the column wave of whole-byte pixels with room for its runs
    // (columnRuns).
    if (straight && !picture.dc) {
        picture.rows.origin = sectionBits;
        picture.rows.stride = ptrdiff_t(layout.rowBytes);
        picture.dc = capture.dc();
        picture.x = picture.y = 0;
    }
    LockedBlock captured, frame, map;
    if ((!straight && !captured.make(layout.bytes)) ||
        (!straight && !sectionBits && !frame.make(layout.bytes)) ||
        !map.make(uint64_t(lines.count) * (rows || layout.bitsPerPixel < 8 ? 1 : 4) *
                  sizeof(int32_t)))
        return EFX_ERR_RESOURCE;
    BYTE *frameBytes = sectionBits ? sectionBits : frame.bytes();
    auto *mapEntries = reinterpret_cast<int32_t *>(map.bytes());

    BitBlt(w.DestDC, w.X, w.Y, w.Width, w.Height, c.SourceDC, c.SourceX, c.SourceY, c.RasterOp);
    if (capture.dc())
        BitBlt(capture.dc(), 0, 0, capW, capH, w.DestDC, capX, capY, SRCCOPY);
    const double step = (1000.0 - wave.speed) / 1000.0;
    const double limit = 2.0 * wave.cycles * kPi;
    if (straight) {
        // The destination shows the picture as it is: line j shows line j.
        flushGdi();
        for (int64_t j = 0; j < lines.count; ++j)
            mapEntries[j] = int32_t(j);
        double f = 0.0;
        do {
            drawDirectFrame(wave, lines, rows, layout, f, picture, mapEntries, direct, w.DestDC,
                            capX, capY);
            f -= step;
        } while (std::fabs(std::trunc(f)) < limit);
        BitBlt(w.DestDC, capX, capY, capW, capH, picture.dc, picture.x, picture.y, SRCCOPY);
        return EFX_OK;
    }
    if (sectionBits) {
        flushGdi();
        std::memcpy(captured.bytes(), sectionBits, size_t(layout.bytes));
    } else if (GetBitmapBits(capture.bitmap(), LONG(layout.bytes), captured.bytes()) !=
               LONG(layout.bytes)) {
        return EFX_ERR_PIXELS;
    }

    double f = 0.0;
    bool first = true;
    do {
        if (!drawFrame(wave, lines, rows, layout, f, first, captured.bytes(), frameBytes,
                       sectionBits != nullptr, mapEntries, capture, w.DestDC, capX, capY))
            return EFX_ERR_PIXELS;
        first = false;
        f -= step;
    } while (std::fabs(std::trunc(f)) < limit);

    // The picture settles: the capture as it was taken.
    if (sectionBits)
        std::memcpy(sectionBits, captured.bytes(), size_t(layout.bytes));
    else if (SetBitmapBits(capture.bitmap(), DWORD(layout.bytes), captured.bytes()) !=
             LONG(layout.bytes))
        return EFX_ERR_PIXELS;
    BitBlt(w.DestDC, capX, capY, capW, capH, capture.dc(), 0, 0, SRCCOPY);
    return EFX_OK;
}

} // namespace efx
