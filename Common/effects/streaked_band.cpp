// Streaked bands 22000-22001: the new picture shows in a band along a
// diagonal of the rectangle (22000 the rising one, 22001 the falling one)
// that widens by 10 pixels a step. Outside the band the old picture is
// averaged half and half with a fan of 360 one-degree wedges from the centre,
// each in the colour of the new picture where its direction meets the band's
// edge on its own side. The grain is not used; there are no progress reports;
// each shown step is followed by the delay, and a final copy leaves the new
// picture.
//
// The geometry runs in single precision (pi as the float nearest it); a
// direction parallel to the band edge has no meeting point and its wedges
// are left out, and a meeting point outside the rectangle is moved to the
// nearest pixel inside it, so every wedge takes a colour of the picture.
//
// Where the work image keeps colours exactly (true colour), the fan is not
// drawn anew each step: it is drawn once into a wedge map, which each step
// looks up in its own colours (see WedgeMap). A destination holding a plain
// true-colour DIB section also gets a work image of its own format whose
// pixels are blended in place.
//
// On a 32-bit work image of the run's own a step writes only what it
// changes (Band::incrementalStep): where the band's blit replaces what it
// covers, the band's pixels kept from the step before are left as they
// are, and where the copy out replaces what it covers, the destination's
// kept pixels too; the rest is blended and copied out block by block
// through a few rows that stay in cache.
#include "streaked_band.h"

#include "../engine/step_surfaces.h"
#include "effects.h"
#include "paint.h"

#include <bitset>
#include <cmath>
#include <cstring>
#include <utility>

namespace efx {

StreakEdge streakEdge(int32_t W, int32_t H, float fx, float fy, bool rising, int32_t t) {
    StreakEdge e{};
    const float tfx = float(t) * fx, tfy = float(t) * fy;
    const float rest = float(W) - tfx;
    e.x1 = int32_t(rest > 0.0f ? rest : 0.0f);
    const int32_t farX = int32_t(tfx < float(W) ? tfx : float(W));
    if (rising) {
        const float left = float(H) - tfy;
        e.y1 = 0;
        e.y2 = int32_t(left > 0.0f ? left : 0.0f);
        const int32_t right = int32_t(tfy < float(H) ? tfy : float(H));
        const POINT band[6] = {{0, H}, {0, e.y2}, {e.x1, 0}, {W, 0}, {W, right}, {farX, H}};
        std::memcpy(e.band, band, sizeof band);
    } else {
        const float right = float(H) - tfy;
        e.y1 = H;
        e.y2 = int32_t(tfy < float(H) ? tfy : float(H));
        const POINT band[6] = {{0, 0},
                               {0, e.y2},
                               {e.x1, H},
                               {W, H},
                               {W, int32_t(right < float(H) ? right : float(H))},
                               {farX, 0}};
        std::memcpy(e.band, band, sizeof band);
    }
    return e;
}

bool streakMeet(int32_t cx, int32_t cy, int32_t x1, int32_t y1, int32_t y2, StreakPoint p,
                StreakPoint &s) {
    const float fcx = float(cx), fcy = float(cy);
    const float dx = fcx - p.x;
    if (dx == 0.0f || x1 == 0)
        return false;
    const float m2 = (fcy - p.y) / dx;
    const float m1 = float(y1 - y2) / float(x1);
    const float b1 = float(y2);
    const float b2 = fcy - fcx * m2;
    const float slope = m2 - m1;
    if (std::fabs(slope) < kStreakParallel)
        return false;
    s.x = (b1 - b2) / slope;
    s.y = m1 * s.x + b1;
    return std::isfinite(s.x) && std::isfinite(s.y);
}

POINT streakSamplePixel(StreakPoint s, int32_t W, int32_t H) {
    const float maxX = float(W - 1), maxY = float(H - 1);
    const float x = s.x < 0.0f ? 0.0f : s.x > maxX ? maxX : s.x;
    const float y = s.y < 0.0f ? 0.0f : s.y > maxY ? maxY : s.y;
    return POINT{int32_t(x), int32_t(y)};
}

namespace {

constexpr float kPi = 3.1415927410125732f;
constexpr int32_t kBandStep = 10;

// The 24-bit, top-row-first layout of the work image's pixels.
struct Layout {
    int32_t bw = 0, bh = 0, bpp = 0;
    uint64_t size = 0; // S: the row length times bh
    BITMAPINFO info{};
};

bool describe(HBITMAP bitmap, Layout &l) {
    BITMAP bm{};
    if (!GetObjectW(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return false;
    l.bw = bm.bmWidth;
    l.bh = bm.bmHeight;
    l.bpp = bm.bmBitsPixel;
    const uint64_t row = ((uint64_t(24) * uint64_t(l.bw) + 31) >> 3) & ~uint64_t(3);
    l.size = row * uint64_t(l.bh);
    l.info = topDownDibInfo(l.bw, l.bh, 24);
    return l.size <= uint64_t(INT32_MAX);
}

} // namespace

// Bytes are averaged eight at a time: for bytes a and b,
// (a + b) >> 1 = (a & b) + ((a ^ b) >> 1), and the shift of a whole word
// moves each byte's low bit into its neighbour's top bit, which the mask
// clears.
void streakAverage(BYTE *frame, const BYTE *old, size_t count) {
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t a, b;
        std::memcpy(&a, frame + i, 8);
        std::memcpy(&b, old + i, 8);
        a = (a & b) + (((a ^ b) >> 1) & kLow7);
        std::memcpy(frame + i, &a, 8);
    }
    for (; i < count; ++i)
        frame[i] = BYTE((unsigned(frame[i]) + unsigned(old[i])) >> 1);
}

namespace {

// The span's pixels in two passes over memory the row keeps in cache: the
// tint (each run's colour, or the pixel's own value where its run has
// none) is laid down run by run in whole vectors, a run's last vector
// running over into the next run's columns, which that run then writes;
// then one vector loop blends the tint with the old picture into `out`.
// Runs are a few pixels long, so the tint's vectors cost less than a tail
// per run. V is a vector of 32-bit lanes, of the compiler's when the target
// has no vector unit; no vector crosses a call.
template <class V>
[[gnu::always_inline]] inline void
composeSpanWith(uint32_t *out, uint32_t *line, const uint32_t *old, uint32_t *tint,
                const StreakRun *first, const StreakRun *last, uint32_t x0, uint32_t x1,
                const uint32_t *colours, uint32_t count) {
    constexpr uint32_t lanes = uint32_t(sizeof(V) / sizeof(uint32_t));
    static_assert(lanes <= 8, "the tint runs over by less than 32 entries");
    uint32_t x = x0;
    bool unpainted = false;
    for (const StreakRun *r = first; r != last && x < x1; ++r) {
        const uint32_t end = r->end < x1 ? r->end : x1;
        if (end <= x)
            continue;
        if (r->id - 1u < count) {
            // Four vectors whatever the run's length (most runs are
            // shorter), so that no branch depends on it.
            const V v = V{} + colours[r->id];
            std::memcpy(tint + x, &v, sizeof v);
            std::memcpy(tint + x + lanes, &v, sizeof v);
            std::memcpy(tint + x + 2 * lanes, &v, sizeof v);
            std::memcpy(tint + x + 3 * lanes, &v, sizeof v);
            for (uint32_t i = x + 4 * lanes; i < end; i += lanes)
                std::memcpy(tint + i, &v, sizeof v);
        } else {
            std::memcpy(tint + x, line + x, size_t(end - x) * sizeof(uint32_t));
            unpainted = true;
        }
        x = end;
    }
    if (x < x1) {
        std::memcpy(tint + x, line + x, size_t(x1 - x) * sizeof(uint32_t));
        unpainted = true;
    }
    x = x0;
    for (; x + lanes <= x1; x += lanes) {
        V a, b;
        std::memcpy(&a, tint + x, sizeof a);
        std::memcpy(&b, old + x, sizeof b);
        a = ((a & b) + (((a ^ b) >> 1) & 0x7F7F7F7Fu)) & 0x00FFFFFFu;
        std::memcpy(out + x, &a, sizeof a);
    }
    for (; x < x1; ++x) {
        const uint32_t a = tint[x], b = old[x];
        out[x] = ((a & b) + (((a ^ b) >> 1) & 0x7F7F7F7Fu)) & 0x00FFFFFFu;
    }
    if (!unpainted || out == line)
        return;
    // The pixels without a colour keep their new value in `line` too.
    x = x0;
    for (const StreakRun *r = first; r != last && x < x1; ++r) {
        const uint32_t end = r->end < x1 ? r->end : x1;
        if (end <= x)
            continue;
        if (r->id - 1u >= count)
            std::memcpy(line + x, out + x, size_t(end - x) * sizeof(uint32_t));
        x = end;
    }
    if (x < x1)
        std::memcpy(line + x, out + x, size_t(x1 - x) * sizeof(uint32_t));
}

typedef uint32_t Lanes4 __attribute__((vector_size(16)));

void composeSpanPortable(uint32_t *out, uint32_t *line, const uint32_t *old, uint32_t *tint,
                         const StreakRun *r, const StreakRun *last, uint32_t x0, uint32_t x1,
                         const uint32_t *colours, uint32_t count) {
    composeSpanWith<Lanes4>(out, line, old, tint, r, last, x0, x1, colours, count);
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define EFX_STREAK_AVX2 1
typedef uint32_t Lanes8 __attribute__((vector_size(32)));

// The same in AVX2, chosen at run time where the processor has it.
__attribute__((target("avx2"))) void composeSpanAvx2(uint32_t *out, uint32_t *line,
                                                     const uint32_t *old, uint32_t *tint,
                                                     const StreakRun *r, const StreakRun *last,
                                                     uint32_t x0, uint32_t x1,
                                                     const uint32_t *colours, uint32_t count) {
    composeSpanWith<Lanes8>(out, line, old, tint, r, last, x0, x1, colours, count);
}

bool hasAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}
#endif

} // namespace

bool streakWideCompose() {
#ifdef EFX_STREAK_AVX2
    return hasAvx2();
#else
    return false;
#endif
}

void streakComposeSpan(uint32_t *out, uint32_t *line, const uint32_t *old, uint32_t *tint,
                       const StreakRun *runs, const StreakRun *last, uint32_t x0, uint32_t x1,
                       const uint32_t *colours, uint32_t count, bool wide) {
    if (x0 >= x1)
        return;
#ifdef EFX_STREAK_AVX2
    if (wide && hasAvx2()) {
        composeSpanAvx2(out, line, old, tint, runs, last, x0, x1, colours, count);
        return;
    }
#else
    (void)wide;
#endif
    composeSpanPortable(out, line, old, tint, runs, last, x0, x1, colours, count);
}

namespace {

// A top-down DIB section of `depth` bits per pixel selected into a memory
// DC, with its pixels: 1, or -1 when it cannot be made.
int32_t makeSection(WorkSurface &surface, HDC like, int32_t w, int32_t h, int depth, BYTE *&bits) {
    const BITMAPINFO info = topDownDibInfo(w, h, depth);
    void *memory = nullptr;
    if (surface.create(like, [&] {
            return CreateTrackedDIBSection(like, &info, DIB_RGB_COLORS, &memory, EFX_AT);
        }) != EFX_OK)
        return EFX_ERR_RESOURCE;
    if (!memory) {
        surface.release();
        return EFX_ERR_RESOURCE;
    }
    bits = static_cast<BYTE *>(memory);
    return EFX_OK;
}

// The pixels of the work image in the 24-bit layout. A 24-bit bitmap is
// read and written directly with GetDIBits and SetDIBits; any other goes
// through one 24-bit DIB section of the same layout, made once for the run:
// BitBlt copies the picture into it or back out of it.
class Exchange {
  public:
    explicit Exchange(const Layout &layout) : l_(layout) {}
    bool direct() const { return l_.bpp == 24; }

