// Conversions of a record's image: to grey levels, and to another depth.
//
// Each builds the new image in a record of its own through CreateImage (a
// tracked creation that fault injection can fail), converts every pixel,
// then frees the old image and hands the new one to the caller's record, so
// a failure leaves the caller's record as it was.
#include <efx/kernel.h>

#include <cstring>

namespace {

struct Rgb {
    BYTE red, green, blue;
};

// The colour of pixel x of a stored row, whatever the depth.
Rgb colourAt(const EfxImage &rec, const BYTE *row, int x) {
    const int bpp = rec.bitsPerPixel;
    if (bpp <= 8) {
        int index;
        if (bpp == 8)
            index = row[x];
        else if (bpp == 4)
            index = (row[x / 2] >> ((x & 1) ? 0 : 4)) & 0x0F;
        else
            index = (row[x / 8] >> (7 - (x & 7))) & 1;
        const RGBQUAD &q = rec.palette[index]; // CheckImageRecord: colorCount = 2^bpp
        return Rgb{q.rgbRed, q.rgbGreen, q.rgbBlue};
    }
    const BYTE *p = row + size_t(x) * size_t(bpp / 8);
    if (rec.colorOrder == EFX_IMAGE_ORDER_RGB)
        return Rgb{p[0], p[1], p[2]};
    return Rgb{p[2], p[1], p[0]};
}

const BYTE *storedRow(const EfxImage &rec, int y) {
    return rec.pixels + size_t(y) * size_t(rec.bytesPerRow);
}
BYTE *storedRow(EfxImage &rec, int y) {
    return rec.pixels + size_t(y) * size_t(rec.bytesPerRow);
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
    for (int y = 0; y < rec->height; ++y) {
        const BYTE *from = storedRow(*rec, y);
        BYTE *to = storedRow(grey, y);
        for (int x = 0; x < rec->width; ++x) {
            const Rgb c = colourAt(*rec, from, x);
            to[x] = BYTE((299u * c.red + 587u * c.green + 114u * c.blue + 500u) / 1000u);
        }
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
    const size_t step = size_t(bitsPerPixel / 8);
    for (int y = 0; y < source->height; ++y) {
        const BYTE *from = storedRow(*source, y);
        BYTE *to = storedRow(made, y);
        for (int x = 0; x < source->width; ++x) {
            const Rgb c = colourAt(*source, from, x);
            BYTE *p = to + size_t(x) * step;
            p[0] = order == EFX_IMAGE_ORDER_RGB ? c.red : c.blue;
            p[1] = c.green;
            p[2] = order == EFX_IMAGE_ORDER_RGB ? c.blue : c.red;
            if (step == 4)
                p[3] = 0;
        }
    }
    replaceImage(target, *source, made);
    return EFXK_OK;
}
