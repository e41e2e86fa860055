// AlphaBlend (MSIMG32): source over destination with a constant alpha and,
// with AC_SRC_ALPHA, the source's own premultiplied alpha.
//
// Per 8-bit channel, with mul(a, b) = a * b / 255 rounded to nearest (exact
// for 8-bit values: t = a b + 128, (t + t / 256) / 256) and A the constant
// alpha:
//   without AC_SRC_ALPHA  d' = (s A + d (255 - A)) / 255, rounded once to
//                         nearest (halves down)                      (every channel)
//   with AC_SRC_ALPHA     s' = mul(s, A);  d' = min(255, s' + mul(d, 255 - s'.alpha))
// Sources without an alpha channel (1, 4, 8, 16 and 24 bits) count as
// opaque. A destination without one keeps its three colour channels (16 bits:
// narrowed to its channels' widths); indexed destinations take the nearest
// colour of their table.
//
// Stretching (source and destination sizes differ) samples the source pixel
// under each destination pixel's centre, as COLORONCOLOR does, in the
// generic loop. Same-size blends run whole rows through a vector kernel of
// the same arithmetic (blendRows); the generic loop stays the reference.
//
// Failures (FALSE): a bad DC, BlendOp other than AC_SRC_OVER, nonzero
// BlendFlags, an unknown AlphaFormat, AC_SRC_ALPHA with a source that is not
// 32 bits per pixel, a negative size, or a source rectangle not wholly
// inside the source surface.
#include "core.h"
#include "geom.h"

#include <softgdi/api.h>

#include <algorithm>
#include <array>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace sg {
namespace {

constexpr DWORD kErrorInvalidHandle = 6;
constexpr DWORD kErrorInvalidParameter = 87;

inline uint32_t mul8(uint32_t a, uint32_t b) {
    uint32_t t = a * b + 0x80;
    return ((t >> 8) + t) >> 8;
}

// Pixels as 0xAARRGGBB.
struct ArgbTable {
    std::array<uint32_t, 256> argb{};
    void init(const Bitmap &bm) {
        for (int i = 0; i < 256; ++i) {
            const RGBQUAD &c = bm.colors[size_t(i)];
            argb[size_t(i)] =
                0xFF000000u | uint32_t(c.rgbRed) << 16 | uint32_t(c.rgbGreen) << 8 | c.rgbBlue;
        }
    }
};

void toArgb(const Bitmap &bm, const ArgbTable &table, const uint32_t *raw, uint32_t *out, int n) {
    switch (bm.bitsPerPixel) {
    case 32:
        std::copy(raw, raw + n, out);
        break;
    case 24:
        for (int i = 0; i < n; ++i)
            out[i] = raw[i] | 0xFF000000u;
        break;
    case 16:
        bm.ops->toRgb(raw, out, n);
        for (int i = 0; i < n; ++i)
            out[i] |= 0xFF000000u;
        break;
    default:
        for (int i = 0; i < n; ++i)
            out[i] = table.argb[raw[i] & 0xFF];
        break;
    }
}

// Nearest table entries of the colours met so far (direct-mapped cache).
class IndexCache {
  public:
    explicit IndexCache(const Bitmap &bm) : bm_(bm) { keys_.fill(0xFFFFFFFFu); }
    uint32_t index(uint32_t rgb) {
        size_t slot = (rgb * 2654435761u) >> 24;
        if (keys_[slot] != rgb) {
            keys_[slot] = rgb;
            values_[slot] = nearestIndex(bm_.colors.data(), bm_.colorCount,
                                         RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
        }
        return values_[slot];
    }

  private:
    const Bitmap &bm_;
    std::array<uint32_t, 256> keys_{}, values_{};
};

// One blend's conversions between its surfaces' raw pixels and 0xAARRGGBB
// rows, with the colour tables and the nearest-entry cache made once.
class ArgbRows {
  public:
    ArgbRows(Bitmap &dst, const Bitmap &src) : dst_(dst), src_(src), nearest_(dst) {
        if (src.indexed())
            srcTable_.init(src);
        if (dst.indexed())
            dstTable_.init(dst);
    }
    void fetchSource(int x, int y, int n, uint32_t *raw, uint32_t *argb) const {
        src_.ops->fetch(src_, x, y, n, raw);
        toArgb(src_, srcTable_, raw, argb, n);
    }
    void fetchDest(int x, int y, int n, uint32_t *raw, uint32_t *argb) const {
        dst_.ops->fetch(dst_, x, y, n, raw);
        toArgb(dst_, dstTable_, raw, argb, n);
    }
    // Stores n blended pixels: 32 bits as they are, other depths from their
    // colour (channels narrowed to the format, or the nearest table entry).
    void storeDest(int x, int y, int n, uint32_t *argb, uint32_t *raw) {
        switch (dst_.bitsPerPixel) {
        case 32:
            std::copy(argb, argb + n, raw);
            break;
        case 24:
            for (int i = 0; i < n; ++i)
                raw[i] = argb[i] & 0x00FFFFFFu;
            break;
        case 16:
            for (int i = 0; i < n; ++i)
                argb[i] &= 0x00FFFFFFu;
            dst_.ops->fromRgb(argb, raw, n);
            break;
        default:
            for (int i = 0; i < n; ++i)
                raw[i] = nearest_.index(argb[i] & 0x00FFFFFFu);
            break;
        }
        dst_.ops->store(dst_, x, y, n, raw);
    }

