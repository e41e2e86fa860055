// Text output: ExtTextOutW, TextOutW, GetTextExtentPoint32W, GetTextMetricsW,
// and the layout and painting they share with DrawTextW.
#include "textlayout.h"

#include "raster.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace sg {
namespace {

// Coordinates handed to pixman stay far inside 32 bits; anything beyond the
// surface is cut to the culling rectangle first anyway.
constexpr int64_t kCoordLimit = int64_t(1) << 40;

// Casting a double outside the range of int64_t is undefined, so both ends are limited to 2^40
// before the cast. The cast itself drops the fraction towards zero: -2.7 becomes -2.
int64_t toCoord(double v) {
    // Written as a negation so that NaN, which fails every comparison, also ends at the lower
    // limit instead of reaching the cast.
    if (!(v > -double(kCoordLimit)))
        return -kCoordLimit;
    if (v > double(kCoordLimit))
        return kCoordLimit;
    return int64_t(v);
}

// Saturates instead of wrapping, so a very long text reports the largest LONG and not a negative
// one.
LONG clampLong(int64_t v) {
    return LONG(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// One set of buffers per thread. A TextCanvas claims it through `busy` for its whole lifetime.
thread_local TextScratch tScratch;

// Row first, then left edge: the order regionOf() needs when it sorts by comparison.
bool rowSpanLess(const RowSpan &a, const RowSpan &b) {
    return a.y != b.y ? a.y < b.y : a.x0 < b.x0;
}

} // namespace

// The caller must keep i below n. For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
// 0x1F600 and two units.
char32_t decodeUtf16(const char16_t *text, size_t n, size_t i, size_t *units) {
    char32_t c = text[i];
    *units = 1;
    // The test of i + 1 against n comes before the read, so a high surrogate in the last unit
    // never reads past the text.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
        *units = 2;
        return 0x10000 + ((c - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
    }
    // Only unpaired surrogates get here. They take one unit, so the unit after them is decoded on
    // its own.
    if (c >= 0xD800 && c < 0xE000)
        return 0xFFFD;
    return c;
}

int64_t TextShaper::append(TextLine &line, const char16_t *text, size_t n, const INT *dx,
                           int64_t pen) {
    line.glyphs.reserve(line.glyphs.size() + n);
    // Stops at the first glyph that fails. The line then holds only part of the text, and callers
    // must test failed() before using it.
    for (size_t i = 0; i < n && !failed_;) {
        size_t units;
        char32_t c = decodeUtf16(text, n, i, &units);
        const Glyph &g = glyph(c);
        line.glyphs.push_back(PlacedGlyph{&g, pen});
        // A surrogate pair owns two entries of dx and moves the pen by both: 5 and 7 move it by
        // 12. Reading dx[i + 1] stays in range because two units are only reported when i + 1 < n.
        if (dx)
            pen += int64_t(dx[i]) + (units == 2 ? int64_t(dx[i + 1]) : 0);
        else
            pen += g.advance;
        i += units;
    }
    return pen;
}

// Returns null when there is neither a selected font nor a stock one. The pointer stored in `font`
// is borrowed, so callers use it only while they hold the DC lock.
std::shared_ptr<FontFace> selectedFace(Dc &dc, const Font **font) {
    Font *f = dc.st.font.get();
    if (!f) {
        Object *o = stockObject(SYSTEM_FONT);
        f = o && o->kind == Kind::Font ? static_cast<Font *>(o) : nullptr;
    }
    if (!f)
        return nullptr;
    if (font)
        *font = f;
    return faceForFont(*f);
}

// The baseline runs along u = (cos, -sin) in device axes and "down" across it
// is v = (sin, cos). Multiples of 90 degrees stay in integers.
DevicePoint lineOrigin(const FontFace &face, int64_t refX, int64_t refY, UINT align,
                       int64_t width) {
    const FaceMetrics &m = face.metrics();
    int64_t along = 0; // how far the origin lies before the reference point
    // TA_CENTER contains the bit of TA_RIGHT, so it doubles as the mask for the horizontal choice,
    // and the masked value has to be compared whole, not bit by bit.
    switch (align & TA_CENTER) {
    case TA_CENTER:
        along = width / 2;
        break;
    case TA_RIGHT:
        along = width;
        break;
    default:
        break;
    }
    int64_t across; // how far the baseline lies below the reference point
    // TA_BASELINE likewise covers the bit of TA_BOTTOM. With ascent 12, descent 4 and a reference
    // y of 100, unturned text gets its baseline at 112 for top, 96 for bottom and 100 for baseline
    // alignment.
    switch (align & TA_BASELINE) {
    case TA_BASELINE:
        across = 0;
        break;
    case TA_BOTTOM:
        across = -int64_t(m.descent);
        break;
    default:
        across = m.ascent;
        break;
    }
    const double c = face.cosine(), s = face.sine();
    // The casts lose nothing because sine and cosine are -1, 0 or 1 here. At 90 degrees,
    // right-aligned text 50 wide on the baseline at (100, 100) starts at (100, 150) and runs up to
    // the reference point.
    if (face.axisAligned()) {
        int64_t ci = int64_t(c), si = int64_t(s);
        return DevicePoint{refX - along * ci + across * si, refY + along * si + across * ci};
    }
    return DevicePoint{refX + toCoord(std::round(-double(along) * c + double(across) * s)),
                       refY + toCoord(std::round(double(along) * s + double(across) * c))};
}

// Device y grows downwards, so the sine part is subtracted: at 90 degrees a pen of 10 moves the
// point up by 10. Glyph placement and the current position both go through here and so step alike.
DevicePoint alongBaseline(const FontFace &face, DevicePoint origin, int64_t pen) {
    if (face.axisAligned())
        return DevicePoint{origin.x + pen * int64_t(face.cosine()),
                           origin.y - pen * int64_t(face.sine())};
    // Truncated towards zero, as the reference GDI steps along a turned
    // baseline (a glyph lands on the pixel its exact position lies in, from
    // the origin's side).
    return DevicePoint{origin.x + toCoord(double(pen) * face.cosine()),
                       origin.y - toCoord(double(pen) * face.sine())};
}

TextCanvas::TextCanvas(Dc &dc, const RECT *clip) : dc_(dc), scratch_(&tScratch) {
    // The observer notified by paint() may draw text on this thread while the outer canvas still
    // exists. Such a nested canvas gets its own buffers, so the outer one's spans are not
    // overwritten.
    if (scratch_->busy) {
        own_ = std::make_unique<TextScratch>();
        scratch_ = own_.get();
    }
    scratch_->busy = true;
    // The buffers still hold the previous call's spans. Clearing drops them but keeps the
    // allocated memory.
    scratch_->background.clear();
    scratch_->text.clear();
    Bitmap *bm = dc.st.bitmap.get();
    // Without a bitmap cullEmpty_ stays true, and every later step does nothing.
    if (!bm)
        return;
    RECT bounds{0, 0, bm->width, bm->height};
    if (clip) {
        bounds.left = std::max(bounds.left, clip->left);
        bounds.top = std::max(bounds.top, clip->top);
        bounds.right = std::min(bounds.right, clip->right);
        bounds.bottom = std::min(bounds.bottom, clip->bottom);
    }
    PixRegion visible = visibleArea(dc, bounds);
    // cull_ is a single box, while the visible area may have any shape. It serves to discard work
    // early, and paint() applies the exact clip region.
    cullEmpty_ = visible.empty();
    if (!cullEmpty_)
        cull_ = visible.box();
}

// Runs on early returns and exceptions too, so the thread's buffers are released for the next
// call. Private buffers are simply freed with own_.
TextCanvas::~TextCanvas() {
    if (!own_)
        scratch_->busy = false;
}

// Tests the total of both lists before anything is added, but reserves nothing, so asking twice
// for the same spans costs nothing. Once refused, every later request is refused as well.
bool TextCanvas::room(size_t more) {
    if (scratch_->text.size() + scratch_->background.size() + more > kMaxTextSpans)
        overBudget_ = true;
    return !overBudget_;
}

// Cutting to cull_ comes first: it makes the 32-bit casts below lossless and charges the budget
// only for visible rows. A box 1000 rows high over a culling box of 50 rows adds 50 spans.
void TextCanvas::addBox(int64_t x0, int64_t y0, int64_t x1, int64_t y1, std::vector<RowSpan> &out) {
    x0 = std::max<int64_t>(x0, cull_.left);
    y0 = std::max<int64_t>(y0, cull_.top);
    x1 = std::min<int64_t>(x1, cull_.right);
    y1 = std::min<int64_t>(y1, cull_.bottom);
    // The emptiness tests must precede room(), since a negative height would turn into a huge
    // size_t and exhaust the budget.
    if (x0 >= x1 || y0 >= y1 || !room(size_t(y1 - y0)))
        return;
    for (int64_t y = y0; y < y1; ++y)
        out.push_back(RowSpan{int32_t(y), int32_t(x0), int32_t(x1)});
}

// A rectangle with reversed edges would add nothing, which is why ExtTextOutW sorts the edges
// before calling.
void TextCanvas::fillBackground(const RECT &rc) {
    if (!cullEmpty_)
        addBox(rc.left, rc.top, rc.right, rc.bottom, scratch_->background);
}

void TextCanvas::addBand(const FontFace &face, DevicePoint origin, int64_t p0, int64_t p1,
                         int64_t q0, int64_t q1, std::vector<RowSpan> &out) {
    // A line's width is negative when the caller's distances sum below zero. A width of -30 then
    // covers [-30, 0).
    if (p0 > p1)
        std::swap(p0, p1);
    if (p0 == p1 || q0 >= q1)
        return;
    const double c = face.cosine(), s = face.sine();
    // Two opposite corners are turned, then put in order, because a turn can swap which is left or
    // top. At 90 degrees from (100, 200), p 0 to 50 and q -12 to 4 give x 88 to 104 and y 150 to
    // 200.
    if (face.axisAligned()) {
        int64_t ci = int64_t(c), si = int64_t(s);
        int64_t xa = origin.x + p0 * ci + q0 * si, ya = origin.y - p0 * si + q0 * ci;
        int64_t xb = origin.x + p1 * ci + q1 * si, yb = origin.y - p1 * si + q1 * ci;
        addBox(std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb), out);
        return;
    }
    // A turned band is a convex quadrilateral: scan it row by row and take
    // the pixels whose centres lie inside, as polygon fills do.
    const double ps[4] = {double(p0), double(p1), double(p1), double(p0)};
    // The corners go round the outline, so corner i and corner (i + 1) & 3 always share an edge.
    const double qs[4] = {double(q0), double(q0), double(q1), double(q1)};
    double xs[4], ys[4];
    double minY = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        xs[i] = double(origin.x) + ps[i] * c + qs[i] * s;
        ys[i] = double(origin.y) - ps[i] * s + qs[i] * c;
        minY = i ? std::min(minY, ys[i]) : ys[i];
        maxY = i ? std::max(maxY, ys[i]) : ys[i];
    }
    // Rows are cut to the culling box before the loop, which bounds its length however long the
    // band is.
    int64_t rowFrom = std::max<int64_t>(toCoord(std::floor(minY)), cull_.top);
    int64_t rowTo = std::min<int64_t>(toCoord(std::ceil(maxY)), cull_.bottom);
    for (int64_t y = rowFrom; y < rowTo; ++y) {
        double yc = double(y) + 0.5, lo = 0, hi = 0;
        bool any = false;
        for (int i = 0; i < 4; ++i) {
            int j = (i + 1) & 3;
            // Each edge takes its upper end and leaves out its lower one, so a corner shared by
            // two edges that continue downwards counts once. Level edges never pass, which keeps
            // the division below from dividing by zero.
            if ((ys[i] <= yc && yc < ys[j]) || (ys[j] <= yc && yc < ys[i])) {
                double x = xs[i] + (yc - ys[i]) * (xs[j] - xs[i]) / (ys[j] - ys[i]);
                lo = any ? std::min(lo, x) : x;
                hi = any ? std::max(hi, x) : x;
                any = true;
            }
        }
        // A pixel belongs when its centre is at or past lo and before hi. With lo 2.5 and hi 5.5
        // this takes pixels 2, 3 and 4, so bands that meet neither overlap nor leave a gap.
        if (any)
            addBox(toCoord(std::ceil(lo - 0.5)), y, toCoord(std::ceil(hi - 0.5)), y + 1, out);
    }
}

void TextCanvas::addLine(const FontFace &face, const TextLine &line, DevicePoint origin,
                         const LineStyle &style) {
    if (cullEmpty_ || overBudget_)
        return;
    const FaceMetrics &m = face.metrics();
    std::vector<RowSpan> &text = scratch_->text;
    // The cell box goes to the background list, so it is painted under all glyphs of the call,
    // even those reaching over from a neighbouring cell.
    if (style.cells)
        addBand(face, origin, 0, line.width, -int64_t(m.ascent), m.descent, scratch_->background);
    for (const PlacedGlyph &placed : line.glyphs) {
        const Glyph &g = *placed.glyph;
        if (g.spans.empty())
            continue;
        DevicePoint at = alongBaseline(face, origin, placed.pen);
        int64_t left = at.x + g.ink.left, right = at.x + g.ink.right;
        int64_t top = at.y + g.ink.top, bottom = at.y + g.ink.bottom;
        // Tested on the ink box before room(), so glyphs out of sight do not use up the span
        // budget.
        if (right <= cull_.left || left >= cull_.right || bottom <= cull_.top ||
            top >= cull_.bottom)
            continue;
        // The rest of the line can be dropped because paint() paints nothing once the budget is
        // exceeded.
        if (!room(g.spans.size()))
            return;
        if (left >= cull_.left && right <= cull_.right && top >= cull_.top &&
            bottom <= cull_.bottom) {
            // Wholly visible: the spans go in as they are.
            const int32_t x = int32_t(at.x), y = int32_t(at.y);
            for (const GlyphSpan &span : g.spans)
                text.push_back(RowSpan{y + span.dy, x + span.x0, x + span.x1});
        } else {
            // Partly visible: each span is cut on its own, and those wholly outside vanish in
            // addBox().
            for (const GlyphSpan &span : g.spans)
                addBox(at.x + span.x0, at.y + span.dy, at.x + span.x1, at.y + span.dy + 1, text);
        }
    }
    // Offsets count downwards from the baseline, like the q axis of addBand().
    const int64_t underTop = m.underlineOffset, underBottom = underTop + m.underlineThickness;
    for (const PenSpan &span : line.underlines)
        addBand(face, origin, span.start, span.end, underTop, underBottom, text);
    if (style.underline)
        addBand(face, origin, 0, line.width, underTop, underBottom, text);
    if (style.strikeOut)
        addBand(face, origin, 0, line.width, m.strikeoutOffset,
                int64_t(m.strikeoutOffset) + m.strikeoutThickness, text);
}

// Puts row spans into pixman's y-x banded form: rows in order, spans of a row
// sorted and merged, equal neighbouring rows joined into one band. Input in
// that form leaves pixman's validation nothing to reorder or union, which is
// most of the cost of a region made from arbitrary rectangles.
PixRegion TextCanvas::regionOf(std::vector<RowSpan> &spans) {
    PixRegion region;
    if (spans.empty())
        return region;
    int32_t minY = spans[0].y, maxY = spans[0].y;
    for (const RowSpan &span : spans) {
        minY = std::min(minY, span.y);
        maxY = std::max(maxY, span.y);
    }
    std::vector<RowSpan> &sorted = scratch_->sorted;
    // The difference is taken in 64 bits so that it cannot overflow for rows far apart.
    const size_t rows = size_t(int64_t(maxY) - minY) + 1;
    // The counting sort costs time and memory for every row in the range, even empty ones, so it
    // is used only when the rows are dense enough. 100 spans may stretch over 464 rows; beyond
    // that they are sorted by comparison.
    if (rows <= spans.size() * 4 + 64) {
        // Counting sort by row keeps each row's spans in the order they came
        // (along the text, nearly sorted already).
        std::vector<uint32_t> &starts = scratch_->rowStarts;
        // Counts are stored one slot late, so that the running sum turns starts[r] into the first
        // index of row r. Rows with 2, 0 and 3 spans give 0, 2, 2, 5.
        starts.assign(rows + 1, 0);
        for (const RowSpan &span : spans)
            ++starts[size_t(span.y - minY) + 1];
        for (size_t r = 1; r <= rows; ++r)
            starts[r] += starts[r - 1];
        sorted.resize(spans.size());
        // Each placement advances its row's start to the next free slot, which keeps spans of one
        // row in input order.
        for (const RowSpan &span : spans)
            sorted[starts[size_t(span.y - minY)]++] = span;
    } else {
        sorted.assign(spans.begin(), spans.end());
        std::sort(sorted.begin(), sorted.end(), rowSpanLess);
    }
    std::vector<pixman_box32_t> &boxes = scratch_->boxes;
    boxes.clear();
    // bandStart and bandCount name the boxes of the latest band, and bandBottom is the row right
    // below it.
    size_t bandStart = 0, bandCount = 0;
    int32_t bandBottom = INT32_MIN;
    for (size_t i = 0; i < sorted.size();) {
        const int32_t y = sorted[i].y;
        size_t end = i;
        while (end < sorted.size() && sorted[end].y == y)
            ++end;
        auto byX = [](const RowSpan &a, const RowSpan &b) { return a.x0 < b.x0; };
        if (!std::is_sorted(sorted.begin() + ptrdiff_t(i), sorted.begin() + ptrdiff_t(end), byX))
            std::sort(sorted.begin() + ptrdiff_t(i), sorted.begin() + ptrdiff_t(end), byX);
        const size_t rowStart = boxes.size();
        for (; i < end; ++i) {
            const RowSpan &span = sorted[i];
            // Touching spans merge as well as overlapping ones: [2, 5) and [5, 9) become [2, 9).
            // The size test keeps the first span of a row from merging into the row above.
            if (boxes.size() > rowStart && span.x0 <= boxes.back().x2)
                boxes.back().x2 = std::max(boxes.back().x2, span.x1);
            else
                boxes.push_back(pixman_box32_t{span.x0, y, span.x1, y + 1});
        }
        const size_t rowCount = boxes.size() - rowStart;
        // Only a row directly below the band with the same spans may extend it. A skipped row in
        // between starts a new band.
        bool same = bandBottom == y && rowCount == bandCount;
        for (size_t k = 0; same && k < rowCount; ++k)
            same = boxes[bandStart + k].x1 == boxes[rowStart + k].x1 &&
                   boxes[bandStart + k].x2 == boxes[rowStart + k].x2;
        // Rows 10 and 11 that both hold [3, 8) end as one box from y 10 to 12. The new row's boxes
        // are dropped and the old band stays current for the next row.
        if (same) {
            for (size_t k = 0; k < bandCount; ++k)
                boxes[bandStart + k].y2 = y + 1;
            boxes.resize(rowStart);
        } else {
            bandStart = rowStart;
            bandCount = rowCount;
        }
        bandBottom = y + 1;
    }
    // The region already holds an initialised value, which is released before it is set up again.
    // If pixman cannot build the new one, an empty region takes its place, so the caller still
    // gets a valid object.
    pixman_region32_fini(region.raw());
    if (!pixman_region32_init_rects(region.raw(), boxes.data(), int(boxes.size())))
        pixman_region32_init(region.raw());
    return region;
}

void TextCanvas::paint(COLORREF text, COLORREF background) {
    if (cullEmpty_ || overBudget_)
        return;
    bool painted = false;
    // Pass 0 is the background and pass 1 the text, so glyph pixels end on top where both cover a
    // pixel.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<RowSpan> &spans = pass == 0 ? scratch_->background : scratch_->text;
        if (spans.empty())
            continue;
        PixRegion area = regionOf(spans);
        // Spans are already inside the surface and the rectangle; only a
        // clip region can still hide them.
        if (dc_.st.clip)
            area = visibleArea(dc_, area);
        if (area.empty())
            continue;
        fillAreaSolid(dc_, area, pass == 0 ? background : text);
        painted = true;
    }
    // Comes after both passes so that the observer sees the finished picture, and is skipped when
    // no pixel was filled.
    if (painted)
        notifyPainted(dc_);
}

} // namespace sg

