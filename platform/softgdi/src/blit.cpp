// The ROP3 engine and the blits built directly on it: BitBlt, PatBlt and the
// internal paintArea/fillAreaSolid every other drawing call reduces to.
//
// Order of work for every call: validate handles, reduce the rectangles to
// the part inside the surface (and, for blits, whose source lies inside the
// source surface), split that by the clip region, then run the pixel loops.
// The loops see only raw values of the destination format: the source and
// the brush are converted once per row (source) or once per call (brush).
#include "core.h"
#include "rop.h"
#include "rowcopy.h"

#include <softgdi/api.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace sg {
namespace {

std::atomic<bool> gGenericPaths{false};

// Thread-local state read on every call lives in the static TLS block
// (initial-exec): a plain load instead of a __tls_get_addr call. Both
// objects are trivial, so no guard or wrapper function stands in front.
#define SG_TLS_FAST __attribute__((tls_model("initial-exec")))

struct Observer {
    sg_paint_observer fn;
    void *user;
};
SG_TLS_FAST thread_local Observer tObserver;

constexpr int kScratchSlots = 12;
struct ScratchBuffers {
    uint32_t *data[kScratchSlots];
    size_t size[kScratchSlots];
};
SG_TLS_FAST thread_local ScratchBuffers tScratch;

// Frees the thread's scratch buffers when it ends; made on first growth.
struct ScratchReaper {
    ~ScratchReaper() {
        for (int i = 0; i < kScratchSlots; ++i) {
            std::free(tScratch.data[i]);
            tScratch.data[i] = nullptr;
            tScratch.size[i] = 0;
        }
    }
};

[[gnu::noinline]] uint32_t *growScratch(int slot, size_t count) {
    thread_local ScratchReaper reaper;
    (void)reaper;
    const size_t size = count + count / 2 + 16;
    if (size > SIZE_MAX / sizeof(uint32_t))
        throw std::bad_alloc();
    void *grown = std::realloc(tScratch.data[slot], size * sizeof(uint32_t));
    if (!grown)
        throw std::bad_alloc();
    tScratch.data[slot] = static_cast<uint32_t *>(grown);
    tScratch.size[slot] = size;
    return tScratch.data[slot];
}

enum ScratchSlot {
    kDest = 1,
    kSourceRaw,
    kSourceConv,
    kPattern,
    kMask,
    kResult,
};

std::vector<RECT> &rectList() {
    thread_local std::vector<RECT> list;
    list.clear();
    return list;
}

// Rows of a rectangle in an order that is safe when the source is the
// destination surface: bottom-up when the source lies above.
struct RowOrder {
    int first, last, step;
};
RowOrder rowOrder(const RECT &rc, const SourceInfo *src, const Bitmap &dst) {
    if (src && src->bm == &dst && src->offY < 0)
        return RowOrder{rc.bottom - 1, rc.top - 1, -1};
    return RowOrder{rc.top, rc.bottom, 1};
}

// `rows` rows of n bytes, the next row dStep (sStep) bytes on. Narrow rows
// are copied inline, and the loop does nothing per row but step two
// pointers. Each row is loaded whole before it is stored (memmove within a
// row); callers walk an overlapping source in the safe order.
[[gnu::always_inline]] inline void copyRows(uint8_t *d, const uint8_t *s, ptrdiff_t dStep,
                                            ptrdiff_t sStep, ptrdiff_t rows, size_t n) {
    if (n == 4) { // one 32-bit pixel per row: the columns of cell transitions
        for (ptrdiff_t i = 0; i < rows; ++i) {
            uint32_t v;
            std::memcpy(&v, s + i * sStep, 4);
            std::memcpy(d + i * dStep, &v, 4);
        }
    } else if (n >= 32 && n <= kInlineRowBytes) { // the cells of grains 8 to 16
        copyMidRows(d, s, dStep, sStep, rows, n);
    } else if (n <= kInlineRowBytes) {
        for (ptrdiff_t i = 0; i < rows; ++i)
            copyShortRow(d + i * dStep, s + i * sStep, n);
    } else {
        for (ptrdiff_t i = 0; i < rows; ++i)
            copyBytes(d + i * dStep, s + i * sStep, n);
    }
}

// A rectangle of whole bytes per pixel copied from a source of the same
// format, rows in an order that is safe for an overlapping source.
[[gnu::always_inline]] inline void copyRect(Bitmap &dbm, const RECT &rc, const SourceInfo &src,
                                            size_t pixelBytes) {
    const size_t n = size_t(rc.right - rc.left) * pixelBytes;
    const RowOrder order = rowOrder(rc, &src, dbm);
    uint8_t *d = dbm.row(order.first) + size_t(rc.left) * pixelBytes;
    const uint8_t *s =
        src.bm->row(order.first + src.offY) + size_t(rc.left + src.offX) * pixelBytes;
    copyRows(d, s, order.step * dbm.stride, order.step * src.bm->stride, rc.bottom - rc.top, n);
}

// Where the next small copy will likely be. Cell transitions blit thousands
// of small rectangles whose rows each lie on a cache line of their own, and
// a call's own work between two rectangles keeps the processor from
// starting the next one's memory reads while this one's are outstanding;
// the copies of most such walks move by a fixed step from call to call (or
// from every other call, when two fronts alternate). So each small copy
// remembers where the last ones were, and once a step has repeated it asks
// the memory system for the next rectangle's rows ahead of its call. Only a
// hint: a wrong guess costs a few reads, and no pixel depends on it. Plain
// addresses, so that keeping the record costs a few instructions and no
// loads of the bitmaps; a walk over another pair of bitmaps that happens to
// keep the same distance between source and destination only misguesses.
struct NextCopyGuess {
    uintptr_t apart = 0; // source address less destination address of the copies
    uintptr_t d[4] = {}; // destination first-row addresses of the last copies, a ring
    unsigned newest = 0; // the ring's newest entry
};
SG_TLS_FAST thread_local NextCopyGuess tNextCopy;

// Asks for `rows` rows of n bytes from address `at` of a top-down bitmap,
// when they lie inside its storage.
[[gnu::always_inline]] inline void prefetchRows(const Bitmap &bm, uintptr_t at, size_t n,
                                                ptrdiff_t rows, bool write) {
    const uintptr_t first = uintptr_t(bm.storage);
    if (at < first || at - first + size_t(rows - 1) * size_t(bm.stride) + n > bm.storageBytes)
        return;
    const uint8_t *p = bm.storage + (at - first);
    for (ptrdiff_t i = 0; i < rows; ++i, p += bm.stride) {
        if (write)
            __builtin_prefetch(p, 1);
        else
            __builtin_prefetch(p, 0);
    }
}

// Kept lean: it runs on every small copy, most of which it cannot help, and
// its own stores queue behind the copies' (a few words of a ring, no more).
// dTop and sTop are the first bytes of the copy's top rows, n its bytes per
// row.
[[gnu::always_inline]] inline void guessNextCopy(const Bitmap &dbm, const Bitmap &sbm,
                                                 const uint8_t *dTop, const uint8_t *sTop, size_t n,
                                                 ptrdiff_t height) {
    NextCopyGuess &g = tNextCopy;
    const uintptr_t d = uintptr_t(dTop), apart = uintptr_t(sTop) - d;
    const unsigned k = g.newest;
    g.newest = k + 1;
    const uintptr_t d4 = g.d[(k + 1) & 3]; // the oldest, replaced by this one
    g.d[(k + 1) & 3] = d;
    if (g.apart != apart) { // another source point: start over
        g.apart = apart;
        return;
    }
    const uintptr_t d1 = g.d[k & 3], d2 = g.d[(k - 1) & 3];
    // The same step twice (this copy is the last one moved on by the step
    // before it), or two fronts alternating (this copy is the one two back
    // moved on by that one's step): the copy two calls on, whose rows then
    // have a whole call's time to arrive (the one next was asked for by the
    // call before).
    uintptr_t ahead;
    if (d - d1 == d1 - d2)
        ahead = d + 2 * (d - d1);
    else if (d - d2 == d2 - d4)
        ahead = d + (d - d2);
    else
        return;
    // Copies along the same rows share their lines and pages with this one
    // and are streamed in by the processor itself (bottom-up bitmaps are
    // left alone).
    const uintptr_t stride = uintptr_t(dbm.stride);
    if (dbm.stride <= 0 || sbm.stride <= 0 || ahead - d + stride < 2 * stride)
        return;
    const ptrdiff_t rows = std::min<ptrdiff_t>(height, 16);
    prefetchRows(sbm, ahead + apart, n, rows, false);
    prefetchRows(dbm, ahead, n, rows, true);
}

// The copy a caller said comes next (sg_expect_blit), for the next small
// copy of this thread to ask for: the walks whose order no step can guess
// (random dissolves, cells in a shift register's order) know their next
// cell, and its rows then arrive while this call's work runs. Taken by that
// next copy whether or not it is for the same pair, so a hint never outlives
// one call. Only handles and numbers are kept: the hint is acted on under the
// locks of a call naming the same handles, so it never reaches a dead DC.
struct ExpectedCopy {
    HDC dst = nullptr, src = nullptr;
    int x = 0, y = 0, width = 0, height = 0, srcX = 0, srcY = 0;
};
SG_TLS_FAST thread_local ExpectedCopy tExpected;

// Asks for the first rows of the expected copy, cut to both bitmaps as the
// copy itself will be (in 64 bits: any numbers a caller passes are safe).
// Out of line: the copies of most walks come with no hint, and their path
// pays only the test for one.
[[gnu::noinline]] void prefetchExpected(const ExpectedCopy &e, const Bitmap &dbm, const Bitmap &sbm,
                                        size_t pixelBytes) {
    const int64_t offX = int64_t(e.srcX) - e.x, offY = int64_t(e.srcY) - e.y;
    const int64_t l = std::max(std::max<int64_t>(e.x, 0), -offX);
    const int64_t t = std::max(std::max<int64_t>(e.y, 0), -offY);
    const int64_t r =
        std::min(std::min<int64_t>(int64_t(e.x) + e.width, dbm.width), sbm.width - offX);
    const int64_t b =
        std::min(std::min<int64_t>(int64_t(e.y) + e.height, dbm.height), sbm.height - offY);
    if (l >= r || t >= b)
        return;
    // A row's last byte may lie on the next cache line; wider rows are
    // streamed in by the processor once their first line is read.
    const size_t last = size_t(std::min<int64_t>(r - l, 64)) * pixelBytes - 1;
    const uint8_t *d = dbm.top + ptrdiff_t(t) * dbm.stride + ptrdiff_t(l) * ptrdiff_t(pixelBytes);
    const uint8_t *s =
        sbm.top + ptrdiff_t(t + offY) * sbm.stride + ptrdiff_t(l + offX) * ptrdiff_t(pixelBytes);
    for (int64_t rows = std::min<int64_t>(b - t, 16); rows > 0; --rows) {
        __builtin_prefetch(s, 0);
        if ((uintptr_t(s) & 63) + last >= 64)
            __builtin_prefetch(s + last, 0);
        __builtin_prefetch(d, 1);
        if ((uintptr_t(d) & 63) + last >= 64)
            __builtin_prefetch(d + last, 1);
        d += dbm.stride;
        s += sbm.stride;
    }
}

// A rectangle filled with one raw value. Narrow 32-bit rows are stored
// inline; whole rows of a top-down surface are one run of words.
void fillRect(Bitmap &dbm, const RECT &rc, uint32_t raw) {
    const int bpp = dbm.bitsPerPixel;
    const int n = rc.right - rc.left;
    if (bpp == 32) {
        const ptrdiff_t rows = rc.bottom - rc.top;
        auto *first = reinterpret_cast<uint32_t *>(dbm.row(rc.top)) + rc.left;
        if (n == dbm.width && dbm.stride == ptrdiff_t(size_t(n) * 4)) {
            fillWords(first, raw, size_t(n) * size_t(rows));
            return;
        }
        const ptrdiff_t step = dbm.stride / 4;
        if (n <= 16) {
            for (ptrdiff_t y = 0; y < rows; ++y)
                for (int i = 0; i < n; ++i)
                    first[y * step + i] = raw;
            return;
        }
        for (ptrdiff_t y = 0; y < rows; ++y)
            fillWords(first + y * step, raw, size_t(n));
        return;
    }
    dbm.ops->fill(dbm, rc.left, rc.top, n, raw);
    if (bpp < 8) { // pixels within bytes: each row filled on its own
        for (int y = rc.top + 1; y < rc.bottom; ++y)
            dbm.ops->fill(dbm, rc.left, y, n, raw);
        return;
    }
    // Whole bytes per pixel: later rows copy the first one, still in cache.
    const size_t offset = size_t(rc.left) * size_t(bpp / 8);
    const size_t rowBytes = size_t(n) * size_t(bpp / 8);
    const uint8_t *first = dbm.row(rc.top) + offset;
    for (int y = rc.top + 1; y < rc.bottom; ++y)
        copyBytes(dbm.row(y) + offset, first, rowBytes);
}

// Whether a SRCCOPY from src to dst moves bytes unchanged: equal formats of
// whole bytes per pixel, and for 8 bits the same colour table.
bool copiesBytes(const Bitmap &src, const Bitmap &dst) {
    return sameFormat(src, dst) && dst.bitsPerPixel >= 8 &&
           (dst.bitsPerPixel > 8 || src.colorStamp == dst.colorStamp);
}

// A copy of the source area the rectangles read, so that blits whose
// destination overlaps their source through several clip rectangles read
// the source as it was.
void snapshotSource(const RECT *rects, int count, SourceInfo &src) {
    RECT box = rects[0];
    for (int i = 1; i < count; ++i) {
        box.left = std::min(box.left, rects[i].left);
        box.top = std::min(box.top, rects[i].top);
        box.right = std::max(box.right, rects[i].right);
        box.bottom = std::max(box.bottom, rects[i].bottom);
    }
    const int sx = box.left + src.offX, sy = box.top + src.offY;
    const int w = box.right - box.left, h = box.bottom - box.top;
    // Disjoint areas need no copy.
    if (sx >= box.right || sx + w <= box.left || sy >= box.bottom || sy + h <= box.top)
        return;
    const Bitmap &from = *src.bm;
    Bitmap *copy = scratchBitmap(0, w, h, from);
    if (!copy)
        return;
    if (from.bitsPerPixel >= 8) {
        const size_t pixel = size_t(from.bitsPerPixel / 8);
        for (int y = 0; y < h; ++y)
            copyBytes(copy->row(y), from.row(sy + y) + size_t(sx) * pixel, size_t(w) * pixel);
    } else {
        uint32_t *buf = scratch(kSourceRaw, size_t(w));
        for (int y = 0; y < h; ++y) {
            from.ops->fetch(from, sx, sy + y, w, buf);
            copy->ops->store(*copy, 0, y, w, buf);
        }
    }
    // Device x read source x + offX, which the copy holds at x + offX - sx = x - box.left.
    src.bm = copy;
    src.offX = -box.left;
    src.offY = -box.top;
}

// ---- Generic path: per pixel, from the truth table -------------------------------

void runGeneric(Bitmap &dbm, const Dc &dst, const RECT *rects, int count, unsigned rop,
                const PatternInfo &pat, const SourceInfo *src) {
    const bool usesP = ropUsesPattern(rop);
    for (int r = 0; r < count; ++r) {
        const RECT &rc = rects[r];
        const int n = rc.right - rc.left;
        uint32_t *d = scratch(kDest, size_t(n));
        uint32_t *s = scratch(kSourceRaw, size_t(n));
        const RowOrder order = rowOrder(rc, src, dbm);
        for (int y = order.first; y != order.last; y += order.step) {
            dbm.ops->fetch(dbm, rc.left, y, n, d);
            if (src)
                src->bm->ops->fetch(*src->bm, rc.left + src->offX, y + src->offY, n, s);
            for (int i = 0; i < n; ++i) {
                const int x = rc.left + i;
                uint32_t sv = src ? convertPixelSlow(*src->bm, src->dc, dbm, dst, s[i]) : 0;
                uint32_t pv = 0;
                bool paints = true;
                if (pat.kind == PatternInfo::Solid) {
                    pv = pat.solid;
                } else if (pat.kind == PatternInfo::Tile) {
                    size_t at = size_t(floorMod(int64_t(y) - pat.orgY, pat.h)) * size_t(pat.w) +
                                size_t(floorMod(int64_t(x) - pat.orgX, pat.w));
                    pv = pat.tile[at];
                    paints = !(usesP && pat.mask) || pat.mask[at];
                }
                if (paints)
                    d[i] = ropGeneric(rop, pv, sv, d[i]);
            }
            dbm.ops->store(dbm, rc.left, y, n, d);
        }
    }
}

// ---- Fast paths ---------------------------------------------------------------------

// The pattern expanded to spans: row py of the tile repeated over
// `length` = widest span + tile width pixels, so the span that starts at
// device x begins at phase (x - orgX) mod w of row (y - orgY) mod h.
template <class T> struct ExpandedPattern {
    const PatternInfo *pat = nullptr;
    T *rows = nullptr;
    T *maskRows = nullptr;
    size_t length = 0;
    bool allRows = false;

    void init(const PatternInfo &p, int maxWidth, bool withMask) {
        pat = &p;
        length = size_t(maxWidth) + size_t(p.w);
        // Every tile row at once when that is small; else one row per span.
        allRows = uint64_t(length) * uint64_t(p.h) <= (uint64_t(1) << 20);
        size_t rowsNeeded = allRows ? size_t(p.h) : 1;
        size_t words = (length * rowsNeeded * sizeof(T) + 3) / 4;
        rows = reinterpret_cast<T *>(scratch(kPattern, words));
        maskRows = withMask ? reinterpret_cast<T *>(scratch(kMask, words)) : nullptr;
        if (allRows)
            for (int py = 0; py < p.h; ++py)
                expand(py, rows + size_t(py) * length,
                       maskRows ? maskRows + size_t(py) * length : nullptr);
    }
    void expand(int py, T *out, T *maskOut) const {
        const uint32_t *tileRow = pat->tile + size_t(py) * size_t(pat->w);
        const uint8_t *maskRow = pat->mask ? pat->mask + size_t(py) * size_t(pat->w) : nullptr;
        for (size_t i = 0, k = 0; i < length; ++i) {
            out[i] = T(tileRow[k]);
            if (maskOut)
                maskOut[i] = maskRow[k] ? T(~T(0)) : T(0);
            if (++k == size_t(pat->w))
                k = 0;
        }
    }
    // The pattern (and mask) span of tile row py from tile column phase.
    const T *span(int py, size_t phase, const T **maskSpan) {
        T *row = rows, *mrow = maskRows;
        if (allRows) {
            row += size_t(py) * length;
            if (mrow)
                mrow += size_t(py) * length;
        } else {
            expand(py, row, mrow);
        }
        if (maskSpan)
            *maskSpan = mrow ? mrow + phase : nullptr;
        return row + phase;
    }
};

template <class T> T *rowPointer(Bitmap &bm, int y, int x) {
    return reinterpret_cast<T *>(bm.row(y)) + x;
}
template <class T> const T *rowPointer(const Bitmap &bm, int y, int x) {
    return reinterpret_cast<const T *>(bm.row(y)) + x;
}

// One destination span through a kernel: d holds the destination (in place
// or fetched), s the source in destination raw values or null, the pattern
// as a span or solid, an optional transparent-hatch mask.
template <class T>
inline void applySpan(RopSpanFn<T> kernel, T *d, const T *s, const T *p, T pc, const T *mask,
                      int n) {
    if (!mask) {
        kernel(d, s, p, pc, n);
        return;
    }
    T *result = reinterpret_cast<T *>(scratch(kResult, (size_t(n) * sizeof(T) + 3) / 4));
    copyBytes(result, d, size_t(n) * sizeof(T));
    kernel(result, s, p, pc, n);
    for (int i = 0; i < n; ++i)
        d[i] = T((result[i] & mask[i]) | (d[i] & ~mask[i]));
}

template <class T>
void runFast(Bitmap &dbm, const Dc &dst, const RECT *rects, int count, unsigned rop,
             const PatternInfo &pat, const SourceInfo *src) {
    constexpr bool bytes = sizeof(T) == 1;
    const int bpp = dbm.bitsPerPixel;
    const bool direct = bytes ? bpp == 8 : bpp == 32;
    const bool usesP = ropUsesPattern(rop), usesD = ropUsesDest(rop);
    const bool tile = usesP && pat.kind == PatternInfo::Tile;
    const bool masked = tile && pat.mask;

    // Results that depend on nothing per pixel: a fill.
    if (!src && !usesD && !tile) {
        const uint32_t raw = ropGeneric(rop, pat.solid, 0, 0);
        for (int r = 0; r < count; ++r)
            fillRect(dbm, rects[r], raw);
        return;
    }

    SourceConverter conv;
    if (src)
        conv.init(*src->bm, src->dc, dbm, dst);
    const bool equalFormats = src && conv.identity() && sameFormat(*src->bm, dbm);

    // A plain copy between equal formats moves bytes.
    if (rop == 0xCC && equalFormats && bpp >= 8) {
        const size_t pixelBytes = size_t(bpp / 8);
        for (int r = 0; r < count; ++r)
            copyRect(dbm, rects[r], *src, pixelBytes);
        return;
    }

    int maxWidth = 0;
    for (int r = 0; r < count; ++r)
        maxWidth = std::max(maxWidth, int(rects[r].right - rects[r].left));
    ExpandedPattern<T> expanded;
    if (tile)
        expanded.init(pat, maxWidth, masked);
    const RopSpanFn<T> kernel = ropSpanKernel<T>(rop, !tile);
    const T solid = T(pat.solid);
    const bool sourceInPlace = equalFormats && direct;
    uint32_t *dbuf = direct ? nullptr : scratch(kDest, size_t(maxWidth));
    uint32_t *sraw = src && !sourceInPlace ? scratch(kSourceRaw, size_t(maxWidth)) : nullptr;
    T *sconv = src ? reinterpret_cast<T *>(scratch(kSourceConv, size_t(maxWidth))) : nullptr;

    for (int r = 0; r < count; ++r) {
        const RECT &rc = rects[r];
        const int n = rc.right - rc.left;
        const RowOrder order = rowOrder(rc, src, dbm);
        // The tile row and column of the rectangle's first row, then one
        // row on per row (no division in the row loop).
        int py = 0;
        size_t phase = 0;
        if (tile) {
            py = floorMod(int64_t(order.first) - pat.orgY, pat.h);
            phase = size_t(floorMod(int64_t(rc.left) - pat.orgX, pat.w));
        }
        for (int y = order.first; y != order.last; y += order.step) {
            T *d;
            if constexpr (bytes) {
                d = rowPointer<T>(dbm, y, rc.left);
            } else if (direct) {
                d = rowPointer<T>(dbm, y, rc.left);
            } else {
                if (usesD || masked)
                    dbm.ops->fetch(dbm, rc.left, y, n, dbuf);
                d = reinterpret_cast<T *>(dbuf);
            }
            const T *s = nullptr;
            if (src) {
                const int sx = rc.left + src->offX, sy = y + src->offY;
                if (sourceInPlace) {
                    s = rowPointer<T>(*src->bm, sy, sx);
                    if (src->bm == &dbm && sy == y) { // same row: read it before writing
                        copyBytes(sconv, s, size_t(n) * sizeof(T));
                        s = sconv;
                    }
                } else {
                    src->bm->ops->fetch(*src->bm, sx, sy, n, sraw);
                    if constexpr (bytes) {
                        conv.convert(sraw, sraw, n);
                        for (int i = 0; i < n; ++i)
                            sconv[i] = T(sraw[i]);
                    } else {
                        conv.convert(sraw, sconv, n);
                    }
                    s = sconv;
                }
            }
            const T *p = nullptr, *mask = nullptr;
            if (tile) {
                p = expanded.span(py, phase, masked ? &mask : nullptr);
                py += order.step;
                if (py == pat.h)
                    py = 0;
                else if (py < 0)
                    py = pat.h - 1;
            }
            applySpan<T>(kernel, d, s, p, solid, mask, n);
            if (!direct)
                dbm.ops->store(dbm, rc.left, y, n, dbuf);
        }
    }
}

} // namespace

