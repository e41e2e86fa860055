// DrawTextW: lines broken at line breaks and, with DT_WORDBREAK, between words;
// tabs, '&' prefixes, alignment in the rectangle, DT_CALCRECT measuring.
#include "textlayout.h"

#include <algorithm>
#include <climits>
#include <string>

namespace sg {
namespace {

// The text after '&' prefixes are taken out, with a flag per unit that is
// set for the characters to underline.
struct PreparedText {
    std::u16string units;
    std::vector<bool> underlined;
    bool anyUnderlined = false;
};

PreparedText prepare(const char16_t *text, size_t n, bool prefixes) {
    PreparedText out;
    if (!prefixes) {
        out.units.assign(text, n);
        return out;
    }
    out.units.reserve(n);
    out.underlined.reserve(n);
    bool underlineNext = false;
    for (size_t i = 0; i < n; ++i) {
        char16_t c = text[i];
        if (c == u'&' && !underlineNext) {
            if (i + 1 < n && text[i + 1] == u'&') {
                // "&&" prints one '&'.
                out.units += u'&';
                out.underlined.push_back(false);
                ++i;
            } else {
                // "&x" underlines x; a '&' at the very end prints nothing.
                underlineNext = true;
            }
            continue;
        }
        out.units += c;
        out.underlined.push_back(underlineNext);
        out.anyUnderlined = out.anyUnderlined || underlineNext;
        underlineNext = false;
    }
    return out;
}

struct Range {
    size_t begin;
    size_t end;
};

bool isBreakSpace(char16_t c) {
    return c == u' ' || c == u'\t';
}

// Pens along one line of DrawText: tabs jump to the next stop when expanded.
class LinePen {
  public:
    LinePen(TextShaper &shaper, bool expandTabs)
        : shaper_(shaper), expandTabs_(expandTabs),
          tabWidth_(std::max(1, shaper.metrics().aveCharWidth) * int64_t(8)) {}
    // The pen after the character c placed at `pen`, and its glyph.
    int64_t advance(char32_t c, int64_t pen, const Glyph **glyph) {
        if (c == U'\t' && expandTabs_) {
            *glyph = nullptr;
            return (pen / tabWidth_ + 1) * tabWidth_;
        }
        *glyph = &shaper_.glyph(c);
        return pen + (*glyph)->advance;
    }

