// StretchBlt: the source rectangle scaled to the destination rectangle, then
// combined with the brush and destination by the ROP like BitBlt.
//
// Mapping. Along each axis the destination pixel at logical index i (0 at
// the origin, counted in the direction of the extent's sign) shows a run of
// source pixels of logical indices chosen by GDI's integer DDA (ddaRange
// below; at least one), where D and S are the destination and source
// extents' magnitudes; the source
// logical index j is device column origin + j, or origin - j for a negative
// extent. Differing signs therefore mirror. Several source pixels per
// destination pixel merge by the DC's stretch mode: BLACKONWHITE ANDs them,
// WHITEONBLACK ORs them (both on the source's raw values, before the format
// conversion), COLORONCOLOR keeps one (keptColumn, keptRow), HALFTONE averages their colours.
// Destination pixels whose source lies outside the source surface are left
// untouched.
#include "core.h"
#include "rop.h"

#include <softgdi/api.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace sg {
namespace {

enum Slot { kColLo = 7, kColHi, kRowLo, kRowHi, kRowBuf };

// The DDA along one axis: destination logical index i of D shows the source
// logical indices [j0, j1) of S. Both walks place pixels by their centres.
// Enlarging (D >= S), the destination pixel shows the source pixel under its
// centre, j = ceil((i + 1/2) S / D) - 1 (a centre on a boundary takes the
// lower pixel, as when shrinking). Shrinking, every source pixel goes to
// the destination pixel under its centre, ceil((k + 1/2) D / S) - 1 (a
// centre on a boundary goes to the lower pixel), so destination pixel i
// takes the run that ends at L(i) = floor((i + 1) S / D - 1/2). The run's
// logical last pixel is the one COLORONCOLOR keeps (it is written last).
// Products are below 2^64 for every extent of 32 bits: unsigned 64-bit.
inline void ddaRange(int64_t i, int64_t D, int64_t S, int64_t &j0, int64_t &j1) {
    const uint64_t u = uint64_t(i), d = uint64_t(D), s = uint64_t(S);
    if (D >= S) {
        // A centre on a boundary between two source pixels takes the lower one.
        j0 = int64_t(((2 * u + 1) * s - 1) / (2 * d));
        j1 = j0 + 1;
        return;
    }
    auto lastOf = [&](uint64_t n) { return int64_t((2 * (n + 1) * s - d) / (2 * d)); };
    j0 = i == 0 ? 0 : lastOf(u - 1) + 1;
    j1 = lastOf(u) + 1;
}

// ddaRange for successive destination indices i, i + step (step +1 or -1)
// without a division per pixel: the quotient and remainder of the one
// numerator the range depends on move by a constant each step. Enlarging
// it is (2i + 1) S - 1 over 2D (j0); shrinking, L(i) = (2(i + 1) S - D) over 2D
// (j1 - 1; j0 is L(i - 1) + 1, one step back). Every numerator is below
// 2^64 for extents of 32 bits.
struct DdaWalk {
    uint64_t q = 0, r = 0, dq = 0, dr = 0, m = 1;
    bool enlarging = true;

    void start(int64_t i, int64_t D, int64_t S) {
        const uint64_t u = uint64_t(i), d = uint64_t(D), s = uint64_t(S);
        enlarging = D >= S;
        m = 2 * d;
        const uint64_t num = enlarging ? (2 * u + 1) * s - 1 : 2 * (u + 1) * s - d;
        q = num / m, r = num % m;
        dq = 2 * s / m, dr = 2 * s % m;
    }
    void up() {
        q += dq, r += dr;
        if (r >= m)
            r -= m, ++q;
    }
    void down() {
        q -= dq;
        if (r < dr)
            r += m - dr, --q;
        else
            r -= dr;
    }
    void range(int64_t i, int64_t &j0, int64_t &j1) const {
        if (enlarging) {
            j0 = int64_t(q);
            j1 = j0 + 1;
            return;
        }
        j1 = int64_t(q) + 1;
        j0 = i == 0 ? 0 : int64_t(q - dq - (r < dr ? 1 : 0)) + 1;
    }
};

// The source range of every destination pixel of one axis, inside the
// source surface. Returns the destination pixels [first, last) that have a
// source; lo/hi are indexed from `base`.
struct Axis {
    int base = 0, first = 0, last = 0;
    int32_t *lo = nullptr, *hi = nullptr;