  private:
    Bitmap &dst_;
    const Bitmap &src_;
    ArgbTable srcTable_, dstTable_;
    IndexCache nearest_;
};

struct Blend {
    uint32_t alpha;
    bool perPixel;
    uint32_t pixel(uint32_t s, uint32_t d) const {
        uint32_t out = 0;
        if (!perPixel) {
            // One rounding of the whole weighted sum: (t + 127) / 255 for
            // t <= 255 * 255, computed as ((t + 128) * 257) >> 16.
            for (int shift = 0; shift < 32; shift += 8) {
                const uint32_t t =
                    ((s >> shift) & 0xFF) * alpha + ((d >> shift) & 0xFF) * (255 - alpha);
                out |= (((t + 128) * 257) >> 16) << shift;
            }
            return out;
        }
        const uint32_t sa = mul8(s >> 24, alpha);
        for (int shift = 0; shift < 32; shift += 8) {
            uint32_t v = mul8((s >> shift) & 0xFF, alpha) + mul8((d >> shift) & 0xFF, 255 - sa);
            out |= std::min<uint32_t>(v, 255) << shift;
        }
        return out;
    }
};

struct Request {
    int64_t x, y, w, h;     // destination rectangle
    int64_t sx, sy, sw, sh; // source rectangle, inside the source surface
};

// Source column (row) under destination column (row) i of n, sampling at centres.
inline int64_t sampleAt(int64_t i, int64_t n, int64_t srcStart, int64_t srcCount) {
    return srcStart + (2 * i + 1) * srcCount / (2 * n);
}

void blendGeneric(Bitmap &dst, const Bitmap &src, const PixRegion &visible, const Request &q,
                  const Blend &blend) {
    ArgbRows rows(dst, src);
    int n = 0;
    const pixman_box32_t *rects = visible.rects(&n);
    std::vector<uint32_t> srcRaw, srcArgb, dstRaw, dstArgb;
    std::vector<int64_t> columns;
    for (int r = 0; r < n; ++r) {
        const pixman_box32_t &b = rects[r];
        const int width = b.x2 - b.x1;
        columns.resize(size_t(width));
        for (int i = 0; i < width; ++i)
            columns[size_t(i)] = sampleAt(b.x1 + i - q.x, q.w, q.sx, q.sw);
        const int64_t firstCol = columns.front(), span = columns.back() - firstCol + 1;
        srcRaw.resize(size_t(span));
        srcArgb.resize(size_t(span));
        dstRaw.resize(size_t(width));
        dstArgb.resize(size_t(width));
        for (int y = b.y1; y < b.y2; ++y) {
            const int64_t sy = sampleAt(y - q.y, q.h, q.sy, q.sh);
            rows.fetchSource(int(firstCol), int(sy), int(span), srcRaw.data(), srcArgb.data());
            rows.fetchDest(b.x1, y, width, dstRaw.data(), dstArgb.data());
            for (int i = 0; i < width; ++i)
                dstArgb[size_t(i)] =
                    blend.pixel(srcArgb[size_t(columns[size_t(i)] - firstCol)], dstArgb[size_t(i)]);
            rows.storeDest(b.x1, y, width, dstArgb.data(), dstRaw.data());
        }
    }
}

// Same-size blends take a row kernel instead of the generic loop: the same
// per-channel rule, on whole rows. 32-bit surfaces are blended in place;
// other formats go through the generic loop's conversions, one row at a
// time, with the row kernel in the middle.
//
// The kernels work on 16-bit lanes, one per channel:
//   constant alpha  t = s A + d (255 - A) + 128 <= 65153 fits a lane, and
//                   (t * 257) >> 16 is the high half of the product t * 257
//                   (_mm256_mulhi_epu16), which is the generic rounding.
//   per-pixel alpha mul(a, b): t = a b + 128 <= 65153, then
//                   ((t >> 8) + t) >> 8 with (t >> 8) + t <= 65407; the
//                   source's blended alpha is lane 3 of each pixel, spread
//                   over its four lanes; the sum s' + mul(d, 255 - s'.alpha)
//                   <= 510 is saturated to 255 by the unsigned pack.
// A constant alpha of 255 gives t = 255 s + 128, and (t * 257) >> 16 = s: a
// plain copy.
using RowKernel = void (*)(const uint32_t *src, uint32_t *dst, int n, uint32_t alpha);

void rowConstantScalar(const uint32_t *src, uint32_t *dst, int n, uint32_t alpha) {
    const Blend blend{alpha, false};
    for (int i = 0; i < n; ++i)
        dst[i] = blend.pixel(src[i], dst[i]);
}

void rowPerPixelScalar(const uint32_t *src, uint32_t *dst, int n, uint32_t alpha) {
    const Blend blend{alpha, true};
    for (int i = 0; i < n; ++i)
        dst[i] = blend.pixel(src[i], dst[i]);
}

void rowCopy(const uint32_t *src, uint32_t *dst, int n, uint32_t) {
    copyBytes(dst, src, size_t(n) * 4);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) inline __m256i constant8(__m256i s, __m256i d, __m256i a,
                                                         __m256i na) {
    const __m256i zero = _mm256_setzero_si256(), round = _mm256_set1_epi16(128),
                  by257 = _mm256_set1_epi16(257);
    __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), a),
                                  _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), na));
    __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), a),
                                  _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), na));
    lo = _mm256_mulhi_epu16(_mm256_add_epi16(lo, round), by257);
    hi = _mm256_mulhi_epu16(_mm256_add_epi16(hi, round), by257);
    return _mm256_packus_epi16(lo, hi);
}

