// Text layout and painting shared by ExtTextOutW and DrawTextW: glyphs placed
// along a line, then painted as regions of set pixels through fillAreaSolid.
#pragma once

#include "dc.h"
#include "fontface.h"

#include <optional>
#include <vector>

namespace sg {

// Longest text (UTF-16 code units) a text call takes, and the most pixel
// runs one call may paint (about a hundred full-HD screens of small text).
constexpr size_t kMaxTextUnits = size_t(1) << 20;
constexpr size_t kMaxTextSpans = size_t(1) << 22;

struct PlacedGlyph {
    const Glyph *glyph;
    int64_t pen; // distance of the glyph's origin from the line's origin along the baseline
};

// A span [start, end) of a line along its baseline (underlines).
struct PenSpan {
    int64_t start;
    int64_t end;
};

struct TextLine {
    std::vector<PlacedGlyph> glyphs;
    std::vector<PenSpan> underlines;
    int64_t width = 0; // the line's advance (GetTextExtentPoint32W's cx)
};

// Decodes the code point at text[i] (a surrogate pair or one unit; a lone
// surrogate reads as U+FFFD) and stores the units it took in `units`.
char32_t decodeUtf16(const char16_t *text, size_t n, size_t i, size_t *units);

// Places text with the face's advances or, when dx is given, with the
// caller's distances between character origins (one per code unit).
class TextShaper {
  public:
    explicit TextShaper(std::shared_ptr<FontFace> face) : face_(std::move(face)) {}
    FontFace &face() const { return *face_; }
    const FaceMetrics &metrics() const { return face_->metrics(); }
    // The glyph of c; an empty stand-in once the call's rendering budget is
    // spent, after which failed() is true and the call must fail.
    const Glyph &glyph(char32_t c) {
        if (const Glyph *g = face_->glyph(c, budget_))
            return *g;
        failed_ = true;
        return empty_;
    }
    bool failed() const { return failed_; }
    // Appends text starting at `pen`; returns the pen after it.
    int64_t append(TextLine &line, const char16_t *text, size_t n, const INT *dx, int64_t pen);

  private:
    std::shared_ptr<FontFace> face_;
    GlyphBudget budget_;
    Glyph empty_;
    bool failed_ = false;
};

// The DC's selected font (the system font when none is) and its face.
std::shared_ptr<FontFace> selectedFace(Dc &dc, const Font **font);

// Device position of the line origin for a reference point and a TA_
// alignment, and the point `pen` pixels along the baseline from an origin.
struct DevicePoint {
    int64_t x;
    int64_t y;
};
DevicePoint lineOrigin(const FontFace &face, int64_t refX, int64_t refY, UINT align, int64_t width);
DevicePoint alongBaseline(const FontFace &face, DevicePoint origin, int64_t pen);

// One row of pixels [x0, x1) of row y.
struct RowSpan {
    int32_t y;
    int32_t x0;
    int32_t x1;
};

// Buffers a text call reuses on its thread.
struct TextScratch {
    std::vector<RowSpan> background;
    std::vector<RowSpan> text;
    std::vector<RowSpan> sorted;
    std::vector<uint32_t> rowStarts;
    std::vector<pixman_box32_t> boxes;
    bool busy = false;
};

// Collects the background and the glyph pixels of one text call, then paints
// them (background colour first, text colour over it) and notifies the
// observer once. Everything is clipped to the optional rectangle, the DC's
// clip region and its surface; glyphs wholly outside are never touched.
class TextCanvas {
  public:
    TextCanvas(Dc &dc, const RECT *clip);
    ~TextCanvas();
    TextCanvas(const TextCanvas &) = delete;
    TextCanvas &operator=(const TextCanvas &) = delete;
    // Nothing of this call can be seen: callers may skip the layout work.
    bool invisible() const { return cullEmpty_; }
    void fillBackground(const RECT &rc);
    struct LineStyle {
        bool cells = false;     // fill the cell box in the background colour
        bool underline = false; // whole line
        bool strikeOut = false;
    };
    void addLine(const FontFace &face, const TextLine &line, DevicePoint origin,
                 const LineStyle &style);
    // The call asked for more pixel runs than one call may paint: it must
    // fail, and paint() paints nothing.
    bool overBudget() const { return overBudget_; }
    void paint(COLORREF text, COLORREF background);

  private:
    // Band [q0, q1) across the baseline (positive down) over [p0, p1) along it.
    void addBand(const FontFace &face, DevicePoint origin, int64_t p0, int64_t p1, int64_t q0,
                 int64_t q1, std::vector<RowSpan> &out);
    void addBox(int64_t x0, int64_t y0, int64_t x1, int64_t y1, std::vector<RowSpan> &out);
    bool room(size_t more);
    PixRegion regionOf(std::vector<RowSpan> &spans);

    Dc &dc_;
    RECT cull_{0, 0, 0, 0};
    bool cullEmpty_ = true;
    bool overBudget_ = false;
    std::unique_ptr<TextScratch> own_; // when the thread's buffers are in use
    TextScratch *scratch_;
};

} // namespace sg