bool useGenericPaths() {
    return gGenericPaths.load(std::memory_order_relaxed);
}

uint32_t *scratch(int slot, size_t count) {
    if (tScratch.size[slot] >= count)
        return tScratch.data[slot];
    return growScratch(slot, count);
}

Bitmap *scratchBitmap(int slot, int width, int height, const Bitmap &like) {
    struct Scratch {
        Bitmap bitmap;
        std::vector<uint8_t> memory;
    };
    thread_local Scratch slots[2];
    const size_t stride = dibStride(width, like.bitsPerPixel);
    if (height <= 0 || stride == 0 || uint64_t(stride) * uint64_t(height) > (uint64_t(1) << 30))
        return nullptr;
    Scratch &s = slots[slot];
    const size_t bytes = stride * size_t(height);
    if (s.memory.size() < bytes)
        s.memory.resize(bytes);
    Bitmap &bm = s.bitmap;
    bm.width = width;
    bm.height = height;
    bm.bitsPerPixel = like.bitsPerPixel;
    bm.ops = like.ops;
    bm.top = s.memory.data();
    bm.stride = ptrdiff_t(stride);
    bm.colors = like.colors;
    bm.colorCount = like.colorCount;
    bm.colorStamp = like.colorStamp;
    return &bm;
}

uint32_t dcRawOfColor(const Dc &dc, COLORREF color) {
    const Bitmap &bm = dc.surface();
    if ((color >> 24) == 0x01 && !bm.indexed() && dc.st.palette &&
        !dc.st.palette->entries.empty()) {
        const auto &entries = dc.st.palette->entries;
        size_t i = color & 0xFFFF;
        const PALETTEENTRY &e = entries[i < entries.size() ? i : 0];
        return rawOfColor(bm, RGB(e.peRed, e.peGreen, e.peBlue));
    }
    return rawOfColor(bm, color);
}

