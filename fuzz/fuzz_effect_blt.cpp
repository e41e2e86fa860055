// Drives K_EfxEffectBlt with arbitrary codes, sizes, offsets, grains, passes,
// key colours, bands and raster operations on small surfaces. Delays are
// clamped so that a run stays short; every call must return a status
// without crashing, hanging or leaking.
#include <efx/efx.h>
#include <efx/kernel.h>
#include <platform/dib_surface.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// Sizes and offsets: mostly small, sometimes at the limits. A size at the
// limits comes with a grain that keeps the number of steps small.
int32_t pickCoordinate(FuzzedDataProvider &in) {
    switch (in.ConsumeIntegralInRange<int>(0, 7)) {
    case 0:
        return in.ConsumeIntegral<int32_t>();
    case 1:
        return in.ConsumeBool() ? INT32_MAX : INT32_MIN;
    default:
        return in.ConsumeIntegralInRange<int32_t>(-8, 72);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider in(data, size);
    static const int kDepths[] = {1, 8, 24, 32};
    DibSurface dest(in.ConsumeIntegralInRange(1, 48), in.ConsumeIntegralInRange(1, 48),
                    kDepths[in.ConsumeIntegralInRange(0, 3)]);
    DibSurface src(in.ConsumeIntegralInRange(1, 48), in.ConsumeIntegralInRange(1, 48),
                   kDepths[in.ConsumeIntegralInRange(0, 3)]);

    const int32_t x = pickCoordinate(in), y = pickCoordinate(in);
    int32_t w = pickCoordinate(in), h = pickCoordinate(in);
    const int32_t sx = pickCoordinate(in), sy = pickCoordinate(in);
    const UINT code =
        in.ConsumeBool() ? in.ConsumeIntegral<UINT>() : in.ConsumeIntegralInRange<UINT>(0, 25000);
    UINT grain =
        in.ConsumeBool() ? in.ConsumeIntegral<UINT>() : in.ConsumeIntegralInRange<UINT>(0, 40);
    // Keep the step count of a run small: a huge extent gets a huge grain.
    const int64_t extent = int64_t(std::abs(int64_t(w))) + int64_t(std::abs(int64_t(h)));
    if (extent > 512 && grain != 0 && int64_t(grain) < extent / 64)
        grain = UINT(extent / 64 > INT32_MAX ? INT32_MAX : extent / 64);
    const UINT delay = in.ConsumeIntegralInRange<UINT>(0, 1);
    const int amplitude = in.ConsumeIntegral<int>();
    const int cycles = in.ConsumeIntegral<int>();
    const UINT passIndex = in.ConsumeIntegralInRange<UINT>(0, 5);
    const UINT passCount = in.ConsumeIntegralInRange<UINT>(0, 5);
    const BOOL useKey = in.ConsumeBool();
    const COLORREF key = in.ConsumeIntegral<COLORREF>();
    const UINT band =
        in.ConsumeBool() ? in.ConsumeIntegral<UINT>() : in.ConsumeIntegralInRange<UINT>(0, 12);
    const COLORREF bandColor = in.ConsumeIntegral<COLORREF>();
    DWORD rop = in.ConsumeBool() ? DWORD(SRCCOPY) : in.ConsumeIntegral<DWORD>();
    // The composite, the transparent blit's masks and the edge band are
    // images of the rectangle's (or the band's) size, painted whole. A
    // caller may ask for gigapixel ones; the fuzzer keeps them to a
    // megapixel, painted several times per step under the sanitizers, so
    // that one input stays well inside the time limit.
    constexpr int64_t kWorkPixels = int64_t(1) << 20;
    // The page peels compose every step in a work image of the whole
    // rectangle and repaint a corner box per step: kept to far fewer pixels.
    constexpr int64_t kPeelPixels = int64_t(1) << 16;
    if (code >= 19000 && code <= 20004 &&
        std::abs(int64_t(w)) * std::abs(int64_t(h)) > kPeelPixels) {
        if (std::abs(int64_t(w)) > kPeelPixels)
            w = int32_t(w < 0 ? -kPeelPixels : kPeelPixels);
        const int64_t rows = std::max<int64_t>(kPeelPixels / std::abs(int64_t(w)), 1);
        h = int32_t(h < 0 ? -rows : rows);
    }
    const int64_t area = std::abs(int64_t(w)) * std::abs(int64_t(h));
    BOOL keyed = useKey;
    if (area > kWorkPixels) {
        rop = SRCCOPY;
        keyed = FALSE;
    }
    UINT bandWidth = band;
    const int64_t span = std::abs(int64_t(w)) + std::abs(int64_t(h));
    if (span > 0 && int64_t(bandWidth) > kWorkPixels / span)
        bandWidth %= 64;

    K_EfxEffectBlt(dest.dc(), x, y, w, h, in.ConsumeBool() ? src.dc() : nullptr, sx, sy, code,
                   grain, delay, amplitude, cycles, passIndex, passCount, keyed, key, bandWidth,
                   bandColor, rop);
    if (KernelTrackedCount() != 0)
        std::abort(); // a tracked object outlived the call
    return 0;
}
