// Three-dimensional text laid out by DrawText: copies of the text in the
// highlight and shadow colours at small offsets (or an extrusion towards the
// depth) behind the face, the face last in its colour or filled from a
// texture through a mask of the text.
#include "../base/arith.h"
#include "text3d.h"

#include <climits>

namespace efx {

int32_t draw3dText(const TextRequest &q, const TextStyle &style) {
    const LookPlan plan = planLook(style.look, *q.rect, q.depthX, q.depthY);
    Box visible;
    if (plan.face.empty() || !visibleArea(q.dc, visible))
        return EFX_OK; // nothing that could be drawn would be seen
    const UINT format = style.drawFormat();

    TextDcState state(q.dc);
    state.selectFont(q.font);
    SetBkMode(q.dc, TRANSPARENT);

    // The face is as high as the measured text, at most as high as the
    // rectangle, and placed in it by the vertical alignment.
    Box face = plan.face;
    RECT measure = face.rect();
    DrawTextW(q.dc, q.text, -1, &measure, format | DT_CALCRECT);
    int64_t height = int64_t(measure.bottom) - measure.top;
    height = height < 0 ? 0 : height > face.height() ? face.height() : height;
    switch (style.vertical) {
    case TextAlign::Start:
        face.bottom = face.top + height;
        break;
    case TextAlign::Centre:
        face.top = (face.top + face.bottom - height) / 2;
        face.bottom = face.top + height;
        break;
    case TextAlign::End:
        face.top = face.bottom - height;
        break;
    }
    if (face.empty())
        return EFX_OK;

    // A textured face needs its mask, drawn before anything else so that a
    // failure leaves the destination untouched, and drawn in the font the
    // face is drawn in: the caller's font argument, or else the font the
    // caller has selected into the DC. The mask covers the rows of the face
    // that can be seen. Its columns start at the DC's column 0: DrawText
    // centres a line at (left + right - width) / 2, truncated towards zero,
    // so moving the rectangle sideways could move a line that is wider than
    // it by one pixel against the face. Only a visible part left of column
    // 0 moves the mask's origin there.
    TextMask mask;
    const Box seen = face.intersect(visible);
    const bool textured = q.texture && !seen.empty();
    const int64_t maskLeft = seen.left < 0 ? seen.left : 0;
    if (textured) {
        const Box inMask = face.moved(-maskLeft, -seen.top);
        const RECT layout = inMask.rect();
        // The moved layout rectangle keeps its edges in 32 bits except for a
        // face more than 2^31 pixels wide.
        if (layout.left != inMask.left || layout.top != inMask.top ||
            layout.right != inMask.right || layout.bottom != inMask.bottom ||
            seen.right - maskLeft > INT32_MAX)
            return EFX_ERR_RESOURCE;
        if (mask.create(q.dc, int32_t(seen.right - maskLeft), int32_t(seen.height()),
                        int32_t(seen.width()), int32_t(seen.height())) != EFX_OK)
            return EFX_ERR_RESOURCE;
        HDC m = mask.beginDrawing(static_cast<HFONT>(GetCurrentObject(q.dc, OBJ_FONT)),
                                  GetTextAlign(q.dc));
        RECT r = layout;
        DrawTextW(m, q.text, -1, &r, format);
        mask.endDrawing();
    }

    // Each copy is the whole text laid out in the face moved by its offset.
    auto paintCopy = [&](COLORREF colour, int64_t ox, int64_t oy) {
        SetTextColor(q.dc, colour);
        RECT r = face.moved(ox, oy).rect();
        DrawTextW(q.dc, q.text, -1, &r, format);
    };
    drawLookCopies(plan, q, face, visible, paintCopy);

    if (!q.texture) {
        paintCopy(q.face, 0, 0);
        return EFX_OK;
    }
    if (!textured)
        return EFX_OK;
    // The texture is read at the face's place relative to the rectangle.
    const int64_t tx = seen.left - q.rect->left, ty = seen.top - q.rect->top;
    return mask.fill(q.dc, int32_t(seen.left), int32_t(seen.top), int32_t(seen.width()),
                     int32_t(seen.height()), q.texture, addClamped(tx, 0), addClamped(ty, 0),
                     int32_t(seen.left - maskLeft), 0);
}

} // namespace efx