namespace {
// The bits of a raw value that carry colour: all of an index, the channels
// of a direct format (not 32-bit alpha, not the unused top bit of 5-5-5).
// Colour->mono compares these with the background colour, as the rule reads
// (pixels that match the background colour); Wine compares the whole 5-5-5
// word, so a pixel with the unused bit set never matches there.
uint32_t colourBits(const Bitmap &bm) {
    return bm.indexed() ? 0xFFFFFFFFu : bm.ops->masks[0] | bm.ops->masks[1] | bm.ops->masks[2];
}
} // namespace

void SourceConverter::init(const Bitmap &src, const Dc *srcDc, const Bitmap &dst, const Dc &dstDc) {
    if (src.bitsPerPixel == 1 && dst.bitsPerPixel == 1) {
        mode_ = Identity;
    } else if (src.bitsPerPixel == 1) {
        mode_ = MonoToColor;
        mono_[0] = dcRawOfColor(dstDc, dstDc.st.textColor);
        mono_[1] = dcRawOfColor(dstDc, dstDc.st.bkColor);
    } else if (dst.bitsPerPixel == 1) {
        mode_ = ToMono;
        COLORREF bk = srcDc ? srcDc->st.bkColor : RGB(255, 255, 255);
        key_ = srcDc ? dcRawOfColor(*srcDc, bk) : rawOfColor(src, bk);
        keyMask_ = colourBits(src);
    } else {
        mapper_.init(src, dst);
        mode_ = mapper_.identity() ? Identity : Mapped;
    }
}