    // Makes the section (not needed for a 24-bit bitmap): 1, or -1 when it
    // cannot be made.
    int32_t open(HDC like) {
        if (direct())
            return EFX_OK;
        return makeSection(section_, like, l_.bw, l_.bh, 24, bits_);
    }

    // The pixels of the bitmap selected into `dc` put in the section (those
    // in `only` alone, when given).
    void load(HDC dc, HRGN only = nullptr) {
        if (only)
            SelectClipRgn(section_.dc(), only);
        BitBlt(section_.dc(), 0, 0, l_.bw, l_.bh, dc, 0, 0, SRCCOPY);
        if (only)
            SelectClipRgn(section_.dc(), nullptr);
        flushGdi();
    }
    // The section's pixels put back into the bitmap selected into `dc`.
    void store(HDC dc) { BitBlt(dc, 0, 0, l_.bw, l_.bh, section_.dc(), 0, 0, SRCCOPY); }
    BYTE *bits() const { return bits_; }

    // Reads or writes `bytes` directly (24-bit bitmaps): 1, or 0 when fewer
    // than bh lines pass.
    int32_t read(HBITMAP bitmap, HDC dc, BYTE *bytes) const {
        const int lines = GetDIBits(dc, bitmap, 0, UINT(l_.bh), bytes,
                                    const_cast<BITMAPINFO *>(&l_.info), DIB_RGB_COLORS);
        return lines == l_.bh ? EFX_OK : EFX_ERR_PIXELS;
    }
    int32_t write(HBITMAP bitmap, HDC dc, const BYTE *bytes) const {
        const int lines = SetDIBits(dc, bitmap, 0, UINT(l_.bh), bytes, &l_.info, DIB_RGB_COLORS);
        return lines == l_.bh ? EFX_OK : EFX_ERR_PIXELS;
    }