    bool build(int origin, int extent, int srcOrigin, int srcExtent, int destLimit, int srcLimit,
               int slotLo, int slotHi) {
        const Span64 d = extentSpan(origin, extent);
        const int64_t c0 = std::max<int64_t>(d.lo, 0), c1 = std::min<int64_t>(d.hi, destLimit);
        if (c0 >= c1)
            return false;
        const int64_t D = extent < 0 ? -int64_t(extent) : extent;
        const int64_t S = srcExtent < 0 ? -int64_t(srcExtent) : srcExtent;
        base = int(c0);
        lo = reinterpret_cast<int32_t *>(scratch(slotLo, size_t(c1 - c0)));
        hi = reinterpret_cast<int32_t *>(scratch(slotHi, size_t(c1 - c0)));
        first = -1;
        last = -1;
        // The generic path divides per pixel: the reference for the walk.
        const bool divide = useGenericPaths();
        DdaWalk walk;
        walk.start(extent > 0 ? c0 - origin : int64_t(origin) - c0, D, S);
        for (int64_t c = c0; c < c1; ++c) {
            const int64_t i = extent > 0 ? c - origin : int64_t(origin) - c;
            int64_t j0, j1;
            if (divide) {
                ddaRange(i, D, S, j0, j1);
            } else {
                walk.range(i, j0, j1);
                if (extent > 0)
                    walk.up();
                else
                    walk.down();
            }
            int64_t a = srcExtent > 0 ? srcOrigin + j0 : int64_t(srcOrigin) - j1 + 1;
            int64_t b = srcExtent > 0 ? srcOrigin + j1 : int64_t(srcOrigin) - j0 + 1;
            a = std::max<int64_t>(a, 0);
            b = std::min<int64_t>(b, srcLimit);
            lo[c - c0] = int32_t(a);
            hi[c - c0] = int32_t(b);
            if (a < b) {
                if (first < 0)
                    first = int(c);
                last = int(c) + 1;
            }
        }
        return first >= 0;
    }
    int from(int c) const { return lo[c - base]; }
    int to(int c) const { return hi[c - base]; }
};

// COLORONCOLOR's one source sample per destination pixel: the logically
// last of a column run (the columns of a row merge by overwriting) and the
// logically first of a row run (whole rows after the first are dropped).
inline int keptColumn(int lo, int hi, int srcExtent) {
    return srcExtent > 0 ? hi - 1 : lo;
}
inline int keptRow(int lo, int hi, int srcExtent) {
    return srcExtent > 0 ? lo : hi - 1;
}

// ---- Direct stretches between 32-bit surfaces of one format ----------------
// A SRCCOPY stretch whose source needs no conversion writes the destination
// rows straight from the source rows (read in place where they cannot be
// overwritten first), with the column mapping set up once per call as runs:
// the same pixels as building the stretched source and copying it.

// Destination columns [dst, dst + n) taking source indices src, src + dir,
// ... (dir 1 a plain copy, -1 mirrored, 0 one pixel repeated); indices count
// from the first source column of the call's span.
struct ColumnRun {
    int dst, src, n, dir;
};

// The runs of a row's kept samples (COLORONCOLOR's choice, which is also the
// only source pixel of a one-pixel column run) over columns [left, right).
void buildColumnRuns(const Axis &cols, int left, int right, int srcWidth, int spanLo,
                     std::vector<ColumnRun> &runs) {
    runs.clear();
    for (int c = left; c < right;) {
        const int s = keptColumn(cols.from(c), cols.to(c), srcWidth) - spanLo;
        ColumnRun run{c, s, 1, 1};
        if (c + 1 < right) {
            const int next = keptColumn(cols.from(c + 1), cols.to(c + 1), srcWidth) - spanLo;
            const int dir = next - s;
            if (dir >= -1 && dir <= 1) {
                run.dir = dir;
                while (c + run.n < right &&
                       keptColumn(cols.from(c + run.n), cols.to(c + run.n), srcWidth) - spanLo ==
                           s + run.n * dir)
                    ++run.n;
            }
        }
        runs.push_back(run);
        c += run.n;
    }
}

// Pixel copies between rows that do not overlap, V bytes a vector: forward,
// or reversed (d[k] = s[-k]); a last vector overlapping the one before it
// covers the tail.
typedef uint32_t Pixels4 __attribute__((vector_size(16)));
typedef uint32_t Pixels8 __attribute__((vector_size(32)));
#if !defined(__clang__)
typedef int32_t Lanes4 __attribute__((vector_size(16)));
typedef int32_t Lanes8 __attribute__((vector_size(32)));
#endif
template <int V> using PixelVec = std::conditional_t<V == 32, Pixels8, Pixels4>;

#if defined(__clang__)
[[gnu::always_inline]] inline void reverseLanes(Pixels4 &v) {
    v = __builtin_shufflevector(v, v, 3, 2, 1, 0);
}
[[gnu::always_inline]] inline void reverseLanes(Pixels8 &v) {
    v = __builtin_shufflevector(v, v, 7, 6, 5, 4, 3, 2, 1, 0);
}
#else
[[gnu::always_inline]] inline void reverseLanes(Pixels4 &v) {
    v = __builtin_shuffle(v, Lanes4{3, 2, 1, 0});
}
[[gnu::always_inline]] inline void reverseLanes(Pixels8 &v) {
    v = __builtin_shuffle(v, Lanes8{7, 6, 5, 4, 3, 2, 1, 0});
}
#endif

template <int V>
[[gnu::always_inline]] inline void copyPixels(uint32_t *d, const uint32_t *s, size_t n) {
    constexpr size_t k = V / 4;
    if (n < k) {
        for (size_t i = 0; i < n; ++i)
            d[i] = s[i];
        return;
    }
    // A first vector, then stores aligned to the vector size (a store
    // across two cache lines costs two), four loads ahead of their stores
    // where the run is long, then a last one.
    PixelVec<V> v;
    std::memcpy(&v, s, V);
    std::memcpy(d, &v, V);
    size_t i = k - (uintptr_t(d) / 4) % k;
    for (; i + 4 * k <= n; i += 4 * k) {
        PixelVec<V> a, b, c, e;
        std::memcpy(&a, s + i, V);
        std::memcpy(&b, s + i + k, V);
        std::memcpy(&c, s + i + 2 * k, V);
        std::memcpy(&e, s + i + 3 * k, V);
        std::memcpy(d + i, &a, V);
        std::memcpy(d + i + k, &b, V);
        std::memcpy(d + i + 2 * k, &c, V);
        std::memcpy(d + i + 3 * k, &e, V);
    }
    for (; i + k <= n; i += k) {
        std::memcpy(&v, s + i, V);
        std::memcpy(d + i, &v, V);
    }
    std::memcpy(&v, s + n - k, V);
    std::memcpy(d + n - k, &v, V);
}
template <int V>
[[gnu::always_inline]] inline void copyReversed(uint32_t *d, const uint32_t *s, size_t n) {
    constexpr size_t k = V / 4;
    if (n < k) {
        for (size_t i = 0; i < n; ++i)
            d[i] = s[-ptrdiff_t(i)];
        return;
    }
    PixelVec<V> v;
    std::memcpy(&v, s - ptrdiff_t(k - 1), V);
    reverseLanes(v);
    std::memcpy(d, &v, V);
    for (size_t i = k - (uintptr_t(d) / 4) % k; i + k <= n; i += k) {
        std::memcpy(&v, s - ptrdiff_t(i + k - 1), V);
        reverseLanes(v);
        std::memcpy(d + i, &v, V);
    }
    std::memcpy(&v, s - ptrdiff_t(n - 1), V);
    reverseLanes(v);
    std::memcpy(d + n - k, &v, V);
}

// The index of the first run (sorted by column) that reaches past column x0.
inline size_t firstRunPast(const std::vector<ColumnRun> &runs, int x0) {
    size_t i = 0, hi = runs.size();
    while (i < hi) {
        const size_t mid = (i + hi) / 2;
        if (runs[mid].dst + runs[mid].n <= x0)
            i = mid + 1;
        else
            hi = mid;
    }
    return i;
}

// Writes destination columns [x0, x1) of one row from the runs (sorted by
// column, covering the call's box); `in` is not the destination row.
template <int V>
[[gnu::always_inline]] inline void writeRunsWith(uint32_t *out, const uint32_t *in,
                                                 const std::vector<ColumnRun> &runs, int x0,
                                                 int x1) {
    size_t i = firstRunPast(runs, x0);
    for (; i < runs.size() && runs[i].dst < x1; ++i) {
        const ColumnRun &r = runs[i];
        const int a = std::max(r.dst, x0), b = std::min(r.dst + r.n, x1);
        const uint32_t *from = in + r.src + (a - r.dst) * r.dir;
        uint32_t *to = out + a;
        const int n = b - a;
        if (r.dir == 1) {
            copyPixels<V>(to, from, size_t(n));
        } else if (r.dir == -1) {
            copyReversed<V>(to, from, size_t(n));
        } else {
            const uint32_t v = *from;
            for (int k = 0; k < n; ++k)
                to[k] = v;
        }
    }
}
void writeRunsPlain(uint32_t *out, const uint32_t *in, const std::vector<ColumnRun> &runs, int x0,
                    int x1) {
    writeRunsWith<16>(out, in, runs, x0, x1);
}
#if defined(__x86_64__)
const bool kAvx2 = __builtin_cpu_supports("avx2");
__attribute__((target("avx2"))) void writeRunsAvx2(uint32_t *out, const uint32_t *in,
                                                   const std::vector<ColumnRun> &runs, int x0,
                                                   int x1) {
    writeRunsWith<32>(out, in, runs, x0, x1);
}
#endif
void writeRuns(uint32_t *out, const uint32_t *in, const std::vector<ColumnRun> &runs, int x0,
               int x1) {
#if defined(__x86_64__)
    if (kAvx2)
        return writeRunsAvx2(out, in, runs, x0, x1);
#endif
    writeRunsPlain(out, in, runs, x0, x1);
}

// The same for runs that are all plain copies of nearly one length (a
// slight shrink keeping one sample: runs of m and m + 1 pixels). Every run
// that lies in [x0, x1) with `even` pixels after its start there is copied
// as `even` pixels (whole vectors; the set-up checked that the part past
// its end lies in the next run, which then writes it again, and that its
// source lies in the span): one loop count for every run, no branch on its
// length or alignment to mispredict.
template <int V>
[[gnu::always_inline]] inline void writeEvenRunsWith(uint32_t *out, const uint32_t *in,
                                                     const std::vector<ColumnRun> &runs, int even,
                                                     int x0, int x1) {
    constexpr int k = V / 4;
    size_t i = firstRunPast(runs, x0);
    for (; i < runs.size() && runs[i].dst < x1; ++i) {
        const ColumnRun &r = runs[i];
        if (r.dst >= x0 && r.dst + even <= x1 && i + 1 < runs.size()) {
            const uint32_t *from = in + r.src;
            uint32_t *to = out + r.dst;
            for (int j = 0; j < even; j += k) {
                PixelVec<V> v;
                std::memcpy(&v, from + j, V);
                std::memcpy(to + j, &v, V);
            }
            continue;
        }
        const int a = std::max(r.dst, x0), b = std::min(r.dst + r.n, x1);
        copyPixels<V>(out + a, in + r.src + (a - r.dst), size_t(b - a));
    }
}
void writeEvenRunsPlain(uint32_t *out, const uint32_t *in, const std::vector<ColumnRun> &runs,
                        int even, int x0, int x1) {
    writeEvenRunsWith<16>(out, in, runs, even, x0, x1);
}
#if defined(__x86_64__)
__attribute__((target("avx2"))) void writeEvenRunsAvx2(uint32_t *out, const uint32_t *in,
                                                       const std::vector<ColumnRun> &runs, int even,
                                                       int x0, int x1) {
    writeEvenRunsWith<32>(out, in, runs, even, x0, x1);
}
#endif
void writeEvenRuns(uint32_t *out, const uint32_t *in, const std::vector<ColumnRun> &runs, int even,
                   int x0, int x1) {
#if defined(__x86_64__)
    if (kAvx2)
        return writeEvenRunsAvx2(out, in, runs, even, x0, x1);
#endif
    writeEvenRunsPlain(out, in, runs, even, x0, x1);
}

// The length `even` for writeEvenRuns (a multiple of eight pixels), or 0
// when the runs are not all plain copies of nearly one length, of 16
// pixels or more, or the source span would not hold them.
int evenRunLength(const std::vector<ColumnRun> &runs, size_t span) {
    if (runs.size() < 2)
        return 0;
    int longest = 0;
    for (const ColumnRun &r : runs) {
        if (r.dir != 1 || r.n < 16)
            return 0;
        longest = std::max(longest, r.n);
    }
    const int even = (longest + 7) / 8 * 8;
    for (size_t i = 0; i + 1 < runs.size(); ++i)
        if (runs[i].dst + even > runs[i + 1].dst + runs[i + 1].n ||
            size_t(runs[i].src) + size_t(even) > span)
            return 0;
    return even;
}

// The same within one row that is its own source (source index spanLo +
// src in the row), the runs [0, firstAfter) right to left, then the others
// left to right (see stretchDirect).
void writeRunsInPlace(uint32_t *row, int spanLo, const std::vector<ColumnRun> &runs,
                      size_t firstAfter, int x0, int x1) {
    auto copyRun = [&](const ColumnRun &r) {
        const int a = std::max(r.dst, x0), b = std::min(r.dst + r.n, x1);
        if (a < b)
            copyBytes(row + a, row + spanLo + r.src + (a - r.dst), size_t(b - a) * 4);
    };
    for (size_t k = firstAfter; k-- > 0;)
        copyRun(runs[k]);
    for (size_t k = firstAfter; k < runs.size(); ++k)
        copyRun(runs[k]);
}

// out = the merge of source rows [r0, r1) (two or more), columns [x, x +
// span); `out` is none of those rows. A first pass merges up to four rows
// into `out`, each later pass up to three more with it: one store a
// vector for every four source rows or three, not one for each. AND and OR
// are idempotent, so a pass of fewer rows reads one of them twice.
template <bool And, int V>
[[gnu::always_inline]] inline void mergeRowsWith(uint32_t *out, const Bitmap &sbm, int r0, int r1,
                                                 int x, size_t span) {
    typedef PixelVec<V> Vec;
    constexpr size_t k = V / 4;
    auto op = [](uint32_t a, uint32_t b) { return And ? a & b : a | b; };
    auto at = [&](int r) { return reinterpret_cast<const uint32_t *>(sbm.row(r)) + x; };
    int r = r0;
    bool first = true;
    while (r < r1) {
        const int m = std::min(r1 - r, first ? 4 : 3);
        const uint32_t *a = at(r), *b = at(r + std::min(m - 1, 1)), *c = at(r + std::min(m - 1, 2)),
                       *d = first ? at(r + m - 1) : out;
        size_t i = 0;
        for (; i + k <= span; i += k) {
            Vec va, vb, vc, vd;
            std::memcpy(&va, a + i, V);
            std::memcpy(&vb, b + i, V);
            std::memcpy(&vc, c + i, V);
            std::memcpy(&vd, d + i, V);
            va = And ? (va & vb) & (vc & vd) : (va | vb) | (vc | vd);
            std::memcpy(out + i, &va, V);
        }
        for (; i < span; ++i)
            out[i] = op(op(a[i], b[i]), op(c[i], d[i]));
        r += m;
        first = false;
    }
}
template <bool And>
void mergeRowsPlain(uint32_t *out, const Bitmap &sbm, int r0, int r1, int x, size_t span) {
    mergeRowsWith<And, 16>(out, sbm, r0, r1, x, span);
}
#if defined(__x86_64__)
template <bool And>
__attribute__((target("avx2"))) void mergeRowsAvx2(uint32_t *out, const Bitmap &sbm, int r0, int r1,
                                                   int x, size_t span) {
    mergeRowsWith<And, 32>(out, sbm, r0, r1, x, span);
}
#endif
// Two rows or more (r1 - r0 >= 2).
void mergeRows(uint32_t *out, const Bitmap &sbm, int r0, int r1, int x, size_t span, bool isAnd) {
#if defined(__x86_64__)
    if (kAvx2)
        return isAnd ? mergeRowsAvx2<true>(out, sbm, r0, r1, x, span)
                     : mergeRowsAvx2<false>(out, sbm, r0, r1, x, span);
#endif
    isAnd ? mergeRowsPlain<true>(out, sbm, r0, r1, x, span)
          : mergeRowsPlain<false>(out, sbm, r0, r1, x, span);
}

// AND (BLACKONWHITE) or OR (WHITEONBLACK) of p[0..n), n >= 1. Both are
// idempotent, so overlapping reads cover a run of any length without a
// loop per pixel for the short runs of a slight shrink.
template <bool And> inline uint32_t mergeRun(const uint32_t *p, int n) {
    auto op = [](uint32_t a, uint32_t b) { return And ? a & b : a | b; };
    if (n <= 2)
        return op(p[0], p[n - 1]);
    if (n <= 4)
        return op(op(p[0], p[1]), op(p[n - 2], p[n - 1]));
    typedef uint32_t V4 __attribute__((vector_size(16)));
    V4 a, b;
    std::memcpy(&a, p, 16);
    std::memcpy(&b, p + n - 4, 16);
    for (int k = 4; k < n - 4; k += 4) {
        V4 t;
        std::memcpy(&t, p + k, 16);
        a = And ? (a & t) : (a | t);
    }
    a = And ? (a & b) : (a | b);
    return op(op(a[0], a[1]), op(a[2], a[3]));
}

template <bool And>
void mergeColumns(uint32_t *out, const uint32_t *in, const int32_t *lo, const int32_t *len, int n) {
    for (int i = 0; i < n; ++i)
        out[i] = mergeRun<And>(in + lo[i], len[i]);
}

#if defined(__x86_64__)
// The same for runs of eight pixels or more, eight destination pixels at a
// time: each run merged as one vector of eight lanes (its last vector
// overlapping the one before it), then the eight vectors' lanes merged
// together by a transposing reduction, one aligned-width store.
__attribute__((target("avx2"))) inline __m256i load(const uint32_t *q) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(q));
}
template <bool And> __attribute__((target("avx2"))) inline __m256i both(__m256i a, __m256i b) {
    return And ? _mm256_and_si256(a, b) : _mm256_or_si256(a, b);
}
// Lane j of the result: the merge of the eight lanes of v[j], by a
// transposing reduction (pairs of vectors interleaved and merged, three
// times over).
template <bool And>
__attribute__((target("avx2"))) inline __m256i mergeLanes(const __m256i (&v)[8]) {
    __m256i t[4];
    for (int j = 0; j < 4; ++j)
        t[j] = both<And>(_mm256_unpacklo_epi32(v[2 * j], v[2 * j + 1]),
                         _mm256_unpackhi_epi32(v[2 * j], v[2 * j + 1]));
    const __m256i s0 =
        both<And>(_mm256_unpacklo_epi64(t[0], t[1]), _mm256_unpackhi_epi64(t[0], t[1]));
    const __m256i s1 =
        both<And>(_mm256_unpacklo_epi64(t[2], t[3]), _mm256_unpackhi_epi64(t[2], t[3]));
    return both<And>(_mm256_permute2x128_si256(s0, s1, 0x20),
                     _mm256_permute2x128_si256(s0, s1, 0x31));
}
template <bool And>
__attribute__((target("avx2"))) void
mergeLongColumns(uint32_t *out, const uint32_t *in, const int32_t *lo, const int32_t *len, int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i v[8];
        for (int j = 0; j < 8; ++j) {
            const uint32_t *p = in + lo[i + j];
            const int m = len[i + j];
            __m256i a = load(p);
            for (int k = 8; k < m - 8; k += 8)
                a = both<And>(a, load(p + k));
            v[j] = both<And>(a, load(p + m - 8));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + i), mergeLanes<And>(v));
    }
    for (; i < n; ++i)
        out[i] = mergeRun<And>(in + lo[i], len[i]);
}
#endif

