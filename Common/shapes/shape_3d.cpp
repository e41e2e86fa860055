/*
 * Draws a shape with its shadow, bevels, border, fill and interior picture into a device context.
 * shape3dBoxes works out the nested boxes from the arguments, and draw3dShape needs those boxes
 * and hands them to a Composer. The Composer copies the destination into the work image M, builds
 * the picture P before anything is painted over that copy, makes its pens and brushes, and paints
 * from back to front: shadow, outer bevel, shape, picture, inner bevel. M goes back to the
 * destination in one final blit, so a failed earlier step leaves the destination unchanged.
 */
#include "shape_3d.h"

#include "../base/arith.h"
#include "../engine/compositing.h"

#include <cstdlib>

namespace efx {
namespace {

constexpr DWORD kBrushWhereBlack = 0x00B8074A;   // PSDPxax: P where S is 0, else D
// Used as a pair with kDestOrPattern: this one clears the pixels where the brush is set, the other
// then puts a colour into the cleared pixels.
constexpr DWORD kDestAndNotPattern = 0x000A0329; // DPna
constexpr DWORD kDestOrPattern = 0x00FA0089;     // DPo

bool isBoxShape(int32_t code) {
    return code == 1000 || code == 2000;
}

// The difference is taken in 64 bits, so edges far apart cannot wrap before the result is clamped.
int32_t widthOf(const RECT &r) {
    return addClamped(int64_t(r.right) - r.left, 0);
}
int32_t heightOf(const RECT &r) {
    return addClamped(int64_t(r.bottom) - r.top, 0);
}
// Negative amounts grow the box; dropShadowOfBox relies on this to widen G by the outer bevel.
RECT inset(const RECT &r, int64_t dx, int64_t dy) {
    return {addClamped(r.left, dx), addClamped(r.top, dy), addClamped(r.right, -dx),
            addClamped(r.bottom, -dy)};
}
RECT moved(const RECT &r, int64_t dx, int64_t dy) {
    return {addClamped(r.left, dx), addClamped(r.top, dy), addClamped(r.right, dx),
            addClamped(r.bottom, dy)};
}

// borderStyle indexes the table directly, so it must be 0 to 5. Style 0 is the null pen, for which
// GDI's Rectangle covers one pixel less at the right and bottom; shadowAndOuterBevel and
// innerBevel allow for that.
int penStyle(int32_t borderStyle) {
    static const int kStyles[] = {PS_NULL, PS_INSIDEFRAME, PS_DASH,
                                  PS_DOT,  PS_DASHDOT,     PS_DASHDOTDOT};
    return kStyles[borderStyle];
}

// Tracked GDI objects of one call, deleted when the call ends.
class Objects {
  public:
    Objects() = default;
    Objects(const Objects &) = delete;
    Objects &operator=(const Objects &) = delete;
    ~Objects() {
        for (int i = count_ - 1; i >= 0; --i)
            DeleteTrackedObject(objects_[i], EFX_AT);
    }
    // Takes ownership and hands the same handle back, so a caller can store and test it in one
    // step; null is passed through and not recorded. There are 16 slots, of which
    // makePensAndBrushes fills at most six.
    template <class H> H keep(H object) {
        if (object)
            objects_[count_++] = object;
        return object;
    }

  private:
    HGDIOBJ objects_[16] = {};
    int count_ = 0;
};

// A monochrome work image.
int32_t createMono(WorkSurface &s, HDC like, int32_t w, int32_t h) {
    return s.create(like, [&] { return CreateTrackedBitmap(w, h, 1, 1, nullptr, EFX_AT); });
}

// Everything one call composes with.
struct Composer {
    const Shape3dArgs &a;
    const Shape3dBoxes &b;
    // Both are b.width by b.height with their origin at the top-left of a.rect, so one box
    // coordinate names the same pixel in M and in P.
    WorkSurface M, P;
    // Owned by `objects`. blackPen, whitePen and maskBrush stay null unless makePensAndBrushes
    // finds a layer that needs them.
    HPEN borderPen = nullptr, blackPen = nullptr, whitePen = nullptr, nullPen = nullptr;
    HBRUSH fillBrush = nullptr, maskBrush = nullptr;
    bool hasPicture = false;
    Objects objects;