  private:
    const Layout &l_;
    WorkSurface section_;
    BYTE *bits_ = nullptr;
};

// The wedges of one angle: the spokes of the fan through Pa and Pc (the
// first wedge) and through Pb and Pd (the second, opposite).
struct Spoke {
    StreakPoint pa, pb, pc, pd;
};
constexpr int kAngles = 180;

// One step's fan: which angles it paints and the colours of their wedges
// (wedge 2i is the first of angle i, 2i + 1 the second).
struct FanPlan {
    std::bitset<kAngles> painted;
    COLORREF colours[2 * kAngles];
};

// The wedge map (WedgeMap below) holds, for every pixel of the work image,
// which wedge of the fan painted it last: 1 + the wedge's number in
// painting order, 0 for a pixel no wedge reaches. It is the fan itself,
// drawn by the GDI in use into a 16-bit 5-5-5 DIB section with colours that
// encode those numbers.
// The fan's shape is the same at every step; only its colours change, and
// which angles it leaves out (those parallel to the band edge). So while
// the angles stay the same, a step's fan is the map looked up in the step's
// colours: the same pixels, without drawing 360 polygons a step.
//
// Wedge k's colour has 5-5-5 value k: green channel (k >> 5), blue
// channel (k & 31), red 0. Each channel level m > 0 is painted as 8 m + 4,
// which the conversion to five bits takes back to m whether it truncates
// (c >> 3) or rounds (c * 31 / 255); level 0 stays 0, so only a pixel no
// wedge reaches reads 0.
constexpr BYTE mapLevel(int m) {
    return BYTE(m ? 8 * m + 4 : 0);
}
constexpr COLORREF mapColour(int k) {
    return RGB(0, mapLevel((k >> 5) & 31), mapLevel(k & 31));
}
static_assert(2 * kAngles < 1024, "wedge numbers fit the map's 10 bits");

// Whether a work image keeps a painted colour exactly, so that its 24-bit
// pixels are the colour's bytes: a bitmap of 24 or 32 bits per pixel whose
// channels are whole bytes (a DIB section with other colour masks may not).
bool keepsColoursExactly(HBITMAP bitmap, int bpp) {
    if (bpp != 24 && bpp != 32)
        return false;
    DIBSECTION ds{};
    if (GetObjectW(bitmap, int(sizeof ds), &ds) != int(sizeof ds))
        return true; // a device-dependent true-colour bitmap
    if (ds.dsBmih.biCompression == BI_RGB)
        return true;
    return ds.dsBmih.biCompression == BI_BITFIELDS && ds.dsBitfields[0] == 0xFF0000 &&
           ds.dsBitfields[1] == 0xFF00 && ds.dsBitfields[2] == 0xFF;
}

// The work image's pixels where the run made it a DIB section of its own:
// `depth` 24 or 32, rows top first, `row` bytes apart.
struct OwnPixels {
    BYTE *bits = nullptr;
    int depth = 0;
    size_t row = 0;
};

// The wedge map: its surface's pixels, `row` entries apart.
struct WedgeMap {
    HDC dc = nullptr;
    const uint16_t *ids = nullptr;
    size_t row = 0;
};

// The map's rows as runs of one entry (StreakRun), for the 32-bit blend.
// Neighbouring pixels mostly lie in one wedge, so a row is a few hundred
// runs, each blended as whole words.
using MapRun = StreakRun;
class MapRuns {
  public:
    MapRuns() = default;
    ~MapRuns() { release(); }
    MapRuns(const MapRuns &) = delete;
    MapRuns &operator=(const MapRuns &) = delete;

    // The runs of `map`'s w x h entries; false when the memory is refused.
    bool build(const uint16_t *ids, size_t idRow, int32_t w, int32_t h) {
        release();
        uint64_t count = 0;
        for (int32_t y = 0; y < h; ++y)
            count += runsOf(ids + size_t(y) * idRow, w, nullptr);
        if (count > uint64_t(INT32_MAX) / sizeof(MapRun))
            return false;
        starts_ =
            static_cast<uint32_t *>(AllocTrackedArray(UINT(h) + 1, UINT(sizeof(uint32_t)), EFX_AT));
        runs_ = static_cast<MapRun *>(
            AllocTrackedArray(UINT(count ? count : 1), UINT(sizeof(MapRun)), EFX_AT));
        if (!starts_ || !runs_) {
            release();
            return false;
        }
        uint32_t at = 0;
        for (int32_t y = 0; y < h; ++y) {
            starts_[y] = at;
            at += uint32_t(runsOf(ids + size_t(y) * idRow, w, runs_ + at));
        }
        starts_[h] = at;
        return true;
    }
    const MapRun *begin(int32_t y) const { return runs_ + starts_[y]; }
    const MapRun *end(int32_t y) const { return runs_ + starts_[y + 1]; }

  private:
    // The runs of one row, written to `out` when given; their number.
    static uint64_t runsOf(const uint16_t *ids, int32_t w, MapRun *out) {
        uint64_t n = 0;
        for (int32_t x = 0; x < w;) {
            const uint16_t id = ids[x];
            int32_t end = x + 1;
            while (end < w && ids[end] == id)
                ++end;
            if (out)
                out[n] = MapRun{uint32_t(end), id};
            ++n;
            x = end;
        }
        return n;
    }
    void release() {
        if (runs_)
            FreeTrackedArray(runs_, EFX_AT);
        if (starts_)
            FreeTrackedArray(starts_, EFX_AT);
        runs_ = nullptr;
        starts_ = nullptr;
    }
    MapRun *runs_ = nullptr;
    uint32_t *starts_ = nullptr;
};

// Tracked scratch of T, grown on demand (its contents are lost then).
template <class T> class Scratch {
  public:
    Scratch() = default;
    ~Scratch() { release(); }
    Scratch(const Scratch &) = delete;
    Scratch &operator=(const Scratch &) = delete;
    // At least `count` elements; false when the memory is refused.
    bool reserve(uint64_t count) {
        if (count <= size_)
            return true;
        release();
        if (count == 0 || count > uint64_t(INT32_MAX) / sizeof(T))
            return false;
        data_ = static_cast<T *>(AllocTrackedArray(UINT(count), UINT(sizeof(T)), EFX_AT));
        if (!data_)
            return false;
        size_ = count;
        return true;
    }
    T *data() const { return data_; }

  private:
    void release() {
        if (data_)
            FreeTrackedArray(data_, EFX_AT);
        data_ = nullptr;
        size_ = 0;
    }
    T *data_ = nullptr;
    uint64_t size_ = 0;
};

// A region's rectangles row by row over the rows 0..h-1 of a picture, from
// GetRegionData: bands of rows from the top down, each band's rectangles
// left to right and apart. Row y's rectangles are [begin(y), end(y)).
class RegionRows {
  public:
    enum Read { Ok, Refused, Unbanded };
    // Reads `region`: Refused when memory is refused, Unbanded when its
    // data cannot be read or its rectangles are not in such bands.
    Read read(HRGN region, int32_t h) {
        if (!rows_.reserve(2 * uint64_t(h)))
            return Refused;
        const DWORD size = GetRegionData(region, 0, nullptr);
        if (size < sizeof(RGNDATAHEADER))
            return Unbanded;
        if (!bytes_.reserve(size))
            return Refused;
        auto *data = reinterpret_cast<RGNDATA *>(bytes_.data());
        if (GetRegionData(region, size, data) != size ||
            sizeof(RGNDATAHEADER) + uint64_t(data->rdh.nCount) * sizeof(RECT) > size)
            return Unbanded;
        rects_ = reinterpret_cast<const RECT *>(data->Buffer);
        uint32_t *rows = rows_.data();
        std::memset(rows, 0, 2 * size_t(h) * sizeof(uint32_t));
        const uint32_t n = uint32_t(data->rdh.nCount);
        int32_t above = INT32_MIN; // the bottom of the band before
        for (uint32_t i = 0; i < n;) {
            const RECT &band = rects_[i];
            if (band.top >= band.bottom || band.top < above)
                return Unbanded;
            uint32_t j = i;
            for (int32_t right = INT32_MIN; j < n && rects_[j].top == band.top; ++j) {
                const RECT &r = rects_[j];
                if (r.bottom != band.bottom || r.left >= r.right || r.left < right)
                    return Unbanded;
                right = r.right;
            }
            const int32_t top = band.top < 0 ? 0 : band.top > h ? h : band.top;
            const int32_t bottom = band.bottom > h ? h : band.bottom < 0 ? 0 : band.bottom;
            for (int32_t y = top; y < bottom; ++y)
                rows[2 * y] = i, rows[2 * y + 1] = j;
            above = band.bottom;
            i = j;
        }
        return Ok;
    }
    const RECT *begin(int32_t y) const { return rects_ + rows_.data()[2 * y]; }
    const RECT *end(int32_t y) const { return rects_ + rows_.data()[2 * y + 1]; }