#if defined(__x86_64__)
// The same for runs of one to eight pixels, eight destination pixels at a
// time: each run as one vector of eight lanes from its start, the lanes past
// its length set to the merge's neutral value (all ones for AND, zero for
// OR), then the transposing reduction above. Runs whose eight lanes would
// read past the span's end merge one by one.
template <bool And>
__attribute__((target("avx2"))) void mergeShortColumns(uint32_t *out, const uint32_t *in,
                                                       const int32_t *lo, const int32_t *len, int n,
                                                       size_t span) {
    // Eight lanes from kPast + 8 - m: all ones in the lanes from m on.
    alignas(32) static const int32_t kPast[16] = {0,  0,  0,  0,  0,  0,  0,  0,
                                                  -1, -1, -1, -1, -1, -1, -1, -1};
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        bool inside = true;
        for (int j = 0; j < 8; ++j)
            inside &= size_t(lo[i + j]) + 8 <= span;
        if (!inside) {
            for (int j = 0; j < 8; ++j)
                out[i + j] = mergeRun<And>(in + lo[i + j], len[i + j]);
            continue;
        }
        __m256i v[8];
        for (int j = 0; j < 8; ++j) {
            const __m256i x = load(in + lo[i + j]);
            const __m256i past =
                _mm256_loadu_si256(reinterpret_cast<const __m256i *>(kPast + 8 - len[i + j]));
            v[j] = And ? _mm256_or_si256(x, past) : _mm256_andnot_si256(past, x);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + i), mergeLanes<And>(v));
    }
    for (; i < n; ++i)
        out[i] = mergeRun<And>(in + lo[i], len[i]);
}
#endif

