// Single pixels: GetPixel and SetPixel, clipped like every drawing call.
#include "core.h"

#include <softgdi/api.h>

namespace sg {
namespace {

bool visiblePixel(const Dc &dc, int x, int y) {
    const Bitmap &bm = dc.surface();
    // Both callers rely on this test before they fetch or store at x, y: with width 10, x = 9
    // passes and x = 10 fails.
    if (x < 0 || y < 0 || x >= bm.width || y >= bm.height)
        return false;
    // Without a clip region the surface bounds alone decide.
    return !dc.st.clip || dc.st.clip->contains(x, y);
}

} // namespace
} // namespace sg

using namespace sg;

SG_API COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
    DcLock dc(hdc);
    if (!dc || !visiblePixel(*dc, x, y))
        return CLR_INVALID;
    const Bitmap &bm = dc->surface();
    uint32_t raw;
    bm.ops->fetch(bm, x, y, 1, &raw);
    return colorOfRaw(bm, raw);
}

SG_API COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color) {
    DcLock dc(hdc);
    if (!dc || !visiblePixel(*dc, x, y))
        return CLR_INVALID;
    Bitmap &bm = dc->surface();
    uint32_t raw = dcRawOfColor(*dc, color);
    bm.ops->store(bm, x, y, 1, &raw);
    notifyPainted(*dc);
    // Converted back from the raw value just stored, so the result can differ from the requested
    // color where the bitmap's format cannot hold it exactly.
    return colorOfRaw(bm, raw);
}