    // The silhouette of the shape drawn in `box` of a w x h monochrome image:
    // black where the shape is, white elsewhere.
    int32_t silhouette(WorkSurface &s, int32_t w, int32_t h, const RECT &box) {
        // blackPen must exist by now. The brush is black whatever the fill style, so a hollow or
        // hatched shape still gives a solid silhouette, and the pen has the border's style and
        // width so that the outline matches the real shape.
        if (createMono(s, M.dc(), w, h) != EFX_OK)
            return EFX_ERR_RESOURCE;
        PatBlt(s.dc(), 0, 0, w, h, WHITENESS);
        ScopedSelect brush(s.dc(), GetStockObject(BLACK_BRUSH));
        ScopedSelect pen(s.dc(), blackPen);
        SetPolyFillMode(s.dc(), WINDING);
        return drawShape(s.dc(), a.code, box, a.shapeData, RGB(0, 0, 0), a.borderStyle,
                         a.borderWidth);
    }

    // Paints `colour` into M at (x, y) where the w x h silhouette is black.
    // The monochrome source takes M's text and background colours, so they
    // are black and white for the blit whatever the layers set before.
    int32_t paintThrough(const WorkSurface &s, int32_t x, int32_t y, int32_t w, int32_t h,
                         COLORREF colour) {
        HBRUSH brush = CreateTrackedSolidBrush(colour, EFX_AT);
        if (!brush)
            return EFX_ERR_RESOURCE;
        {
            ScopedSelect selected(M.dc(), brush);
            COLORREF text = SetTextColor(M.dc(), RGB(0, 0, 0));
            COLORREF back = SetBkColor(M.dc(), RGB(255, 255, 255));
            BitBlt(M.dc(), x, y, w, h, s.dc(), 0, 0, kBrushWhereBlack);
            // The old colours must come back: innerBevel draws with fillBrush after its blits, and
            // the gaps of a hatch take M's background colour.
            SetTextColor(M.dc(), text);
            SetBkColor(M.dc(), back);
        }
        DeleteTrackedObject(brush, EFX_AT);
        return EFX_OK;
    }

    // The four mitred pieces where the two bevel colours meet, straddling the
    // right edge at the top and the bottom edge at the left of `box`.
    int32_t cornerPieces(const RECT &box, int32_t w, COLORREF c1, COLORREF c2) {
        // With r = 100, t = 10 and w = 4 the first top piece is (100,10) (108,10) (104,14)
        // (100,14) and the second is (108,10) (108,18) (104,18) (104,14). They meet on the
        // diagonal from (108,10) to (104,14), which is the mitre.
        const int32_t l = box.left, t = box.top, r = box.right, bt = box.bottom;
        const POINT first[2][4] = {
            {{r, t}, {r + 2 * w, t}, {r + w, t + w}, {r, t + w}},
            {{l, bt}, {l, bt + 2 * w}, {l + w, bt + w}, {l + w, bt}},
        };
        const POINT second[2][4] = {
            {{r + 2 * w, t}, {r + 2 * w, t + 2 * w}, {r + w, t + 2 * w}, {r + w, t + w}},
            {{l, bt + 2 * w}, {l + 2 * w, bt + 2 * w}, {l + 2 * w, bt + w}, {l + w, bt + w}},
        };
        HBRUSH b1 = CreateTrackedSolidBrush(c1, EFX_AT);
        // b2 is tried only when b1 exists, so testing b2 alone below tells whether both were made.
        HBRUSH b2 = b1 ? CreateTrackedSolidBrush(c2, EFX_AT) : nullptr;
        if (b2) {
            ScopedSelect pen(M.dc(), nullPen);
            SetPolyFillMode(M.dc(), WINDING);
            ScopedSelect brush(M.dc(), b1);
            for (const auto &piece : first)
                Polygon(M.dc(), piece, 4);
            // A plain select is enough, because the scoped select of b1 puts the earlier brush
            // back at the end of the block. Both brushes are then out of M before they are
            // deleted.
            SelectObject(M.dc(), b2);
            for (const auto &piece : second)
                Polygon(M.dc(), piece, 4);
        }
        if (b2)
            DeleteTrackedObject(b2, EFX_AT);
        if (b1)
            DeleteTrackedObject(b1, EFX_AT);
        return b2 ? EFX_OK : EFX_ERR_RESOURCE;
    }