__attribute__((target("avx2"))) void rowConstantAvx2(const uint32_t *src, uint32_t *dst, int n,
                                                     uint32_t alpha) {
    const __m256i a = _mm256_set1_epi16(short(alpha)), na = _mm256_set1_epi16(short(255 - alpha));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(dst + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + i), constant8(s, d, a, na));
    }
    if (i < n)
        rowConstantScalar(src + i, dst + i, n - i, alpha);
}

// mul(x, y) on 16-bit lanes holding 8-bit values.
__attribute__((target("avx2"))) inline __m256i mul8x16(__m256i x, __m256i y) {
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(x, y), _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_srli_epi16(t, 8), t), 8);
}

__attribute__((target("avx2"))) inline __m256i perPixel4(__m256i s16, __m256i d16, __m256i a) {
    const __m256i sp = mul8x16(s16, a);
    const __m256i sa = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(sp, 0xFF), 0xFF);
    return _mm256_add_epi16(sp, mul8x16(d16, _mm256_sub_epi16(_mm256_set1_epi16(255), sa)));
}

__attribute__((target("avx2"))) void rowPerPixelAvx2(const uint32_t *src, uint32_t *dst, int n,
                                                     uint32_t alpha) {
    const __m256i a = _mm256_set1_epi16(short(alpha)), zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(dst + i));
        const __m256i lo =
            perPixel4(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero), a);
        const __m256i hi =
            perPixel4(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero), a);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + i), _mm256_packus_epi16(lo, hi));
    }
    if (i < n)
        rowPerPixelScalar(src + i, dst + i, n - i, alpha);
}

const bool kAvx2 = __builtin_cpu_supports("avx2");
#endif

RowKernel rowKernelFor(const Blend &blend) {
#if defined(__x86_64__)
    if (kAvx2)
        return blend.perPixel ? &rowPerPixelAvx2 : &rowConstantAvx2;
#endif
    return blend.perPixel ? &rowPerPixelScalar : &rowConstantScalar;
}

// Same-size blends between different surfaces of any formats.
bool rowsSuit(const Bitmap &dst, const Bitmap &src, const Request &q) {
    return !useGenericPaths() && &dst != &src && q.w == q.sw && q.h == q.sh;
}