  private:
    Scratch<BYTE> bytes_;
    Scratch<uint32_t> rows_;
    const RECT *rects_ = nullptr;
};

// avg(a, b) = (a & b) + ((a ^ b) >> 1) for each byte of 32-bit pixels,
// the fourth bytes then cleared: the blend's 24-bit round trip leaves them
// zero.
inline uint32_t averagePixel(uint32_t a, uint32_t b) {
    return ((a & b) + (((a ^ b) >> 1) & 0x7F7F7F7Fu)) & 0x00FFFFFFu;
}

// The same for four pixels at once, in a vector of the compiler's (plain
// words where the target has no vector unit; no vector crosses a call, so
// the calling convention is the same whatever the unit): to = avg(a, b).
typedef uint32_t PixelQuad __attribute__((vector_size(16)));
inline void averageQuad(uint32_t *to, const uint32_t *a, const uint32_t *b) {
    PixelQuad x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    x = ((x & y) + (((x ^ y) >> 1) & 0x7F7F7F7Fu)) & 0x00FFFFFFu;
    std::memcpy(to, &x, sizeof x);
}

// Pixels [x0, x1) of a 32-bit row averaged with the old picture's row `o`:
// with `colour` when given (the wedge's), else with their own value.
inline void averageRun(uint32_t *line, const uint32_t *o, uint32_t x0, uint32_t x1,
                       const uint32_t *colour) {
    uint32_t x = x0;
    if (colour) {
        const uint32_t c = *colour, quad[4] = {c, c, c, c};
        for (; x + 4 <= x1; x += 4)
            averageQuad(line + x, quad, o + x);
        for (; x < x1; ++x)
            line[x] = averagePixel(c, o[x]);
        return;
    }
    for (; x + 4 <= x1; x += 4)
        averageQuad(line + x, line + x, o + x);
    for (; x < x1; ++x)
        line[x] = averagePixel(line[x], o[x]);
}

// What a raster operation reads (its code's truth table in bits 16-23).
bool ropReadsDestination(DWORD code) {
    const unsigned rop = (code >> 16) & 0xFF;
    return ((rop >> 1) & 0x55) != (rop & 0x55);
}
bool ropReadsSource(DWORD code) {
    const unsigned rop = (code >> 16) & 0xFF;
    return ((rop >> 2) & 0x33) != (rop & 0x33);
}
bool ropReadsPattern(DWORD code) {
    const unsigned rop = (code >> 16) & 0xFF;
    return ((rop >> 4) & 0x0F) != (rop & 0x0F);
}

// The rows a step blends before it copies them out (about 60 KiB of a
// full-HD row block, well inside the cache).
constexpr int32_t kShowRows = 8;

// The scratch of the steps that write only what they change: a row of
// tint; the band's rows of this step and of the step shown before; and the
// block of rows that such a step blends, copies out of and leaves, while
// the pixels it blended wait in the work image's stead.
struct Increments {
    Scratch<uint32_t> tint;
    RegionRows rows[2];        // rows[current]: this step's band
    int current = 0;           // rows[1 - current]: the band of the step before
    bool previousRows = false; // ... when it was read
    WorkSurface block;         // kShowRows rows of the work image's width
    uint32_t *blockBits = nullptr;
    // The work image's pixels that a wedge colours, outside the band of the
    // step shown before, lag: that step blended them into the block alone,
    // in the colours `shown` (by map entry).
    bool stale = false;
    uint32_t shown[2 * kAngles + 1] = {};
};

struct Band {
    const EffectContext &c;
    HDC work;
    HBITMAP bitmap;
    BYTE *old;   // O (32-bit words for a 32-bit work image of the run's own)
    BYTE *frame; // F: the 24-bit direct exchange only
    const Layout &layout;
    Exchange &exchange;
    float fx, fy;
    bool rising; // 22000
    int32_t cx, cy, radius;
    OwnPixels pixels; // bits null: the work image is reached through the exchange
    WedgeMap map;     // dc null: every fan is drawn (pixels.bits is null then)
    MapRuns &runs;    // the map's runs, for a 32-bit work image of the run's own
    Increments &inc;  // scratch of the steps that write only what they change

    // The band edge's ends for t: (x1, y1) on the top (rising) or bottom
    // side, (0, y2) on the left side.
    int32_t x1 = 0, y1 = 0, y2 = 0;
    Spoke spokes[kAngles] = {};
    bool mapped = false;               // the map holds a fan
    std::bitset<kAngles> mappedAngles; // the angles that fan painted

    StreakPoint onCircle(float theta) const {
        return StreakPoint{float(cx) + float(radius) * std::cos(theta),
                           float(cy) + float(radius) * std::sin(theta)};
    }

    void makeSpokes() {
        const int a0 = rising ? 45 : 135;
        for (int i = 0; i < kAngles; ++i) {
            const float theta = float(a0 + i) * kPi / 180.0f;
            const float next = float(a0 + i + 1) * kPi / 180.0f;
            spokes[i] =
                Spoke{onCircle(theta), onCircle(theta + kPi), onCircle(next), onCircle(next + kPi)};
        }
    }

    bool meet(StreakPoint p, StreakPoint &s) const { return streakMeet(cx, cy, x1, y1, y2, p, s); }

    // The new picture's colour at s, moved into the rectangle.
    COLORREF colourAt(StreakPoint s) const {
        const POINT at = streakSamplePixel(s, c.Width, c.Height);
        const COLORREF colour =
            GetPixel(c.SourceDC, addClamped(c.SourceX, at.x), addClamped(c.SourceY, at.y));
        return colour == CLR_INVALID ? RGB(0, 0, 0) : colour;
    }