    // The box the square and the rectangle are drawn in inside `box`: the
    // box itself, or the centred square of its shorter side.
    RECT centredShapeBox(const RECT &box) const {
        if (a.code == 2000)
            return box;
        // Meant for the two box shapes only. A square in (0, 0, 100, 60) has s = 60, l = 20 and t
        // = 0, giving (20, 0, 80, 60).
        const int32_t s = minInt(widthOf(box), heightOf(box));
        const int64_t l = (int64_t(box.left) + box.right - s) / 2;
        const int64_t t = (int64_t(box.top) + box.bottom - s) / 2;
        return {addClamped(l, 0), addClamped(t, 0), addClamped(l, s), addClamped(t, s)};
    }

    // Tiles the picture rectangle over P from E's top-left corner with `rop`,
    // clipped to P.
    void tile(DWORD rop) {
        const RECT &pr = a.pictureRect;
        // Both sizes must be above zero, since they are the steps of the loops.
        const int64_t pw = int64_t(pr.right) - pr.left, ph = int64_t(pr.bottom) - pr.top;
        const int64_t W = b.width, H = b.height;
        for (int64_t y = b.E.top; y < H && y < b.E.bottom; y += ph) {
            // E may reach past P, so the loops stop at whichever ends first. With E from 10 to
            // 110, P 100 wide and a picture 40 wide, tiles start at 10, 50 and 90; the last is cut
            // to 20 and GDI clips what lies beyond P.
            for (int64_t x = b.E.left; x < W && x < b.E.right; x += pw) {
                const int64_t w = x + pw > b.E.right ? b.E.right - x : pw;
                const int64_t h = y + ph > b.E.bottom ? b.E.bottom - y : ph;
                BitBlt(P.dc(), int(x), int(y), int(w), int(h), a.pictureDC, pr.left, pr.top, rop);
            }
        }
    }

    // The interior picture P.
    int32_t makePicture() {
        const int32_t W = int32_t(b.width), H = int32_t(b.height);
        if (P.createCompatible(a.dc, W, H) != EFX_OK)
            return EFX_ERR_RESOURCE;
        // M still holds the plain capture here, so P keeps the background as it was before shadow
        // and bevels. Laying P into the shape later brings that background back over whatever
        // those layers painted inside it. Style 3 skips the copy because its tiles are opaque.
        if (a.interiorStyle != 3)
            BitBlt(P.dc(), 0, 0, W, H, M.dc(), 0, 0, SRCCOPY);
        if (a.interiorStyle == 3) {
            tile(SRCCOPY);
        } else if (a.interiorStyle == 2 || a.interiorStyle == 4) {
            // The half-tone brush: the first of two dither passes.
            HBRUSH halftone = makePassBrush(0, 1);
            if (!halftone)
                return EFX_ERR_RESOURCE;
            {
                ScopedSelect brush(P.dc(), halftone);
                if (a.interiorStyle == 2) {
                    // Black where the pattern is set, then the background
                    // colour there: the colour at half density over what was
                    // behind.
                    PatBlt(P.dc(), 0, 0, W, H, kDestAndNotPattern);
                    // The first pass left these pixels black, so OR gives exactly the background
                    // colour there. Elsewhere the pattern supplies the black text colour, and OR
                    // with black changes nothing.
                    COLORREF back = SetBkColor(P.dc(), a.background);
                    PatBlt(P.dc(), 0, 0, W, H, kDestOrPattern);
                    SetBkColor(P.dc(), back);
                } else {
                    tile(EFX_ROP_PASS_BRUSH);
                }
            }
            // Deleted after the block, when the brush is no longer selected in P; GDI does not
            // delete a brush that is selected.
            DeleteTrackedObject(halftone, EFX_AT);
        }
        return EFX_OK;
    }

