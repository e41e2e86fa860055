// Page peels 19000-19275 and mirrored page peels 20000-20004: a fold line at
// 45 degrees, u + v = t in the corner-local coordinates of a piece, moves
// from a corner across the piece one grain per step. On the corner's side of
// it the new picture shows (the corner box); beyond it lies the peeled part
// folded over, a flap that is blank with a grey shading towards the fold
// (page peels) or shows the old picture reflected across the fold line
// (mirrored peels).
//
// Every step is composed in a work image holding the old picture and then
// shown, so the destination never shows a half-drawn step. When the raster
// operation ignores the destination (and the source cannot change under the
// shown steps), a step after a piece's first repaints and shows only the
// pixels that can differ from the piece's last step; the destination gets
// the same pixels as from a whole step. The classes make no progress report
// and cannot be stopped; each shown step is followed by the delay.
//
// Steps run t = 0, g, 2g, ... below the step limit; when the last of them
// falls short of a piece's full distance w + h (g does not divide it, or the
// odd pixel of a right or bottom piece), a last step at each piece's full
// distance follows, so every run ends as the new picture. No piece is ever
// stepped beyond its full distance, so its flap stays within it.
#include "page_peel.h"

#include "../engine/step_surfaces.h"
#include "cells.h"
#include "effects.h"
#include "paint.h"

#include <cstring>
#include <vector>

namespace efx {

PeelPieces peelPieces(int32_t variant, int64_t W, int64_t H) {
    PeelPieces p;
    const int64_t hw = W / 2, hh = H / 2;
    if (variant < 4) {
        p.add(0, 0, W, H, variant);
        p.limit = W + H + 1;
    } else if (variant < 20) {
        const int32_t n = variant - 4;
        p.add(0, 0, hw, H, n / 4);
        p.add(hw, 0, W - hw, H, n % 4);
        p.limit = hw + H + 1;
    } else {
        const int32_t n = variant - 20;
        p.add(0, 0, hw, hh, kDigitCorner[(n >> 6) & 3]);
        p.add(hw, 0, W - hw, hh, kDigitCorner[(n >> 4) & 3]);
        p.add(0, hh, hw, H - hh, kDigitCorner[(n >> 2) & 3]);
        p.add(hw, hh, W - hw, H - hh, kDigitCorner[n & 3]);
        p.limit = hw + hh + 1;
    }
    return p;
}

namespace {

// The flap's grey shading: entry 0 on the fold line, lighter away from it.
constexpr BYTE kShading[44] = {51,  72,  87,  100, 112, 122, 131, 139, 146, 153, 160,
                               166, 172, 177, 183, 187, 192, 196, 201, 204, 208, 212,
                               215, 218, 221, 227, 229, 232, 234, 236, 238, 240, 242,
                               244, 245, 247, 248, 249, 250, 251, 252, 253, 254, 255};

constexpr int kShades = int(sizeof kShading);

// The shading as pixels of plain rows, in its order and reversed (for pieces
// whose u runs right to left): 32-bit pixels (blue, green, red, 0) and
// 24-bit ones, so that a row's greys are one copy.
struct ShadingRuns {
    BYTE wide[2][kShades * 4], narrow[2][kShades * 3];
};
constexpr ShadingRuns makeShadingRuns() {
    ShadingRuns r{};
    for (int i = 0; i < kShades; ++i)
        for (int order = 0; order < 2; ++order) {
            const BYTE g = kShading[order ? kShades - 1 - i : i];
            for (int c = 0; c < 3; ++c)
                r.wide[order][i * 4 + c] = r.narrow[order][i * 3 + c] = g;
            r.wide[order][i * 4 + 3] = 0;
        }
    return r;
}
constexpr ShadingRuns kShadingRuns = makeShadingRuns();

// The blank flap, in the work image clipped to the flap region: white, with
// the diagonals u + v = t + i in the shading's greys. A brush or pen that
// cannot be made fails the step.
// Failure of the white brush, before anything of the flap is painted.
constexpr int32_t EFX_ERR_NO_WHITE = -1000;

// Deletes a plain (untracked) region at the end of a scope.
class ScopedRegion {
  public:
    explicit ScopedRegion(HRGN region) : region_(region) {}
    ~ScopedRegion() {
        if (region_)
            DeleteObject(region_);
    }
    ScopedRegion(const ScopedRegion &) = delete;
    ScopedRegion &operator=(const ScopedRegion &) = delete;
    HRGN get() const { return region_; }

