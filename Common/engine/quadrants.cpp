/*
 * Splits the context's rectangle into four quadrants, ordered top left, top right, bottom left,
 * bottom right, and pairs each with its digit.
 */
#include "context.h"

namespace efx {

void fillQuadrantRecord(const EffectContext &c, const int32_t digits[4], QuadrantRecord &q) {
    const int32_t w = c.Width, h = c.Height;
    const int32_t halfW = w / 2, halfH = h / 2;
    // The right and bottom parts take the odd pixel: width 5 splits into 2 and 3.
    const int32_t restW = w - halfW, restH = h - halfH;
    const int32_t left[4] = {0, halfW, 0, halfW};
    const int32_t top[4] = {0, 0, halfH, halfH};
    const int32_t width[4] = {halfW, restW, halfW, restW};
    const int32_t height[4] = {halfH, halfH, restH, restH};
    for (int i = 0; i < 4; ++i) {
        q.Left[i] = left[i];
        q.Top[i] = top[i];
        q.Width[i] = width[i];
        q.Height[i] = height[i];
        q.Digit[i] = digits[i];
    }
}

} // namespace efx
