// Conversions of a record's image: to grey levels, and to another depth.
//
// Each builds the new image in a record of its own through CreateImage (a
// tracked creation that fault injection can fail), converts every pixel,
// then frees the old image and hands the new one to the caller's record, so
// a failure leaves the caller's record as it was.
#include <efx/kernel.h>

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define EFXK_GREY_SSSE3 1
#endif

namespace {

const BYTE *storedRow(const EfxImage &rec, int y) {
    return rec.pixels + size_t(y) * size_t(rec.bytesPerRow);
}
BYTE *storedRow(EfxImage &rec, int y) {
    return rec.pixels + size_t(y) * size_t(rec.bytesPerRow);
}

// The grey level of a colour: luminance weighted 299/587/114 per thousand,
// rounded to nearest, (299r + 587g + 114b + 500) / 1000.
//
// The quotient is taken as shifts and a multiply in 32 bits, so that a row
// loop has no division in it. The sum n is at most 255 * 1000 + 500 =
// 255500, so m = n >> 3 is below 2^15, and n / 1000 = m / 125 (floored
// divisions nest). With M = ceil(2^22 / 125) = 33555 and
// e = 125 M - 2^22 = 71,
//   m M / 2^22 = m / 125 + m e / (125 * 2^22),
// and the second term is below 2^15 * 71 / 2^22 / 125 < 0.56 / 125, less
// than the 1/125 that separates m / 125 from the next integer whenever it
// is not one already; so (m M) >> 22 is exactly m / 125, and m M < 2^31
// does not overflow. The test checks every colour.
inline BYTE greyLevel(unsigned red, unsigned green, unsigned blue) {
    const uint32_t n = 299u * red + 587u * green + 114u * blue + 500u;
    return BYTE(((n >> 3) * 33555u) >> 22);
}

// Index of pixel x of a stored row of an indexed image of 1, 4 or 8 bits.
inline unsigned indexAt(const BYTE *row, int bpp, int x) {
    if (bpp == 8)
        return row[x];
    if (bpp == 4)
        return (row[x / 2] >> ((x & 1) ? 0 : 4)) & 0x0Fu;
    return (row[x / 8] >> (7 - (x & 7))) & 1u;
}

// Calls put(x, index) for every pixel of an indexed row, a byte at a time.
template <class Put> void forEachIndex(const BYTE *row, int bpp, int width, Put put) {
    if (bpp == 8) {
        for (int x = 0; x < width; ++x)
            put(x, row[x]);
        return;
    }
    int x = 0;
    const int perByte = 8 / bpp;
    const unsigned mask = (1u << bpp) - 1u;
    for (; x + perByte <= width; x += perByte) {
        const unsigned byte = row[x / perByte];
        for (int k = 0; k < perByte; ++k)
            put(x + k, (byte >> (8 - bpp * (k + 1))) & mask);
    }
    for (; x < width; ++x)
        put(x, indexAt(row, bpp, x));
}

// Grey levels of one row of a 24- or 32-bit image (Step bytes a pixel);
// Red is the offset of red within a pixel, blue is at 2 - Red.
template <int Step, int Red> void greyRow(const BYTE *from, BYTE *to, int width) {
    for (int x = 0; x < width; ++x, from += Step)
        to[x] = greyLevel(from[Red], from[1], from[2 - Red]);
}

// The weighted sum of greyLevel split in three tables of 256, one per
// channel (the rounding half in green's), so a pixel costs three table
// reads and one multiply; its quotient is greyLevel's.
struct GreyTables {
    uint32_t red[256], green[256], blue[256];
    GreyTables() {
        for (uint32_t v = 0; v < 256; ++v) {
            red[v] = 299u * v;
            green[v] = 587u * v + 500u;
            blue[v] = 114u * v;
        }
    }
};
const GreyTables &greyTables() {
    static const GreyTables tables;
    return tables;
}
inline BYTE greyOfSum(uint32_t n) {
    return BYTE(((n >> 3) * 33555u) >> 22);
}

// greyRow through the tables, four pixels to a 32-bit store.
template <int Step, int Red> void greyRowTables(const BYTE *from, BYTE *to, int width) {
    const GreyTables &t = greyTables();
    auto grey = [&](const BYTE *p) {
        return uint32_t(greyOfSum(t.red[p[Red]] + t.green[p[1]] + t.blue[p[2 - Red]]));
    };
    int x = 0;
    for (; x + 4 <= width; x += 4, from += 4 * Step) {
        const uint32_t v = grey(from) | grey(from + Step) << 8 | grey(from + 2 * Step) << 16 |
                           grey(from + 3 * Step) << 24;
        std::memcpy(to + x, &v, 4);
    }
    for (; x < width; ++x, from += Step)
        to[x] = BYTE(grey(from));
}

#ifdef EFXK_GREY_SSSE3
// Sixteen pixels at a time where the processor has byte shuffles (checked
// at run time; the table loop above is the portable path and does each
// row's last pixels). For four pixels in a register, one shuffle lays out
// red and green as 16-bit pairs and another blue beside a zero, so two
// multiply-adds give greyLevel's sum less its rounding half. The quotient
// ((n >> 3) * 33555) >> 22 is taken in 16 bits: n >> 3 is below 2^15 and
// the product below 2^31, so its high half shifted right 6 is the same.
struct GreyMasks {
    __m128i redGreen, blue;
};
__attribute__((target("ssse3"))) inline __m128i greySumsOver8(const BYTE *p, const GreyMasks &m) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const __m128i rg =
        _mm_madd_epi16(_mm_shuffle_epi8(v, m.redGreen), _mm_set1_epi32(299 | 587 << 16));
    const __m128i b = _mm_madd_epi16(_mm_shuffle_epi8(v, m.blue), _mm_set1_epi32(114));
    return _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(rg, b), _mm_set1_epi32(500)), 3);
}
template <int Step, int Red>
__attribute__((target("ssse3"))) void greyRowSsse3(const BYTE *from, BYTE *to, int width) {
    alignas(16) signed char redGreen[16], blue[16];
    for (int k = 0; k < 4; ++k) {
        redGreen[4 * k] = static_cast<signed char>(k * Step + Red);
        redGreen[4 * k + 2] = static_cast<signed char>(k * Step + 1);
        blue[4 * k] = static_cast<signed char>(k * Step + 2 - Red);
        redGreen[4 * k + 1] = redGreen[4 * k + 3] = -1;
        blue[4 * k + 1] = blue[4 * k + 2] = blue[4 * k + 3] = -1;
    }
    const GreyMasks masks{_mm_load_si128(reinterpret_cast<const __m128i *>(redGreen)),
                          _mm_load_si128(reinterpret_cast<const __m128i *>(blue))};
    const __m128i scale = _mm_set1_epi16(static_cast<short>(33555));
    // The last of a group's four 16-byte reads of 3-byte pixels runs 4
    // bytes past the group: two more pixels must follow it in the row.
    const int group = Step == 3 ? 18 : 16;
    int x = 0;
    for (; x + group <= width; x += 16, from += 16 * Step) {
        const __m128i m0 =
            _mm_packs_epi32(greySumsOver8(from, masks), greySumsOver8(from + 4 * Step, masks));
        const __m128i m1 = _mm_packs_epi32(greySumsOver8(from + 8 * Step, masks),
                                           greySumsOver8(from + 12 * Step, masks));
        const __m128i q0 = _mm_srli_epi16(_mm_mulhi_epu16(m0, scale), 6);
        const __m128i q1 = _mm_srli_epi16(_mm_mulhi_epu16(m1, scale), 6);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + x), _mm_packus_epi16(q0, q1));
    }
    greyRowTables<Step, Red>(from, to + x, width - x);
}
bool haveSsse3() {
    static const bool have = __builtin_cpu_supports("ssse3");
    return have;
}
#endif