void SourceConverter::convert(const uint32_t *in, uint32_t *out, int n) const {
    switch (mode_) {
    case Identity:
        if (in != out)
            copyBytes(out, in, size_t(n) * 4);
        return;
    case MonoToColor:
        for (int i = 0; i < n; ++i)
            out[i] = mono_[in[i] & 1];
        return;
    case ToMono:
        for (int i = 0; i < n; ++i)
            out[i] = (in[i] & keyMask_) == key_ ? 1u : 0u;
        return;
    case Mapped:
        mapper_.mapRow(in, out, n);
        return;
    }
}

uint32_t convertPixelSlow(const Bitmap &src, const Dc *srcDc, const Bitmap &dst, const Dc &dstDc,
                          uint32_t raw) {
    if (src.bitsPerPixel == 1 && dst.bitsPerPixel == 1)
        return raw & 1;
    if (src.bitsPerPixel == 1)
        return dcRawOfColor(dstDc, (raw & 1) ? dstDc.st.bkColor : dstDc.st.textColor);
    if (dst.bitsPerPixel == 1) {
        COLORREF bk = srcDc ? srcDc->st.bkColor : RGB(255, 255, 255);
        uint32_t key = srcDc ? dcRawOfColor(*srcDc, bk) : rawOfColor(src, bk);
        return (raw & colourBits(src)) == key ? 1 : 0;
    }
    if (sameFormat(src, dst)) {
        if (!src.indexed())
            return raw;
        bool same = src.colorCount == dst.colorCount &&
                    std::memcmp(src.colors.data(), dst.colors.data(),
                                sizeof(RGBQUAD) * size_t(src.colorCount)) == 0;
        if (same)
            return raw;
    }
    if (!src.indexed() && !dst.indexed())
        return dst.ops->rawOf(src.ops->rgbOf(raw));
    return rawOfColor(dst, colorOfRaw(src, raw));
}