    // Needs M, whose DC resolves the nearest colour, and a final value of hasPicture. What was
    // made before a failure is still deleted by `objects`.
    int32_t makePensAndBrushes() {
        const bool shadow = a.shadowX != 0 || a.shadowY != 0;
        const int style = penStyle(a.borderStyle);
        borderPen = objects.keep(CreateTrackedPen(style, a.borderWidth, a.borderColor, EFX_AT));
        if (!borderPen)
            return EFX_ERR_RESOURCE;
        // The same conditions under which run calls the layers that use silhouette; a new caller
        // of silhouette has to be covered here too.
        if (shadow || b.outer != 0 || b.inner != 0) {
            blackPen = objects.keep(CreateTrackedPen(style, a.borderWidth, RGB(0, 0, 0), EFX_AT));
            if (!blackPen)
                return EFX_ERR_RESOURCE;
        }
        if (hasPicture) {
            whitePen =
                objects.keep(CreateTrackedPen(style, a.borderWidth, RGB(255, 255, 255), EFX_AT));
            if (!whitePen)
                return EFX_ERR_RESOURCE;
        }
        nullPen = objects.keep(CreateTrackedPen(PS_NULL, 0, 0, EFX_AT));
        if (!nullPen)
            return EFX_ERR_RESOURCE;

        if (a.fillStyle == 0) {
            fillBrush = CreateTrackedSolidBrush(a.fillColor, EFX_AT);
        } else if (a.fillStyle == 1) {
            // Hollow leaves the inside as it is in M, either to stay or to be filled by
            // applyPicture. Otherwise the open fill is painted solid in a colour the device can
            // show without dithering.
            if (a.interiorStyle == 1 || hasPicture) {
                LOGBRUSH hollow{BS_HOLLOW, 0, 0};
                fillBrush = CreateTrackedBrushIndirect(&hollow, EFX_AT);
            } else {
                fillBrush = CreateTrackedSolidBrush(GetNearestColor(M.dc(), a.background), EFX_AT);
            }
        } else {
            // Styles from 2 up map to GDI hatches from 0 up, so fillStyle 2 is HS_HORIZONTAL and 7
            // is HS_DIAGCROSS.
            fillBrush = CreateTrackedHatchBrush(a.fillStyle - 2, a.fillColor, EFX_AT);
        }
        if (!objects.keep(fillBrush))
            return EFX_ERR_RESOURCE;
        // White in the mask protects M and black lets the picture in. A solid fill therefore hides
        // the picture, an open fill shows it throughout, and a hatch shows it between its lines.
        if (hasPicture) {
            if (a.fillStyle == 0)
                maskBrush = CreateTrackedSolidBrush(RGB(255, 255, 255), EFX_AT);
            else if (a.fillStyle == 1)
                maskBrush = CreateTrackedSolidBrush(RGB(0, 0, 0), EFX_AT);
            else
                maskBrush = CreateTrackedHatchBrush(a.fillStyle - 2, RGB(255, 255, 255), EFX_AT);
            if (!objects.keep(maskBrush))
                return EFX_ERR_RESOURCE;
        }
        return EFX_OK;
    }

    // The interior picture laid into `box` of M: through a mask of the shape
    // drawn in `box` with the mask brush and the white pen, so the picture
    // shows where the fill leaves the shape open (its black pixels).
    int32_t applyPicture(const RECT &box) {
        const int32_t w = widthOf(box), h = heightOf(box);
        if (w == 0 || h == 0)
            return EFX_OK;
        WorkSurface K;
        if (createMono(K, M.dc(), w, h) != EFX_OK)
            return EFX_ERR_RESOURCE;
        // White outside the shape keeps the picture off the surroundings. The brush origin below
        // has to be set before the brush is selected to take effect. For box.left = 13 it is 3, so
        // column 0 of K has hatch phase 5, the same as column 13 of M.
        PatBlt(K.dc(), 0, 0, w, h, WHITENESS);
        // Hatches line up with those drawn in M.
        SetBrushOrgEx(K.dc(), (8 - (box.left & 7)) & 7, (8 - (box.top & 7)) & 7, nullptr);
        int32_t r;
        {
            ScopedSelect brush(K.dc(), maskBrush);
            ScopedSelect pen(K.dc(), whitePen);
            // Opaque mode with a black background turns the gaps between hatch lines, and between
            // the dashes of a broken border, into picture pixels.
            SetBkMode(K.dc(), OPAQUE);
            SetBkColor(K.dc(), RGB(0, 0, 0));
            SetPolyFillMode(K.dc(), WINDING);
            r = drawShape(K.dc(), a.code, RECT{0, 0, w, h}, a.shapeData, RGB(255, 255, 255),
                          a.borderStyle, a.borderWidth);
        }
        if (r != EFX_OK)
            return r;
        // P is read at the same box position as it is written in M, while the mask K starts at its
        // own origin.
        return maskedTextureFill(M.dc(), box.left, box.top, w, h, P.dc(), box.left, box.top, K.dc(),
                                 0, 0, SRCCOPY);
    }

