// Coordinate-coded bitmap records and the picture a painting export must
// leave, for the tests of the bitmap painting exports.
#pragma once

#include <support/leak_check.h>
#include <support/surface.h>

#include <efx/display.h>
#include <efx/efx.h>
#include <efx/kernel.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace efxtest {

// The tag of the record's pictures (the destination's old picture uses 1).
constexpr int kImageTag = 3;

inline COLORREF toColorref(Pixel p) {
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

// What picture pixel (x, y) (rows from the top) of a coded record of `bpp`
// bits per pixel shows. True-colour records code every pixel; indexed ones
// code their position modulo the palette's grid: 16 x 16 entries for 8 bpp,
// 4 x 4 for 4 bpp, and for 1 bpp a checkerboard of (0, 0) and (1, 0).
inline Pixel recordPixel(int bpp, int x, int y) {
    switch (bpp) {
    case 8:
        return codedPixel(kImageTag, x % 16, y % 16);
    case 4:
        return codedPixel(kImageTag, x % 4, y % 4);
    case 1:
        return codedPixel(kImageTag, (x + y) % 2, 0);
    default:
        return codedPixel(kImageTag, x, y);
    }
}

// A coded record that frees its image when it goes.
class Record {
  public:
    Record(int width, int height, int bpp, int order = EFX_IMAGE_ORDER_BGR,
           int rowOrder = EFX_IMAGE_TOP_DOWN)
        : bpp_(bpp) {
        ok_ = CreateImage(&rec_, EFX_IMAGE_RECORD_SIZE, EFX_IMAGE_MEMORY_CONVENTIONAL, width,
                          height, bpp, order, rowOrder) == EFXK_OK;
        if (!ok_)
            return;
        const int grid = bpp == 8 ? 16 : bpp == 4 ? 4 : 2;
        if (bpp <= 8) {
            for (int i = 0; i < rec_.colorCount; ++i) {
                const Pixel p = bpp == 1 ? codedPixel(kImageTag, i, 0)
                                         : codedPixel(kImageTag, i % grid, i / grid);
                rec_.palette[i] = RGBQUAD{BYTE(p & 0xFF), BYTE(p >> 8), BYTE(p >> 16), 0};
            }
        }
        for (int y = 0; y < height; ++y) {
            const int stored = rowOrder == EFX_IMAGE_TOP_DOWN ? y : height - 1 - y;
            for (int x = 0; x < width; ++x) {
                COLORREF c;
                if (bpp == 1)
                    c = PALETTEINDEX((x + y) % 2);
                else if (bpp <= 8)
                    c = PALETTEINDEX((y % grid) * grid + x % grid);
                else
                    c = toColorref(recordPixel(bpp, x, y));
                ok_ = ok_ && SetImagePixel(&rec_, x, stored, c) == EFXK_OK;
            }
        }
    }
    ~Record() { FreeImage(&rec_); }
    Record(const Record &) = delete;
    Record &operator=(const Record &) = delete;

    bool ok() const { return ok_; }
    EfxImage *get() { return &rec_; }
    const EfxImage &rec() const { return rec_; }
    int bpp() const { return bpp_; }
    std::string describe() const {
        return std::to_string(bpp_) + " bpp " +
               (rec_.colorOrder == EFX_IMAGE_ORDER_RGB ? "RGB " : "BGR ") +
               (rec_.rowOrder == EFX_IMAGE_TOP_DOWN ? "top-down" : "bottom-up");
    }

  private:
    EfxImage rec_{};
    int bpp_;
    bool ok_ = false;
};

// The source coordinate shown at destination coordinate d by the display
// library's nearest-pixel rule on one axis ([s0, s1) stretched onto [d0, d1),
// a reversed pair mirroring), or INT64_MIN outside the destination.
inline int64_t sampledSource(int64_t d, int64_t s0, int64_t s1, int64_t d0, int64_t d1) {
    int64_t sw = s1 - s0, dw = d1 - d0;
    if (sw == 0 || dw == 0)
        return INT64_MIN;
    const bool mirrored = (sw < 0) != (dw < 0);
    const int64_t ss = sw < 0 ? s1 : s0, ds = dw < 0 ? d1 : d0;
    sw = sw < 0 ? -sw : sw;
    dw = dw < 0 ? -dw : dw;
    if (d < ds || d >= ds + dw)
        return INT64_MIN;
    const int64_t j = (2 * (d - ds) + 1) * sw / (2 * dw);
    return ss + (mirrored ? sw - 1 - j : j);
}

inline bool within(int64_t v, int64_t a, int64_t b) {
    return v >= std::min(a, b) && v < std::max(a, b);
}

// The arguments of one painting call, in picture terms for the checks.
struct Placement {
    const RECT *src = nullptr;     // in the record's row order; null: whole image
    const RECT *srcClip = nullptr; // idem
    RECT dest{};
    const RECT *destClip = nullptr;
};

// The picture pixel (row from the top) that destination pixel (x, y) shows
// when `rec` is painted by `p`, or false when no image pixel lands there
// (outside R, D, the image, S or the source clip).
inline bool shownPixel(const EfxImage &rec, const Placement &p, int x, int y, int *px, int *py) {
    if (p.destClip && !(within(x, p.destClip->left, p.destClip->right) &&
                        within(y, p.destClip->top, p.destClip->bottom)))
        return false;
    RECT s = p.src ? *p.src : RECT{0, 0, rec.width, rec.height};
    const int64_t sx = sampledSource(x, s.left, s.right, p.dest.left, p.dest.right);
    // Rows of a bottom-up record's rectangles count from the bottom.
    auto pictureRow = [&](int64_t row) {
        return rec.rowOrder == EFX_IMAGE_TOP_DOWN ? row : int64_t(rec.height) - row;
    };
    const int64_t s0 = pictureRow(s.top), s1 = pictureRow(s.bottom);
    int64_t sy = rec.rowOrder == EFX_IMAGE_TOP_DOWN
                     ? sampledSource(y, s0, s1, p.dest.top, p.dest.bottom)
                     : sampledSource(y, s1, s0, p.dest.top, p.dest.bottom);
    if (sx == INT64_MIN || sy == INT64_MIN || !within(sx, 0, rec.width) ||
        !within(sy, 0, rec.height))
        return false;
    if (p.srcClip) {
        const int64_t c0 = pictureRow(p.srcClip->top), c1 = pictureRow(p.srcClip->bottom);
        if (!(sx >= p.srcClip->left && sx < p.srcClip->right && sy >= std::min(c0, c1) &&
              sy < std::max(c0, c1)) ||
            p.srcClip->right <= p.srcClip->left || p.srcClip->bottom <= p.srcClip->top)
            return false;
    }
    *px = int(sx);
    *py = int(sy);
    return true;
}

// Checks a destination after a painting call against the old picture:
// every changed pixel shows the image pixel the documented mapping puts
// there (never anything outside R and D), and with `exact` every such pixel
// has been painted.
inline ::testing::AssertionResult paintedAsPlaced(const Surface &dest,
                                                  const std::vector<Pixel> &old,
                                                  const Record &record, const Placement &p,
                                                  bool exact, int *changedOut = nullptr) {
    int changed = 0;
    for (int y = 0; y < dest.height(); ++y) {
        for (int x = 0; x < dest.width(); ++x) {
            const Pixel got = dest.at(x, y),
                        was = old[size_t(y) * size_t(dest.width()) + size_t(x)];
            int px = 0, py = 0;
            const bool lands = shownPixel(record.rec(), p, x, y, &px, &py);
            if (got != was) {
                ++changed;
                if (!lands)
                    return ::testing::AssertionFailure()
                           << "pixel " << x << "," << y << " changed outside what the image covers";
                const Pixel want = recordPixel(record.bpp(), px, py);
                if (got != want) {
                    const Decoded g = decodePixel(got), w = decodePixel(want);
                    return ::testing::AssertionFailure()
                           << "pixel " << x << "," << y << " shows tag " << g.tag << " (" << g.x
                           << "," << g.y << "), expected tag " << w.tag << " (" << w.x << "," << w.y
                           << ") of picture pixel " << px << "," << py;
                }
            } else if (exact && lands && recordPixel(record.bpp(), px, py) != was) {
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << " was not painted (picture pixel " << px
                       << "," << py << ")";
            }
        }
    }
    if (changedOut)
        *changedOut = changed;
    return ::testing::AssertionSuccess();
}

// One of the three exports, with the arguments they share.
enum class Export { PaintBitmap, PaintDC, PaintRgnDC };

inline const char *exportName(Export e) {
    return e == Export::PaintBitmap ? "K_EfxPaintBitmap"
           : e == Export::PaintDC   ? "K_PaintDCEffect"
                                    : "K_PaintRgnDCEffect";
}

struct PaintCall {
    Export which = Export::PaintBitmap;
    HDC dc = nullptr;
    const EfxImage *rec = nullptr;
    Placement at;
    UINT code = EFX_EFFECT_COPY;
    UINT grain = 4; // K_EfxPaintBitmap only: the others paint in one-pixel steps
    UINT delay = 0;
    UINT passIndex = 1, passCount = 1;
    BOOL useKey = FALSE;
    COLORREF key = 0;
    DWORD rop = SRCCOPY;

    int run() const {
        switch (which) {
        case Export::PaintBitmap:
            return K_EfxPaintBitmap(dc, rec, at.src, at.srcClip, &at.dest, at.destClip, code, grain,
                                    delay, 20, 1, passIndex, passCount, useKey, key, 0, 0, rop);
        case Export::PaintDC:
            return K_PaintDCEffect(dc, rec, at.src, at.srcClip, &at.dest, at.destClip, rop, code);
        default:
            return K_PaintRgnDCEffect(dc, rec, at.src, at.srcClip, &at.dest, at.destClip, rop,
                                      code);
        }
    }
};

// Every test starts with the display library's mode flags clear.
class BitmapTest : public EfxTest {
  protected:
    void SetUp() override {
        EfxTest::SetUp();
        SetDisplayModeFlags(0xFFFFFFFFu, 0);
    }
    void TearDown() override {
        SetDisplayModeFlags(0xFFFFFFFFu, 0);
        EfxTest::TearDown();
    }
};

} // namespace efxtest