using namespace sg;

// Sizes come from the face, while the italic, underline and strike-out flags come from the LOGFONT
// the application asked for. `out` is written only on success.
SG_API BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW out) try {
    DcLock dc(hdc);
    if (!dc || !out)
        return FALSE;
    const Font *font = nullptr;
    std::shared_ptr<FontFace> face = selectedFace(*dc, &font);
    if (!face)
        return FALSE;
    const FaceMetrics &m = face->metrics();
    const LOGFONTW &lf = font->logfont;
    TEXTMETRICW tm{};
    tm.tmHeight = m.ascent + m.descent;
    tm.tmAscent = m.ascent;
    tm.tmDescent = m.descent;
    tm.tmInternalLeading = m.internalLeading;
    tm.tmExternalLeading = m.externalLeading;
    tm.tmAveCharWidth = m.aveCharWidth;
    tm.tmMaxCharWidth = m.maxCharWidth;
    tm.tmWeight = m.weight;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = m.firstChar;
    tm.tmLastChar = m.lastChar;
    tm.tmDefaultChar = m.defaultChar;
    tm.tmBreakChar = m.breakChar;
    tm.tmItalic = lf.lfItalic ? 1 : 0;
    tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
    tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    tm.tmPitchAndFamily = m.pitchAndFamily;
    // DEFAULT_CHARSET is a request and not a real character set, so it is reported as
    // ANSI_CHARSET.
    tm.tmCharSet = lf.lfCharSet == DEFAULT_CHARSET ? BYTE(ANSI_CHARSET) : lf.lfCharSet;
    *out = tm;
    return TRUE;
} catch (...) {
    // Out of memory in a container: the call fails, nothing is kept.
    return FALSE;
}