// The same for runs of L or L + 1 pixels (a DDA's shrink), a row at a time.
// With P the largest power of two not above L, windows of P pixels are
// built by doubling (w[k] merges k .. k + P - 1, a few vector passes over
// the row), and the run of n pixels starting at k is the merge of the
// windows at k and at k + n - P: two reads a destination pixel. Where L is
// at most 6 (a shrink to more than a seventh) and AVX2 is there, the runs
// merge in packs instead (RunMerger::Pack): a few vector loads and one or
// two permutes for up to eight destination pixels, no windows.
template <bool And>
[[gnu::always_inline]] inline uint32_t *windowPass(const uint32_t *from, uint32_t *to, size_t count,
                                                   size_t width) {
    for (size_t k = 0; k < count; ++k)
        to[k] = And ? from[k] & from[k + width] : from[k] | from[k + width];
    return to;
}
template <bool And> uint32_t *windowPassPlain(const uint32_t *f, uint32_t *t, size_t n, size_t w) {
    return windowPass<And>(f, t, n, w);
}
#if defined(__x86_64__)
template <bool And>
__attribute__((target("avx2"))) uint32_t *windowPassAvx2(const uint32_t *f, uint32_t *t, size_t n,
                                                         size_t w) {
    return windowPass<And>(f, t, n, w);
}
#endif

class RunMerger {
  public:
    // Takes the runs (start relative to the span, length), false when they
    // are not all of L or L + 1 pixels with L below 8.
    bool setUp(const int32_t *lo, const int32_t *len, int n, size_t span) {
        int shortest = INT32_MAX, longest = 0;
        for (int i = 0; i < n; ++i) {
            shortest = std::min(shortest, len[i]);
            longest = std::max(longest, len[i]);
        }
        if (shortest < 1 || shortest >= 8 || longest > shortest + 1)
            return false;
        L_ = shortest;
        P_ = 1;
        while (P_ * 2 <= shortest)
            P_ *= 2;
        span_ = span;
        n_ = n;
        first_.resize(size_t(n));
        second_.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            first_[size_t(i)] = lo[i];
            second_[size_t(i)] = lo[i] + len[i] - P_;
        }
        packs_.clear();
        short_ = false;
#if defined(__x86_64__)
        // Runs of six to eight pixels: one vector each (mergeShortColumns)
        // costs less than packs that hold only one or two of them, or the
        // windows.
        if (kAvx2 && L_ >= 6) {
            short_ = true;
            len_.assign(len, len + n);
            return true;
        }
        if (kAvx2 && setUpPacks(lo, len))
            return true;
        packs_.clear();
#endif
        w_[0].resize(P_ > 1 ? span : 0);
        w_[1].resize(P_ > 2 ? span : 0);
        return true;
    }

    // R rows of the same runs (in[r] into out[r]; R = 2 or 4), the packs'
    // set-up shared between them.
    template <bool And, int R> void rows(const uint32_t *const *in, uint32_t *const *out) {
#if defined(__x86_64__)
        if (!packs_.empty()) {
            const size_t done = mergePacks<And, R>(out, in);
            for (int r = 0; r < R; ++r)
                for (size_t i = done; i < size_t(n_); ++i)
                    out[r][i] = mergeRun<And>(in[r] + first_[i], second_[i] + P_ - first_[i]);
            return;
        }
#endif
        for (int r = 0; r < R; ++r)
            row<And>(in[r], out[r]);
    }

    template <bool And> void row(const uint32_t *in, uint32_t *out) {
        size_t i = 0;
#if defined(__x86_64__)
        if (short_) {
            mergeShortColumns<And>(out, in, first_.data(), len_.data(), n_, span_);
            return;
        }
        if (!packs_.empty()) {
            i = mergePacks<And, 1>(&out, &in);
            for (; i < size_t(n_); ++i)
                out[i] = mergeRun<And>(in + first_[i], second_[i] + P_ - first_[i]);
            return;
        }
#endif
        const uint32_t *w = in;
        size_t valid = span_; // windows defined at [0, valid)
        for (int width = 1, t = 0; width < P_; width *= 2, t ^= 1) {
            valid -= size_t(width);
#if defined(__x86_64__)
            if (kAvx2) {
                w = windowPassAvx2<And>(w, w_[t].data(), valid, size_t(width));
                continue;
            }
#endif
            w = windowPassPlain<And>(w, w_[t].data(), valid, size_t(width));
        }
        const int32_t *a = first_.data(), *b = second_.data();
#if defined(__x86_64__)
        if (kAvx2)
            i = gatherPairs(out, w, a, b, i, size_t(n_), And);
#endif
        for (; i < size_t(n_); ++i)
            out[i] = And ? w[a[i]] & w[b[i]] : w[a[i]] | w[b[i]];
    }

  private:
    // Runs of L or L + 1 pixels, L at most 6, in packs: the destination
    // pixels (up to eight, in order) whose runs start within eight source
    // pixels [base, base + 8). For every source pixel k, the merge of the
    // L + 1 pixels from k with the last left out where no run of L + 1
    // starts at k (`longRun_` all ones where one does) is one vector pass
    // over the eight of a pack; one permute then puts each destination
    // pixel's run, by its start, in its lane, and all eight lanes are
    // stored: the next pack overwrites those past its own pixels. (Wide
    // packs, below, take 16 source pixels.)
    struct Pack {
        int32_t base, count;
        uint8_t at[8]; // run start - base, per destination pixel
    };
    bool setUpPacks(const int32_t *lo, const int32_t *len) {
        longRun_.assign(span_, 0);
        for (int i = 0; i < n_; ++i)
            if (len[i] > L_)
                longRun_[size_t(lo[i])] = ~0u;
        // Runs sharing a start with different lengths (never from the DDA)
        // cannot be told apart here.
        for (int i = 0; i < n_; ++i)
            if ((longRun_[size_t(lo[i])] != 0) != (len[i] > L_))
                return false;
        // A pack reads source pixels [base, base + L + reach) and writes
        // destination pixels [start, start + 8). Runs of one or two pixels
        // take eight destination pixels a pack, from 16 source pixels,
        // unless nearly all are of one pixel (a shrink by less than 5/4),
        // where a pack of eight source pixels holds six or more runs and
        // needs one permute instead of two.
        wide_ = L_ == 1 && int64_t(n_) * 5 < int64_t(span_) * 4;
        const int reach = wide_ ? 16 : 8;
        packs_.reserve(size_t(n_ / 2 + 1));
        for (int i = 0; i + 8 <= n_;) {
            int a = lo[i], b = lo[i], count = 0;
            while (count < 8 && i + count < n_) {
                const int v = lo[i + count];
                if (std::max(b, v) - std::min(a, v) >= reach)
                    break;
                a = std::min(a, v), b = std::max(b, v);
                ++count;
            }
            if (size_t(a) + size_t(L_) + size_t(reach) > span_ || (wide_ && count < 8))
                break;
            Pack &p = packs_.emplace_back();
            p.base = a, p.count = count;
            for (int k = 0; k < 8; ++k)
                p.at[k] = uint8_t(k < count ? lo[i + k] - a : 0);
            i += count;
        }
        return !packs_.empty();
    }

