// K_EfxGradientFillRect: a rectangle filled with flat bands of a gradient.
#include "../fills/fills.h"

using namespace efx;

EFX_API int WINAPI K_EfxGradientFillRect(HDC hdc, const RECT *destRect, UINT style,
                                         COLORREF startColor, COLORREF endColor, UINT steps) {
    if (!hdc || !destRect || checkGradientSteps(steps) != EFX_OK)
        return EFX_ERR_BAD_ARGUMENT;
    return paintGradient(hdc, orderedBox(*destRect), style, startColor, endColor, steps);
}