// Collects background and glyphs first and paints last, so each failure return before paint()
// leaves the surface and the current position unchanged. An empty text with a null pointer is
// valid and can still fill the rectangle.
SG_API BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT *rect, LPCWSTR text,
                               UINT count, const INT *dx) try {
    DcLock dc(hdc);
    if (!dc || count > kMaxTextUnits || (count > 0 && !text))
        return FALSE;
    const Font *font = nullptr;
    std::shared_ptr<FontFace> face = selectedFace(*dc, &font);
    if (!face)
        return FALSE;
    DcState &st = dc->st;
    RECT box{0, 0, 0, 0};
    // Without one of these two flags the rectangle has no effect, even when given.
    const bool useRect = rect && (options & (ETO_OPAQUE | ETO_CLIPPED));
    // Edges may come reversed: left 50, top 20, right 10, bottom 5 become 10, 5, 50, 20.
    if (useRect)
        box = RECT{std::min(rect->left, rect->right), std::min(rect->top, rect->bottom),
                   std::max(rect->left, rect->right), std::max(rect->top, rect->bottom)};
    // Only ETO_CLIPPED limits the text. With ETO_OPAQUE alone, glyphs may reach outside the filled
    // rectangle.
    TextCanvas canvas(*dc, useRect && (options & ETO_CLIPPED) ? &box : nullptr);
    if (useRect && (options & ETO_OPAQUE))
        canvas.fillBackground(box);

    // With TA_UPDATECP the x and y arguments are ignored, and the text starts from the DC's
    // current position.
    const bool updateCp = (st.textAlign & TA_UPDATECP) != 0;
    const int64_t refX = updateCp ? st.position.x : x, refY = updateCp ? st.position.y : y;
    TextShaper shaper(face);
    // A text call made by the observer refills this same line, so nothing may read it after
    // paint().
    thread_local TextLine line; // reused: its buffers stay allocated
    line.glyphs.clear();
    line.underlines.clear();
    const int64_t width = line.width = shaper.append(line, text, count, dx, 0);
    if (shaper.failed())
        return FALSE;
    DevicePoint origin = lineOrigin(*face, refX, refY, st.textAlign, width);
    TextCanvas::LineStyle style;
    // The background mode fills the text's cells and is independent of ETO_OPAQUE, which fills the
    // rectangle. Both may apply in one call.
    style.cells = st.bkMode == OPAQUE;
    style.underline = font->logfont.lfUnderline != 0;
    style.strikeOut = font->logfont.lfStrikeOut != 0;
    canvas.addLine(*face, line, origin, style);
    if (canvas.overBudget())
        return FALSE;
    if (updateCp) {
        // Left-aligned text moves the current position past its end,
        // right-aligned text before its start; centred text leaves it.
        int64_t move = (st.textAlign & TA_CENTER) == TA_CENTER  ? 0
                       : (st.textAlign & TA_CENTER) == TA_RIGHT ? -width
                                                                : width;
        // The move starts at the reference point, not at the aligned origin. From (10, 20),
        // unturned text 40 wide leaves the position at (50, 20) when left-aligned and at (-30, 20)
        // when right-aligned.
        DevicePoint next = alongBaseline(*face, DevicePoint{refX, refY}, move);
        st.position = POINT{clampLong(next.x), clampLong(next.y)};
    }
    // Last: the observer it notifies may draw, or delete the DC.
    canvas.paint(st.textColor, st.bkColor);
    return TRUE;
} catch (...) {
    // Out of memory in a container: the call fails, nothing is kept.
    return FALSE;
}

