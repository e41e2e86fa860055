// K_EfxPatternFillRect: a rectangle filled with a solid colour or a hatch.
#include "../fills/fills.h"

using namespace efx;

EFX_API int WINAPI K_EfxPatternFillRect(HDC hdc, const RECT *destRect, UINT style,
                                        COLORREF backgroundColor, COLORREF hatchColor) {
    if (!isDeviceContext(hdc) || !destRect)
        return EFX_ERR_BAD_ARGUMENT;
    return paintPattern(hdc, orderedBox(*destRect), style, backgroundColor, hatchColor);
}