    int32_t dropShadowOfBox() {
        // G is grown by the outer bevel so the shadow belongs to the bevelled outline. For a width
        // of 100, shadowX 5 and outer 3, G spans 3 to 92, this box 0 to 95, and the shadow 5 to
        // 100, ending at the rectangle's edge.
        const RECT box = inset(b.G, -b.outer, -b.outer);
        const int32_t w = widthOf(box), h = heightOf(box);
        if (w == 0 || h == 0)
            return EFX_OK;
        WorkSurface s;
        int32_t r = silhouette(s, w, h, RECT{0, 0, w, h});
        if (r != EFX_OK)
            return r;
        return paintThrough(s, addClamped(box.left, a.shadowX), addClamped(box.top, a.shadowY), w,
                            h, a.shadowColor);
    }

    int32_t shadowAndOuterBevel(bool shadow) {
        const RECT &G = b.G;
        const int32_t w = widthOf(G), h = heightOf(G), o = b.outer;
        if (w == 0 || h == 0)
            return EFX_OK;
        WorkSurface s;
        // F is shifted into the image's own coordinates, where G's corner is the origin. For
        // shapes without an inner bevel F is smaller than G by half the border, which leaves room
        // for the outer half of the stroke.
        int32_t r = silhouette(s, w, h, moved(b.F, -int64_t(G.left), -int64_t(G.top)));
        // Box shapes already have their shadow from dropShadowOfBox. Here b.shadowX includes the
        // outer width: with G from 3 to 92, shadowX 5 and outer 3 the offset is 8, and the shadow
        // spans 11 to 100.
        if (r == EFX_OK && shadow && !isBoxShape(a.code))
            r = paintThrough(s, addClamped(G.left, b.shadowX), addClamped(G.top, b.shadowY), w, h,
                             a.shadowColor);
        if (r != EFX_OK || o == 0)
            return r;
        const COLORREF c1 = a.outerStyle == 1 ? a.outerColor2 : a.outerColor1;
        const COLORREF c2 = a.outerStyle == 1 ? a.outerColor1 : a.outerColor2;
        // One copy goes up and left, the other down and right; the shape drawn later covers the
        // middle and leaves the two rims. G lies at least `outer` inside the rectangle, so the
        // subtraction stays at zero or above.
        r = paintThrough(s, G.left - o, G.top - o, w, h, c1);
        if (r == EFX_OK)
            r = paintThrough(s, G.left + o, G.top + o, w, h, c2);
        if (r != EFX_OK || !isBoxShape(a.code))
            return r;
        // The two copies leave a square of side 2 * o empty at the top right and bottom left. With
        // G's right at 92, top at 3 and o = 3, the top one spans x 89 to 95 and y 0 to 6, which is
        // where the moved box puts the pieces.
        RECT corner = moved(centredShapeBox(G), -o, -o);
        int32_t pieceWidth = o;
        // Without a border the silhouette ends a pixel earlier at the right and bottom, so the
        // pieces start closer in and are one unit wider to meet it.
        if (a.borderStyle == 0) {
            corner.top -= 1;
            corner.right -= 2;
            corner.bottom -= 2;
            pieceWidth = o + 1;
        }
        return cornerPieces(corner, pieceWidth, c1, c2);
    }

