// Wipes 2000-2007: strips from one edge (with an optional edge band riding
// ahead of the edge) and diagonal staircases of cells from one corner.
#include "../engine/compositing.h"
#include "effects.h"
#include "paint.h"

namespace efx {
namespace {

// 2000-2003. For the forward wipes (2000, 2002) p is the painted extent and
// the band piece lies at [p, p + min(E - p, b)), read from the band's start;
// for the backward ones (2001, 2003) e is the unpainted extent and the piece
// lies at [e - m, e) with m = min(e, b), read from the band's last m lines.
int32_t straightWipe(EffectContext &c, int32_t variant) {
    const bool horizontal = variant == 0 || variant == 1;
    const bool forward = variant == 0 || variant == 2;
    const int32_t extent = horizontal ? c.Width : c.Height;
    const int32_t g = c.Grain;
    const int32_t b = c.BandWidth;
    const uint32_t total = stepsFor(extent, g);
    if (total == 0)
        return EFX_OK;

    if (b != 0) {
        const int32_t made =
            horizontal ? createEdgeBand(c, b, c.Height) : createEdgeBand(c, c.Width, b);
        if (made != EFX_OK)
            return made;
    }
    // Paints the strip [from, from + s) and the band piece [at, at + m) read
    // from band offset `bandAt`, along the wipe's axis.
    auto strip = [&](int32_t from, int32_t s) {
        if (horizontal)
            blitSame(c, from, 0, s, c.Height);
        else
            blitSame(c, 0, from, c.Width, s);
    };
    auto bandPiece = [&](int32_t at, int32_t m, int32_t bandAt) {
        if (m <= 0)
            return;
        if (horizontal)
            BitBlt(c.DestDC, addClamped(c.X, at), c.Y, m, c.Height, c.BandDC, bandAt, 0,
                   c.RasterOp);
        else
            BitBlt(c.DestDC, c.X, addClamped(c.Y, at), c.Width, m, c.BandDC, 0, bandAt, c.RasterOp);
    };

    int32_t p = 0, e = extent; // painted extent (forward), unpainted extent (backward)
    const int32_t r = runSteps(c, total, [&](uint64_t, Pacer &) {
        if (forward) {
            const int32_t s = minInt(g, extent - p);
            strip(p, s);
            p += s;
            if (b > 0)
                bandPiece(p, minInt(extent - p, b), 0);
        } else {
            const int32_t s = minInt(g, e);
            e -= s;
            strip(e, s);
            if (b > 0) {
                const int32_t m = minInt(e, b);
                bandPiece(e - m, m, b - m);
            }
        }
    });
    if (b != 0)
        releaseEdgeBand(c);
    return r;
}

// 2004-2007. Fronts d = 0, g, 2g, ... run while d < W + H; each paints one
// staircase of g x g cells starting at the top edge (or, once d passes the
// grid width Wg, at the grid's last column) and running down and left.
// The mirrored codes flip the cell's columns and/or rows.
int32_t diagonalWipe(EffectContext &c, int32_t variant) {
    const int64_t w = c.Width, h = c.Height, g = c.Grain;
    if (w <= 0 || h <= 0)
        return EFX_OK; // a front that never meets a cell: nothing to do
    const uint32_t total = stepsFor(w + h, g);
    const bool flipColumns = variant == 6 || variant == 7;
    const bool flipRows = variant == 5 || variant == 7;
    const int64_t gridWidth = ceilDiv64(w, g) * g;

    // Cells that cannot be seen are skipped (the window as the unmirrored
    // front sees it).
    const Visible window = mirroredWindow(visibleArea(c), flipColumns, w, flipRows, h);
    return runSteps(c, total, [&](uint64_t i, Pacer &) {
        const int64_t d = int64_t(i) * g;
        const int64_t col0 = d < gridWidth ? d : gridWidth - g;
        const int64_t row0 = d < gridWidth ? 0 : d - (gridWidth - g);
        const CellRange cells = staircaseCells(col0, row0, g, window);
        int64_t col = col0 - cells.first * g, row = row0 + cells.first * g;
        for (int64_t k = cells.first; k < cells.end && col > -g && row < h; ++k) {
            const int64_t x0 = col > 0 ? col : 0;
            const int64_t x1 = col + g < w ? col + g : w;
            const int64_t ch = g < h - row ? g : h - row;
            const int64_t px = flipColumns ? w - x1 : x0;
            const int64_t py = flipRows ? h - row - ch : row;
            if (x1 > x0)
                blitSame(c, px, py, x1 - x0, ch);
            col -= g;
            row += ch;
        }
    });
}

} // namespace

int32_t effectWipe(const EffectCall &call) {
    return call.variant <= 3 ? straightWipe(call.context, call.variant)
                             : diagonalWipe(call.context, call.variant);
}

} // namespace efx