void runRop(Dc &dst, const RECT *rects, int count, uint8_t rop, const PatternInfo &pat,
            const SourceInfo *src) {
    if (count <= 0)
        return;
    if (ropUsesPattern(rop) && pat.kind == PatternInfo::Null)
        return; // a null brush paints nothing
    if (ropUsesSource(rop) && !(src && src->bm))
        return; // no source to read
    // Rows wider than a chunk are painted a chunk of columns at a time, so the
    // per-row work buffers stay small whatever the surface's width (a mono
    // row of a billion pixels would otherwise need gigabytes of them). The
    // pieces are more rectangles, so an overlapping source is snapshotted.
    constexpr int kChunkColumns = 1 << 16;
    bool wide = false;
    for (int i = 0; i < count && !wide; ++i)
        wide = rects[i].right - rects[i].left > kChunkColumns;
    if (wide) {
        thread_local std::vector<RECT> pieces;
        pieces.clear();
        for (int i = 0; i < count; ++i)
            for (int x = rects[i].left; x < rects[i].right;) {
                const int end =
                    rects[i].right - x > kChunkColumns ? x + kChunkColumns : rects[i].right;
                pieces.push_back(RECT{x, rects[i].top, end, rects[i].bottom});
                x = end;
            }
        rects = pieces.data();
        count = int(pieces.size());
    }
    Bitmap &dbm = dst.surface();
    SourceInfo source;
    const SourceInfo *sp = nullptr;
    if (src && ropUsesSource(rop)) {
        source = *src;
        if (source.bm == &dbm && count > 1)
            snapshotSource(rects, count, source);
        sp = &source;
    }
    if (useGenericPaths())
        runGeneric(dbm, dst, rects, count, rop, pat, sp);
    else if (dbm.bitsPerPixel == 8)
        runFast<uint8_t>(dbm, dst, rects, count, rop, pat, sp);
    else
        runFast<uint32_t>(dbm, dst, rects, count, rop, pat, sp);
}