    int32_t innerBevel() {
        const RECT &I = b.I;
        const int32_t iw = b.inner, bw = a.borderWidth;
        const int32_t w = widthOf(I), h = heightOf(I);
        const COLORREF c1 = a.innerStyle == 1 ? a.innerColor2 : a.innerColor1;
        const COLORREF c2 = a.innerStyle == 1 ? a.innerColor1 : a.innerColor2;
        if (w > 0 && h > 0) {
            WorkSurface s;
            int32_t r = silhouette(s, w, h, RECT{bw, bw, w - bw, h - bw});
            if (r == EFX_OK)
                r = paintThrough(s, I.left - iw, I.top - iw, w, h, c1);
            if (r == EFX_OK)
                r = paintThrough(s, I.left + iw, I.top + iw, w, h, c2);
            if (r != EFX_OK)
                return r;
        }
        // For F and G from 0 to 100, inner 4 and border 2, the corner box ends at x = 90, so the
        // top right pieces span 90 to 98, the gap between the two copies.
        if (isBoxShape(a.code)) {
            // Inner bevels come with a border (style not 0), so the pieces
            // are drawn once, inner width wide.
            const RECT corner =
                inset(moved(centredShapeBox(b.G), -iw, -iw), int64_t(iw) + bw, int64_t(iw) + bw);
            int32_t r = cornerPieces(corner, iw, c1, c2);
            if (r != EFX_OK)
                return r;
        }
        // The fill again over the middle, without a border, then the picture.
        RECT middle = inset(I, bw, bw);
        // The null pen makes Rectangle stop one pixel short at the right and bottom; the extra
        // pixel makes up for it.
        middle.right += 1;
        middle.bottom += 1;
        int32_t r;
        {
            ScopedSelect brush(M.dc(), fillBrush);
            ScopedSelect pen(M.dc(), nullPen);
            r = drawShape(M.dc(), a.code, middle, a.shapeData, a.borderColor, 0, 0);
        }
        // The white pen in the mask covers a ring one border wide inside I, so the picture stays
        // within the middle just filled and off the bevel.
        if (r == EFX_OK && hasPicture)
            r = applyPicture(I);
        return r;
    }