#if defined(__x86_64__)
    __attribute__((target("avx2"))) static __m256i load(const uint32_t *q) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(q));
    }
    // u merged with `last` in the lanes where k is all ones: AND,
    // u & (last | ~k); OR, u | (last & k).
    template <bool And>
    __attribute__((target("avx2"))) static __m256i withLast(__m256i u, __m256i last, __m256i k) {
        return And ? _mm256_andnot_si256(_mm256_andnot_si256(last, k), u)
                   : _mm256_or_si256(u, _mm256_and_si256(last, k));
    }
    // The packs of R rows that share the runs (R = 1 or 2): a pack's start,
    // permute and long-run lanes are read once for all of them. in[r] and
    // out[r] are row r's source and destination.
    template <bool And, int L, int R>
    __attribute__((target("avx2"))) static size_t
    packsWith(uint32_t *const *out, const uint32_t *const *in, const uint32_t *longRun,
              const Pack *packs, size_t count) {
        size_t done = 0;
        for (size_t j = 0; j < count; ++j) {
            const Pack &p = packs[j];
            const __m256i at =
                _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p.at)));
            const __m256i k = load(longRun + p.base);
            for (int r = 0; r < R; ++r) {
                const uint32_t *s = in[r] + p.base;
                __m256i u = load(s);
                for (int t = 1; t < L; ++t)
                    u = And ? _mm256_and_si256(u, load(s + t)) : _mm256_or_si256(u, load(s + t));
                u = withLast<And>(u, load(s + L), k);
                _mm256_storeu_si256(reinterpret_cast<__m256i *>(out[r] + done),
                                    _mm256_permutevar8x32_epi32(u, at));
            }
            done += size_t(p.count);
        }
        return done;
    }
    // Returns the destination pixels written, from the first.
    // Runs of one or two pixels, eight destination pixels a pack: the
    // merges of the 16 source pixels from the base as two vectors, each
    // lane permuted from the one its run start falls in.
    template <bool And, int R>
    __attribute__((target("avx2"))) static size_t
    widePacks(uint32_t *const *out, const uint32_t *const *in, const uint32_t *longRun,
              const Pack *packs, size_t count) {
        for (size_t j = 0; j < count; ++j) {
            const Pack &p = packs[j];
            const uint32_t *k = longRun + p.base;
            const __m256i kLow = load(k), kHigh = load(k + 8);
            const __m256i at =
                _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p.at)));
            const __m256i high = _mm256_cmpgt_epi32(at, _mm256_set1_epi32(7));
            for (int r = 0; r < R; ++r) {
                const uint32_t *s = in[r] + p.base;
                const __m256i lo = withLast<And>(load(s), load(s + 1), kLow);
                const __m256i hi = withLast<And>(load(s + 8), load(s + 9), kHigh);
                const __m256i x = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(lo, at),
                                                     _mm256_permutevar8x32_epi32(hi, at), high);
                _mm256_storeu_si256(reinterpret_cast<__m256i *>(out[r] + j * 8), x);
            }
        }
        return count * 8;
    }
    template <bool And, int R>
    size_t mergePacks(uint32_t *const *out, const uint32_t *const *in) const {
        const uint32_t *k = longRun_.data();
        const Pack *p = packs_.data();
        const size_t m = packs_.size();
        if (wide_)
            return widePacks<And, R>(out, in, k, p, m);
        switch (L_) {
        case 1:
            return packsWith<And, 1, R>(out, in, k, p, m);
        case 2:
            return packsWith<And, 2, R>(out, in, k, p, m);
        case 3:
            return packsWith<And, 3, R>(out, in, k, p, m);
        case 4:
            return packsWith<And, 4, R>(out, in, k, p, m);
        case 5:
            return packsWith<And, 5, R>(out, in, k, p, m);
        default:
            return packsWith<And, 6, R>(out, in, k, p, m);
        }
    }
    // Pixels [i, n) eight at a time by gathers; returns where it stopped.
    __attribute__((target("avx2"))) static size_t gatherPairs(uint32_t *out, const uint32_t *w,
                                                              const int32_t *a, const int32_t *b,
                                                              size_t i, size_t n, bool isAnd) {
        const int *base = reinterpret_cast<const int *>(w);
        for (; i + 8 <= n; i += 8) {
            const __m256i x = _mm256_i32gather_epi32(
                base, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a + i)), 4);
            const __m256i y = _mm256_i32gather_epi32(
                base, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + i)), 4);
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + i),
                                isAnd ? _mm256_and_si256(x, y) : _mm256_or_si256(x, y));
        }
        return i;
    }
#endif
    int L_ = 1, P_ = 1, n_ = 0;
    bool wide_ = false, short_ = false;
    std::vector<int32_t> len_;
    size_t span_ = 0;
    std::vector<int32_t> first_, second_;
    std::vector<uint32_t> w_[2], longRun_;
    std::vector<Pack> packs_;
};

struct DirectStretch {
    Bitmap &dbm;
    const Bitmap &sbm;
    const Axis &cols, &rows;
    const std::vector<RECT> &rects;
    RECT box;
    int spanLo, spanHi;
    int srcWidth, srcHeight, height;
    int mode;
};