  private:
    HRGN region_;
};

// The blank flap written straight into the work image's rows: what FillRgn
// of the flap in white paints (the flap within the DC's clip, which lies in
// the flap: the clip's own pixels), then the grey diagonals. LineTo from
// (t + i, 0) to (-1, t + i + 1) paints the pixels u + v = t + i with
// u, v >= 0 (its end point left out) that lie in the clip, in its pen's
// colour, exact in plain 24- and 32-bit rows. On one row those of all 44
// diagonals are 44 neighbouring pixels, which the lines would reach one at
// a time, 44 visits to the row; here each row of each clip rectangle is
// written once, white and greys together. False, with nothing painted,
// when the clip cannot be read.
bool paintFlapDirect(HDC work, const WorkBits &bits, const PeelPiece &p, int64_t t) {
    ScopedRegion clip(CreateRectRgn(0, 0, 0, 0));
    if (!clip.get() || GetClipRgn(work, clip.get()) != 1)
        return false;
    const DWORD size = GetRegionData(clip.get(), 0, nullptr);
    if (size < sizeof(RGNDATAHEADER))
        return false;
    std::vector<BYTE> buffer;
    try {
        buffer.resize(size);
    } catch (...) {
        return false;
    }
    auto *data = reinterpret_cast<RGNDATA *>(buffer.data());
    if (GetRegionData(clip.get(), size, data) != size ||
        sizeof(RGNDATAHEADER) + uint64_t(data->rdh.nCount) * sizeof(RECT) > size)
        return false;
    const RECT *rects = reinterpret_cast<const RECT *>(data->Buffer);
    const int64_t pixelBytes = bits.pixelBytes;
    flushGdi(); // what was drawn before lands first
    auto white = [&](BYTE *row, int64_t from, int64_t to) {
        if (pixelBytes == 3) {
            if (to > from)
                std::memset(row + from * 3, 0xFF, size_t(to - from) * 3);
            return;
        }
        const uint32_t value = 0xFFFFFF;
        for (int64_t x = from; x < to; ++x)
            std::memcpy(row + x * 4, &value, 4);
    };
    for (DWORD k = 0; k < data->rdh.nCount; ++k) {
        const int64_t left = most64(rects[k].left, 0), right = least64(rects[k].right, bits.width);
        const int64_t top = most64(rects[k].top, 0), bottom = least64(rects[k].bottom, bits.height);
        for (int64_t y = top; y < bottom && left < right; ++y) {
            BYTE *const row = bits.top + ptrdiff_t(y) * bits.stride;
            const int64_t v = p.flipV() ? p.y + p.h - 1 - y : y - p.y;
            // This row's diagonals t + i, 0 <= i < 44, hold u = t + i - v
            // for u >= 0: the pixels [x0, x1) of the rectangle's row.
            const int64_t uLow = most64(t - v, 0), uHigh = t + 43 - v;
            int64_t x0 = right, x1 = right;
            if (v >= 0 && uHigh >= uLow) {
                const int64_t xa = p.flipU() ? p.x + p.w - 1 - uHigh : p.x + uLow;
                const int64_t xb = p.flipU() ? p.x + p.w - 1 - uLow : p.x + uHigh;
                x0 = most64(xa, left), x1 = least64(xb + 1, right);
            }
            if (x0 >= x1) {
                white(row, left, right);
                continue;
            }
            white(row, left, x0);
            white(row, x1, right);
            // The shading entry of x0, then one on (or back, mirrored) per
            // pixel: one run of the shading's pixels in the row's order.
            const int64_t u0 = p.flipU() ? p.x + p.w - 1 - x0 : x0 - p.x;
            const int64_t grey = u0 + v - t, first = p.flipU() ? kShades - 1 - grey : grey;
            const BYTE *run =
                (pixelBytes == 4 ? kShadingRuns.wide[p.flipU()] : kShadingRuns.narrow[p.flipU()]) +
                first * pixelBytes;
            std::memcpy(row + ptrdiff_t(x0) * pixelBytes, run, size_t((x1 - x0) * pixelBytes));
        }
    }
    return true;
}

int32_t paintBlankFlap(HDC work, HRGN flap, const PeelPiece &p, int64_t t, const WorkBits *bits) {
    if (bits && paintFlapDirect(work, *bits, p, t))
        return EFX_OK;
    HBRUSH white = CreateTrackedSolidBrush(RGB(255, 255, 255), EFX_AT);
    if (!white)
        return EFX_ERR_NO_WHITE;
    FillRgn(work, flap, white);
    DeleteTrackedObject(white, EFX_AT);
    for (int i = 0; i < 44; ++i) {
        HPEN pen =
            CreateTrackedPen(PS_SOLID, 1, RGB(kShading[i], kShading[i], kShading[i]), EFX_AT);
        if (!pen)
            return EFX_ERR_RESOURCE;
        HGDIOBJ previous = SelectObject(work, pen);
        // Pixels u + v = t + i from u = t + i down to u = 0 (LineTo leaves
        // its end point, the pixel one beyond, unpainted).
        const POINT from = p.pixel(t + i, 0), to = p.pixel(-1, t + i + 1);
        MoveToEx(work, from.x, from.y, nullptr);
        LineTo(work, to.x, to.y);
        SelectObject(work, previous);
        DeleteTrackedObject(pen, EFX_AT);
    }
    return EFX_OK;
}

// The mirrored flap: the flap picture (the old picture reflected across a
// diagonal, H wide and W high) placed so that each flap pixel shows the old
// pixel whose centre mirrors its own across the fold line.
void paintMirroredFlap(HDC work, HDC picture, const PeelPiece &p, int64_t t) {
    const int64_t W = p.w, H = p.h;
    const int64_t left = p.flipU() ? W - t : t - H;
    const int64_t top = p.flipV() ? H - t : t - W;
    BitBlt(work, clamp32(left), clamp32(top), clamp32(H), clamp32(W), picture, 0, 0, SRCCOPY);
}

} // namespace

bool ignoresDestination(DWORD rop) {
    const unsigned r = (rop >> 16) & 0xFF;
    return (((r >> 1) ^ r) & 0x55) == 0;
}

namespace {

// The rectangle of work pixels with corner-local pixels u0 <= u < u1 and
// v0 <= v < v1.
RECT localRect(const PeelPiece &p, int64_t u0, int64_t v0, int64_t u1, int64_t v1) {
    const POINT a = p.grid(u0, v0), b = p.grid(u1, v1);
    return RECT{a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.x < b.x ? b.x : a.x,
                a.y < b.y ? b.y : a.y};
}

// Makes `dirty` the pixels of the piece that a step from distance `before`
// to t can change: the corner box's growth, and inside the previous box the
// band of pixels with before - 1 <= u + v <= t + 43 (before the previous
// fold's neighbour diagonal the new picture stays; beyond the last grey
// diagonal a blank flap stays white), up to the far corner for a mirrored
// flap, which moves as a whole. The band lies between the grid diagonals
// u + v = a and u + v = b of changeBand and holds the pixels with
// a - 1 <= u + v <= b - 1: two pixels' margin beyond those that matter, so
// the centre rule's choice on its edges does not count. False when a region
// cannot be made (the step then repaints its whole corner box).
struct Band {
    int64_t a, b;
};
Band changeBand(const PeelPiece &p, int64_t before, int64_t t, bool mirrored) {
    return Band{before - 2, (mirrored ? p.w + p.h : t + 43) + 3};
}

// Clips a convex polygon of corner-local grid points to the grid rectangle
// [u0, u1] x [v0, v1], one side at a time. The band's edges run along the
// axes or at 45 degrees, so every new vertex is a grid point, and a pixel
// centre (at half-integers) never lies on a side of the rectangle: the
// clipped polygon fills exactly the pixels of the whole one inside it.
int clipToBox(const int64_t (*in)[2], int n, int64_t u0, int64_t v0, int64_t u1, int64_t v1,
              int64_t (*out)[2]) {
    int64_t a[8][2], b[8][2];
    for (int i = 0; i < n; ++i)
        a[i][0] = in[i][0], a[i][1] = in[i][1];
    const int64_t limit[4] = {u0, v0, u1, v1};
    for (int side = 0; side < 4 && n > 0; ++side) {
        const int axis = side % 2;
        const bool low = side < 2;
        const int64_t c = limit[side];
        auto inside = [&](const int64_t *q) { return low ? q[axis] >= c : q[axis] <= c; };
        int m = 0;
        for (int i = 0; i < n && m < 8; ++i) {
            const int64_t *p = a[i], *q = a[(i + 1) % n];
            const bool pin = inside(p), qin = inside(q);
            if (pin)
                b[m][0] = p[0], b[m][1] = p[1], ++m;
            if (pin != qin && m < 8) {
                // The crossing of the side's line. Every edge runs along an
                // axis or at 45 degrees, so its slope is 0 or +-1 exactly
                // (taken first: the product cannot overflow).
                const int64_t slope = (q[1 - axis] - p[1 - axis]) / (q[axis] - p[axis]);
                b[m][axis] = c;
                b[m][1 - axis] = p[1 - axis] + (c - p[axis]) * slope;
                ++m;
            }
        }
        n = m;
        for (int i = 0; i < n; ++i)
            a[i][0] = b[i][0], a[i][1] = b[i][1];
    }
    for (int i = 0; i < n; ++i)
        out[i][0] = a[i][0], out[i][1] = a[i][1];
    return n;
}

// `bounds` is the work image's extent: pixels beyond it cannot be painted,
// and a piece of a huge rectangle may reach far past it, so the band is
// built only where it can meet the image.
bool stepChanges(HRGN dirty, HRGN scratch, const PeelPiece &p, int64_t before, int64_t t,
                 bool mirrored, const RECT &bounds) {
    const int64_t bw = t < p.w ? t : p.w, bh = t < p.h ? t : p.h;
    const int64_t pw = before < p.w ? before : p.w, ph = before < p.h ? before : p.h;
    const auto [a, b] = changeBand(p, before, t, mirrored);
    int64_t local[4][2];
    int n = 0;
    auto add = [&](int64_t u, int64_t v) { local[n][0] = u, local[n][1] = v, ++n; };
    if (a > 0) {
        add(a, 0);
        add(b, 0);
        add(0, b);
        add(0, a);
    } else {
        add(0, 0);
        add(b, 0);
        add(0, b);
    }
    // The image's extent in corner-local grid coordinates, within the box.
    const int64_t ua = p.flipU() ? p.x + p.w - bounds.right : bounds.left - p.x;
    const int64_t va = p.flipV() ? p.y + p.h - bounds.bottom : bounds.top - p.y;
    const int64_t u0 = ua > 0 ? ua : 0, v0 = va > 0 ? va : 0;
    const int64_t ub = ua + (int64_t(bounds.right) - bounds.left);
    const int64_t vb = va + (int64_t(bounds.bottom) - bounds.top);
    const int64_t u1 = ub < bw ? ub : bw, v1 = vb < bh ? vb : bh;
    int64_t clipped[8][2];
    const int m = u1 > u0 && v1 > v0 ? clipToBox(local, n, u0, v0, u1, v1, clipped) : 0;
    POINT band[8];
    for (int i = 0; i < m; ++i)
        band[i] = p.grid(clipped[i][0], clipped[i][1]);
    n = m;
    // An empty band is an empty region (a polygon of fewer than three
    // points fills nothing).
    HRGN shape = n >= 3 ? CreatePolygonRgn(band, n, WINDING) : CreateRectRgn(0, 0, 0, 0);
    if (!shape)
        return false;
    const RECT growU = localRect(p, pw, 0, bw, bh), growV = localRect(p, 0, ph, pw, bh);
    const RECT box = localRect(p, 0, 0, bw, bh);
    // The band is clipped to the box, and the growths lie in it unless the
    // box shrank (steps only grow it), so the box need not cut the union.
    const bool inBox = pw <= bw && ph <= bh;
    // The two growths are united first, so the band of many rows takes part
    // in one union only.
    const bool ok = SetRectRgn(dirty, growV.left, growV.top, growV.right, growV.bottom) &&
                    SetRectRgn(scratch, growU.left, growU.top, growU.right, growU.bottom) &&
                    CombineRgn(scratch, scratch, dirty, RGN_OR) != ERROR &&
                    CombineRgn(dirty, shape, scratch, RGN_OR) != ERROR &&
                    (inBox || (SetRectRgn(scratch, box.left, box.top, box.right, box.bottom) &&
                               CombineRgn(dirty, dirty, scratch, RGN_AND) != ERROR));
    DeleteObject(shape);
    return ok;
}

} // namespace

int32_t peelPieceStep(const EffectContext &c, HDC work, const PeelPiece &p, int64_t t,
                      HDC flapPicture) {
    return peelPieceStepFrom(c, work, p, t, nullptr, flapPicture);
}

void showPieceChanges(const EffectContext &c, HDC work, const PeelPiece &p, int64_t before,
                      int64_t t, bool mirrored) {
    const int64_t bw = t < p.w ? t : p.w, bh = t < p.h ? t : p.h;
    const int64_t pw = before < p.w ? before : p.w, ph = before < p.h ? before : p.h;
    auto show = [&](const RECT &r) {
        if (r.right > r.left && r.bottom > r.top)
            BitBlt(c.DestDC, addClamped(c.X, r.left), addClamped(c.Y, r.top), r.right - r.left,
                   r.bottom - r.top, work, r.left, r.top, c.RasterOp);
    };
    show(localRect(p, pw, 0, bw, bh));
    show(localRect(p, 0, ph, pw, bh));
    // The band inside the previous box, in slabs of rows: each slab's
    // rectangle holds its rows' part of the band.
    constexpr int64_t kSlab = 64;
    const auto [a, b] = changeBand(p, before, t, mirrored);
    for (int64_t v0 = 0; v0 < ph; v0 += kSlab) {
        const int64_t v1 = v0 + kSlab < ph ? v0 + kSlab : ph;
        const int64_t u0 = a - v1 > 0 ? a - v1 : 0, u1 = b - v0 < pw ? b - v0 : pw;
        if (u0 < u1)
            show(localRect(p, u0, v0, u1, v1));
    }
}

int32_t peelPieceStepFrom(const EffectContext &c, HDC work, const PeelPiece &p, int64_t t,
                          PeelChange *change, HDC flapPicture, const WorkBits *bits) {
    SelectClipRgn(work, nullptr);
    RECT bounds{};
    GetClipBox(work, &bounds); // the work image's extent
    const int64_t bw = t < p.w ? t : p.w, bh = t < p.h ? t : p.h;
    const int64_t bx = p.flipU() ? p.w - bw : 0, by = p.flipV() ? p.h - bh : 0;
    auto copyBox = [&] {
        if (bw > 0 && bh > 0)
            BitBlt(work, clamp32(p.x + bx), clamp32(p.y + by), clamp32(bw), clamp32(bh), c.SourceDC,
                   addClamped(c.SourceX, p.sx + bx), addClamped(c.SourceY, p.sy + by), c.RasterOp);
    };
    // With the pixels the step can change as the clip, everything below
    // paints only those; every other pixel already holds what it would get.
    const bool limited = change &&
                         stepChanges(change->dirty, change->scratch, p, change->before, t,
                                     flapPicture != nullptr, bounds) &&
                         SelectClipRgn(work, change->dirty) != ERROR;
    if (change)
        change->limited = limited;
    // Where a step stops early, the corner box is whole, as an unlimited
    // step leaves it.
    auto wholeBox = [&] {
        if (!limited)
            return;
        SelectClipRgn(work, nullptr);
        copyBox();
    };
    copyBox();
    // The fold meets the piece's edges at Eu and Ev; with A they bound the
    // peeled part mirrored across the fold, as far as it lies in the piece.
    const POINT flap[3] = {p.grid(bw, t - bw), p.grid(t - bh, bh), p.grid(bw, bh)};
    HRGN region = CreateTrackedPolygonRegion(flap, 3, WINDING, EFX_AT);
    if (!region) {
        wholeBox();
        SelectClipRgn(work, nullptr);
        return EFX_ERR_RESOURCE;
    }
    if (limited)
        ExtSelectClipRgn(work, region, RGN_AND);
    else
        SelectClipRgn(work, region);
    int32_t r = EFX_OK;
    if (flapPicture) {
        paintMirroredFlap(work, flapPicture, p, t);
    } else {
        r = paintBlankFlap(work, region, p, t, bits);
        // A blank flap that fails before its white fill leaves the corner
        // box as copied; one failing later has filled the flap (and beyond
        // the changed pixels it was white already).
        if (r == EFX_ERR_NO_WHITE)
            wholeBox();
        if (r != EFX_OK)
            r = EFX_ERR_RESOURCE;
    }
    SelectClipRgn(work, nullptr);
    DeleteTrackedObject(region, EFX_AT);
    return r;
}

namespace {

// Steps every piece at t = 0, g, 2g, ... below the limit, then at each
// piece's full distance if the last step fell short of one; each step shown
// and followed by the delay, and the work image shown once more at the end.
// A failed piece step still lets the other pieces of its step run, then ends
// the stepping with -1.
//
// When the raster operation ignores the destination and nothing but the
// transition paints the surfaces (probeStepSurfaces), a piece's pixels after
// a step depend only on the step's distance, so each step after the first
// repaints and shows only the pixels that can change since the piece's last
// step.
int32_t peelSteps(const EffectContext &c, HDC work, const PeelPieces &pieces, HDC flapPicture,
                  const WorkBits *bits = nullptr) {
    const int64_t g = c.Grain;
    int64_t full = 0;
    for (int i = 0; i < pieces.count; ++i)
        full = pieces.piece[i].full() > full ? pieces.piece[i].full() : full;
    int32_t status = EFX_OK;
    // The surfaces must allow cut steps as a plain copy would (memory DCs of
    // two bitmaps, painted 1:1), and the raster operation must not read the
    // pixels it replaces.
    EffectContext copy = c;
    copy.RasterOp = SRCCOPY;
    const bool stable = ignoresDestination(c.RasterOp) && probeStepSurfaces(copy).cut;
    ScopedRegion dirty(stable ? CreateRectRgn(0, 0, 0, 0) : nullptr);
    ScopedRegion scratch(stable ? CreateRectRgn(0, 0, 0, 0) : nullptr);
    int64_t before[4] = {-1, -1, -1, -1};
    auto show = [&] { BitBlt(c.DestDC, c.X, c.Y, c.Width, c.Height, work, 0, 0, c.RasterOp); };
    auto step = [&](int64_t t) {
        int64_t from[4] = {-1, -1, -1, -1};
        bool limited = true;
        for (int i = 0; i < pieces.count; ++i) {
            const PeelPiece &p = pieces.piece[i];
            const int64_t at = t < p.full() ? t : p.full();
            PeelChange change{dirty.get(), scratch.get(), before[i], false};
            const bool known = dirty.get() && scratch.get() && before[i] >= 0;
            if (peelPieceStepFrom(c, work, p, at, known ? &change : nullptr, flapPicture, bits) !=
                EFX_OK)
                status = EFX_ERR_RESOURCE;
            limited = limited && change.limited;
            from[i] = before[i];
            before[i] = at;
        }
        if (status != EFX_OK)
            return false;
        // Outside what the step painted, the destination already shows the
        // work image: only the painted pixels need showing.
        if (limited) {
            for (int i = 0; i < pieces.count; ++i)
                if (from[i] != before[i])
                    showPieceChanges(c, work, pieces.piece[i], from[i], before[i],
                                     flapPicture != nullptr);
        } else {
            show();
        }
        busyWait(c.Delay);
        return true;
    };
    int64_t last = 0;
    bool going = true;
    for (int64_t t = 0; going && t < pieces.limit; t += g) {
        last = t;
        going = step(t);
    }
    if (going && last < full)
        step(full);
    show();
    return status;
}

} // namespace

int32_t effectPagePeel(const EffectCall &call) {
    const EffectContext &c = call.context;
    if (c.Width <= 0 || c.Height <= 0)
        return EFX_OK;
    // A plain true-colour DIB destination gets a work image of its own
    // format as a DIB section, whose blank flaps are written straight into
    // its rows (paintFlapDirect).
    WorkSurface work;
    const int depth = plainDibDepth(c.DestDC);
    const BITMAPINFO info = topDownDibInfo(c.Width, c.Height, depth);
    void *bits = nullptr;
    const int made = depth ? work.create(c.DestDC,
                                         [&] {
                                             return CreateTrackedDIBSection(
                                                 c.DestDC, &info, DIB_RGB_COLORS, &bits, EFX_AT);
                                         })
                           : work.createCompatible(c.DestDC, c.Width, c.Height);
    if (made != EFX_OK)
        return EFX_ERR_RESOURCE;
    BitBlt(work.dc(), 0, 0, c.Width, c.Height, c.DestDC, c.X, c.Y, SRCCOPY);
    const ptrdiff_t rowBytes = ptrdiff_t((int64_t(c.Width) * depth + 31) / 32 * 4);
    const WorkBits rows{static_cast<BYTE *>(bits), rowBytes, c.Width, c.Height, depth / 8};
    return peelSteps(c, work.dc(), peelPieces(call.variant, c.Width, c.Height), nullptr,
                     bits ? &rows : nullptr);
}

namespace {

// The image record of the flap picture and its DCs, released in order.
struct FlapPicture {
    EfxImage record;
    HDC dc = nullptr;
    FlapPicture() { InitImageRecord(&record, EFX_IMAGE_RECORD_SIZE, 0, 0, 24); }
    ~FlapPicture() {
        if (dc)
            DeleteImageDC(dc);
        FreeImage(&record);
    }
    FlapPicture(const FlapPicture &) = delete;
    FlapPicture &operator=(const FlapPicture &) = delete;
};

// A plain memory DC and bitmap in the work image's format holding a copy
// of the flap picture, when the work image has direct colours; released at
// the end of the scope. Plain GDI objects, not tracked ones (WorkSurface):
// the copy only saves time, a failure to make it leaves the steps reading
// the flap picture itself, and the run's tracked creations stay the ones
// it always made.
class ConvertedFlap {
  public:
    ConvertedFlap(HDC work, HDC picture, int width, int height) {
        if (GetDeviceCaps(work, BITSPIXEL) <= 8)
            return;
        dc_ = CreateCompatibleDC(work);
        bitmap_ = dc_ ? CreateCompatibleBitmap(work, width, height) : nullptr;
        previous_ = bitmap_ ? SelectObject(dc_, bitmap_) : nullptr;
        if (!previous_ || !BitBlt(dc_, 0, 0, width, height, picture, 0, 0, SRCCOPY))
            release();
    }
    ~ConvertedFlap() { release(); }
    ConvertedFlap(const ConvertedFlap &) = delete;
    ConvertedFlap &operator=(const ConvertedFlap &) = delete;
    HDC dc() const { return dc_; }