    int32_t run() {
        const int32_t W = int32_t(b.width), H = int32_t(b.height);
        // Set-up: the capture M with the destination's palette.
        if (M.createCompatible(a.dc, W, H) != EFX_OK)
            return EFX_ERR_RESOURCE;
        // The destination's palette, read without selecting anything into
        // the caller's DC.
        HPALETTE current = nullptr;
        currentPalette(a.dc, current);
        HPALETTE previousPalette = current ? SelectPalette(M.dc(), current, FALSE) : nullptr;
        // A local of run, so M gets its former palette back on every return while M, a member,
        // still exists.
        struct PaletteBack {
            HDC dc;
            HPALETTE palette;
            ~PaletteBack() {
                if (palette)
                    SelectPalette(dc, palette, FALSE);
            }
        } paletteBack{M.dc(), previousPalette};
        BitBlt(M.dc(), 0, 0, W, H, a.dc, a.rect.left, a.rect.top, SRCCOPY);

        hasPicture = a.interiorStyle == 0 || a.interiorStyle == 2 || a.interiorStyle == 3 ||
                     a.interiorStyle == 4;
        // Must come before the first layer, because makePicture copies M as the background.
        if (hasPicture && makePicture() != EFX_OK)
            return EFX_ERR_RESOURCE;
        if (makePensAndBrushes() != EFX_OK)
            return EFX_ERR_RESOURCE;

        const bool shadow = a.shadowX != 0 || a.shadowY != 0;
        int32_t r = EFX_OK;
        if (shadow && isBoxShape(a.code))
            r = dropShadowOfBox();
        if (r == EFX_OK && (shadow || b.outer != 0))
            r = shadowAndOuterBevel(shadow);
        if (r != EFX_OK)
            return r;

        // The shape itself.
        SetPolyFillMode(M.dc(), WINDING);
        // Opaque fills hatch gaps with the background colour set below; transparent leaves them
        // for applyPicture.
        if (a.interiorStyle == 1)
            SetBkMode(M.dc(), OPAQUE);
        else if (hasPicture)
            SetBkMode(M.dc(), TRANSPARENT);
        SetBkColor(M.dc(), a.background);
        {
            ScopedSelect brush(M.dc(), fillBrush);
            ScopedSelect pen(M.dc(), borderPen);
            r = drawShape(M.dc(), a.code, b.F, a.shapeData, a.borderColor, a.borderStyle,
                          a.borderWidth);
        }
        if (r == EFX_OK && hasPicture)
            r = applyPicture(b.F);
        // Comes after the shape because the bevel is painted over its fill.
        if (r == EFX_OK && b.inner != 0)
            r = innerBevel();
        if (r != EFX_OK)
            return r;

        BitBlt(a.dc, a.rect.left, a.rect.top, W, H, M.dc(), 0, 0, SRCCOPY);
        return EFX_OK;
    }
};

} // namespace

bool shape3dBoxes(const Shape3dArgs &a, Shape3dBoxes *out) {
    const int64_t W0 = int64_t(a.rect.right) - a.rect.left;
    const int64_t H0 = std::llabs(int64_t(a.rect.bottom) - a.rect.top);
    const int64_t outer = a.outerStyle == 0 ? 0 : a.outerWidth;
    const int64_t inner =
        shapeTakesInnerBevel(a.code) && a.borderStyle != 0 && a.innerStyle != 0 ? a.innerWidth : 0;
    const int64_t border = a.borderWidth;
    if (W0 < 0 || outer < 0 || inner < 0 || border < 0 || W0 > INT32_MAX || H0 > INT32_MAX)
        return false;
    int64_t l = 0, t = 0, r = W0, bt = H0;
    int64_t sx = a.shadowX, sy = a.shadowY;
    // A shadow to the left or top pushes the near edge in, one to the right or bottom pulls the
    // far edge in. The offset also grows by the outer width: shadowX -5 with outer 3 gives l = 8
    // and sx = -8.
    if (sx < 0) {
        l -= sx;
        sx -= outer;
    } else if (sx > 0) {
        r -= sx;
        sx += outer;
    }
    if (sy < 0) {
        t -= sy;
        sy -= outer;
    } else if (sy > 0) {
        bt -= sy;
        sy += outer;
    }
    l += outer;
    t += outer;
    r -= outer;
    bt -= outer;
    // Tested before the narrowing casts, so stored edges lie between 0 and the rectangle's size. A
    // width of 10 with outer 6 gives l = 6 and r = 4 and is refused.
    if (r < l || bt < t)
        return false;
    out->G = {LONG(l), LONG(t), LONG(r), LONG(bt)};
    // A polygon's stroke is centred on its edge, so half of it falls outside; a border of 5 insets
    // F by 2. The shapes that take an inner bevel keep F equal to G.
    if (!shapeTakesInnerBevel(a.code)) {
        const int64_t half = int64_t(uint32_t(a.borderWidth) >> 1);
        l += half;
        t += half;
        r -= half;
        bt -= half;
        if (r < l || bt < t)
            return false;
    }
    out->F = {LONG(l), LONG(t), LONG(r), LONG(bt)};
    l += inner;
    t += inner;
    r -= inner;
    bt -= inner;
    // The inner bevel's silhouette is drawn in I inset by the border width.
    if (r < l || bt < t || (inner != 0 && (r - l < 2 * border || bt - t < 2 * border)))
        return false;
    out->I = {LONG(l), LONG(t), LONG(r), LONG(bt)};
    // Every step above stays inside the rectangle, so the offsets fit.
    out->width = W0;
    out->height = H0;
    out->outer = int32_t(outer);
    out->inner = int32_t(inner);
    out->shadowX = int32_t(sx);
    out->shadowY = int32_t(sy);
    // The picture starts inside the border and bevels. With shadowX -5, outer 3, border 2 and
    // inner 4, E begins at x = 14; a shadow to the right adds nothing. E keeps the full
    // rectangle's size, and tile cuts it to P.
    const int64_t shift = outer + border + inner;
    const int64_t ex = (a.shadowX < 0 ? -int64_t(a.shadowX) : 0) + shift;
    const int64_t ey = (a.shadowY < 0 ? -int64_t(a.shadowY) : 0) + shift;
    out->E = {addClamped(ex, 0), addClamped(ey, 0), addClamped(ex, W0), addClamped(ey, H0)};
    return true;
}

// `boxes` must come from a successful shape3dBoxes call with the same arguments, since the drawing
// steps rely on its limits without checking them again.
int32_t draw3dShape(const Shape3dArgs &a, const Shape3dBoxes &boxes) {
    if (boxes.width == 0 || boxes.height == 0)
        return EFX_OK; // nothing to compose in an empty rectangle
    // The values follow the order of Composer's fields, so a new field needs its place here. The
    // arguments are held by reference and must outlive run.
    Composer composer{a,       boxes,   {},      {},      nullptr, nullptr,
                      nullptr, nullptr, nullptr, nullptr, false,   {}};
    return composer.run();
}

} // namespace efx
