// Checkerboard transitions 13000-13007: two sweeps over lines of grain
// thickness. The first paints every other cell of each line, offset by one
// cell from line to line; the second paints the rest, in the same direction
// (variants 0-3) or back towards where the first began (variants 4-7).
//
//   variant 0/4  rows from the top      variant 1/5  rows from the bottom
//   variant 2/6  columns from the left  variant 3/7  columns from the right
//
// Lines are laid from the anchor edge (the last, partial one at the far
// edge); cells within rows count from the left, within columns from the
// top. The return sweep goes back through the same lines, starting with the
// one that ended the first sweep. Each line is one step of each sweep, so the
// step total is 2 x lines, in 64 bits. Only cells the destination can show
// are painted, and runs of lines it cannot show are stepped over in bulk
// when there is no delay.
#include "cells.h"
#include "effects.h"

namespace efx {

int32_t effectCheckerboard(const EffectCall &call) {
    const EffectContext &c = call.context;
    if (c.Width <= 0 || c.Height <= 0)
        return EFX_OK;
    const int32_t v = call.variant % 4;
    const bool rows = v <= 1, fromFar = v == 1 || v == 3, back = call.variant >= 4;
    const int64_t g = c.Grain;
    const int64_t across = rows ? c.Height : c.Width, along = rows ? c.Width : c.Height;
    const Run lines = fromFar ? Run{across, 0, g} : Run{0, across, g};
    const Run cells{0, along, g};
    const Visible vis = visibleArea(c);
    const int64_t a0 = rows ? vis.y0 : vis.x0, a1 = rows ? vis.y1 : vis.x1;
    const int64_t b0 = rows ? vis.x0 : vis.y0, b1 = rows ? vis.x1 : vis.y1;
    uint64_t shownFirst = 0, shownLast = 0;
    cells.meeting(b0, b1, shownFirst, shownLast);

    WideProgress progress;
    int32_t r = progress.start(2 * lines.count());
    if (r != EFX_OK)
        return r;
    auto hidden = [&](uint64_t count) {
        r = progress.hiddenSteps(count, c.Delay);
        return r == EFX_OK;
    };
    for (int sweep = 0; sweep < 2; ++sweep) {
        const bool reversed = sweep == 1 && back;
        const bool done = eachCell(
            lines, a0, a1, reversed,
            [&](uint64_t i, int64_t lo, int64_t hi) {
                // Cells j with j mod 2 = i mod 2 in the first sweep, the
                // others in the second.
                const uint64_t parity = (i + uint64_t(sweep)) % 2;
                uint64_t j = shownFirst + ((shownFirst % 2) != parity ? 1 : 0);
                for (; j < shownLast; j += 2) {
                    int64_t cl, ch;
                    cells.cell(j, cl, ch);
                    if (rows)
                        blitSame(c, cl, lo, ch - cl, hi - lo);
                    else
                        blitSame(c, lo, cl, hi - lo, ch - cl);
                }
                r = progress.stepThenWait(c.Delay);
                return r == EFX_OK;
            },
            hidden);
        if (!done)
            return r;
    }
    return r;
}

} // namespace efx
