// Rotated three-dimensional text: the looks of straight text, drawn line by
// line with a turned copy of the font. Each line is centred on a point that
// moves along the turned line direction, and every drawing is clipped to the
// face rectangle within the caller's own clip.
#include "../base/arith.h"
#include "text3d.h"

#include <cmath>
#include <cstring>

namespace efx {
namespace {

// Pi as 22/7: the angles of the line step and the anchor correction use it.
constexpr double kPi = 3.142857142857143;

int32_t toCoordinate(double v) {
    if (!(v > double(INT32_MIN)))
        return INT32_MIN;
    if (v >= double(INT32_MAX))
        return INT32_MAX;
    return int32_t(v); // truncates towards zero
}

int lengthOf(size_t n) {
    return n > size_t(INT32_MAX) ? INT32_MAX : int(n);
}

// Calls line(index, start, length) for every non-empty line of the text and
// returns the number of lines. CR LF, CR and LF each end a line; every line
// end advances the index, also after an empty line.
template <class Line> int64_t forEachLine(const WCHAR *text, Line line) {
    int64_t index = 0;
    const WCHAR *start = text;
    for (const WCHAR *p = text;; ++p) {
        if (*p != 0 && *p != WCHAR(13) && *p != WCHAR(10))
            continue;
        if (p > start)
            line(index, start, size_t(p - start));
        if (*p == 0)
            return index + 1;
        if (p[0] == WCHAR(13) && p[1] == WCHAR(10))
            ++p;
        ++index;
        start = p + 1;
    }
}

// Where the lines go, at offset (0, 0): line i is drawn centred on
// (x0 + i * stepX + half width, y0 + i * stepY), each sum in double and
// truncated towards zero.
struct LineLayout {
    double x0, y0, stepX, stepY, halfWidth;
    int64_t lines;
    Box content; // every pixel any line can paint at offset (0, 0)

