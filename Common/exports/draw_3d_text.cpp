// K_EfxDraw3dText: three-dimensional text laid out in a rectangle.
#include "../text/text3d.h"

using namespace efx;

EFX_API int WINAPI K_EfxDraw3dText(HDC hdc, LPCWSTR text, const RECT *rect, DWORD style, int depthX,
                                   int depthY, COLORREF faceColor, COLORREF highlightColor,
                                   COLORREF shadowColor, HFONT font, HDC texture) {
    const TextRequest q{hdc,       text,           rect,        style, depthX, depthY,
                        faceColor, highlightColor, shadowColor, font,  texture};
    TextStyle parsed;
    // The check receives parsed before the drawing does, so it has to run first. A failing status
    // goes back to the caller unchanged, and draw3dText is not reached.
    const int32_t status = checkTextRequest(q, parsed);
    if (status != EFX_OK)
        return status;
    return draw3dText(q, parsed);
}