void blendRows(Bitmap &dst, const Bitmap &src, const PixRegion &visible, const Request &q,
               const Blend &blend) {
    const bool direct = dst.bitsPerPixel == 32 && src.bitsPerPixel == 32 &&
                        reinterpret_cast<uintptr_t>(dst.top) % 4 == 0 &&
                        reinterpret_cast<uintptr_t>(src.top) % 4 == 0;
    const RowKernel kernel =
        !blend.perPixel && blend.alpha == 255 && direct ? &rowCopy : rowKernelFor(blend);
    int n = 0;
    const pixman_box32_t *rects = visible.rects(&n);
    if (direct) {
        for (int r = 0; r < n; ++r) {
            const pixman_box32_t &b = rects[r];
            const int64_t sx = q.sx + (b.x1 - q.x);
            for (int y = b.y1; y < b.y2; ++y) {
                const int64_t sy = q.sy + (y - q.y);
                kernel(reinterpret_cast<const uint32_t *>(src.row(int(sy))) + sx,
                       reinterpret_cast<uint32_t *>(dst.row(y)) + b.x1, b.x2 - b.x1, blend.alpha);
            }
        }
        return;
    }
    ArgbRows rows(dst, src);
    int widest = 0;
    for (int r = 0; r < n; ++r)
        widest = std::max(widest, int(rects[r].x2 - rects[r].x1));
    const size_t cap = size_t(widest);
    std::vector<uint32_t> srcRaw(cap), srcArgb(cap), dstRaw(cap), dstArgb(cap);
    for (int r = 0; r < n; ++r) {
        const pixman_box32_t &b = rects[r];
        const int width = b.x2 - b.x1;
        const int sx = int(q.sx + (b.x1 - q.x));
        for (int y = b.y1; y < b.y2; ++y) {
            rows.fetchSource(sx, int(q.sy + (y - q.y)), width, srcRaw.data(), srcArgb.data());
            rows.fetchDest(b.x1, y, width, dstRaw.data(), dstArgb.data());
            kernel(srcArgb.data(), dstArgb.data(), width, blend.alpha);
            rows.storeDest(b.x1, y, width, dstArgb.data(), dstRaw.data());
        }
    }
}

// A private copy of the source rectangle, for a blend within one surface.
Bitmap *copyOfSource(const Bitmap &src, const Request &q) {
    Bitmap *copy = makeBitmap(int(q.sw), int(q.sh), src.ops, false);
    if (!copy)
        return nullptr;
    copy->colors = src.colors;
    copy->colorCount = src.colorCount;
    std::vector<uint32_t> row(size_t(q.sw));
    for (int64_t y = 0; y < q.sh; ++y) {
        src.ops->fetch(src, int(q.sx), int(q.sy + y), int(q.sw), row.data());
        copy->ops->store(*copy, 0, int(y), int(q.sw), row.data());
    }
    return copy;
}

} // namespace
} // namespace sg

using namespace sg;

SG_API BOOL WINAPI AlphaBlend(HDC hdest, int x, int y, int width, int height, HDC hsrc, int srcX,
                              int srcY, int srcWidth, int srcHeight, BLENDFUNCTION blend) {
    DcLockPair locks(hdest, hsrc);
    Dc *dest = locks.first();
    Dc *src = locks.second();
    if (!dest || !src || !dest->st.bitmap || !src->st.bitmap) {
        SetLastError(kErrorInvalidHandle);
        return FALSE;
    }
    const Bitmap &srcBm = src->surface();
    const bool perPixel = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
    if (blend.BlendOp != AC_SRC_OVER || blend.BlendFlags != 0 ||
        (blend.AlphaFormat & ~AC_SRC_ALPHA) != 0 || (perPixel && srcBm.bitsPerPixel != 32) ||
        width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0 || srcX < 0 || srcY < 0 ||
        int64_t(srcX) + srcWidth > srcBm.width || int64_t(srcY) + srcHeight > srcBm.height) {
        SetLastError(kErrorInvalidParameter);
        return FALSE;
    }
    if (width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0)
        return TRUE;
    return guarded(BOOL(FALSE), [&] {
        const Request q{x, y, width, height, srcX, srcY, srcWidth, srcHeight};
        const Blend how{blend.SourceConstantAlpha, perPixel};
        PixRegion visible = visibleArea(*dest, boxRegion(Box64{q.x, q.y, q.x + q.w, q.y + q.h}));
        if (visible.empty() || (!perPixel && how.alpha == 0))
            return TRUE;
        Bitmap &dstBm = dest->surface();
        if (&dstBm == &srcBm) {
            Bitmap *copy = copyOfSource(srcBm, q);
            if (!copy)
                return FALSE;
            Request local = q;
            local.sx = local.sy = 0;
            if (rowsSuit(dstBm, *copy, local))
                blendRows(dstBm, *copy, visible, local, how);
            else
                blendGeneric(dstBm, *copy, visible, local, how);
            release(copy);
        } else if (rowsSuit(dstBm, srcBm, q)) {
            blendRows(dstBm, srcBm, visible, q, how);
        } else {
            blendGeneric(dstBm, srcBm, visible, q, how);
        }
        notifyPainted(*dest);
        return TRUE;
    });
}