// Paints the stretch directly when it can: SRCCOPY from a 32-bit source of
// the destination's format with a merging or single-sample mode. A source
// that is the destination surface itself is taken when it neither enlarges
// nor mirrors rows: the rows then run so that none is written before every
// destination row that reads it has been read (see below). Returns false,
// having written nothing, when the general path must paint.
bool stretchDirect(const DirectStretch &q) {
    const bool self = &q.sbm == &q.dbm;
    const int64_t D = q.height < 0 ? -int64_t(q.height) : q.height;
    const int64_t S = q.srcHeight < 0 ? -int64_t(q.srcHeight) : q.srcHeight;
    if (self && (q.height < 0 || q.srcHeight < 0 || S < D))
        return false;
    const bool single = q.mode == COLORONCOLOR;
    const int n = q.box.right - q.box.left;
    const size_t span = size_t(q.spanHi - q.spanLo);

    // Columns: runs of samples when every destination pixel takes one
    // source column (always for COLORONCOLOR), else each pixel's run.
    bool oneColumn = true;
    for (int c = q.box.left; c < q.box.right && !single && oneColumn; ++c)
        oneColumn = q.cols.to(c) - q.cols.from(c) == 1;
    std::vector<ColumnRun> runs;
    std::vector<int32_t> lo, len;
    // Runs of a few pixels (a slight shrink) merge a row at a time.
    RunMerger merger;
    bool byRuns = false;
    [[maybe_unused]] bool longRuns = false;
    if (single || oneColumn) {
        buildColumnRuns(q.cols, q.box.left, q.box.right, q.srcWidth, q.spanLo, runs);
    } else {
        lo.resize(size_t(n));
        len.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            const int c = q.box.left + i;
            lo[size_t(i)] = q.cols.from(c) - q.spanLo;
            len[size_t(i)] = q.cols.to(c) - q.cols.from(c);
        }
        byRuns = merger.setUp(lo.data(), len.data(), n, span);
#if defined(__x86_64__)
        longRuns = kAvx2 && *std::min_element(len.begin(), len.end()) >= 8;
#endif
    }
    const int even = evenRunLength(runs, span);
    // Within one surface, rows whose runs are all plain copies with source
    // offsets (source column - destination column) that never decrease:
    // those at or left of their destination (the first `firstAfter` runs)
    // copied right to left, then the rest left to right, read every column
    // before it is written.
    bool inPlace = self && !runs.empty();
    size_t firstAfter = 0;
    for (size_t k = 0; k < runs.size() && inPlace; ++k) {
        const int64_t f = int64_t(q.spanLo) + runs[k].src - runs[k].dst;
        inPlace = (runs[k].dir == 1 || runs[k].n == 1) &&
                  (k == 0 || f >= int64_t(q.spanLo) + runs[k - 1].src - runs[k - 1].dst);
        if (f <= 0)
            firstAfter = k + 1;
    }
    std::vector<uint32_t> buffer(span), merged(oneColumn ? 0 : size_t(n));
    const bool isAnd = q.mode == BLACKONWHITE;
    const bool wholeBox = q.rects.size() == 1 && q.rects[0].left == q.box.left &&
                          q.rects[0].right == q.box.right && q.rects[0].top == q.box.top &&
                          q.rects[0].bottom == q.box.bottom;

    // One plain run over the whole box: merged rows need no second pass.
    const bool straightRows = !single && oneColumn && wholeBox && !self && runs.size() == 1 &&
                              runs[0].dir == 1 && runs[0].dst == q.box.left && runs[0].n == n;
    auto paintRow = [&](int dy) {
        const int r0 = q.rows.from(dy), r1 = q.rows.to(dy);
        const uint32_t *in;
        if (single || r1 - r0 == 1) {
            const int sr = single ? keptRow(r0, r1, q.srcHeight) : r0;
            in = reinterpret_cast<const uint32_t *>(q.sbm.row(sr)) + q.spanLo;
            if (self && sr == dy && (single || oneColumn)) {
                // The row is its own source. Runs that read before they
                // write are copied in place when the row has one visible
                // part; otherwise the row is read first.
                const RECT *only = nullptr;
                int parts = 0;
                for (const RECT &rc : q.rects)
                    if (dy >= rc.top && dy < rc.bottom)
                        ++parts, only = &rc;
                if (inPlace && parts == 1) {
                    writeRunsInPlace(reinterpret_cast<uint32_t *>(q.dbm.row(dy)), q.spanLo, runs,
                                     firstAfter, only->left, only->right);
                    return;
                }
                copyBytes(buffer.data(), in, span * 4);
                in = buffer.data();
            }
        } else if (straightRows) {
            // Columns 1:1 into a wholly visible row: the rows merge
            // straight into it.
            mergeRows(reinterpret_cast<uint32_t *>(q.dbm.row(dy)) + q.box.left, q.sbm, r0, r1,
                      q.spanLo + runs[0].src, size_t(n), isAnd);
            return;
        } else {
            // The rows of the run merged first, as whole vector rows.
            uint32_t *acc = buffer.data();
            mergeRows(acc, q.sbm, r0, r1, q.spanLo, span, isAnd);
            in = acc;
        }
        const uint32_t *cols = in;
        uint32_t *out = reinterpret_cast<uint32_t *>(q.dbm.row(dy));
        if (!oneColumn && !single) {
            // Merged straight into the row when all of it is visible and it
            // is not read here.
            uint32_t *to = wholeBox && !self ? out + q.box.left : merged.data();
            if (byRuns) {
                if (isAnd)
                    merger.row<true>(in, to);
                else
                    merger.row<false>(in, to);
            }
#if defined(__x86_64__)
            else if (longRuns) {
                if (isAnd)
                    mergeLongColumns<true>(to, in, lo.data(), len.data(), n);
                else
                    mergeLongColumns<false>(to, in, lo.data(), len.data(), n);
            }
#endif
            else if (isAnd) {
                mergeColumns<true>(to, in, lo.data(), len.data(), n);
            } else {
                mergeColumns<false>(to, in, lo.data(), len.data(), n);
            }
            if (to != merged.data())
                return;
            cols = merged.data();
        }
        for (const RECT &rc : q.rects) {
            if (dy < rc.top || dy >= rc.bottom)
                continue;
            if (cols == merged.data())
                copyBytes(out + rc.left, cols + (rc.left - q.box.left),
                          size_t(rc.right - rc.left) * 4);
            else if (even > 0)
                writeEvenRuns(out, cols, runs, even, rc.left, rc.right);
            else
                writeRuns(out, cols, runs, rc.left, rc.right);
        }
    };

    if (!self) {
        // Narrow spans (the columns of a fold, a thin strip) read a few
        // cache lines from each of many rows: the rows a few ahead are
        // fetched early, as a plain copy's stride would have them.
        const bool narrow = span * 4 <= 256;
        // Rows whose columns merge by packs straight into wholly visible
        // rows go four (then two) at a time, sharing each pack's set-up.
        if (byRuns && wholeBox && !narrow) {
            std::vector<uint32_t> more(span * 3);
            uint32_t *const accs[4] = {buffer.data(), more.data(), more.data() + span,
                                       more.data() + 2 * span};
            auto sourceOf = [&](int dy, uint32_t *acc) {
                const int r0 = q.rows.from(dy), r1 = q.rows.to(dy);
                if (r1 - r0 == 1)
                    return reinterpret_cast<const uint32_t *>(q.sbm.row(r0)) + q.spanLo;
                mergeRows(acc, q.sbm, r0, r1, q.spanLo, span, isAnd);
                return static_cast<const uint32_t *>(acc);
            };
            auto group = [&]<int R>(int dy) {
                const uint32_t *in[R];
                uint32_t *out[R];
                for (int r = 0; r < R; ++r) {
                    in[r] = sourceOf(dy + r, accs[r]);
                    out[r] = reinterpret_cast<uint32_t *>(q.dbm.row(dy + r)) + q.box.left;
                }
                if (isAnd)
                    merger.rows<true, R>(in, out);
                else
                    merger.rows<false, R>(in, out);
            };
            int dy = q.box.top;
            for (; dy + 3 < q.box.bottom; dy += 4)
                group.template operator()<4>(dy);
            for (; dy + 1 < q.box.bottom; dy += 2)
                group.template operator()<2>(dy);
            if (dy < q.box.bottom)
                paintRow(dy);
            return true;
        }
        for (int dy = q.box.top; dy < q.box.bottom; ++dy) {
            if (narrow && dy + 4 < q.box.bottom) {
                const uint8_t *ahead = q.sbm.row(q.rows.from(dy + 4)) + size_t(q.spanLo) * 4;
                for (size_t b = 0; b < span * 4; b += 64)
                    __builtin_prefetch(ahead + b);
                __builtin_prefetch(ahead + span * 4 - 1);
                uint8_t *to = q.dbm.row(dy + 4) + size_t(q.box.left) * 4;
                const size_t bytes = size_t(q.box.right - q.box.left) * 4;
                for (size_t b = 0; b < bytes; b += 64)
                    __builtin_prefetch(to + b, 1);
                __builtin_prefetch(to + bytes - 1, 1);
            }
            paintRow(dy);
        }
        return true;
    }
    // Within one surface, shrinking or 1:1 with rows in order, f(dy) =
    // rows.from(dy) - dy never decreases (each row's run holds at least one
    // source row and the runs follow each other), and a row's run ends where
    // the next row's begins. So the rows whose run starts at or above them
    // form the top of the box: painted bottom-up, each reads only rows not
    // below itself, none of them written yet. The rest, painted top-down,
    // read only rows below themselves, none written yet either.
    int split = q.box.top;
    while (split < q.box.bottom && q.rows.from(split) <= split)
        ++split;
    for (int dy = split - 1; dy >= q.box.top; --dy)
        paintRow(dy);
    for (int dy = split; dy < q.box.bottom; ++dy)
        paintRow(dy);
    return true;
}

