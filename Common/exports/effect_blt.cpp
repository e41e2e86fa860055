// K_EfxEffectBlt: the one door to every transition.
#include "../engine/compositing.h"
#include "../engine/dispatch.h"

namespace efx {
namespace {

constexpr uint32_t kSinglePassFirst = EFX_SINGLE_PASS_FIRST;
constexpr uint32_t kSinglePassLast = EFX_SINGLE_PASS_LAST;

bool inRange(uint32_t code, uint32_t first, uint32_t last) {
    return code >= first && code <= last;
}

// The composite: the destination's current pixels with the source laid over
// them by the raster operation, or through the transparent colour.
int32_t buildComposite(WorkSurface &composite, HDC dest, int32_t x, int32_t y, int32_t w, int32_t h,
                       HDC src, int32_t sx, int32_t sy, bool useKey, COLORREF key, DWORD rop) {
    if (composite.createCompatible(dest, w, h) != EFX_OK)
        return EFX_ERR_RESOURCE;
    BitBlt(composite.dc(), 0, 0, w, h, dest, x, y, SRCCOPY);
    if (!useKey) {
        BitBlt(composite.dc(), 0, 0, w, h, src, sx, sy, rop);
        return EFX_OK;
    }
    int32_t r = transparentBlit(composite.dc(), 0, 0, w, h, src, sx, sy, key, rop);
    if (r != EFX_OK)
        composite.release();
    return r;
}

} // namespace
} // namespace efx

using namespace efx;

EFX_API int WINAPI K_EfxEffectBlt(HDC hdcDest, int nDestX, int nDestY, int nWidth, int nHeight,
                                  HDC hdcSrc, int nSrcX, int nSrcY, UINT effectCode, UINT grain,
                                  UINT delayMs, int waveAmplitude, int waveCycles, UINT passIndex,
                                  UINT passCount, BOOL useKeyColor, COLORREF keyColor,
                                  UINT bandWidth, COLORREF bandColor, DWORD dwRop) {
    // Checks and adjustments, in this order.
    if (passCount == 0)
        passCount = 1;
    if (inRange(effectCode, kSinglePassFirst, kSinglePassLast))
        passIndex = passCount = 1;
    if (inRange(effectCode, EFX_EFFECT_WAVE_FIRST, EFX_EFFECT_WAVE_FIRST + 2) &&
        (waveAmplitude < EFX_WAVE_AMPLITUDE_MIN || waveAmplitude > EFX_WAVE_AMPLITUDE_MAX))
        return EFX_ERR_BAD_ARGUMENT;
    if (effectCode == 0)
        effectCode = EFX_EFFECT_COPY;
    uint32_t p = passIndex - 1u; // unsigned: pass index 0 becomes 4294967295
    uint32_t m = passCount - 1u;
    if (p != 0 && inRange(effectCode, EFX_EFFECT_PUSH_FIRST, EFX_EFFECT_QUAD_PUSH_LAST))
        p = m = 0; // later push passes are painted as one plain pass
    if (p > m)
        return EFX_ERR_BAD_ARGUMENT;
    if (nWidth < 0 || nHeight < 0)
        return EFX_ERR_BAD_ARGUMENT;
    // A grain above 2147483647 is negative to the routines, whose stepping
    // would never end: rejected like a grain of 0.
    if (!hdcDest || grain == 0 || grain > uint32_t(INT32_MAX))
        return EFX_ERR_BAD_ARGUMENT;
    // A null source is let through (a routine that paints from it paints
    // nothing); any other handle must be a live DC, as the destination must.
    if (!isDeviceContext(hdcDest) || (hdcSrc && !isDeviceContext(hdcSrc)))
        return EFX_ERR_BAD_ARGUMENT;

    WorkSurface composite;
    const bool useKey = useKeyColor != 0;
    if (useKey || dwRop != SRCCOPY) {
        int32_t r = buildComposite(composite, hdcDest, nDestX, nDestY, nWidth, nHeight, hdcSrc,
                                   nSrcX, nSrcY, useKey, keyColor, dwRop);
        if (r != EFX_OK)
            return r;
    }

    EffectContext c{};
    c.DestDC = hdcDest;
    c.X = nDestX;
    c.Y = nDestY;
    c.Width = nWidth;
    c.Height = nHeight;
    c.SourceDC = composite.dc() ? composite.dc() : hdcSrc;
    c.SourceX = composite.dc() ? 0 : nSrcX;
    c.SourceY = composite.dc() ? 0 : nSrcY;
    c.EffectCode = int32_t(effectCode);
    c.Grain = int32_t(grain);
    c.RasterOp = SRCCOPY;
    c.Delay = delayMs;
    c.BandWidth = int32_t(bandWidth);
    c.BandColor = bandColor;
    // NULLREGION and SIMPLEREGION/COMPLEXREGION alike give the box; ERROR
    // leaves pieces uncut.
    c.DestClipKnown = GetClipBox(hdcDest, &c.DestClip) != ERROR;

    WaveRecord w{};
    w.RecordSize = 56;
    w.DestDC = hdcDest;
    w.X = nDestX;
    w.Y = nDestY;
    w.Width = nWidth;
    w.Height = nHeight;
    w.EffectCode = int32_t(effectCode);
    w.Amplitude = waveAmplitude;
    w.Cycles = waveCycles;
    w.Wavelength = int32_t(grain);
    w.Speed = delayMs;
    w.RasterOp = dwRop;

    // The pass brush is selected for the routine's painting only and the
    // caller's brush put back before the brush is deleted.
    HBRUSH passBrush = nullptr;
    if (m != 0) {
        passBrush = makePassBrush(p, m);
        if (!passBrush)
            return EFX_ERR_RESOURCE; // the composite releases itself
        c.RasterOp = EFX_ROP_PASS_BRUSH;
    }
    int32_t status;
    {
        ScopedSelect selected(hdcDest, passBrush);
        status = dispatchEffect(c, w);
    }
    if (passBrush)
        DeleteTrackedObject(passBrush, EFX_AT);
    return status;
}