void paintArea(Dc &dc, const PixRegion &area, const Brush *brush, DWORD rop) {
    const uint8_t r = ropByte(rop);
    if (ropUsesSource(r))
        return; // no source operand here
    PixRegion visible = visibleArea(dc, area);
    if (visible.empty())
        return;
    PatternInfo pat;
    if (ropUsesPattern(r)) {
        pat = preparePattern(dc, brush);
        if (pat.kind == PatternInfo::Null)
            return;
    }
    int n = 0;
    const pixman_box32_t *boxes = visible.rects(&n);
    std::vector<RECT> &rects = rectList();
    for (int i = 0; i < n; ++i)
        rects.push_back(RECT{boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2});
    runRop(dc, rects.data(), int(rects.size()), r, pat, nullptr);
}

void fillAreaSolid(Dc &dc, const PixRegion &area, COLORREF color) {
    PixRegion visible = visibleArea(dc, area);
    int n = 0;
    const pixman_box32_t *boxes = visible.rects(&n);
    if (n == 0)
        return;
    std::vector<RECT> &rects = rectList();
    for (int i = 0; i < n; ++i)
        rects.push_back(RECT{boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2});
    PatternInfo pat;
    pat.kind = PatternInfo::Solid;
    pat.solid = dcRawOfColor(dc, color);
    runRop(dc, rects.data(), int(rects.size()), ropByte(PATCOPY), pat, nullptr);
}

void notifyPainted(const Dc &dc) {
    const Observer &o = tObserver;
    if (o.fn)
        o.fn(static_cast<HDC>(dc.handle.load()), o.user);
}

} // namespace sg

using namespace sg;

