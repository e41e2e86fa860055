// Three-dimensional text: the parts that straight and rotated text share.
// The style word, the twelve looks (face rectangle adjustment and the copies
// drawn behind the face), the extrusion walk, and the text mask of a
// textured face.
#pragma once

#include "../engine/compositing.h"

#include <cstdint>

namespace efx {

// One request, as the exports receive it.
struct TextRequest {
    HDC dc;
    const WCHAR *text;
    const RECT *rect;
    uint32_t style;
    int32_t depthX, depthY;
    COLORREF face, highlight, shadow;
    HFONT font;
    HDC texture;
};

enum class TextAlign { Start, Centre, End };

struct TextStyle {
    int look;
    TextAlign horizontal, vertical;
    bool wordWrap;
    // The DrawText format of every drawing of straight text.
    UINT drawFormat() const;
};

// The checks both exports make before anything is selected or drawn: the
// DC, text and rectangle are there, the style's look and alignment fields
// hold defined values, the DC, font and texture handles are what they claim.
// EFX_OK with `style` filled, or EFX_ERR_BAD_ARGUMENT.
int32_t checkTextRequest(const TextRequest &q, TextStyle &style);

// A rectangle in 64 bits, so that adjustments and offsets never overflow.
struct Box {
    int64_t left, top, right, bottom;
    bool empty() const { return right <= left || bottom <= top; }
    int64_t width() const { return right - left; }
    int64_t height() const { return bottom - top; }
    Box moved(int64_t dx, int64_t dy) const {
        return {left + dx, top + dy, right + dx, bottom + dy};
    }
    Box intersect(const Box &o) const;
    RECT rect() const; // each edge clamped to 32 bits
    static Box of(const RECT &r) { return {r.left, r.top, r.right, r.bottom}; }
};

// The copies of a look drawn before the face, in order: first the depth
// copies (one copy at the depth, or the extrusion walk), then the fixed
// copies at one- or two-pixel offsets.
enum class CopyColour : uint8_t { Highlight, Shadow };
struct FixedCopy {
    CopyColour colour;
    int8_t dx, dy;
};
enum class DepthCopies : uint8_t { None, Single, Extrusion };
struct LookPlan {
    Box face;               // the layout rectangle adjusted by the look
    DepthCopies depthKind;  // what the depth draws
    int64_t depthX, depthY; // the depth the copies start from (enlarged for look 7)
    const FixedCopy *fixed;
    int fixedCount;
};
LookPlan planLook(int look, const RECT &rect, int32_t depthX, int32_t depthY);

// The extrusion: copies walk from the depth back towards the face with an
// integer line walk and stop as soon as either edge meets the face's. The
// walk has exactly max(|dx|, |dy|) copies when both axes are non-zero, and
// none otherwise; copy k is at a closed-form offset, so a part of the walk
// can be drawn without stepping through the rest.
class ExtrusionWalk {
  public:
    ExtrusionWalk(int64_t dx, int64_t dy);
    int64_t count() const { return count_; }
    void offset(int64_t k, int64_t &ox, int64_t &oy) const;
    // The steps [first, end) whose copy can be seen: `content` (what a copy
    // paints at offset 0) moved by the copy's offset meets `visible`. The
    // steps that can be seen are one run, since both offsets move
    // monotonically.
    void visibleSteps(const Box &content, const Box &visible, int64_t &first, int64_t &end) const;

  private:
    int64_t dx_, dy_, major_ = 0, minor_ = 0, count_ = 0;
    bool xMajor_ = false;
};

// The DC's clip box, or nothing at all when the clip is empty. With a clip
// box that cannot be read, the whole 32-bit plane.
bool visibleArea(HDC dc, Box &out);

// Colour, background mode, text alignment and font of a DC, put back when
// the scope ends.
class TextDcState {
  public:
    explicit TextDcState(HDC dc);
    ~TextDcState();
    TextDcState(const TextDcState &) = delete;
    TextDcState &operator=(const TextDcState &) = delete;
    void selectFont(HFONT font);

  private:
    HDC dc_;
    COLORREF colour_;
    int bkMode_;
    UINT align_;
    HGDIOBJ font_ = nullptr;
};

// The text mask of a textured face: a white monochrome image on which the
// text is drawn in black, and the work images of the masked texture fill for
// the visible part of the face. Everything is created before anything is
// painted.
class TextMask {
  public:
    // A mask of maskWidth x maskHeight and fill images of faceWidth x
    // faceHeight. 1, or -1 with nothing left allocated.
    int32_t create(HDC dest, int32_t maskWidth, int32_t maskHeight, int32_t faceWidth,
                   int32_t faceHeight);
    // Prepares the mask DC for drawing: white, black text, transparent
    // background, `font` selected (its previous font returned to it by
    // `endDrawing`).
    HDC beginDrawing(HFONT font, UINT textAlign);
    void endDrawing();
    // The masked texture fill of the face area (x, y, w, h) from the texture
    // at (tx, ty), through the mask at (mx, my).
    int32_t fill(HDC dest, int32_t x, int32_t y, int32_t w, int32_t h, HDC texture, int32_t tx,
                 int32_t ty, int32_t mx, int32_t my);

  private:
    WorkSurface mask_;
    MaskedFillImages images_;
    HGDIOBJ keptFont_ = nullptr;
    int32_t width_ = 0, height_ = 0;
};

// Draws the copies of a plan in order through paint(colour, ox, oy): the
// depth copies (of the extrusion only those whose `content` moved by the
// copy's offset meets `visible`), then the fixed copies.
template <class Paint>
void drawLookCopies(const LookPlan &plan, const TextRequest &q, const Box &content,
                    const Box &visible, Paint paint) {
    if (plan.depthKind == DepthCopies::Single)
        paint(q.highlight, plan.depthX, plan.depthY);
    if (plan.depthKind == DepthCopies::Extrusion) {
        ExtrusionWalk walk(plan.depthX, plan.depthY);
        int64_t first, end;
        walk.visibleSteps(content, visible, first, end);
        for (int64_t k = first; k < end; ++k) {
            int64_t ox, oy;
            walk.offset(k, ox, oy);
            paint(q.highlight, ox, oy);
        }
    }
    for (int i = 0; i < plan.fixedCount; ++i) {
        const FixedCopy &c = plan.fixed[i];
        paint(c.colour == CopyColour::Highlight ? q.highlight : q.shadow, c.dx, c.dy);
    }
}

// K_EfxDraw3dText and K_EfxDrawRotated3dText (angle not 0) behind their
// exports, on a request that checkTextRequest accepted.
int32_t draw3dText(const TextRequest &q, const TextStyle &style);
int32_t drawRotated3dText(const TextRequest &q, const TextStyle &style, int32_t angle);

} // namespace efx