    bool wedge(HDC dc, COLORREF colour, StreakPoint from, StreakPoint to) const {
        HBRUSH brush = CreateTrackedSolidBrush(colour, EFX_AT);
        if (!brush)
            return false;
        HPEN pen = CreateTrackedPen(PS_SOLID, 1, colour, EFX_AT);
        if (!pen) {
            DeleteTrackedObject(brush, EFX_AT);
            return false;
        }
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        const POINT points[4] = {
            {cx, cy}, {int32_t(from.x), int32_t(from.y)}, {int32_t(to.x), int32_t(to.y)}, {cx, cy}};
        Polygon(dc, points, 4);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteTrackedObject(pen, EFX_AT);
        DeleteTrackedObject(brush, EFX_AT);
        return true;
    }

    // The angles this step's fan paints and its wedges' colours.
    FanPlan plan() const {
        const int a0 = rising ? 45 : 135;
        const int swapFrom = rising ? 45 : 225, swapTo = rising ? 135 : 315;
        FanPlan p{};
        for (int i = 0; i < kAngles; ++i) {
            const Spoke &s = spokes[i];
            StreakPoint s1{}, s2{};
            if (!meet(s.pa, s1) || !meet(s.pc, s2))
                continue;
            s2 = StreakPoint{2.0f * float(cx) - s2.x, 2.0f * float(cy) - s2.y};
            if (a0 + i >= swapFrom && a0 + i < swapTo)
                std::swap(s1, s2);
            p.painted.set(size_t(i));
            p.colours[2 * i] = colourAt(s1);
            p.colours[2 * i + 1] = colourAt(s2);
        }
        return p;
    }

    // The fan's wedges drawn into `dc` in their colours, or (asMap) in the
    // colours of their numbers; false when a brush or pen cannot be made.
    bool paintFan(HDC dc, const FanPlan &p, bool asMap) const {
        for (int i = 0; i < kAngles; ++i) {
            if (!p.painted[size_t(i)])
                continue;
            const Spoke &s = spokes[i];
            const COLORREF first = asMap ? mapColour(2 * i + 1) : p.colours[2 * i];
            const COLORREF second = asMap ? mapColour(2 * i + 2) : p.colours[2 * i + 1];
            if (!wedge(dc, first, s.pc, s.pa) || !wedge(dc, second, s.pd, s.pb))
                return false;
        }
        return true;
    }

    // The drawn fan averaged with the old picture, byte by byte (padding
    // too): in the section where there is one, else in F. With `only` (the
    // work image's clip region too), the section takes and gives back the
    // pixels of that region alone.
    int32_t blend(HRGN only) const {
        const size_t size = size_t(layout.size);
        if (!exchange.direct()) {
            exchange.load(work, only);
            streakAverage(exchange.bits(), old, size);
            exchange.store(work);
            return EFX_OK;
        }
        const int32_t r = exchange.read(bitmap, work, frame);
        if (r != EFX_OK)
            return r;
        streakAverage(frame, old, size);
        return exchange.write(bitmap, work, frame);
    }

    // The map drawn afresh for the angles of `p`: 1, or -1 when a brush or
    // pen cannot be made.
    int32_t paintMap(const FanPlan &p) {
        mapped = false;
        PatBlt(map.dc, 0, 0, layout.bw, layout.bh, BLACKNESS);
        if (!paintFan(map.dc, p, true))
            return EFX_ERR_RESOURCE;
        flushGdi();
        mapped = true;
        mappedAngles = p.painted;
        return EFX_OK;
    }

    // The fan's colours in the 24-bit layout, by map entry (entry 0 unused).
    struct Colours {
        BYTE bgr[3 * (2 * kAngles + 1)];
        uint32_t xrgb[2 * kAngles + 1];
    };
    static void colourTable(const FanPlan &p, Colours &t) {
        for (int k = 0; k < 2 * kAngles; ++k) {
            const COLORREF colour = p.colours[k];
            BYTE *to = t.bgr + 3 * (k + 1);
            to[0] = GetBValue(colour), to[1] = GetGValue(colour), to[2] = GetRValue(colour);
            t.xrgb[k + 1] = uint32_t(to[0]) | uint32_t(to[1]) << 8 | uint32_t(to[2]) << 16;
        }
    }

    // Row y of the fan over the 24-bit row `line`, averaged with the old
    // picture's row: every pixel a wedge reaches takes its colour first.
    void composeRow24(BYTE *line, int32_t y, const Colours &t) const {
        const size_t row = size_t(layout.size / uint64_t(layout.bh));
        const uint16_t *ids = map.ids + size_t(y) * map.row;
        for (int32_t x = 0; x < layout.bw; ++x) {
            const unsigned id = ids[x];
            if (id != 0 && id <= 2 * kAngles)
                std::memcpy(line + 3 * size_t(x), t.bgr + 3 * id, 3);
        }
        streakAverage(line, old + size_t(y) * row, row);
    }

    // The same for a 32-bit row of the work image's own pixels, the old
    // picture's row in the same format (fourth byte zero), run by run of
    // the map.
    void composeRow32(uint32_t *line, int32_t y, const Colours &t) const {
        const uint32_t *o = reinterpret_cast<const uint32_t *>(old) + size_t(y) * size_t(layout.bw);
        uint32_t x = 0;
        for (const MapRun *r = runs.begin(y), *end = runs.end(y); r != end; ++r) {
            const bool painted = r->id - 1u < 2u * kAngles;
            averageRun(line, o, x, r->end, painted ? &t.xrgb[r->id] : nullptr);
            x = r->end;
        }
    }

    // The map (and its runs, for a 32-bit work image of the run's own)
    // holding the fan of `p`'s angles: 1, or -1 when it cannot be made.
    int32_t ensureMap(const FanPlan &p) {
        if (mapped && mappedAngles == p.painted)
            return EFX_OK;
        const int32_t r = paintMap(p);
        if (r != EFX_OK)
            return r;
        if (pixels.depth == 32 && !runs.build(map.ids, map.row, layout.bw, layout.bh)) {
            mapped = false;
            return EFX_ERR_RESOURCE;
        }
        return EFX_OK;
    }

    // A step's fan and blend through the map, in the work image's own
    // pixels or through the exchange: the pixels are those the fan drawn
    // into the work image and blended through the 24-bit layout would give.
    // Returns the blend's status, or -1 when the map cannot be drawn.
    int32_t composedStep(const FanPlan &p) {
        const int32_t r = ensureMap(p);
        if (r != EFX_OK)
            return r;
        Colours t;
        colourTable(p, t);
        if (pixels.bits) {
            flushGdi();
            for (int32_t y = 0; y < layout.bh; ++y) {
                BYTE *line = pixels.bits + size_t(y) * pixels.row;
                if (pixels.depth == 32)
                    composeRow32(reinterpret_cast<uint32_t *>(line), y, t);
                else
                    composeRow24(line, y, t);
            }
            return EFX_OK;
        }
        const size_t row = size_t(layout.size / uint64_t(layout.bh));
        BYTE *bytes = exchange.direct() ? frame : exchange.bits();
        if (exchange.direct()) {
            const int32_t r = exchange.read(bitmap, work, frame);
            if (r != EFX_OK)
                return r;
        } else {
            exchange.load(work);
        }
        for (int32_t y = 0; y < layout.bh; ++y)
            composeRow24(bytes + size_t(y) * row, y, t);
        if (exchange.direct())
            return exchange.write(bitmap, work, frame);
        exchange.store(work);
        return EFX_OK;
    }