// One row of a 24- or 32-bit image copied to 24 or 32 bits (From and To in
// bytes per pixel), channel order kept; the fourth byte of a 32-bit pixel is 0.
template <int From, int To> void widenRow(const BYTE *from, BYTE *to, int width) {
    if (From == 3 && To == 3) {
        std::memcpy(to, from, size_t(width) * 3u);
        return;
    }
    for (int x = 0; x < width; ++x, from += From, to += To) {
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
        if (To == 4)
            to[3] = 0;
    }
}

// Frees `rec`'s image and gives it `made`'s, keeping the description that
// belongs to the picture rather than to its pixels.
void replaceImage(EfxImage *rec, const EfxImage &source, EfxImage &made) {
    made.xResolution = source.xResolution;
    made.yResolution = source.yResolution;
    made.lookupTable = source.lookupTable;
    made.flags |= source.flags & EFX_IMAGE_LUT_IN_USE;
    if (rec == &source)
        FreeImage(rec);
    *rec = made;
}

} // namespace

EFXK_API int WINAPI ConvertImageToGray(EfxImage *rec, int bitsPerPixel) {
    if (CheckImageRecord(rec) != EFXK_OK || bitsPerPixel != 8)
        return EFXK_ERR_BAD_ARGUMENT;
    EfxImage grey;
    int r = CreateImage(&grey, EFX_IMAGE_RECORD_SIZE, EFX_IMAGE_MEMORY_CONVENTIONAL, rec->width,
                        rec->height, 8, EFX_IMAGE_ORDER_BGR, rec->rowOrder);
    if (r != EFXK_OK)
        return r;
    for (int i = 0; i < 256; ++i) {
        grey.palette[i].rgbRed = grey.palette[i].rgbGreen = grey.palette[i].rgbBlue = BYTE(i);
        grey.palette[i].rgbReserved = 0;
    }
    const int bpp = rec->bitsPerPixel, w = rec->width;
    if (bpp <= 8) {
        // One level per palette entry (CheckImageRecord: colorCount = 2^bpp).
        BYTE level[256];
        for (int i = 0; i < rec->colorCount; ++i) {
            const RGBQUAD &q = rec->palette[i];
            level[i] = greyLevel(q.rgbRed, q.rgbGreen, q.rgbBlue);
        }
        for (int y = 0; y < rec->height; ++y) {
            BYTE *to = storedRow(grey, y);
            forEachIndex(storedRow(*rec, y), bpp, w, [&](int x, unsigned i) { to[x] = level[i]; });
        }
    } else {
        const bool rgb = rec->colorOrder == EFX_IMAGE_ORDER_RGB;
        void (*row)(const BYTE *, BYTE *, int) =
            bpp == 24 ? (rgb ? greyRowTables<3, 0> : greyRowTables<3, 2>)
                      : (rgb ? greyRowTables<4, 0> : greyRowTables<4, 2>);
#ifdef EFXK_GREY_SSSE3
        if (haveSsse3())
            row = bpp == 24 ? (rgb ? greyRowSsse3<3, 0> : greyRowSsse3<3, 2>)
                            : (rgb ? greyRowSsse3<4, 0> : greyRowSsse3<4, 2>);
#endif
        for (int y = 0; y < rec->height; ++y)
            row(storedRow(*rec, y), storedRow(grey, y), w);
    }
    replaceImage(rec, *rec, grey);
    return EFXK_OK;
}

