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
// under each destination pixel's centre, as COLORONCOLOR does. A same-size
// blend with per-pixel alpha between 24- or 32-bit surfaces of the same row
// order runs through pixman's OVER with the same arithmetic; everything else
// (the constant alpha's single rounding included) takes the generic loop.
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
    ArgbTable srcTable, dstTable;
    if (src.indexed())
        srcTable.init(src);
    if (dst.indexed())
        dstTable.init(dst);
    IndexCache nearest(dst);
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
            src.ops->fetch(src, int(firstCol), int(sy), int(span), srcRaw.data());
            toArgb(src, srcTable, srcRaw.data(), srcArgb.data(), int(span));
            dst.ops->fetch(dst, b.x1, y, width, dstRaw.data());
            toArgb(dst, dstTable, dstRaw.data(), dstArgb.data(), width);
            for (int i = 0; i < width; ++i) {
                uint32_t out =
                    blend.pixel(srcArgb[size_t(columns[size_t(i)] - firstCol)], dstArgb[size_t(i)]);
                switch (dst.bitsPerPixel) {
                case 32:
                    dstRaw[size_t(i)] = out;
                    break;
                case 24:
                    dstRaw[size_t(i)] = out & 0x00FFFFFFu;
                    break;
                case 16:
                    dstRaw[size_t(i)] = dst.ops->rawOf(out & 0x00FFFFFFu);
                    break;
                default:
                    dstRaw[size_t(i)] = nearest.index(out & 0x00FFFFFFu);
                    break;
                }
            }
            dst.ops->store(dst, b.x1, y, width, dstRaw.data());
        }
    }
}

pixman_image_t *wrap(const Bitmap &bm) {
    pixman_format_code_t format = bm.bitsPerPixel == 32 ? PIXMAN_a8r8g8b8 : PIXMAN_r8g8b8;
    return pixman_image_create_bits(format, bm.width, bm.height,
                                    reinterpret_cast<uint32_t *>(bm.storage), int(bm.rowBytes()));
}

// Image row of a device row: bottom-up bitmaps are wrapped from their lowest
// address, so their rows run upwards in the image.
bool blendPixman(Bitmap &dst, const Bitmap &src, const PixRegion &visible, const Request &q,
                 const Blend &blend) {
    pixman_image_t *dImg = wrap(dst), *sImg = wrap(src);
    bool ok = dImg && sImg;
    pixman_color_t constant{0, 0, 0, uint16_t(blend.alpha * 257)};
    pixman_image_t *maskImg = ok ? pixman_image_create_solid_fill(&constant) : nullptr;
    ok = ok && maskImg;
    const bool bottomUp = dst.stride < 0;
    int n = 0;
    const pixman_box32_t *rects = visible.rects(&n);
    for (int r = 0; ok && r < n; ++r) {
        const pixman_box32_t &b = rects[r];
        const int width = b.x2 - b.x1, height = b.y2 - b.y1;
        const int sx = int(q.sx + (b.x1 - q.x));
        int dy = b.y1, sy = int(q.sy + (b.y1 - q.y));
        if (bottomUp) {
            dy = dst.height - b.y2;
            sy = int(src.height - q.sy - b.y2 + q.y);
        }
        pixman_image_composite32(PIXMAN_OP_OVER, sImg, blend.alpha == 255 ? nullptr : maskImg, dImg,
                                 sx, sy, 0, 0, b.x1, dy, width, height);
    }
    for (pixman_image_t *img : {dImg, sImg, maskImg})
        if (img)
            pixman_image_unref(img);
    return ok;
}

bool pixmanSuits(const Bitmap &dst, const Bitmap &src, const Request &q, const Blend &blend) {
    return blend.perPixel && !useGenericPaths() && &dst != &src && q.w == q.sw && q.h == q.sh &&
           dst.bitsPerPixel == src.bitsPerPixel &&
           (dst.bitsPerPixel == 32 || dst.bitsPerPixel == 24) &&
           (dst.stride < 0) == (src.stride < 0) && dst.storage && src.storage &&
           reinterpret_cast<uintptr_t>(dst.storage) % 4 == 0 &&
           reinterpret_cast<uintptr_t>(src.storage) % 4 == 0 && dst.rowBytes() % 4 == 0 &&
           src.rowBytes() % 4 == 0;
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
            blendGeneric(dstBm, *copy, visible, local, how);
            release(copy);
        } else if (!pixmanSuits(dstBm, srcBm, q, how) ||
                   !blendPixman(dstBm, srcBm, visible, q, how)) {
            blendGeneric(dstBm, srcBm, visible, q, how);
        }
        notifyPainted(*dest);
        return TRUE;
    });
}
