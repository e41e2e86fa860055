// K_EfxDrawRotated3dTextA: K_EfxDrawRotated3dText with a narrow text,
// converted by the kernel library for the length of the call.
#include "../base/services.h"

EFX_API int WINAPI K_EfxDrawRotated3dTextA(HDC hdc, LPCSTR text, const RECT *rect, int angle,
                                           DWORD style, int depthX, int depthY, COLORREF faceColor,
                                           COLORREF highlightColor, COLORREF shadowColor,
                                           HFONT font, HDC texture) {
    // A handle that is not a DC is refused before the text is converted.
    if (hdc && !efx::isDeviceContext(hdc))
        return EFX_ERR_BAD_ARGUMENT;
    K_A2W wide;
    if (wide.Convert(text) == 0)
        return EFX_ERR_RESOURCE;
    return K_EfxDrawRotated3dText(hdc, wide.Value(), rect, angle, style, depthX, depthY, faceColor,
                                  highlightColor, shadowColor, font, texture);
}
