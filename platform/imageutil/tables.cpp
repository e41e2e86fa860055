// Linear tables and the remapping of one colour channel through a table.
#include <efx/imageutil.h>

namespace {

// floor(a / b) for b > 0.
int64_t floorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

BYTE mapped(const int32_t *table, BYTE level) {
    const int32_t v = table[level];
    return BYTE(v < 0 ? 0 : v > 255 ? 255 : v);
}

} // namespace

EFXU_API int WINAPI FillLinearTable(int32_t *table, int count, int first, int last) {
    if (!table || count < 1 || first < 0 || last < first || last >= count)
        return EFXK_ERR_BAD_ARGUMENT;
    const int64_t from = table[first], rise = int64_t(table[last]) - from;
    const int64_t run = int64_t(last) - first;
    // rise k / run = q k + r k / run with q, r the quotient and remainder of
    // rise / run; only the second part needs rounding (to nearest, halves
    // upwards: floor((2 r k + run) / (2 run))). With k < run < 2^31 and
    // |r| < run no product reaches 2^63, and the value lies between the two
    // end entries.
    if (run < 2)
        return EFXK_OK; // no entry lies between the ends
    const int64_t q = rise / run, r = rise % run;
    for (int i = first + 1; i < last; ++i) {
        const int64_t k = int64_t(i) - first;
        table[i] = int32_t(from + q * k + floorDiv(2 * r * k + run, 2 * run));
    }
    return EFXK_OK;
}

EFXU_API int WINAPI RemapImageChannel(EfxImage *rec, const int32_t *table, int count, int channel) {
    if (CheckImageRecord(rec) != EFXK_OK || !table || count != 256 || channel < EFX_CHANNEL_RED ||
        channel > EFX_CHANNEL_BLUE)
        return EFXK_ERR_BAD_ARGUMENT;
    if (rec->bitsPerPixel <= 8) {
        for (int i = 0; i < rec->colorCount; ++i) {
            RGBQUAD &q = rec->palette[i];
            BYTE &level = channel == EFX_CHANNEL_RED     ? q.rgbRed
                          : channel == EFX_CHANNEL_GREEN ? q.rgbGreen
                                                         : q.rgbBlue;
            level = mapped(table, level);
        }
        return EFXK_OK;
    }
    // Byte of the channel within a pixel: green is always the middle one.
    const bool redFirst = rec->colorOrder == EFX_IMAGE_ORDER_RGB;
    const size_t offset = channel == EFX_CHANNEL_GREEN               ? 1
                          : (channel == EFX_CHANNEL_RED) == redFirst ? 0
                                                                     : 2;
    const size_t step = size_t(rec->bitsPerPixel / 8);
    for (int y = 0; y < rec->height; ++y) {
        BYTE *p = rec->pixels + size_t(y) * size_t(rec->bytesPerRow) + offset;
        for (int x = 0; x < rec->width; ++x, p += step)
            *p = mapped(table, *p);
    }
    return EFXK_OK;
}