    int32_t x(int64_t i, double ox) const {
        return toCoordinate(ox + x0 + double(i) * stepX + halfWidth);
    }
    int32_t y(int64_t i, double oy) const { return toCoordinate(oy + y0 + double(i) * stepY); }
};

// The layout of the text in rectangle r, measured with the DC's font, which
// is turned by `angle` tenths of a degree.
LineLayout layOut(HDC dc, const WCHAR *text, const Box &r, const TextStyle &style, int32_t angle) {
    SIZE t{};
    GetTextExtentPoint32W(dc, EFX_WIDE("T"), 1, &t);
    const double cy = t.cy;
    const double theta = double(angle) * kPi / 1800;
    const double sine = std::sin(theta), cosine = std::cos(theta);

    double widest = 0;
    LineLayout out{};
    out.lines = forEachLine(text, [&](int64_t, const WCHAR *line, size_t n) {
        SIZE extent{};
        GetTextExtentPoint32W(dc, line, lengthOf(n), &extent);
        widest = std::fmax(widest, double(extent.cx));
    });
    const double th = double(out.lines) * cy;

    double x0 = double(r.left), y0 = double(r.top);
    if (style.horizontal == TextAlign::Centre)
        x0 = std::trunc((double(r.right) + double(r.left) - widest) / 2.0);
    else if (style.horizontal == TextAlign::End)
        x0 = double(r.right - r.left) - widest + double(r.left);
    if (style.vertical == TextAlign::Centre)
        y0 = std::trunc((double(r.bottom) + double(r.top) - th) / 2.0);
    else if (style.vertical == TextAlign::End)
        y0 = double(r.bottom - r.top) - th + double(r.top);
    // Turned about the middle of the text block rather than its corner.
    x0 -= std::trunc(sine * th / 2.0);
    y0 += std::trunc((1 - cosine) * th / 2.0);

    out.x0 = x0;
    out.y0 = y0;
    out.stepX = cy * sine;
    out.stepY = cy * cosine;
    out.halfWidth = widest / 2.0;
    // A line reaches no further from its centre point than its width and a
    // cell height either way, whatever the angle; a margin covers glyphs
    // that overhang their cells.
    const int64_t reach = int64_t(widest) + 2 * int64_t(cy) + 8;
    const int64_t last = out.lines - 1;
    const int64_t xa = out.x(0, 0), xb = out.x(last, 0), ya = out.y(0, 0), yb = out.y(last, 0);
    out.content = Box{std::min(xa, xb) - reach, std::min(ya, yb) - reach, std::max(xa, xb) + reach,
                      std::max(ya, yb) + reach};
    return out;
}

// Draws every line at the layout's places moved by (ox, oy) and then by
// (-shiftX, -shiftY), clipped to `clip` within the DC's own clip when one is
// given. The DC's clip is the caller's again afterwards.
void drawLines(HDC dc, const WCHAR *text, const LineLayout &layout, const Box *clip, double ox,
               double oy, int64_t shiftX, int64_t shiftY) {
    int saved = 0;
    if (clip) {
        saved = SaveDC(dc);
        if (!saved)
            return; // without a saved state the caller's clip could not come back
        const RECT r = clip->rect();
        BeginPath(dc);
        MoveToEx(dc, r.left, r.top, nullptr);
        LineTo(dc, r.right, r.top);
        LineTo(dc, r.right, r.bottom);
        LineTo(dc, r.left, r.bottom);
        CloseFigure(dc);
        EndPath(dc);
        if (!SelectClipPath(dc, RGN_AND)) {
            RestoreDC(dc, saved);
            return;
        }
    }
    SetTextAlign(dc, TA_CENTER);
    forEachLine(text, [&](int64_t i, const WCHAR *line, size_t n) {
        const int32_t x = addClamped(layout.x(i, ox), -shiftX);
        const int32_t y = addClamped(layout.y(i, oy), -shiftY);
        ExtTextOutW(dc, x, y, 0, nullptr, line, UINT(lengthOf(n)), nullptr);
    });
    if (clip)
        RestoreDC(dc, saved);
}

// A tracked font, deleted when the scope ends (after the DC state that
// selects it has been put back).
struct TrackedFont {
    HFONT font = nullptr;
    ~TrackedFont() {
        if (font)
            DeleteTrackedObject(font, EFX_AT);
    }
};

} // namespace

int32_t drawRotated3dText(const TextRequest &q, const TextStyle &style, int32_t angle) {
    const LookPlan plan = planLook(style.look, *q.rect, q.depthX, q.depthY);
    Box visible;
    if (plan.face.empty() || !visibleArea(q.dc, visible))
        return EFX_OK; // nothing that could be drawn would be seen
    const Box &face = plan.face;

    // The turned copy of the font argument, or of the DC's current font.
    HGDIOBJ base = q.font ? q.font : GetCurrentObject(q.dc, OBJ_FONT);
    LOGFONTW lf;
    std::memset(&lf, 0, sizeof lf);
    if (!base || GetObjectW(base, sizeof lf, &lf) <= 0)
        return EFX_ERR_RESOURCE;
    lf.lfEscapement = angle;
    lf.lfOrientation = angle;
    TrackedFont turned;
    turned.font = CreateTrackedFontIndirect(&lf, EFX_AT);
    if (!turned.font)
        return EFX_ERR_RESOURCE; // unturned text on turned geometry is no result
    // The escapement the system gives the new font is the angle from now on.
    LOGFONTW back;
    if (GetObjectW(turned.font, sizeof back, &back) > 0)
        angle = back.lfEscapement;

    const Box seen = face.intersect(visible);
    TextMask mask;
    const bool textured = q.texture && !seen.empty();
    if (textured && mask.create(q.dc, int32_t(seen.width()), int32_t(seen.height()),
                                int32_t(seen.width()), int32_t(seen.height())) != EFX_OK)
        return EFX_ERR_RESOURCE;

    TextDcState state(q.dc);
    state.selectFont(turned.font);
    SetBkMode(q.dc, TRANSPARENT);
    SetTextAlign(q.dc, 0);
    const LineLayout layout = layOut(q.dc, q.text, face, style, angle);

    // The mask takes the face's own line places moved by the mask's origin,
    // so that mask and face register exactly. It holds only the face's
    // visible part, so it needs no clip of its own.
    if (textured) {
        HDC m = mask.beginDrawing(turned.font, 0);
        drawLines(m, q.text, layout, nullptr, 0, 0, seen.left, seen.top);
        mask.endDrawing();
    }

    auto paintCopy = [&](COLORREF colour, int64_t ox, int64_t oy) {
        SetTextColor(q.dc, colour);
        drawLines(q.dc, q.text, layout, &face, double(ox), double(oy), 0, 0);
    };
    drawLookCopies(plan, q, layout.content, seen, paintCopy);

    if (!q.texture) {
        paintCopy(q.face, 0, 0);
        return EFX_OK;
    }
    if (!textured)
        return EFX_OK;
    const int64_t tx = seen.left - q.rect->left, ty = seen.top - q.rect->top;
    return mask.fill(q.dc, int32_t(seen.left), int32_t(seen.top), int32_t(seen.width()),
                     int32_t(seen.height()), q.texture, addClamped(tx, 0), addClamped(ty, 0), 0, 0);
}

} // namespace efx