EFXK_API int WINAPI ChangeImageColorDepth(EfxImage *target, const EfxImage *source, int recordSize,
                                          int bitsPerPixel) {
    if (!target || recordSize != EFX_IMAGE_RECORD_SIZE || CheckImageRecord(source) != EFXK_OK ||
        (bitsPerPixel != 24 && bitsPerPixel != 32))
        return EFXK_ERR_BAD_ARGUMENT;
    const int order = source->bitsPerPixel >= 24 ? source->colorOrder : EFX_IMAGE_ORDER_BGR;
    EfxImage made;
    int r = CreateImage(&made, EFX_IMAGE_RECORD_SIZE, EFX_IMAGE_MEMORY_CONVENTIONAL, source->width,
                        source->height, bitsPerPixel, order, source->rowOrder);
    if (r != EFXK_OK)
        return r;
    const int bpp = source->bitsPerPixel, w = source->width;
    if (bpp <= 8) {
        // An indexed source is widened in blue, green, red order: each
        // palette entry's pixel bytes are laid out once.
        BYTE bytes[256][4];
        for (int i = 0; i < source->colorCount; ++i) {
            const RGBQUAD &q = source->palette[i];
            bytes[i][0] = q.rgbBlue;
            bytes[i][1] = q.rgbGreen;
            bytes[i][2] = q.rgbRed;
            bytes[i][3] = 0;
        }
        for (int y = 0; y < source->height; ++y) {
            BYTE *to = storedRow(made, y);
            const BYTE *from = storedRow(*source, y);
            if (bitsPerPixel == 32)
                forEachIndex(from, bpp, w, [&](int x, unsigned i) {
                    std::memcpy(to + size_t(x) * 4u, bytes[i], 4);
                });
            else
                forEachIndex(from, bpp, w, [&](int x, unsigned i) {
                    std::memcpy(to + size_t(x) * 3u, bytes[i], 3);
                });
        }
    } else {
        // The channel order is kept, so the colour bytes are copied as
        // they stand.
        for (int y = 0; y < source->height; ++y) {
            const BYTE *from = storedRow(*source, y);
            BYTE *to = storedRow(made, y);
            if (bpp == 24)
                bitsPerPixel == 24 ? widenRow<3, 3>(from, to, w) : widenRow<3, 4>(from, to, w);
            else
                bitsPerPixel == 24 ? widenRow<4, 3>(from, to, w) : widenRow<4, 4>(from, to, w);
        }
    }
    replaceImage(target, *source, made);
    return EFXK_OK;
}
