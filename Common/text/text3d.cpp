#include "text3d.h"

#include <algorithm>
#include <climits>

namespace efx {
namespace {

constexpr uint32_t kLookMask = 0x0000000Fu;
constexpr uint32_t kHorizontalMask = 0x000000F0u;
constexpr uint32_t kVerticalMask = 0x00000F00u;
constexpr UINT kBaseFormat = DT_NOPREFIX | DT_EXPANDTABS;

bool alignmentOf(uint32_t field, uint32_t unit, TextAlign &out) {
    if (field == 0)
        out = TextAlign::Start;
    else if (field == unit)
        out = TextAlign::Centre;
    else if (field == 2 * unit)
        out = TextAlign::End;
    else
        return false;
    return true;
}

bool isDc(HGDIOBJ h) {
    const DWORD type = GetObjectType(h);
    return type == OBJ_DC || type == OBJ_MEMDC;
}

int32_t clamp32(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

// One look: the insets of the layout rectangle (left, top, right, bottom),
// what the depth draws, and the fixed copies after it.
struct LookRow {
    int8_t inset[4];
    DepthCopies depth;
    bool enlargeDepth;
    FixedCopy fixed[4];
    int fixedCount;
};

constexpr CopyColour H = CopyColour::Highlight;
constexpr CopyColour S = CopyColour::Shadow;

const LookRow kLooks[12] = {
    {{0, 0, 0, 0}, DepthCopies::None, false, {{S, 0, 0}}, 1},
    {{0, 0, 1, 1}, DepthCopies::None, false, {{S, 1, 1}}, 1},
    {{1, 1, 1, 1}, DepthCopies::None, false, {{H, -1, -1}, {S, 1, 1}}, 2},
    {{1, 1, 0, 0}, DepthCopies::None, false, {{S, -1, -1}}, 1},
    {{1, 1, 1, 1}, DepthCopies::None, false, {{S, -1, -1}, {H, 1, 1}}, 2},
    {{0, 0, 0, 0}, DepthCopies::Single, false, {}, 0},
    {{0, 0, 0, 0}, DepthCopies::Extrusion, false, {}, 0},
    {{1, 1, 1, 1}, DepthCopies::Extrusion, true, {{S, -1, 0}, {S, 1, 0}, {S, 0, -1}, {S, 0, 1}}, 4},
    {{0, 0, 2, 2}, DepthCopies::None, false, {{S, 2, 2}}, 1},
    {{2, 2, 2, 2}, DepthCopies::None, false, {{H, -2, -2}, {S, 2, 2}}, 2},
    {{2, 2, 0, 0}, DepthCopies::None, false, {{S, -2, -2}}, 1},
    {{2, 2, 2, 2}, DepthCopies::None, false, {{S, -2, -2}, {H, 2, 2}}, 2},
};

// The first k in [0, n] for which pred holds, pred being false up to some k
// and true from there on.
template <class Pred> int64_t firstTrue(int64_t n, Pred pred) {
    int64_t lo = 0, hi = n;
    while (lo < hi) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (pred(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

} // namespace

UINT TextStyle::drawFormat() const {
    UINT format = kBaseFormat;
    if (horizontal == TextAlign::Centre)
        format |= DT_CENTER;
    else if (horizontal == TextAlign::End)
        format |= DT_RIGHT;
    if (wordWrap)
        format |= DT_WORDBREAK;
    return format;
}

int32_t checkTextRequest(const TextRequest &q, TextStyle &style) {
    if (!q.dc || !q.text || !q.rect)
        return EFX_ERR_BAD_ARGUMENT;
    style.look = int(q.style & kLookMask);
    style.wordWrap = (q.style & EFX_TEXT_WORD_WRAP) != 0;
    if (style.look >= EFX_TEXT_LOOK_COUNT ||
        !alignmentOf(q.style & kHorizontalMask, EFX_TEXT_ALIGN_CENTER, style.horizontal) ||
        !alignmentOf(q.style & kVerticalMask, EFX_TEXT_ALIGN_VCENTER, style.vertical))
        return EFX_ERR_BAD_ARGUMENT;
    // A handle that is not what it claims would make every drawing fail
    // silently (or draw in another font) while the call reported success.
    if (!isDc(q.dc) || (q.font && GetObjectType(q.font) != OBJ_FONT) ||
        (q.texture && !isDc(q.texture)))
        return EFX_ERR_BAD_ARGUMENT;
    return EFX_OK;
}

Box Box::intersect(const Box &o) const {
    return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
            std::min(bottom, o.bottom)};
}

RECT Box::rect() const {
    RECT r;
    r.left = clamp32(left);
    r.top = clamp32(top);
    r.right = clamp32(right);
    r.bottom = clamp32(bottom);
    return r;
}

LookPlan planLook(int look, const RECT &rect, int32_t depthX, int32_t depthY) {
    const LookRow &row = kLooks[look];
    LookPlan plan;
    plan.face = Box::of(rect);
    plan.face.left += row.inset[0];
    plan.face.top += row.inset[1];
    plan.face.right -= row.inset[2];
    plan.face.bottom -= row.inset[3];
    plan.depthKind = row.depth;
    plan.depthX = depthX;
    plan.depthY = depthY;
    plan.fixed = row.fixed;
    plan.fixedCount = row.fixedCount;
    if (row.depth == DepthCopies::None)
        return plan;
    // The copies stay inside the rectangle: a negative depth moves the left
    // (top) edge in by its size, another the right (bottom) edge. In 64 bits:
    // a depth of INT32_MIN has no 32-bit size. A depth that empties the face
    // leaves nothing to draw; one that does not is smaller than the
    // rectangle, which bounds the extrusion by the rectangle's size.
    if (plan.depthX < 0)
        plan.face.left -= plan.depthX;
    else
        plan.face.right -= plan.depthX;
    if (plan.depthY < 0)
        plan.face.top -= plan.depthY;
    else
        plan.face.bottom -= plan.depthY;
    if (row.enlargeDepth) {
        plan.depthX += plan.depthX < 0 ? -1 : 1;
        plan.depthY += plan.depthY < 0 ? -1 : 1;
    }
    return plan;
}

ExtrusionWalk::ExtrusionWalk(int64_t dx, int64_t dy) : dx_(dx), dy_(dy) {
    const int64_t ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
    if (ax == 0 || ay == 0)
        return; // the walk stops before its first copy
    // The plain step moves along x when |dy| < |dx|, else along y; every
    // step moves one pixel along that axis, and the error term adds a step
    // along the other whenever it reaches the major length.
    xMajor_ = ay < ax;
    major_ = xMajor_ ? ax : ay;
    minor_ = xMajor_ ? ay : ax;
    count_ = major_;
}

void ExtrusionWalk::offset(int64_t k, int64_t &ox, int64_t &oy) const {
    // After k steps the error term has gained k * minor and lost the major
    // length once per diagonal step, staying below it: floor(k * minor /
    // major) diagonal steps. k and minor are at most 2^31 + 1.
    const int64_t diagonal = k * minor_ / major_;
    const int64_t sx = dx_ > 0 ? 1 : -1, sy = dy_ > 0 ? 1 : -1;
    if (xMajor_) {
        ox = dx_ - sx * k;
        oy = dy_ - sy * diagonal;
    } else {
        ox = dx_ - sx * diagonal;
        oy = dy_ - sy * k;
    }
}

void ExtrusionWalk::visibleSteps(const Box &content, const Box &visible, int64_t &first,
                                 int64_t &end) const {
    first = 0;
    end = count_;
    if (count_ == 0 || content.empty() || visible.empty()) {
        end = 0;
        return;
    }
    // A copy at offset o meets the visible box when lo < o < hi on each
    // axis. The offset moves monotonically towards 0, so the steps where
    // o < hi (or o > lo) begin at one step and those where the other bound
    // holds end at another.
    auto axis = [&](bool x, int64_t depth, int64_t lo, int64_t hi) {
        auto at = [&](int64_t k) {
            int64_t ox, oy;
            offset(k, ox, oy);
            return x ? ox : oy;
        };
        int64_t start, stop;
        if (depth > 0) { // offsets fall towards 0
            start = firstTrue(count_, [&](int64_t k) { return at(k) < hi; });
            stop = firstTrue(count_, [&](int64_t k) { return at(k) <= lo; });
        } else { // offsets rise towards 0
            start = firstTrue(count_, [&](int64_t k) { return at(k) > lo; });
            stop = firstTrue(count_, [&](int64_t k) { return at(k) >= hi; });
        }
        first = std::max(first, start);
        end = std::min(end, stop);
    };
    axis(true, dx_, visible.left - content.right, visible.right - content.left);
    axis(false, dy_, visible.top - content.bottom, visible.bottom - content.top);
    if (end < first)
        end = first;
}

bool visibleArea(HDC dc, Box &out) {
    RECT r{};
    const int type = GetClipBox(dc, &r);
    if (type == NULLREGION)
        return false;
    if (type == ERROR)
        out = Box{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    else
        out = Box::of(r);
    return true;
}

TextDcState::TextDcState(HDC dc)
    : dc_(dc), colour_(GetTextColor(dc)), bkMode_(GetBkMode(dc)), align_(GetTextAlign(dc)) {}

TextDcState::~TextDcState() {
    if (font_ && font_ != HGDI_ERROR)
        SelectObject(dc_, font_);
    SetTextAlign(dc_, align_);
    SetBkMode(dc_, bkMode_);
    SetTextColor(dc_, colour_);
}

void TextDcState::selectFont(HFONT font) {
    if (!font)
        return;
    HGDIOBJ previous = SelectObject(dc_, font);
    if (!font_)
        font_ = previous;
}

int32_t TextMask::create(HDC dest, int32_t maskWidth, int32_t maskHeight, int32_t faceWidth,
                         int32_t faceHeight) {
    if (mask_.create(dest, [&] {
            return CreateTrackedBitmap(maskWidth, maskHeight, 1, 1, nullptr, EFX_AT);
        }) != EFX_OK)
        return EFX_ERR_RESOURCE;
    if (images_.create(dest, faceWidth, faceHeight) != EFX_OK) {
        mask_.release();
        return EFX_ERR_RESOURCE;
    }
    width_ = maskWidth;
    height_ = maskHeight;
    return EFX_OK;
}

HDC TextMask::beginDrawing(HFONT font, UINT textAlign) {
    HDC m = mask_.dc();
    PatBlt(m, 0, 0, width_, height_, WHITENESS);
    SetTextColor(m, RGB(0, 0, 0));
    SetBkMode(m, TRANSPARENT);
    SetTextAlign(m, textAlign);
    keptFont_ = font ? SelectObject(m, font) : nullptr;
    return m;
}

void TextMask::endDrawing() {
    if (keptFont_ && keptFont_ != HGDI_ERROR)
        SelectObject(mask_.dc(), keptFont_);
    keptFont_ = nullptr;
}

int32_t TextMask::fill(HDC dest, int32_t x, int32_t y, int32_t w, int32_t h, HDC texture,
                       int32_t tx, int32_t ty, int32_t mx, int32_t my) {
    return maskedTextureFill(images_, dest, x, y, w, h, texture, tx, ty, mask_.dc(), mx, my,
                             SRCCOPY);
}

} // namespace efx