SG_API void sg_set_paint_observer(sg_paint_observer observer, void *user) {
    tObserver.fn = observer;
    tObserver.user = user;
}

SG_API void sg_use_generic_paths(BOOL on) {
    gGenericPaths.store(on != FALSE);
}

namespace {

// The common tail of BitBlt and PatBlt: the visible rectangles of `rc`
// (already clamped to the surface) under the clip region, the pattern when
// the operation reads one, the operation itself and the paint notice.
void paintClamped(Dc &dst, const RECT &rc, uint8_t rop, const SourceInfo *src) {
    // Without a clip region the rectangle is the whole visible part.
    const RECT *visible = &rc;
    int count = 1;
    if (dst.st.clip) {
        std::vector<RECT> &rects = rectList();
        clipRects(dst, rc, rects);
        if (rects.empty())
            return;
        visible = rects.data();
        count = int(rects.size());
    }
    PatternInfo pat;
    if (ropUsesPattern(rop)) {
        pat = preparePattern(dst, dst.st.brush.get());
        if (pat.kind == PatternInfo::Null)
            return;
    }
    runRop(dst, visible, count, rop, pat, src);
    notifyPainted(dst);
}

} // namespace

namespace {

// BitBlt once its DCs are locked and known live: every extent, clip,
// format and operation.
[[gnu::noinline]] BOOL blitLocked(Dc *dst, Dc *src, int x, int y, int width, int height, int srcX,
                                  int srcY, uint8_t rop) {
    if (width == 0 || height == 0)
        return TRUE;
    const Span64 xs = extentSpan(x, width), ys = extentSpan(y, height);
    int64_t l = xs.lo, t = ys.lo, r = xs.hi, b = ys.hi;
    int64_t offX = 0, offY = 0;
    if (src) {
        // Only the part whose source lies inside the source surface is painted.
        offX = extentSpan(srcX, width).lo - xs.lo;
        offY = extentSpan(srcY, height).lo - ys.lo;
        const Bitmap &sbm = src->surface();
        l = std::max(l, -offX);
        t = std::max(t, -offY);
        r = std::min(r, int64_t(sbm.width) - offX);
        b = std::min(b, int64_t(sbm.height) - offY);
    }
    RECT rc;
    if (!clampToSurface(l, t, r, b, dst->surface().width, dst->surface().height, rc))
        return TRUE;
    SourceInfo si;
    if (src) {
        si = SourceInfo{&src->surface(), src, int(offX), int(offY)};
        // An unclipped plain copy between equal formats: straight to the rows,
        // with no clip list, pattern or converter to set up.
        if (rop == 0xCC && !dst->st.clip && copiesBytes(*si.bm, dst->surface()) &&
            !useGenericPaths()) {
            copyRect(dst->surface(), rc, si, size_t(si.bm->bitsPerPixel / 8));
            notifyPainted(*dst);
            return TRUE;
        }
    }
    paintClamped(*dst, rc, rop, src ? &si : nullptr);
    return TRUE;
}

// An unclipped SRCCOPY of positive extents between bitmaps whose bytes copy
// unchanged, the call of cell transitions: the visible part found with no
// more than the overflow-safe bounds, then straight to the rows. False
// (nothing done) when the call is not of that kind.
[[gnu::always_inline]] inline bool copyDirect(HDC hdst, Dc &dst, HDC hsrc, Dc &src, int x, int y,
                                              int width, int height, int srcX, int srcY) {
    Bitmap &dbm = dst.surface();
    const Bitmap &sbm = src.surface();
    if (width <= 0 || height <= 0 || dst.st.clip || !copiesBytes(sbm, dbm) || useGenericPaths())
        return false;
    // The rectangle [l, r) x [t, b) and its source corner (sl, st), in 64
    // bits: no sum of two ints overflows, and the bounds of a visible part
    // fit in an int. Most calls lie inside both surfaces, which one test of
    // the signs finds; the others are cut to both.
    int64_t l = x, t = y, r = int64_t(x) + width, b = int64_t(y) + height;
    int64_t sl = srcX, st = srcY;
    // Negative when a corner lies before an edge or an end beyond one.
    const int64_t outside = l | t | sl | st | (dbm.width - r) | (dbm.height - b) |
                            (sbm.width - (sl + width)) | (sbm.height - (st + height));
    if (outside < 0) {
        // The source pixel of device (x, y) is (x + offX, y + offY).
        const int64_t offX = sl - l, offY = st - t;
        l = std::max(std::max<int64_t>(l, 0), -offX);
        t = std::max(std::max<int64_t>(t, 0), -offY);
        r = std::min(std::min<int64_t>(r, dbm.width), sbm.width - offX);
        b = std::min(std::min<int64_t>(b, dbm.height), sbm.height - offY);
        if (l >= r || t >= b)
            return true;
        sl = l + offX;
        st = t + offY;
    }
    const size_t pixelBytes = unsigned(dbm.bitsPerPixel) >> 3;
    const size_t n = size_t(r - l) * pixelBytes;
    const ptrdiff_t rows = ptrdiff_t(b - t);
    uint8_t *d = dbm.top + ptrdiff_t(t) * dbm.stride + ptrdiff_t(l) * ptrdiff_t(pixelBytes);
    const uint8_t *s = sbm.top + ptrdiff_t(st) * sbm.stride + ptrdiff_t(sl) * ptrdiff_t(pixelBytes);
    if (n <= 256 && rows <= 64) {
        // The caller's word on the next copy, or else the guess.
        ExpectedCopy &expected = tExpected;
        if (expected.dst) {
            if (expected.dst == hdst && expected.src == hsrc)
                prefetchExpected(expected, dbm, sbm, pixelBytes);
            expected.dst = nullptr;
        } else {
            guessNextCopy(dbm, sbm, d, s, n, rows);
        }
    }
    ptrdiff_t dStep = dbm.stride, sStep = sbm.stride;
    if (&sbm == &dbm && st < t) { // the source lies above: bottom-up
        d += (rows - 1) * dStep;
        s += (rows - 1) * sStep;
        dStep = -dStep;
        sStep = -sStep;
    }
    copyRows(d, s, dStep, sStep, rows, n);
    notifyPainted(dst);
    return true;
}

} // namespace