SG_API BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count) {
    // Refused before the cast, which would turn a negative count into a huge unsigned one.
    if (count < 0)
        return FALSE;
    return ExtTextOutW(hdc, x, y, 0, nullptr, text, UINT(count), nullptr);
}

// Adds up the same advances as TextShaper::append() does without dx, so the result matches the
// width ExtTextOutW uses for alignment. An empty text gives width 0 and the full line height.
SG_API BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, LPSIZE out) try {
    DcLock dc(hdc);
    if (!dc || !out || count < 0 || size_t(count) > kMaxTextUnits || (count > 0 && !text))
        return FALSE;
    std::shared_ptr<FontFace> face = selectedFace(*dc, nullptr);
    if (!face)
        return FALSE;
    TextShaper shaper(face);
    int64_t width = 0;
    for (size_t i = 0, n = size_t(count); i < n && !shaper.failed();) {
        size_t units;
        width += shaper.glyph(decodeUtf16(text, n, i, &units)).advance;
        i += units;
    }
    if (shaper.failed())
        return FALSE;
    // The size is measured along and across the baseline, so turning the font does not swap or
    // enlarge the two values.
    out->cx = clampLong(width);
    out->cy = face->metrics().ascent + face->metrics().descent;
    return TRUE;
} catch (...) {
    // Out of memory in a container: the call fails, nothing is kept.
    return FALSE;
}