// The rows of a destination rectangle from source rows `step` bytes apart,
// each copied forward or reversed (the source row starts at its pixel for
// the rectangle's left column).
template <int V>
[[gnu::always_inline]] inline void copyRowsWith(Bitmap &dbm, const RECT &rc, const uint8_t *from,
                                                ptrdiff_t step, bool reversed) {
    const size_t n = size_t(rc.right - rc.left);
    for (int dy = rc.top; dy < rc.bottom; ++dy, from += step) {
        uint32_t *to = reinterpret_cast<uint32_t *>(dbm.row(dy)) + rc.left;
        const uint32_t *s = reinterpret_cast<const uint32_t *>(from);
        if (reversed)
            copyReversed<V>(to, s, n);
        else
            copyPixels<V>(to, s, n);
    }
}
void copyRowsPlain(Bitmap &dbm, const RECT &rc, const uint8_t *from, ptrdiff_t step,
                   bool reversed) {
    copyRowsWith<16>(dbm, rc, from, step, reversed);
}
#if defined(__x86_64__)
__attribute__((target("avx2"))) void copyRowsAvx2(Bitmap &dbm, const RECT &rc, const uint8_t *from,
                                                  ptrdiff_t step, bool reversed) {
    copyRowsWith<32>(dbm, rc, from, step, reversed);
}
#endif

// A 1:1 transfer with one or both axes mirrored (the extents' magnitudes
// equal, a sign differing): every destination pixel shows one source pixel,
// so between 32-bit surfaces of one format it is a copy of rows, each
// forward or reversed, whatever the stretch mode (HALFTONE aside, which
// goes through the colours). Returns -1 when it does not apply (nothing
// written), else whether anything was painted.
int mirroredCopy(Dc &dst, const Dc &src, int x, int y, int width, int height, int srcX, int srcY,
                 int srcWidth, int srcHeight) {
    Bitmap &dbm = dst.surface();
    const Bitmap &sbm = src.surface();
    auto magnitude = [](int v) { return v < 0 ? -int64_t(v) : int64_t(v); };
    if (&sbm == &dbm || dbm.bitsPerPixel != 32 || sbm.bitsPerPixel != 32 ||
        dst.st.stretchMode == HALFTONE || magnitude(width) != magnitude(srcWidth) ||
        magnitude(height) != magnitude(srcHeight))
        return -1;
    SourceConverter conv;
    conv.init(sbm, &src, dbm, dst);
    if (!conv.identity())
        return -1;
    // Along an axis destination c shows source origin' + dir (c - origin),
    // dir -1 where the signs differ; the part whose source lies inside the
    // source surface (an interval: the map has slope +-1) is painted.
    struct Map {
        int64_t lo, hi, dir, shift; // source = dir * c + shift
    };
    auto axis = [](int origin, int extent, int srcOrigin, int srcExtent, int destLimit,
                   int srcLimit) {
        const Span64 d = extentSpan(origin, extent);
        Map m{std::max<int64_t>(d.lo, 0), std::min<int64_t>(d.hi, destLimit),
              (extent < 0) == (srcExtent < 0) ? 1 : -1, 0};
        m.shift = int64_t(srcOrigin) - m.dir * origin;
        // 0 <= dir c + shift < srcLimit
        const int64_t a = m.dir > 0 ? -m.shift : m.shift - srcLimit + 1;
        const int64_t b = m.dir > 0 ? srcLimit - m.shift : m.shift + 1;
        m.lo = std::max(m.lo, a);
        m.hi = std::min(m.hi, b);
        return m;
    };
    const Map cols = axis(x, width, srcX, srcWidth, dbm.width, sbm.width);
    const Map rows = axis(y, height, srcY, srcHeight, dbm.height, sbm.height);
    if (cols.lo >= cols.hi || rows.lo >= rows.hi)
        return 0;
    std::vector<RECT> rects;
    clipRects(dst, RECT{int(cols.lo), int(rows.lo), int(cols.hi), int(rows.hi)}, rects);
    if (rects.empty())
        return 0;
    for (const RECT &rc : rects) {
        const int64_t first = rows.dir * rc.top + rows.shift;
        const uint8_t *from = sbm.row(int(first)) + (cols.dir * rc.left + cols.shift) * 4;
        const ptrdiff_t step = rows.dir * sbm.stride;
#if defined(__x86_64__)
        if (kAvx2) {
            copyRowsAvx2(dbm, rc, from, step, cols.dir < 0);
            continue;
        }
#endif
        copyRowsPlain(dbm, rc, from, step, cols.dir < 0);
    }
    return 1;
}

} // namespace
} // namespace sg

using namespace sg;