    // With a raster operation that does not read the destination, the
    // band's blit replaces every pixel of the band whatever the work image
    // held there, as long as the source holds every pixel the blit reads
    // (where it does not, the blit leaves the work image's pixel). Then
    // the drawn fan and the exchange leave the band out: they are clipped
    // to the rest of the rectangle, and what is shown is the same.
    bool bandReplaces() const {
        if (ropReadsDestination(c.RasterOp))
            return false;
        if (!ropReadsSource(c.RasterOp))
            return true;
        return bitmapHolds(c.SourceDC, c.SourceX, c.SourceY, c.Width, c.Height);
    }

    // Whether a step may write only the pixels it changes (incrementalStep):
    // the work image is the run's own 32-bit section, blended through the
    // map; the band's blit replaces the band whole (bandReplaces); and the
    // source is not the destination's bitmap, so that a pixel the blit
    // took from the source is what the blit would take again.
    bool stepsIncremental() const {
        if (!map.dc || pixels.depth != 32 || !bandReplaces())
            return false;
        if (!ropReadsSource(c.RasterOp))
            return true;
        const HGDIOBJ from = GetCurrentObject(c.SourceDC, OBJ_BITMAP);
        const HGDIOBJ to = GetCurrentObject(c.DestDC, OBJ_BITMAP);
        return from && to && from != to;
    }

    static int32_t column(LONG x, int32_t W) { return x < 0 ? 0 : x > W ? W : int32_t(x); }

    RegionRows &bandRows() { return inc.rows[inc.current]; }
    RegionRows &lastRows() { return inc.rows[1 - inc.current]; }
    uint32_t *workRow(int32_t y) const {
        return reinterpret_cast<uint32_t *>(pixels.bits + size_t(y) * pixels.row);
    }
    const uint32_t *oldRow(int32_t y) const {
        return reinterpret_cast<const uint32_t *>(old) + size_t(y) * size_t(c.Width);
    }

    // f(x0, x1) for each span of row y outside the band rows `rows`.
    template <class F> void outside(const RegionRows &rows, int32_t y, F &&f) const {
        const int32_t W = c.Width;
        int32_t x = 0;
        for (const RECT *b = rows.begin(y), *e = rows.end(y); b != e; ++b) {
            const int32_t left = column(b->left, W), right = column(b->right, W);
            if (x < left)
                f(uint32_t(x), uint32_t(left));
            x = right > x ? right : x;
        }
        if (x < W)
            f(uint32_t(x), uint32_t(W));
    }

    // Row y of the fan in the colours `xrgb` blended with the old picture
    // outside the band rows `rows`, into `out` (the work image's row, or
    // the block's; see streakComposeSpan).
    void composeOutside(const RegionRows &rows, int32_t y, uint32_t *out, const uint32_t *xrgb,
                        bool wide) {
        uint32_t *line = workRow(y);
        const uint32_t *o = oldRow(y);
        const MapRun *r = runs.begin(y), *last = runs.end(y);
        outside(rows, y, [&](uint32_t x0, uint32_t x1) {
            while (r != last && r->end <= x0)
                ++r;
            streakComposeSpan(out, line, o, inc.tint.data(), r, last, x0, x1, xrgb, 2 * kAngles,
                              wide);
        });
    }

    // The lagging pixels (Increments::stale) blended into the work image
    // from the colours they were shown in; those without a colour are up to
    // date already. Done before the map changes and before a step reads the
    // work image whole.
    void settle() {
        if (!inc.stale)
            return;
        inc.stale = false;
        const bool wide = streakWideCompose();
        uint32_t *scratch = inc.blockBits;
        const RegionRows &rows = bandRows(); // the band of the step shown before
        flushGdi();
        for (int32_t y = 0; y < c.Height; ++y) {
            uint32_t *line = workRow(y);
            const uint32_t *o = oldRow(y);
            const MapRun *first = runs.begin(y), *last = runs.end(y);
            outside(rows, y, [&](uint32_t x0, uint32_t x1) {
                while (first != last && first->end <= x0)
                    ++first;
                streakComposeSpan(scratch, scratch, o, inc.tint.data(), first, last, x0, x1,
                                  inc.shown, 2 * kAngles, wide);
                uint32_t x = x0;
                for (const MapRun *r = first; r != last && x < x1; ++r) {
                    const uint32_t end = r->end < x1 ? r->end : x1;
                    if (r->id - 1u < 2u * kAngles && end > x)
                        std::memcpy(line + x, scratch + x, size_t(end - x) * sizeof(uint32_t));
                    x = end > x ? end : x;
                }
            });
        }
    }

    // Rows [y0, y1) of the block copied to the destination where they may
    // have changed: beside the pixels kept in the band from the step before
    // (where a row of this band and of that one is one span each), or whole.
    // The blocks copied are bounded by the block's widest changes; the band's
    // pixels among them (new, or kept and copied again as they are) are
    // taken into the block from the work image first.
    void showBlock(int32_t y0, int32_t y1) {
        const int32_t W = c.Width, n = y1 - y0;
        const RegionRows &now = bandRows(), &before = lastRows();
        int32_t leftEnd = 0, rightStart = W;
        bool whole = false;
        for (int32_t y = y0; y < y1 && !whole; ++y) {
            const RECT *a = now.begin(y), *b = before.begin(y);
            whole = now.end(y) - a != 1 || before.end(y) - b != 1;
            if (whole)
                break;
            const int32_t l = column(a->left > b->left ? a->left : b->left, W);
            const int32_t r = column(a->right < b->right ? a->right : b->right, W);
            whole = l >= r;
            leftEnd = l > leftEnd ? l : leftEnd;
            rightStart = r < rightStart ? r : rightStart;
        }
        whole = whole || leftEnd >= rightStart;
        for (int32_t y = y0; y < y1; ++y) {
            uint32_t *to = inc.blockBits + size_t(y - y0) * size_t(W);
            const uint32_t *from = workRow(y);
            auto take = [&](int32_t l, int32_t r) {
                if (l < r)
                    std::memcpy(to + l, from + l, size_t(r - l) * sizeof(uint32_t));
            };
            for (const RECT *b = now.begin(y), *e = now.end(y); b != e; ++b) {
                const int32_t l = column(b->left, W), r = column(b->right, W);
                if (whole) {
                    take(l, r);
                    continue;
                }
                take(l, r < leftEnd ? r : leftEnd);
                take(l > rightStart ? l : rightStart, r);
            }
        }
        HDC block = inc.block.dc();
        const int32_t y = addClamped(c.Y, y0);
        if (whole) {
            BitBlt(c.DestDC, c.X, y, W, n, block, 0, 0, c.RasterOp);
            return;
        }
        if (leftEnd > 0)
            BitBlt(c.DestDC, c.X, y, leftEnd, n, block, 0, 0, c.RasterOp);
        if (rightStart < W)
            BitBlt(c.DestDC, addClamped(c.X, rightStart), y, W - rightStart, n, block, rightStart,
                   0, c.RasterOp);
    }

