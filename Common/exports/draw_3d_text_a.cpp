// K_EfxDraw3dTextA: K_EfxDraw3dText with a narrow text, converted by the
// kernel library for the length of the call.
#include "../base/services.h"

EFX_API int WINAPI K_EfxDraw3dTextA(HDC hdc, LPCSTR text, const RECT *rect, DWORD style, int depthX,
                                    int depthY, COLORREF faceColor, COLORREF highlightColor,
                                    COLORREF shadowColor, HFONT font, HDC texture) {
    // A handle that is not a DC is refused before the text is converted.
    if (hdc && !efx::isDeviceContext(hdc))
        return EFX_ERR_BAD_ARGUMENT;
    K_A2W wide;
    if (wide.Convert(text) == 0)
        return EFX_ERR_RESOURCE;
    return K_EfxDraw3dText(hdc, wide.Value(), rect, style, depthX, depthY, faceColor,
                           highlightColor, shadowColor, font, texture);
}
