// K_EfxDrawRotated3dText: three-dimensional text turned by an angle.
#include "../text/text3d.h"

using namespace efx;

EFX_API int WINAPI K_EfxDrawRotated3dText(HDC hdc, LPCWSTR text, const RECT *rect, int angle,
                                          DWORD style, int depthX, int depthY, COLORREF faceColor,
                                          COLORREF highlightColor, COLORREF shadowColor, HFONT font,
                                          HDC texture) {
    // A zero angle takes the unrotated export, which builds and checks its own request, so this
    // shortcut comes before any checking here.
    if (angle == 0)
        return K_EfxDraw3dText(hdc, text, rect, style, depthX, depthY, faceColor, highlightColor,
                               shadowColor, font, texture);
    const TextRequest q{hdc,       text,           rect,        style, depthX, depthY,
                        faceColor, highlightColor, shadowColor, font,  texture};
    TextStyle parsed;
    // As in the unrotated call, parsed passes through the check before the drawing uses it, and a
    // failing status is returned as it is.
    const int32_t status = checkTextRequest(q, parsed);
    if (status != EFX_OK)
        return status;
    return drawRotated3dText(q, parsed, angle);
}
