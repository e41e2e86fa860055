// Three-band bevelled frames: an outer bevel, a flat middle band and an
// inner bevel of nested one-pixel outlines.
#pragma once

#include "../base/services.h"

#include <cstdint>

namespace efx {

struct FrameBands {
    uint32_t flags;
    int32_t middleWidth;
    COLORREF middleColor;
    int32_t innerWidth;
    COLORREF innerLight, innerDark;
    int32_t outerWidth;
    COLORREF outerLight, outerDark;
};

// EFX_OK when both bevel style fields hold a known style, else
// EFX_ERR_BAD_ARGUMENT.
int32_t checkFrameFlags(uint32_t flags);

// Draws the frame along the inside of `rect` (nothing when dc is null) and
// leaves in `inner` the rectangle inside it. EFX_OK; EFX_ERR_BAD_ARGUMENT
// (nothing drawn) when dc is neither null nor a device context;
// EFX_ERR_RESOURCE when a brush cannot be created (the outlines drawn so far
// stay).
int32_t drawFrame(HDC dc, const RECT &rect, const FrameBands &bands, RECT &inner);

} // namespace efx
