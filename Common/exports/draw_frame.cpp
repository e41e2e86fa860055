// K_EfxDrawFrame: a three-band bevelled frame, and the rectangle inside it.
#include "../frames/frames.h"

using namespace efx;

EFX_API int WINAPI K_EfxDrawFrame(HDC hdc, RECT *rect, UINT flags, int middleWidth,
                                  COLORREF middleColor, int innerWidth, COLORREF innerLight,
                                  COLORREF innerDark, int outerWidth, COLORREF outerLight,
                                  COLORREF outerDark) {
    if (!rect || checkFrameFlags(flags) != EFX_OK)
        return EFX_ERR_BAD_ARGUMENT;
    const FrameBands bands{flags,     middleWidth, middleColor, innerWidth, innerLight,
                           innerDark, outerWidth,  outerLight,  outerDark};
    // The inner rectangle is collected apart from the caller's, because rect is also the input of
    // the drawing.
    RECT inner{};
    const int32_t status = drawFrame(hdc, *rect, bands, inner);
    // The caller's rectangle is overwritten only on success and when the flag asks for it;
    // otherwise it keeps its values.
    if (status == EFX_OK && (flags & FRAME_ADJUST_RECT))
        *rect = inner;
    return status;
}
