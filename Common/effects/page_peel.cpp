// Page peels 19000-19275 and mirrored page peels 20000-20004: a fold line at
// 45 degrees, u + v = t in the corner-local coordinates of a piece, moves
// from a corner across the piece one grain per step. On the corner's side of
// it the new picture shows (the corner box); beyond it lies the peeled part
// folded over, a flap that is blank with a grey shading towards the fold
// (page peels) or shows the old picture reflected across the fold line
// (mirrored peels).
//
// Every step is composed in a work image holding the old picture and shown
// whole. The classes make no progress report and cannot be stopped; each
// shown step is followed by the delay.
//
// Steps run t = 0, g, 2g, ... below the step limit; when the last of them
// falls short of a piece's full distance w + h (g does not divide it, or the
// odd pixel of a right or bottom piece), a last step at each piece's full
// distance follows, so every run ends as the new picture. No piece is ever
// stepped beyond its full distance, so its flap stays within it.
#include "page_peel.h"

#include "effects.h"
#include "paint.h"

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

// The blank flap, in the work image clipped to the flap region: white, with
// the diagonals u + v = t + i in the shading's greys. A brush or pen that
// cannot be made fails the step.
int32_t paintBlankFlap(HDC work, HRGN flap, const PeelPiece &p, int64_t t) {
    HBRUSH white = CreateTrackedSolidBrush(RGB(255, 255, 255), EFX_AT);
    if (!white)
        return EFX_ERR_RESOURCE;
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

int32_t peelPieceStep(const EffectContext &c, HDC work, const PeelPiece &p, int64_t t,
                      HDC flapPicture) {
    SelectClipRgn(work, nullptr);
    const int64_t bw = t < p.w ? t : p.w, bh = t < p.h ? t : p.h;
    if (bw > 0 && bh > 0) {
        const int64_t bx = p.flipU() ? p.w - bw : 0, by = p.flipV() ? p.h - bh : 0;
        BitBlt(work, clamp32(p.x + bx), clamp32(p.y + by), clamp32(bw), clamp32(bh), c.SourceDC,
               addClamped(c.SourceX, p.sx + bx), addClamped(c.SourceY, p.sy + by), c.RasterOp);
    }
    // The fold meets the piece's edges at Eu and Ev; with A they bound the
    // peeled part mirrored across the fold, as far as it lies in the piece.
    const POINT flap[3] = {p.grid(bw, t - bw), p.grid(t - bh, bh), p.grid(bw, bh)};
    HRGN region = CreateTrackedPolygonRegion(flap, 3, WINDING, EFX_AT);
    if (!region)
        return EFX_ERR_RESOURCE;
    SelectClipRgn(work, region);
    int32_t r = EFX_OK;
    if (flapPicture)
        paintMirroredFlap(work, flapPicture, p, t);
    else
        r = paintBlankFlap(work, region, p, t);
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
int32_t peelSteps(const EffectContext &c, HDC work, const PeelPieces &pieces, HDC flapPicture) {
    const int64_t g = c.Grain;
    int64_t full = 0;
    for (int i = 0; i < pieces.count; ++i)
        full = pieces.piece[i].full() > full ? pieces.piece[i].full() : full;
    int32_t status = EFX_OK;
    auto show = [&] { BitBlt(c.DestDC, c.X, c.Y, c.Width, c.Height, work, 0, 0, c.RasterOp); };
    auto step = [&](int64_t t) {
        for (int i = 0; i < pieces.count; ++i) {
            const PeelPiece &p = pieces.piece[i];
            if (peelPieceStep(c, work, p, t < p.full() ? t : p.full(), flapPicture) != EFX_OK)
                status = EFX_ERR_RESOURCE;
        }
        if (status != EFX_OK)
            return false;
        show();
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
    WorkSurface work;
    if (work.createCompatible(c.DestDC, c.Width, c.Height) != EFX_OK)
        return EFX_ERR_RESOURCE;
    BitBlt(work.dc(), 0, 0, c.Width, c.Height, c.DestDC, c.X, c.Y, SRCCOPY);
    return peelSteps(c, work.dc(), peelPieces(call.variant, c.Width, c.Height), nullptr);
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
    return peelSteps(c, work.dc(), pieces, flap.dc);
}

} // namespace efx