    // One step that writes only what it changes (stepsIncremental), shown
    // when `shown` comes back true: 1, or the status that ends the steps.
    // The band's pixels that were in `previous` (the band of the step shown
    // before, null at the first) hold what the band's blit put there, which
    // it would put there again: only the band's new pixels are blitted, and
    // the blend leaves the whole band out. With `show` (a raster operation
    // that reads neither the destination nor a brush) the destination's
    // kept pixels are also what this step would paint, so the step blends
    // each block of rows into the block and copies it out beside them, the
    // block never leaving the cache. Where the band's rows cannot be told,
    // nothing is painted and `shown` stays false: the step is then painted
    // whole.
    int32_t incrementalStep(const FanPlan &p, HRGN band, HRGN previous, bool show, bool &shown) {
        const int32_t W = c.Width, H = c.Height;
        if (!mapped || mappedAngles != p.painted)
            settle();
        int32_t status = ensureMap(p);
        if (status != EFX_OK)
            return status;
        if (!inc.tint.reserve(uint64_t(W) + 32))
            return EFX_ERR_RESOURCE;
        const bool partial = show && previous && inc.previousRows;
        if (partial && !inc.blockBits) {
            BYTE *bits = nullptr;
            if (makeSection(inc.block, c.DestDC, W, kShowRows, 32, bits) != EFX_OK)
                return EFX_ERR_RESOURCE;
            inc.blockBits = reinterpret_cast<uint32_t *>(bits);
        }
        HRGN fresh = band;
        if (previous) {
            fresh = CreateTrackedRectRegion(0, 0, 0, 0, EFX_AT);
            if (!fresh)
                return EFX_ERR_RESOURCE;
        }
        inc.current ^= 1;
        const RegionRows::Read read = bandRows().read(band, H);
        if (read == RegionRows::Ok) {
            if (previous)
                CombineRgn(fresh, band, previous, RGN_DIFF);
            SelectClipRgn(work, fresh);
            BitBlt(work, 0, 0, W, H, c.SourceDC, c.SourceX, c.SourceY, c.RasterOp);
            SelectClipRgn(work, nullptr);
        }
        if (fresh != band)
            DeleteTrackedObject(fresh, EFX_AT);
        if (read != RegionRows::Ok) {
            inc.current ^= 1;
            inc.previousRows = false;
            return read == RegionRows::Refused ? EFX_ERR_RESOURCE : EFX_OK;
        }
        Colours t;
        colourTable(p, t);
        flushGdi();
        const bool wide = streakWideCompose();
        for (int32_t y0 = 0; y0 < H; y0 += kShowRows) {
            const int32_t y1 = H - y0 > kShowRows ? y0 + kShowRows : H;
            if (!partial) {
                for (int32_t y = y0; y < y1; ++y)
                    composeOutside(bandRows(), y, workRow(y), t.xrgb, wide);
                continue;
            }
            flushGdi(); // the block's copies out land before it is written again
            for (int32_t y = y0; y < y1; ++y)
                composeOutside(bandRows(), y, inc.blockBits + size_t(y - y0) * size_t(W), t.xrgb,
                               wide);
            showBlock(y0, y1);
        }
        if (!partial)
            BitBlt(c.DestDC, c.X, c.Y, W, H, work, 0, 0, c.RasterOp);
        // A step blended into the block leaves the work image's coloured
        // pixels lagging; one blended into the work image leaves none (the
        // lagging pixels of the step before are outside this band, blended
        // again, or in it, blitted anew).
        inc.stale = partial;
        if (partial)
            std::memcpy(inc.shown, t.xrgb, sizeof inc.shown);
        inc.previousRows = true;
        shown = true;
        return EFX_OK;
    }