SG_API BOOL WINAPI BitBlt(HDC hdest, int x, int y, int width, int height, HDC hsrc, int srcX,
                          int srcY, DWORD ropCode) try {
    const uint8_t rop = ropByte(ropCode);
    const bool usesSource = ropUsesSource(rop);
    BlitLocks locks(hdest, usesSource ? hsrc : nullptr);
    Dc *dst = locks.dst();
    if (!dst)
        return FALSE;
    Dc *src = locks.src();
    if (usesSource && !src)
        return FALSE;
    if (rop == 0xCC && copyDirect(hdest, *dst, hsrc, *src, x, y, width, height, srcX, srcY))
        return TRUE;
    return blitLocked(dst, src, x, y, width, height, srcX, srcY, rop);
} catch (...) {
    // Out of memory in a container: the call fails, nothing is kept.
    return FALSE;
}

namespace {

// PatBlt once its DC is locked and known live: every extent, clip, brush
// and operation.
[[gnu::noinline]] BOOL patLocked(Dc &dc, int x, int y, int width, int height, uint8_t rop) {
    if (width == 0 || height == 0)
        return TRUE;
    const Span64 xs = extentSpan(x, width), ys = extentSpan(y, height);
    RECT rc;
    if (!clampToSurface(xs.lo, ys.lo, xs.hi, ys.hi, dc.surface().width, dc.surface().height, rc))
        return TRUE;
    // An unclipped fill that reads neither the destination nor a patterned
    // brush: one value stored straight to the rows.
    if (!ropUsesDest(rop) && !dc.st.clip && !useGenericPaths()) {
        const Brush *brush = dc.st.brush.get();
        const bool usesP = ropUsesPattern(rop);
        if (!usesP || (brush && brush->style == BS_SOLID)) {
            const uint32_t solid = usesP ? dcRawOfColor(dc, brush->color) : 0;
            fillRect(dc.surface(), rc, ropGeneric(rop, solid, 0, 0));
            notifyPainted(dc);
            return TRUE;
        }
    }
    paintClamped(dc, rc, rop, nullptr);
    return TRUE;
}

// The raw value of a colour on a DC's surface; 24- and 32-bit surfaces hold
// an RGB colour's own bits, found inline.
inline uint32_t rawOfColorOn(const Dc &dc, COLORREF color) {
    if (dc.surface().bitsPerPixel >= 24 && (color >> 24) != 0x01)
        return uint32_t(GetRValue(color)) << 16 | uint32_t(GetGValue(color)) << 8 |
               GetBValue(color);
    return dcRawOfColor(dc, color);
}

// An unclipped fill of positive extents that reads neither the destination
// nor a patterned brush: the visible part found with no more than the
// overflow-safe bounds, then one value stored straight to the rows. False
// (nothing done) when the call is not of that kind.
[[gnu::always_inline]] inline bool fillDirect(Dc &dc, int x, int y, int width, int height,
                                              uint8_t rop) {
    if (width <= 0 || height <= 0 || ropUsesDest(rop) || dc.st.clip || useGenericPaths())
        return false;
    const bool usesP = ropUsesPattern(rop);
    const Brush *brush = dc.st.brush.get();
    if (usesP && !(brush && brush->style == BS_SOLID))
        return false;
    Bitmap &bm = dc.surface();
    const int64_t l = std::max(x, 0), t = std::max(y, 0);
    const int64_t r = std::min<int64_t>(int64_t(x) + width, bm.width);
    const int64_t b = std::min<int64_t>(int64_t(y) + height, bm.height);
    if (l >= r || t >= b)
        return true;
    const uint32_t raw = ropGeneric(rop, usesP ? rawOfColorOn(dc, brush->color) : 0, 0, 0);
    if (bm.bitsPerPixel == 32 && r - l <= 16) { // narrow 32-bit rows: stored inline
        const size_t n = size_t(r - l);
        uint8_t *row = bm.row(int(t)) + size_t(l) * 4;
        for (int64_t i = t; i < b; ++i, row += bm.stride)
            fillShortRow32(row, raw, n);
    } else {
        fillRect(bm, RECT{LONG(l), LONG(t), LONG(r), LONG(b)}, raw);
    }
    notifyPainted(dc);
    return true;
}

} // namespace

SG_API BOOL WINAPI PatBlt(HDC hdc, int x, int y, int width, int height, DWORD ropCode) try {
    DcLock dc(hdc);
    const uint8_t rop = ropByte(ropCode);
    if (!dc || ropUsesSource(rop))
        return FALSE;
    if (fillDirect(*dc, x, y, width, height, rop))
        return TRUE;
    return patLocked(*dc, x, y, width, height, rop);
} catch (...) {
    // Out of memory in a container: the call fails, nothing is kept.
    return FALSE;
}

SG_API void WINAPI sg_expect_blit(HDC dest, int x, int y, int width, int height, HDC src, int srcX,
                                  int srcY) {
    sg::tExpected = sg::ExpectedCopy{dest, src, x, y, width, height, srcX, srcY};
}
