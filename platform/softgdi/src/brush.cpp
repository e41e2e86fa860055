// Brushes (solid, hatched, pattern, null) and their preparation for one
// destination: the pattern as raw values of the destination's format.
#include "core.h"

#include <softgdi/api.h>

#include <cstring>

namespace sg {
namespace {

// The six 8x8 hatches: a horizontal line in row 3, a vertical line in
// column 4 (the cell GDI paints: its horizontal line lies one row above the
// middle, its vertical one a column right of it), the diagonal from top-left to bottom-right
// (HS_FDIAGONAL, x == y), the one from bottom-left to top-right (HS_BDIAGONAL, x + y == 7), and the
// two crossings of those.
bool hatchBit(int style, int x, int y) {
    switch (style) {
    case HS_HORIZONTAL:
        return y == 3;
    case HS_VERTICAL:
        return x == 4;
    case HS_FDIAGONAL:
        return x == y;
    case HS_BDIAGONAL:
        return x + y == 7;
    case HS_CROSS:
        return x == 4 || y == 3;
    case HS_DIAGCROSS:
        return x == y || x + y == 7;
    default:
        return false;
    }
}

HBRUSH registerBrush(Brush *b) {
    return static_cast<HBRUSH>(registerObject(b));
}

Bitmap *copyBitmap(const Bitmap &src) {
    Bitmap *copy = makeBitmap(src.width, src.height, src.ops, false);
    if (!copy)
        return nullptr;
    for (int y = 0; y < src.height; ++y)
        std::memcpy(copy->row(y), src.row(y), copy->rowBytes());
    copy->colors = src.colors;
    copy->colorCount = src.colorCount;
    copy->colorStamp = src.colorStamp;
    return copy;
}

} // namespace

Brush::~Brush() {
    release(pattern);
}

int Brush::describe(int size, void *out) const {
    if (!out)
        return int(sizeof(LOGBRUSH));
    if (size < int(sizeof(LOGBRUSH)))
        return 0;
    LOGBRUSH lb{};
    lb.lbStyle = style;
    lb.lbColor = style == BS_PATTERN || style == BS_NULL ? 0 : color;
    lb.lbHatch = style == BS_HATCHED   ? ULONG_PTR(hatch)
                 : style == BS_PATTERN ? reinterpret_cast<ULONG_PTR>(patternHandle)
                                       : 0;
    std::memcpy(out, &lb, sizeof lb);
    return int(sizeof lb);
}

PatternInfo preparePattern(const Dc &dc, const Brush *brush) {
    PatternInfo pi;
    pi.orgX = dc.st.brushOrg.x;
    pi.orgY = dc.st.brushOrg.y;
    if (!brush || brush->style == BS_NULL)
        return pi;
    if (brush->style == BS_SOLID) {
        pi.kind = PatternInfo::Solid;
        pi.solid = dcRawOfColor(dc, brush->color);
        return pi;
    }
    thread_local std::vector<uint32_t> tile;
    thread_local std::vector<uint8_t> mask;
    if (brush->style == BS_HATCHED) {
        // Lines in the brush colour; the gaps in the background colour, or
        // left alone in TRANSPARENT mode.
        const uint32_t fg = dcRawOfColor(dc, brush->color), bg = dcRawOfColor(dc, dc.st.bkColor);
        const bool transparent = dc.st.bkMode == TRANSPARENT;
        tile.resize(64);
        mask.resize(64);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                bool on = hatchBit(brush->hatch, x, y);
                tile[size_t(y * 8 + x)] = on ? fg : bg;
                mask[size_t(y * 8 + x)] = on ? 1 : 0;
            }
        pi.kind = PatternInfo::Tile;
        pi.w = pi.h = 8;
        pi.tile = tile.data();
        pi.mask = transparent ? mask.data() : nullptr;
        return pi;
    }
    const Bitmap *pattern = brush->pattern;
    if (brush->style != BS_PATTERN || !pattern)
        return pi;
    const Bitmap &surface = dc.surface();
    const size_t count = size_t(pattern->width) * size_t(pattern->height);
    tile.resize(count);
    uint32_t *out = tile.data();
    for (int y = 0; y < pattern->height; ++y)
        pattern->ops->fetch(*pattern, 0, y, pattern->width,
                            out + size_t(y) * size_t(pattern->width));
    if (pattern->bitsPerPixel == 1) {
        // Monochrome pattern: 0 bits in the text colour, 1 bits in the
        // background colour, as they are now.
        const uint32_t zero = dcRawOfColor(dc, dc.st.textColor),
                       one = dcRawOfColor(dc, dc.st.bkColor);
        for (size_t i = 0; i < count; ++i)
            out[i] = out[i] ? one : zero;
    } else {
        ColorMapper mapper;
        mapper.init(*pattern, surface);
        mapper.mapRow(out, out, int(count));
    }
    pi.kind = PatternInfo::Tile;
    pi.w = pattern->width;
    pi.h = pattern->height;
    pi.tile = out;
    return pi;
}

} // namespace sg

using namespace sg;

SG_API HBRUSH WINAPI CreateSolidBrush(COLORREF color) try {
    auto *b = new Brush;
    b->style = BS_SOLID;
    b->color = color;
    return registerBrush(b);
} catch (...) {
    // Out of memory in a container: the call fails, nothing is kept.
    return nullptr;
}

SG_API HBRUSH WINAPI CreateHatchBrush(int hatch, COLORREF color) try {
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS)
        return nullptr;
    auto *b = new Brush;
    b->style = BS_HATCHED;
    b->hatch = hatch;
    b->color = color;
    return registerBrush(b);
} catch (...) {
    // Out of memory in a container: the call fails, nothing is kept.
    return nullptr;
}

SG_API HBRUSH WINAPI CreatePatternBrush(HBITMAP hbm) try {
    Ref<Bitmap> bm = lookupAs<Bitmap>(hbm);
    if (!bm)
        return nullptr;
    Bitmap *copy = copyBitmap(*bm);
    if (!copy)
        return nullptr;
    auto *b = new Brush;
    b->style = BS_PATTERN;
    b->pattern = copy;
    b->patternHandle = hbm;
    return registerBrush(b);
} catch (...) {
    // Out of memory in a container: the call fails, nothing is kept.
    return nullptr;
}

SG_API HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH *lb) try {
    if (!lb)
        return nullptr;
    switch (lb->lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(lb->lbColor);
    case BS_NULL: {
        auto *b = new Brush;
        b->style = BS_NULL;
        return registerBrush(b);
    }
    case BS_HATCHED:
        if (lb->lbHatch > HS_DIAGCROSS)
            return nullptr;
        return CreateHatchBrush(int(lb->lbHatch), lb->lbColor);
    case BS_PATTERN:
        return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    default:
        return nullptr;
    }
} catch (...) {
    // Out of memory in a container: the call fails, nothing is kept.
    return nullptr;
}