  private:
    TextShaper &shaper_;
    bool expandTabs_;
    int64_t tabWidth_;
};

// Breaks one paragraph [begin, end) into lines no wider than `width` where
// spaces allow it. A word wider than the line gets a line of its own and is
// not split; the spaces at a break belong to neither line.
void wrapParagraph(const std::u16string &s, Range para, int64_t width, LinePen &pen,
                   std::vector<Range> &lines) {
    size_t start = para.begin;
    for (;;) {
        int64_t at = 0;
        size_t lastWordEnd = SIZE_MAX; // where the spaces after the last word begin
        bool inWord = false, broke = false;
        for (size_t i = start; i < para.end;) {
            size_t units;
            char32_t c = decodeUtf16(s.data(), para.end, i, &units);
            const bool space = isBreakSpace(char16_t(c));
            if (space && inWord)
                lastWordEnd = i;
            inWord = !space;
            const Glyph *glyph;
            at = pen.advance(c, at, &glyph);
            if (!space && at > width && lastWordEnd != SIZE_MAX) {
                lines.push_back(Range{start, lastWordEnd});
                start = lastWordEnd;
                while (start < para.end && isBreakSpace(s[start]))
                    ++start;
                broke = true;
                break;
            }
            i += units;
        }
        if (!broke) {
            lines.push_back(Range{start, para.end});
            return;
        }
    }
}

// Lays out one line: glyph positions, tab stops and prefix underlines; or,
// without a line to fill, only measures it.
int64_t layoutLine(const PreparedText &text, Range range, LinePen &pen, TextLine *line) {
    int64_t at = 0;
    for (size_t i = range.begin; i < range.end;) {
        size_t units;
        char32_t c = decodeUtf16(text.units.data(), range.end, i, &units);
        const Glyph *glyph;
        int64_t next = pen.advance(c, at, &glyph);
        if (line && glyph)
            line->glyphs.push_back(PlacedGlyph{glyph, at});
        if (line && text.anyUnderlined && text.underlined[i])
            line->underlines.push_back(PenSpan{at, next});
        at = next;
        i += units;
    }
    if (line)
        line->width = at;
    return at;
}

int clampInt(int64_t v) {
    return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

} // namespace
} // namespace sg

using namespace sg;

SG_API int WINAPI DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format) try {
    DcLock dc(hdc);
    if (!dc || !text || !rect || count < -1)
        return 0;
    size_t n;
    if (count == -1) {
        // Zero-terminated; a text longer than any text call takes fails
        // rather than being read without end.
        n = 0;
        while (n <= kMaxTextUnits && text[n])
            ++n;
    } else {
        n = size_t(count);
    }
    if (n == 0 || n > kMaxTextUnits)
        return 0;
    const Font *font = nullptr;
    std::shared_ptr<FontFace> face = selectedFace(*dc, &font);
    if (!face)
        return 0;
    const FaceMetrics &m = face->metrics();
    const int64_t lineHeight = int64_t(m.ascent) + m.descent;

    PreparedText prepared = prepare(text, n, !(format & DT_NOPREFIX));
    const std::u16string &s = prepared.units;
    TextShaper shaper(face);
    LinePen pen(shaper, (format & DT_EXPANDTABS) != 0);

    // Paragraphs end at CR LF, CR or LF; a break at the very end starts no
    // further line.
    std::vector<Range> paragraphs;
    if (format & DT_SINGLELINE) {
        paragraphs.push_back(Range{0, s.size()});
    } else {
        size_t begin = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] != u'\r' && s[i] != u'\n')
                continue;
            paragraphs.push_back(Range{begin, i});
            if (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n')
                ++i;
            begin = i + 1;
        }
        if (begin < s.size())
            paragraphs.push_back(Range{begin, s.size()});
    }
    std::vector<Range> lines;
    const bool wrap = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE);
    const int64_t rectWidth = int64_t(rect->right) - rect->left;
    for (const Range &para : paragraphs) {
        if (wrap)
            wrapParagraph(s, para, rectWidth, pen, lines);
        else
            lines.push_back(para);
    }

    int64_t widest = 0;
    for (const Range &line : lines)
        widest = std::max(widest, layoutLine(prepared, line, pen, nullptr));
    if (shaper.failed())
        return 0;
    const int64_t height = int64_t(lines.size()) * lineHeight;

    if (format & DT_CALCRECT) {
        rect->right = clampInt(int64_t(rect->left) + widest);
        rect->bottom = clampInt(int64_t(rect->top) + height);
        return clampInt(height);
    }

    // Vertical placement applies to single lines only.
    int64_t top = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = (int64_t(rect->top) + rect->bottom - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = int64_t(rect->bottom) - lineHeight;
    }
    RECT clip = *rect;
    TextCanvas canvas(*dc, (format & DT_NOCLIP) ? nullptr : &clip);
    if (!canvas.invisible()) {
        TextCanvas::LineStyle style;
        style.cells = dc->st.bkMode == OPAQUE;
        style.underline = font->logfont.lfUnderline != 0;
        style.strikeOut = font->logfont.lfStrikeOut != 0;
        TextLine laid;
        for (size_t i = 0; i < lines.size() && !canvas.overBudget(); ++i) {
            laid.glyphs.clear();
            laid.underlines.clear();
            layoutLine(prepared, lines[i], pen, &laid);
            int64_t left = rect->left;
            if (format & DT_CENTER)
                left = (int64_t(rect->left) + rect->right - laid.width) / 2;
            else if (format & DT_RIGHT)
                left = int64_t(rect->right) - laid.width;
            DevicePoint origin =
                lineOrigin(*face, left, top + int64_t(i) * lineHeight, TA_LEFT | TA_TOP, 0);
            canvas.addLine(*face, laid, origin, style);
        }
        if (canvas.overBudget() || shaper.failed())
            return 0;
        canvas.paint(dc->st.textColor, dc->st.bkColor); // last: it notifies the observer
    }
    // With DT_VCENTER or DT_BOTTOM the result is the offset from the top of
    // the rectangle to the bottom of the text.
    if ((format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM)))
        return clampInt(top - clip.top + height);
    return clampInt(height);
} catch (...) {
    // Out of memory in a container: the call fails, nothing is kept.
    return 0;
}
