// Pen objects and the dash patterns of the styled pens.
#include "gdiobjects.h"
#include "stroke.h"

#include <softgdi/api.h>

#include <cstring>
#include <new>

namespace sg {

int Pen::describe(int size, void *out) const {
    if (!out)
        return int(sizeof(LOGPEN));
    if (size < int(sizeof(LOGPEN)))
        return 0;
    LOGPEN lp{style, POINT{width, 0}, color};
    std::memcpy(out, &lp, sizeof lp);
    return int(sizeof lp);
}

namespace {

// Dash patterns of the cosmetic styled pens, in pixels along the line walk,
// alternately painted and gap, repeating from the first pixel of a figure:
//   PS_DASH        18 on, 6 off
//   PS_DOT          3 on, 3 off
//   PS_DASHDOT      9 on, 6 off, 3 on, 6 off
//   PS_DASHDOTDOT   9 on, 3 off, 3 on, 3 off, 3 on, 3 off
// These are the classic display-driver lengths for a square-pixel screen.
constexpr uint8_t kDash[] = {18, 6};
constexpr uint8_t kDot[] = {3, 3};
constexpr uint8_t kDashDot[] = {9, 6, 3, 6};
constexpr uint8_t kDashDotDot[] = {9, 3, 3, 3, 3, 3};

template <size_t N> void setDashes(PenInfo &p, const uint8_t (&runs)[N]) {
    p.dashes = runs;
    p.dashCount = int(N);
    p.dashPeriod = 0;
    for (uint8_t r : runs)
        p.dashPeriod += r;
}

} // namespace

bool PenInfo::dashOn(int64_t index) const {
    if (!dashes)
        return true;
    int64_t pos = index % dashPeriod;
    if (pos < 0)
        pos += dashPeriod;
    for (int i = 0; i < dashCount; ++i) {
        if (pos < dashes[i])
            return (i & 1) == 0;
        pos -= dashes[i];
    }
    return true;
}

PenInfo penInfo(const Dc &dc) {
    PenInfo info;
    const Pen *pen = dc.st.pen.get();
    if (!pen)
        return info;
    UINT style = pen->style & PS_STYLE_MASK;
    if (style == PS_NULL)
        return info;
    info.null = false;
    info.width = pen->width > 1 ? pen->width : 1;
    info.color = pen->color;
    info.insideFrame = style == PS_INSIDEFRAME && info.width > 1;
    if (info.width == 1) {
        switch (style) {
        case PS_DASH:
            setDashes(info, kDash);
            break;
        case PS_DOT:
            setDashes(info, kDot);
            break;
        case PS_DASHDOT:
            setDashes(info, kDashDot);
            break;
        case PS_DASHDOTDOT:
            setDashes(info, kDashDotDot);
            break;
        default:
            break;
        }
    }
    return info;
}

} // namespace sg

using namespace sg;

// Styles PS_SOLID .. PS_INSIDEFRAME; a width of 0 (or less) is a one-pixel pen.
SG_API HPEN WINAPI CreatePen(int style, int width, COLORREF color) {
    if (style < PS_SOLID || style > PS_INSIDEFRAME) {
        SetLastError(87);
        return nullptr;
    }
    auto *pen = new (std::nothrow) Pen;
    if (!pen)
        return nullptr;
    pen->style = UINT(style);
    pen->width = width > 0 ? width : 0;
    pen->color = color;
    return static_cast<HPEN>(registerObject(pen));
}

SG_API HPEN WINAPI CreatePenIndirect(const LOGPEN *logpen) {
    if (!logpen) {
        SetLastError(87);
        return nullptr;
    }
    return CreatePen(int(logpen->lopnStyle), logpen->lopnWidth.x, logpen->lopnColor);
}