SG_API BOOL WINAPI StretchBlt(HDC hdest, int x, int y, int width, int height, HDC hsrc, int srcX,
                              int srcY, int srcWidth, int srcHeight, DWORD ropCode) try {
    const uint8_t rop = ropByte(ropCode);
    DcLockPair locks(hdest, ropUsesSource(rop) ? hsrc : nullptr);
    Dc *dst = locks.first();
    if (!dst)
        return FALSE;
    if (!ropUsesSource(rop))
        return PatBlt(hdest, x, y, width, height, ropCode);
    Dc *src = locks.second();
    if (!src)
        return FALSE;
    if (width == 0 || height == 0)
        return TRUE;
    if (srcWidth == 0 || srcHeight == 0)
        return FALSE;
    if (width == srcWidth && height == srcHeight)
        return BitBlt(hdest, x, y, width, height, hsrc, srcX, srcY, ropCode);

    if (rop == 0xCC && !useGenericPaths()) {
        const int mirrored =
            mirroredCopy(*dst, *src, x, y, width, height, srcX, srcY, srcWidth, srcHeight);
        if (mirrored >= 0) {
            if (mirrored > 0)
                notifyPainted(*dst);
            return TRUE;
        }
    }
    Bitmap &dbm = dst->surface();
    const Bitmap *sbm = &src->surface();
    Axis cols, rows;
    if (!cols.build(x, width, srcX, srcWidth, dbm.width, sbm->width, kColLo, kColHi) ||
        !rows.build(y, height, srcY, srcHeight, dbm.height, sbm->height, kRowLo, kRowHi))
        return TRUE;
    std::vector<RECT> rects;
    clipRects(*dst, RECT{cols.first, rows.first, cols.last, rows.last}, rects);
    if (rects.empty())
        return TRUE;
    PatternInfo pat;
    if (ropUsesPattern(rop)) {
        pat = preparePattern(*dst, dst->st.brush.get());
        if (pat.kind == PatternInfo::Null)
            return TRUE;
    }

    // The stretched source is built for the bounding box of the visible
    // rectangles in the destination's format first (so a source that is the
    // destination surface is read before anything is written), then
    // combined by the ROP engine like a BitBlt from it.
    RECT box = rects[0];
    for (const RECT &rc : rects) {
        box.left = std::min(box.left, rc.left);
        box.top = std::min(box.top, rc.top);
        box.right = std::max(box.right, rc.right);
        box.bottom = std::max(box.bottom, rc.bottom);
    }
    int spanLo = cols.from(box.left), spanHi = cols.to(box.left);
    for (int c = box.left; c < box.right; ++c) {
        spanLo = std::min(spanLo, cols.from(c));
        spanHi = std::max(spanHi, cols.to(c));
    }
    const int mode = dst->st.stretchMode;
    SourceConverter conv;
    conv.init(*sbm, src, dbm, *dst);
    const bool generic = useGenericPaths();
    if (!generic && rop == 0xCC && conv.identity() && dbm.bitsPerPixel == 32 &&
        sbm->bitsPerPixel == 32 && mode != HALFTONE &&
        stretchDirect(DirectStretch{dbm, *sbm, cols, rows, rects, box, spanLo, spanHi, srcWidth,
                                    srcHeight, height, mode})) {
        notifyPainted(*dst);
        return TRUE;
    }
    const int n = box.right - box.left;
    Bitmap *stretched = scratchBitmap(1, n, box.bottom - box.top, dbm);
    if (!stretched)
        return FALSE;

    const size_t span = size_t(spanHi - spanLo);
    const size_t boxWidth = static_cast<size_t>(n);
    std::vector<uint32_t> merged(boxWidth), converted(boxWidth),
        sums(mode == HALFTONE ? boxWidth * 4 : 0);
    uint32_t *row = scratch(kRowBuf, span);
    // BLACKONWHITE's and WHITEONBLACK's merge of a run of source rows.
    std::vector<uint32_t> rowMerge(mode == BLACKONWHITE || mode == WHITEONBLACK ? span : 0);
    // COLORONCOLOR's one sample per column, as an index into the fetched row.
    std::vector<int32_t> samples(boxWidth);
    for (int i = 0; i < n; ++i) {
        const int c = box.left + i;
        samples[size_t(i)] = keptColumn(cols.from(c), cols.to(c), srcWidth) - spanLo;
    }
    const bool inPlace = !generic && conv.identity() && dbm.bitsPerPixel == 32;
    auto fetchRow = [&](int sr) { sbm->ops->fetch(*sbm, spanLo, sr, int(span), row); };

    for (int dy = box.top; dy < box.bottom; ++dy) {
        const int r0 = rows.from(dy), r1 = rows.to(dy);
        if (dy > box.top && r0 == rows.from(dy - 1) && r1 == rows.to(dy - 1)) {
            // Same source rows as the row above (enlarging): same pixels.
            copyBytes(stretched->row(dy - box.top), stretched->row(dy - 1 - box.top),
                      stretched->rowBytes());
            continue;
        }
        if (mode == HALFTONE) {
            std::fill(sums.begin(), sums.end(), 0u);
            for (int sr = r0; sr < r1; ++sr) {
                fetchRow(sr);
                for (int i = 0; i < n; ++i) {
                    const int c = box.left + i;
                    for (int k = cols.from(c); k < cols.to(c); ++k) {
                        uint32_t raw = row[k - spanLo];
                        COLORREF color = sbm->bitsPerPixel == 1
                                             ? ((raw & 1) ? dst->st.bkColor : dst->st.textColor)
                                             : colorOfRaw(*sbm, raw);
                        if ((color >> 24) != 0)
                            color = colorOfRaw(dbm, dcRawOfColor(*dst, color));
                        sums[size_t(i) * 4 + 0] += GetRValue(color);
                        sums[size_t(i) * 4 + 1] += GetGValue(color);
                        sums[size_t(i) * 4 + 2] += GetBValue(color);
                        sums[size_t(i) * 4 + 3] += 1;
                    }
                }
            }
            for (int i = 0; i < n; ++i) {
                const uint32_t *s4 = &sums[size_t(i) * 4];
                const uint32_t count = s4[3], half = count / 2;
                converted[size_t(i)] =
                    dcRawOfColor(*dst, RGB((s4[0] + half) / count, (s4[1] + half) / count,
                                           (s4[2] + half) / count));
            }
        } else {
            const bool single = mode == COLORONCOLOR;
            // Samples of a 32-bit source already in the destination format go
            // straight into the stretched bitmap.
            const bool straight = single && inPlace;
            uint32_t *out = straight ? reinterpret_cast<uint32_t *>(stretched->row(dy - box.top))
                                     : merged.data();
            const uint32_t start = mode == BLACKONWHITE ? ~0u : 0u;
            if (!single)
                std::fill(merged.begin(), merged.end(), start);
            if (!single && !generic) {
                // The rows of the run merge first, column by column (a
                // plain vector loop over rows read in place where the source
                // is 32 bits), then each destination pixel merges its run
                // of columns once. AND and OR are associative, so this is
                // the generic path's result in another order.
                std::fill(rowMerge.begin(), rowMerge.end(), start);
                for (int sr = r0; sr < r1; ++sr) {
                    const uint32_t *in = row;
                    if (sbm->bitsPerPixel == 32)
                        in = reinterpret_cast<const uint32_t *>(sbm->row(sr)) + spanLo;
                    else
                        fetchRow(sr);
                    uint32_t *acc = rowMerge.data();
                    if (mode == BLACKONWHITE)
                        for (size_t k = 0; k < span; ++k)
                            acc[k] &= in[k];
                    else
                        for (size_t k = 0; k < span; ++k)
                            acc[k] |= in[k];
                }
                for (int i = 0; i < n; ++i) {
                    const int c = box.left + i, lo = cols.from(c) - spanLo,
                              hi = cols.to(c) - spanLo;
                    uint32_t v = start;
                    if (mode == BLACKONWHITE)
                        for (int k = lo; k < hi; ++k)
                            v &= rowMerge[size_t(k)];
                    else
                        for (int k = lo; k < hi; ++k)
                            v |= rowMerge[size_t(k)];
                    merged[size_t(i)] = v;
                }
                conv.convert(merged.data(), converted.data(), n);
                stretched->ops->store(*stretched, 0, dy - box.top, n, converted.data());
                continue;
            }
            const int first = single ? keptRow(r0, r1, srcHeight) : r0;
            const int end = single ? first + 1 : r1;
            for (int sr = first; sr < end; ++sr) {
                fetchRow(sr);
                if (single) {
                    for (int i = 0; i < n; ++i)
                        out[i] = row[samples[size_t(i)]];
                    continue;
                }
                for (int i = 0; i < n; ++i) {
                    const int c = box.left + i, lo = cols.from(c), hi = cols.to(c);
                    uint32_t v = merged[size_t(i)];
                    for (int k = lo; k < hi; ++k)
                        v = mode == BLACKONWHITE ? v & row[k - spanLo] : v | row[k - spanLo];
                    merged[size_t(i)] = v;
                }
            }
            if (straight)
                continue;
            if (generic) {
                for (int i = 0; i < n; ++i)
                    converted[size_t(i)] =
                        convertPixelSlow(*sbm, src, dbm, *dst, merged[size_t(i)]);
            } else {
                conv.convert(merged.data(), converted.data(), n);
            }
        }
        stretched->ops->store(*stretched, 0, dy - box.top, n, converted.data());
    }
    SourceInfo si{stretched, dst, -box.left, -box.top};
    runRop(*dst, rects.data(), int(rects.size()), rop, pat, &si);
    notifyPainted(*dst);
    return TRUE;
} catch (...) {
    // Out of memory in a container: the call fails, nothing is kept.
    return FALSE;
}