    // The steps; the status of the first step that failed, or 1.
    int32_t run() {
        const int32_t W = c.Width, H = c.Height;
        const int32_t limit = W < H ? W : H;
        const bool composed = map.dc != nullptr;
        const bool skipBand = !composed && bandReplaces();
        const bool incremental = stepsIncremental();
        const bool show =
            incremental && !ropReadsDestination(c.RasterOp) && !ropReadsPattern(c.RasterOp);
        HRGN previous = nullptr; // the band of the step shown before
        makeSpokes();
        int32_t status = EFX_OK;
        for (int32_t t = 0; t < limit; t += kBandStep) {
            const StreakEdge edge = streakEdge(W, H, fx, fy, rising, t);
            x1 = edge.x1, y1 = edge.y1, y2 = edge.y2;
            HRGN region = CreateTrackedPolygonRegion(edge.band, 6, WINDING, EFX_AT);
            if (!region) {
                status = EFX_ERR_RESOURCE;
                break;
            }
            // A band edge through the centre's column paints nothing.
            if (x1 == cx) {
                DeleteTrackedObject(region, EFX_AT);
                continue;
            }
            HRGN outside = nullptr;
            if (skipBand) {
                outside = CreateTrackedRectRegion(0, 0, W, H, EFX_AT);
                if (!outside) {
                    DeleteTrackedObject(region, EFX_AT);
                    status = EFX_ERR_RESOURCE;
                    break;
                }
                CombineRgn(outside, outside, region, RGN_DIFF);
            }
            auto release = [&] {
                if (outside)
                    DeleteTrackedObject(outside, EFX_AT);
                if (region)
                    DeleteTrackedObject(region, EFX_AT);
            };
            SelectClipRgn(work, outside);
            const FanPlan fan = plan();
            int32_t blended = EFX_OK;
            bool shown = false;
            if (incremental)
                blended = incrementalStep(fan, region, previous, show, shown);
            if (blended == EFX_OK && !shown) {
                settle(); // the work image is read whole
                if (composed)
                    blended = composedStep(fan);
                else if (!paintFan(work, fan, false))
                    blended = EFX_ERR_RESOURCE;
                else
                    blended = blend(outside);
            }
            // A fan that cannot be drawn and a blend that cannot read or
            // write the work image both end the steps.
            if (blended != EFX_OK) {
                status = blended;
                release();
                break;
            }
            if (!shown) {
                SelectClipRgn(work, region);
                BitBlt(work, 0, 0, W, H, c.SourceDC, c.SourceX, c.SourceY, c.RasterOp);
                SelectClipRgn(work, nullptr);
                BitBlt(c.DestDC, c.X, c.Y, W, H, work, 0, 0, c.RasterOp);
            }
            if (incremental) {
                // This band is the next step's previous one.
                if (previous)
                    DeleteTrackedObject(previous, EFX_AT);
                previous = region;
                region = nullptr;
            }
            release();
            busyWait(c.Delay);
        }
        if (previous)
            DeleteTrackedObject(previous, EFX_AT);
        return status;
    }
};

// Tracked zero-filled bytes, freed with the scope.
struct Bytes {
    BYTE *data = nullptr;
    explicit Bytes(uint64_t size)
        : data(size ? static_cast<BYTE *>(AllocTrackedArray(UINT(size), 1, EFX_AT)) : nullptr) {}
    ~Bytes() {
        if (data)
            FreeTrackedArray(data, EFX_AT);
    }
    Bytes(const Bytes &) = delete;
    Bytes &operator=(const Bytes &) = delete;
};

// O: the pixels of a top-down DIB section of the run's own, w x h of
// `bits` per pixel (no DC of its own): rows of the 24-bit layout, or 32-bit
// words. A GDI may keep large pixel stores on large pages (softgdi does),
// which the blend's reads of its rows, step after step, walk with fewer
// misses than memory of the heap's.
struct OldPicture {
    HBITMAP bitmap = nullptr;
    BYTE *data = nullptr;
    OldPicture(HDC like, int32_t w, int32_t h, int bits) {
        const BITMAPINFO info = topDownDibInfo(w, h, bits);
        void *memory = nullptr;
        bitmap = CreateTrackedDIBSection(like, &info, DIB_RGB_COLORS, &memory, EFX_AT);
        if (bitmap && memory)
            data = static_cast<BYTE *>(memory);
    }
    ~OldPicture() {
        if (bitmap)
            DeleteTrackedObject(bitmap, EFX_AT);
    }
    OldPicture(const OldPicture &) = delete;
    OldPicture &operator=(const OldPicture &) = delete;
};

// The old picture's pixels from a top-down section of `depth` bits whose
// rows are `row` bytes apart: a 24-bit section's rows are the 24-bit layout
// already; a 32-bit one's pixels are kept as 32-bit words, fourth byte zero,
// for the 32-bit blend (composeRow32).
void readOld(const BYTE *bits, int depth, size_t row, const Layout &l, BYTE *out) {
    if (depth == 24) {
        std::memcpy(out, bits, size_t(l.size));
        return;
    }
    uint32_t *to = reinterpret_cast<uint32_t *>(out);
    for (int32_t y = 0; y < l.bh; ++y) {
        const uint32_t *from = reinterpret_cast<const uint32_t *>(bits + size_t(y) * row);
        for (int32_t x = 0; x < l.bw; ++x)
            *to++ = from[x] & 0x00FFFFFFu;
    }
}

} // namespace

int32_t effectStreakedBand(const EffectCall &call) {
    const EffectContext &c = call.context;
    const int32_t W = c.Width, H = c.Height;
    if (W <= 0 || H <= 0)
        return EFX_OK;
    float fx = 1.0f, fy = 1.0f;
    if (H < W)
        fx = float(W) / float(H);
    else
        fy = float(H) / float(W);

    // A destination holding a plain 24- or 32-bit DIB section gets a
    // capture and a work image of its format as top-down DIB sections of
    // the run's own (what a compatible bitmap of it would be, its pixels
    // in reach): the old picture is read, and every step blended, in the
    // sections' memory, with no exchange through another section.
    const int depth = plainDibDepth(c.DestDC);
    const size_t ownRow = depth ? ((size_t(depth) * size_t(W) + 31) >> 3 & ~size_t(3)) : 0;

    // The old picture is captured and read before the work image is made,
    // so the capture and the work image never live at once. Both are W x H
    // and compatible with the destination: the capture's layout is the work
    // image's.
    WorkSurface capture;
    BYTE *captureBits = nullptr;
    if (depth ? makeSection(capture, c.DestDC, W, H, depth, captureBits) != EFX_OK
              : capture.createCompatible(c.DestDC, W, H) != EFX_OK)
        return EFX_ERR_RESOURCE;
    BitBlt(capture.dc(), 0, 0, W, H, c.DestDC, c.X, c.Y, SRCCOPY);

    Layout layout;
    if (!describe(capture.bitmap(), layout))
        return EFX_ERR_RESOURCE;
    // O: the 24-bit layout, or 32-bit words for a 32-bit section of the
    // run's own.
    const uint64_t oldSize =
        depth == 32 ? uint64_t(4) * uint64_t(layout.bw) * uint64_t(layout.bh) : layout.size;
    if (oldSize > uint64_t(INT32_MAX))
        return EFX_ERR_RESOURCE;
    OldPicture old(c.DestDC, layout.bw, layout.bh, depth == 32 ? 32 : 24);
    if (!old.data)
        return EFX_ERR_RESOURCE;
    Exchange exchange(layout);
    // F is only needed where pixels are exchanged directly; otherwise the
    // section is the frame buffer.
    Bytes frame(!depth && exchange.direct() ? layout.size : 0);
    if (!depth && exchange.direct() && !frame.data)
        return EFX_ERR_RESOURCE;
    if (depth) {
        flushGdi();
        readOld(captureBits, depth, ownRow, layout, old.data);
    } else {
        if (exchange.open(capture.dc()) != EFX_OK)
            return EFX_ERR_RESOURCE;
        if (exchange.direct()) {
            const int32_t read = exchange.read(capture.bitmap(), capture.dc(), old.data);
            if (read != EFX_OK)
                return read;
        } else {
            exchange.load(capture.dc());
            std::memcpy(old.data, exchange.bits(), size_t(layout.size));
        }
    }
    capture.release();

    WorkSurface work;
    OwnPixels pixels;
    if (depth) {
        if (makeSection(work, c.DestDC, W, H, depth, pixels.bits) != EFX_OK)
            return EFX_ERR_RESOURCE;
        pixels.depth = depth;
        pixels.row = ownRow;
    } else if (work.createCompatible(c.DestDC, W, H) != EFX_OK) {
        return EFX_ERR_RESOURCE;
    }

    // The wedge map, where the work image keeps the fan's colours exactly
    // (elsewhere every fan is drawn).
    WorkSurface mapSurface;
    WedgeMap map;
    if (depth || keepsColoursExactly(work.bitmap(), layout.bpp)) {
        BYTE *mapBits = nullptr;
        if (makeSection(mapSurface, c.DestDC, W, H, 16, mapBits) != EFX_OK)
            return EFX_ERR_RESOURCE;
        map.dc = mapSurface.dc();
        map.ids = reinterpret_cast<const uint16_t *>(mapBits);
        map.row = ((size_t(16) * size_t(W) + 31) >> 3 & ~size_t(3)) / 2;
    }

    MapRuns runs;
    Increments increments;
    const int32_t cx = W / 2, cy = H / 2;
    const int32_t radius = int32_t(std::sqrt(float(cx) * float(cx) + float(cy) * float(cy)));
    Band band{c,   work.dc(), work.bitmap(),     old.data, frame.data, layout, exchange,
              fx,  fy,        call.variant == 0, cx,       cy,         radius, pixels,
              map, runs,      increments};
    const int32_t status = band.run();
    BitBlt(c.DestDC, c.X, c.Y, W, H, c.SourceDC, c.SourceX, c.SourceY, c.RasterOp);
    return status;
}

} // namespace efx