  private:
    void release() {
        if (previous_)
            SelectObject(dc_, previous_);
        if (bitmap_)
            DeleteObject(bitmap_);
        if (dc_)
            DeleteDC(dc_);
        dc_ = nullptr, bitmap_ = nullptr, previous_ = nullptr;
    }
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

} // namespace

bool turnIntoFlap(EfxImage &record, int corner) {
    const int angle = corner == PeelTopLeft || corner == PeelBottomLeft ? 9000 : -9000;
    const bool turnFirst = corner == PeelTopLeft || corner == PeelTopRight;
    if (turnFirst)
        return RotateImage(&record, angle, 1, 0) == EFXK_OK && MirrorImage(&record) == EFXK_OK;
    return MirrorImage(&record) == EFXK_OK && RotateImage(&record, angle, 1, 0) == EFXK_OK;
}

// 20000-20003 peel the whole rectangle from the top-left, bottom-left,
// top-right and bottom-right corners; 20004 names no corner and paints the
// plain copy.
int32_t effectMirroredPeel(const EffectCall &call) {
    const EffectContext &c = call.context;
    if (c.Width <= 0 || c.Height <= 0)
        return EFX_OK;
    if (call.variant >= 4) {
        BitBlt(c.DestDC, c.X, c.Y, c.Width, c.Height, c.SourceDC, c.SourceX, c.SourceY, c.RasterOp);
        return EFX_OK;
    }
    const int corner = call.variant;
    WorkSurface work;
    FlapPicture flap; // released before the work image
    if (work.createCompatible(c.DestDC, c.Width, c.Height) != EFX_OK)
        return EFX_ERR_RESOURCE;
    BitBlt(work.dc(), 0, 0, c.Width, c.Height, c.DestDC, c.X, c.Y, SRCCOPY);

    const int made = CreateImage(&flap.record, EFX_IMAGE_RECORD_SIZE, EFX_IMAGE_MEMORY_CONVENTIONAL,
                                 c.Width, c.Height, 24, EFX_IMAGE_ORDER_BGR, EFX_IMAGE_TOP_DOWN);
    if (made != EFXK_OK)
        return made;
    HDC old = CreateImageDC(&flap.record);
    if (!old)
        return EFX_ERR_RESOURCE;
    BitBlt(old, 0, 0, c.Width, c.Height, c.DestDC, c.X, c.Y, SRCCOPY);
    if (DeleteImageDC(old) != EFXK_OK)
        return EFX_ERR_RESOURCE;
    // A turn, a flip or the picture's DC that fails would leave a flap of
    // the wrong shape or none: nothing is painted then.
    if (!turnIntoFlap(flap.record, corner))
        return EFX_ERR_RESOURCE;
    flap.dc = CreateImageDC(&flap.record);
    if (!flap.dc)
        return EFX_ERR_RESOURCE;

    PeelPieces pieces;
    pieces.add(0, 0, c.Width, c.Height, corner);
    pieces.limit = int64_t(c.Width) + c.Height + 1;
    // On a direct-colour work image, the flap picture converted once to its
    // format: every step then copies its pixels as they are, and they are
    // those the conversion at every step would give. Without it (or on an
    // indexed work image) the steps read the flap picture itself.
    // The record's pixels are let go first (its DC holds a copy of them and
    // skips the copy back to a freed record), the DC once the conversion is
    // made: at most the work image, the DC's copy and the conversion live.
    if (GetDeviceCaps(work.dc(), BITSPIXEL) > 8)
        FreeImage(&flap.record);
    ConvertedFlap converted(work.dc(), flap.dc, c.Height, c.Width);
    if (converted.dc()) {
        DeleteImageDC(flap.dc);
        flap.dc = nullptr;
    }
    return peelSteps(c, work.dc(), pieces, converted.dc() ? converted.dc() : flap.dc);
}

} // namespace efx
