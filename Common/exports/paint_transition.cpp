// K_EfxPaintTransition: a gradient or pattern background painted in with a
// transition.
//
// The background is filled into a work bitmap and handed to K_EfxEffectBlt as
// the new picture. The work bitmap holds only the part of the rectangle that
// the DC can show (the rectangle cut to its clip box), and the fill is
// painted into it offset so that its geometry is that of the whole
// rectangle: a huge rectangle over a window costs what the window costs, and
// the transition runs over the part that can be seen.
#include "../fills/fills.h"

using namespace efx;

namespace {

// The pattern style of a background style below 1000.
uint32_t patternOf(uint32_t backgroundStyle) {
    return backgroundStyle == EFX_BACKGROUND_SOLID ? EFX_PATTERN_SOLID : backgroundStyle + 1;
}

// Hatches repeat every 8 pixels: the brush origin that puts the pattern
// where it lies on the whole rectangle.
int32_t hatchPhase(int64_t offset) {
    return int32_t(((-offset) % 8 + 8) % 8);
}

} // namespace

EFX_API int WINAPI K_EfxPaintTransition(HDC hdc, UINT backgroundStyle, COLORREF startColor,
                                        COLORREF endColor, UINT steps, const RECT *destRect,
                                        UINT effectCode, UINT grain, UINT delayMs,
                                        int waveAmplitude, int waveCycles, UINT passIndex,
                                        UINT passCount, BOOL useKeyColor, COLORREF keyColor,
                                        UINT bandWidth, COLORREF bandColor, DWORD dwRop) {
    if (passCount == 0)
        passCount = 1;
    if (!isDeviceContext(hdc) || !destRect)
        return EFX_ERR_BAD_ARGUMENT;
    // Bottom-up and right-to-left rectangles are empty here.
    if (IsRectEmpty(destRect))
        return EFX_OK;

    const Box64 area = orderedBox(*destRect);
    Box64 visible;
    visiblePart(hdc, area, visible); // not a DC: the work DC cannot be made below
    // Nothing visible: a 0 x 0 transition still checks every argument.
    const int64_t offsetX = visible.empty() ? 0 : visible.left - area.left;
    const int64_t offsetY = visible.empty() ? 0 : visible.top - area.top;
    const int32_t destX = visible.empty() ? destRect->left : int32_t(visible.left);
    const int32_t destY = visible.empty() ? destRect->top : int32_t(visible.top);
    const int32_t width = int32_t(visible.width()), height = int32_t(visible.height());

    WorkSurface work;
    if (work.createCompatible(hdc, width, height) != EFX_OK)
        return EFX_ERR_RESOURCE;
    // The whole rectangle, placed so that its visible part lands at (0, 0).
    const Box64 fillArea{-offsetX, -offsetY, area.width() - offsetX, area.height() - offsetY};
    int32_t status;
    if (backgroundStyle < EFX_BACKGROUND_GRADIENT) {
        SetBrushOrgEx(work.dc(), hatchPhase(offsetX), hatchPhase(offsetY), nullptr);
        status =
            paintPattern(work.dc(), fillArea, patternOf(backgroundStyle), startColor, endColor);
    } else {
        status = checkGradientSteps(steps);
        if (status == EFX_OK)
            status =
                paintGradient(work.dc(), fillArea, backgroundStyle, startColor, endColor, steps);
    }
    if (status != EFX_OK)
        return status; // nothing painted on hdc; the work surface releases itself
    return K_EfxEffectBlt(hdc, destX, destY, width, height, work.dc(), 0, 0, effectCode, grain,
                          delayMs, waveAmplitude, waveCycles, passIndex, passCount, useKeyColor,
                          keyColor, bandWidth, bandColor, dwRop);
}
