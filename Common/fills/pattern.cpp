// Pattern fills: a solid colour, or one of the six hatches drawn in the hatch
// colour over the background colour, aligned to the DC's brush origin.
#include "fills.h"

namespace efx {
namespace {

// The hatch of pattern styles 2 to 7.
constexpr int kHatch[6] = {HS_HORIZONTAL, HS_VERTICAL, HS_BDIAGONAL,
                           HS_FDIAGONAL,  HS_CROSS,    HS_DIAGCROSS};

} // namespace

int32_t paintPattern(HDC dc, const Box64 &area, uint32_t style, COLORREF backgroundColor,
                     COLORREF hatchColor) {
    if (style > EFX_PATTERN_DIAGCROSS)
        return EFX_ERR_BAD_ARGUMENT;
    if (style == EFX_PATTERN_NONE)
        return EFX_OK;
    Box64 visible;
    if (!visiblePart(dc, area, visible))
        return EFX_ERR_BAD_ARGUMENT;
    if (visible.empty())
        return EFX_OK; // nothing of it can be seen
    const int64_t x = visible.left, y = visible.top, w = visible.width(), h = visible.height();

    if (style == EFX_PATTERN_SOLID) {
        HBRUSH brush = CreateTrackedSolidBrush(backgroundColor, EFX_AT);
        if (!brush)
            return EFX_ERR_RESOURCE;
        HGDIOBJ kept = SelectObject(dc, brush);
        patBltWithin(dc, visible, x, y, w, h, PATCOPY);
        SelectObject(dc, kept);
        DeleteTrackedObject(brush, EFX_AT);
        return EFX_OK;
    }

    HBRUSH brush = CreateTrackedHatchBrush(kHatch[style - 2], hatchColor, EFX_AT);
    if (!brush)
        return EFX_ERR_RESOURCE;
    const int keptMode = SetBkMode(dc, OPAQUE);
    HGDIOBJ keptBrush = SelectObject(dc, brush);
    const COLORREF keptColour = SetBkColor(dc, backgroundColor);
    patBltWithin(dc, visible, x, y, w, h, PATCOPY);
    SetBkMode(dc, keptMode);
    SetBkColor(dc, keptColour);
    SelectObject(dc, keptBrush);
    DeleteTrackedObject(brush, EFX_AT);
    return EFX_OK;
}

} // namespace efx
