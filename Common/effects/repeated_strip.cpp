// Repeated-strip reveals 10000-10003: the picture is fixed one strip of
// grain width per step from one edge, and at every step the part not yet
// final is filled with copies of the strip about to become final.
//
//   variant 0  from the bottom: the open part is the top e rows, pieces laid
//              from the top down, each showing the last rows of the open
//              part of the source;
//   variant 1  from the top: the open part is the bottom e rows, pieces laid
//              from the bottom up, each showing its first rows;
//   variant 2  from the right, variant 3 from the left: the same in columns.
//
// A step's first piece is the short one (e mod s), so the full pieces are
// aligned on the strip that becomes final. The delay is waited after every
// copy: a run makes about E^2 / (2 g^2) copies and as many delays, which is
// what the caller asks for with a small grain and a large delay. Without a
// delay only the pieces the destination can show are copied.
#include "cells.h"
#include "effects.h"

namespace efx {

int32_t effectRepeatedStrip(const EffectCall &call) {
    const EffectContext &c = call.context;
    if (c.Width <= 0 || c.Height <= 0)
        return EFX_OK;
    const bool rows = call.variant <= 1, fromStart = call.variant == 1 || call.variant == 3;
    const int64_t extent = rows ? c.Height : c.Width, g = c.Grain;
    const Visible vis = visibleArea(c);
    // The visible span in piece offsets o (counted from where the pieces
    // start: the top or left edge, or the bottom or right edge).
    const int64_t v0 = rows ? vis.y0 : vis.x0, v1 = rows ? vis.y1 : vis.x1;
    const int64_t a = fromStart ? extent - v1 : v0, b = fromStart ? extent - v0 : v1;
    const bool acrossShown =
        rows ? vis.x0 < c.Width && vis.x1 > 0 : vis.y0 < c.Height && vis.y1 > 0;

    WideProgress progress;
    int32_t r = progress.start(uint64_t(ceilDiv64(extent, g)));
    if (r != EFX_OK)
        return r;
    for (int64_t e = extent; e >= 1;) {
        const int64_t s = least64(e, g);
        const int64_t first = e % s != 0 ? e % s : s;
        // Piece k: [0, first) for k = 0, then [first + (k - 1) s, first + k s).
        const int64_t pieces = 1 + (e - first) / s;
        auto pieceAt = [&](int64_t o) { return o < first ? 0 : 1 + (o - first) / s; };
        int64_t shownFirst = pieces, shownLast = pieces;
        if (acrossShown && b > 0 && a < e) {
            shownFirst = pieceAt(most64(a, 0));
            shownLast = pieceAt(least64(b, e) - 1) + 1;
        }
        hiddenWaits(uint64_t(shownFirst), c.Delay);
        for (int64_t k = shownFirst; k < shownLast; ++k) {
            const int64_t o = k == 0 ? 0 : first + (k - 1) * s, p = k == 0 ? first : s;
            const int64_t at = fromStart ? extent - p - o : o;   // the piece's place
            const int64_t from = fromStart ? extent - e : e - p; // where it is read
            if (rows)
                blitPiece(c, 0, at, c.Width, p, 0, from);
            else
                blitPiece(c, at, 0, p, c.Height, from, 0);
            busyWait(c.Delay);
        }
        hiddenWaits(uint64_t(pieces - shownLast), c.Delay);
        r = progress.step();
        if (r != EFX_OK)
            return r;
        e -= s;
    }
    return r;
}

} // namespace efx
