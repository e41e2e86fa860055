// Two-phase exchanges 21000-21003: the old and the new picture change places
// along one axis in two phases. In the first half the old picture is pushed
// towards one edge while a window of the new picture enters at the other; in
// the second half the new picture enters like a push and the rest of the
// old picture leaves. Each step is composed in a work image B from the
// capture A and the source, then shown whole. These transitions make no
// progress reports: they wait the delay after every step and cannot be
// stopped from outside.
#include "effects.h"
#include "paint.h"

namespace efx {
namespace {

// One piece of a step, along the motion: `len` pixels placed at `at` in B,
// read at `from` (of A, or of the new picture from the source point). The
// piece is cut to B's extent `e` and, for A, to A's, so no copy is handed a
// negative or out-of-range extent.
struct Piece {
    int64_t at, len, from;
};

void layPiece(const EffectContext &c, HDC b, HDC from, bool fromCapture, bool horizontal, int64_t e,
              Piece p) {
    int64_t at = p.at, src = p.from, len = p.len;
    auto cutFront = [&](int64_t by) {
        if (by > 0) {
            at += by;
            src += by;
            len -= by;
        }
    };
    cutFront(-at);
    if (fromCapture)
        cutFront(-src);
    if (at + len > e)
        len = e - at;
    if (fromCapture && src + len > e)
        len = e - src;
    if (len <= 0)
        return;
    const int64_t sx = fromCapture ? 0 : c.SourceX, sy = fromCapture ? 0 : c.SourceY;
    if (horizontal)
        BitBlt(b, int(at), 0, int(len), c.Height, from, addClamped(sx, src), int(sy), c.RasterOp);
    else
        BitBlt(b, 0, int(at), c.Width, int(len), from, int(sx), addClamped(sy, src), c.RasterOp);
}

} // namespace

int32_t effectExchange(const EffectCall &call) {
    EffectContext &c = call.context;
    if (c.Width <= 0 || c.Height <= 0)
        return EFX_OK;
    const int32_t v = call.variant;
    const bool horizontal = v < 2;        // 21000, 21001 along the width
    const bool towardsStart = v % 2 == 0; // to the left or upwards
    const int64_t e = horizontal ? c.Width : c.Height, g = c.Grain;
    const int64_t decrement = towardsStart ? 2 * g : g;

    WorkSurface capture, work;
    if (capture.createCompatible(c.DestDC, c.Width, c.Height) != EFX_OK ||
        work.createCompatible(c.DestDC, c.Width, c.Height) != EFX_OK)
        return EFX_ERR_RESOURCE; // both released by their destructors, nothing painted
    BitBlt(capture.dc(), 0, 0, c.Width, c.Height, c.DestDC, c.X, c.Y, SRCCOPY);

    int64_t q = e;
    for (int64_t p = 0; p < e; p += g) {
        const bool second = p > e / 2;
        Piece old, fresh;
        if (towardsStart) {
            old = second ? Piece{0, p, e - p} : Piece{0, e - p, p};
            fresh = second ? Piece{e - p, p, 0} : Piece{e - p, p, q};
        } else {
            old = second ? Piece{p, e - p, p - q} : Piece{p, e - p, 0};
            fresh = second ? Piece{0, p, e - p} : Piece{0, p, e - q};
        }
        layPiece(c, work.dc(), capture.dc(), true, horizontal, e, old);
        layPiece(c, work.dc(), c.SourceDC, false, horizontal, e, fresh);
        BitBlt(c.DestDC, c.X, c.Y, c.Width, c.Height, work.dc(), 0, 0, c.RasterOp);
        q -= decrement;
        busyWait(c.Delay);
    }
    BitBlt(c.DestDC, c.X, c.Y, c.Width, c.Height, c.SourceDC, c.SourceX, c.SourceY, c.RasterOp);
    return EFX_OK;
}

} // namespace efx
