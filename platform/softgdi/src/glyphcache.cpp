// FreeType faces, their GDI-style metrics and the glyph cache.
#include "fontface.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <mutex>

namespace sg {
namespace {

// FT_New_Face and FT_Done_Face on one library must not run concurrently.
std::mutex &libraryLock() {
    static std::mutex lock;
    return lock;
}

// Call with libraryLock() held. The library lives for the whole process:
// faces of stock fonts outlive every static destructor.
FT_Library library() {
    static FT_Library lib = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (FT_Init_FreeType(&lib) != 0)
            lib = nullptr;
    }
    return lib;
}

// Rounded num / den for den > 0, halves away from zero.
int64_t roundDiv(int64_t num, int64_t den) {
    return num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
}

int clampInt(int64_t v, int lo, int hi) {
    return int(std::clamp<int64_t>(v, lo, hi));
}

int pixelsOf26_6(FT_Pos v) {
    return clampInt(roundDiv(v, 64), -(1 << 20), 1 << 20);
}

FT_Fixed toFixed(double v) {
    return FT_Fixed(std::lround(v * 65536.0));
}

// Bytes the cache may hold per face and over all faces before new glyphs go
// uncached, and the code points one face remembers.
constexpr size_t kCacheBudget = size_t(16) << 20;
constexpr size_t kTotalCacheBudget = size_t(32) << 20;
constexpr size_t kMaxCodePoints = size_t(1) << 16;

std::atomic<size_t> gCachedBytes{0};

// Reserves bytes of the shared budget; false when they do not fit.
bool reserveCacheBytes(size_t bytes) {
    size_t used = gCachedBytes.load(std::memory_order_relaxed);
    do {
        if (used + bytes > kTotalCacheBudget)
            return false;
    } while (!gCachedBytes.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed));
    return true;
}

// Shear of synthesised italics (about 12 degrees).
constexpr double kSlant = 0.2126;

} // namespace

std::shared_ptr<FontFace> FontFace::open(const FaceRequest &request) {
    if (request.height < -kMaxFontPixels || request.height > kMaxFontPixels || request.width < 0 ||
        request.width > kMaxFontPixels)
        return nullptr;
    std::shared_ptr<FontFace> self(new FontFace);
    FT_Face face = nullptr;
    {
        std::lock_guard<std::mutex> guard(libraryLock());
        FT_Library lib = library();
        if (!lib || FT_New_Face(lib, request.file.c_str(), request.index, &face) != 0)
            return nullptr;
        self->face_ = face;
    }
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0)
        return nullptr;

    const int64_t upem = face->units_per_EM;
    auto *os2 = static_cast<TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    auto *hhea = static_cast<TT_HoriHeader *>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    if (os2 && os2->version == 0xFFFF)
        os2 = nullptr;

    // GDI's cell is the Windows ascent plus descent of the OS/2 table.
    int64_t winAscent = os2 ? os2->usWinAscent : face->ascender;
    int64_t winDescent = os2 ? os2->usWinDescent : -int64_t(face->descender);
    if (winAscent <= 0 || winDescent < 0 || winAscent + winDescent <= 0) {
        winAscent = upem * 4 / 5;
        winDescent = upem - winAscent;
    }
    const int64_t cellUnits = winAscent + winDescent;

    FaceMetrics &m = self->metrics_;
    int height = request.height == 0 ? kDefaultCellHeight : request.height;
    if (height > 0) {
        // Cell height: the em is the part of the cell the design's em takes,
        // and ascent + descent is exactly the height asked for.
        m.ppem = clampInt(roundDiv(height * upem, cellUnits), 1, kMaxFontPixels);
        m.ascent = clampInt(roundDiv(winAscent * height, cellUnits), 0, height);
        m.descent = height - m.ascent;
    } else {
        m.ppem = -height;
        m.ascent = clampInt(roundDiv(winAscent * m.ppem, upem), 0, 4 * kMaxFontPixels);
        m.descent = clampInt(roundDiv(winDescent * m.ppem, upem), 0, 4 * kMaxFontPixels);
    }
    m.internalLeading = std::max(0, m.ascent + m.descent - m.ppem);
    if (hhea) {
        int64_t gap = int64_t(hhea->Line_Gap) -
                      (cellUnits - (int64_t(hhea->Ascender) - int64_t(hhea->Descender)));
        m.externalLeading =
            clampInt(roundDiv(std::max<int64_t>(gap, 0) * m.ppem, upem), 0, kMaxFontPixels);
    }

    // lfWidth scales the em horizontally so that the average width matches.
    int64_t avgUnits = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : upem / 2;
    int xppem = m.ppem;
    if (request.width > 0)
        xppem = clampInt(roundDiv(int64_t(request.width) * upem, avgUnits), 1, kMaxFontPixels);
    m.aveCharWidth = request.width > 0
                         ? request.width
                         : clampInt(roundDiv(avgUnits * xppem, upem), 1, kMaxFontPixels);
    m.maxCharWidth = clampInt(roundDiv((int64_t(face->bbox.xMax) - face->bbox.xMin) * xppem, upem),
                              m.aveCharWidth, 4 * kMaxFontPixels);

    m.underlineThickness =
        clampInt(roundDiv(int64_t(face->underline_thickness) * m.ppem, upem), 1, kMaxFontPixels);
    int64_t underlineCentre = roundDiv(-int64_t(face->underline_position) * m.ppem, upem);
    m.underlineOffset = clampInt(underlineCentre - m.underlineThickness / 2, 1,
                                 std::max(1, m.descent - m.underlineThickness));
    if (os2) {
        m.strikeoutThickness =
            clampInt(roundDiv(int64_t(os2->yStrikeoutSize) * m.ppem, upem), 1, kMaxFontPixels);
        m.strikeoutOffset =
            -clampInt(roundDiv(int64_t(os2->yStrikeoutPosition) * m.ppem, upem), 0, m.ascent);
        m.weight = os2->usWeightClass ? os2->usWeightClass : FW_NORMAL;
        m.firstChar = WCHAR(os2->usFirstCharIndex);
        m.lastChar = WCHAR(os2->usLastCharIndex);
        if (os2->version >= 2) {
            m.defaultChar = WCHAR(os2->usDefaultChar);
            m.breakChar = WCHAR(os2->usBreakChar);
        }
    } else {
        m.strikeoutThickness = m.underlineThickness;
        m.strikeoutOffset = -m.ascent / 3;
    }
    if (request.embolden)
        m.weight = FW_BOLD;

    // TMPF_FIXED_PITCH (1) is set for variable-pitch fonts; TMPF_VECTOR (2)
    // and TMPF_TRUETYPE (4) for outline fonts. The family goes in the high
    // nibble: FF_MODERN for fixed pitch, FF_SWISS or FF_ROMAN by the PANOSE
    // serif style.
    BYTE family = 0x20;
    if (FT_IS_FIXED_WIDTH(face))
        family = 0x30;
    else if (os2 && os2->panose[0] == 2 && os2->panose[1] >= 2 && os2->panose[1] <= 10)
        family = 0x10;
    m.pitchAndFamily =
        BYTE((FT_IS_FIXED_WIDTH(face) ? 0 : 1) | 2 | (FT_IS_SFNT(face) ? 4 : 0) | family);

    if (FT_Set_Pixel_Sizes(face, FT_UInt(xppem), FT_UInt(m.ppem)) != 0)
        return nullptr;

    // Escapement counts counter-clockwise; multiples of 90 degrees get exact
    // directions so that such text lands on whole pixels.
    self->angle_ = request.angle;
    static constexpr double kQuarterCos[4] = {1, 0, -1, 0};
    static constexpr double kQuarterSin[4] = {0, 1, 0, -1};
    if (request.angle % 900 == 0) {
        self->cos_ = kQuarterCos[request.angle / 900];
        self->sin_ = kQuarterSin[request.angle / 900];
    } else {
        double radians = request.angle * (M_PI / 1800.0);
        self->cos_ = std::cos(radians);
        self->sin_ = std::sin(radians);
    }
    if (request.angle != 0 || request.slant) {
        // FreeType's y axis points up, so the counter-clockwise rotation is
        // the usual one; the slant shears x by y before rotating.
        double c = self->cos_, s = self->sin_, k = request.slant ? kSlant : 0.0;
        FT_Matrix matrix{toFixed(c), toFixed(c * k - s), toFixed(s), toFixed(s * k + c)};
        FT_Set_Transform(face, &matrix, nullptr);
    }
    // A glyph image is at most about the em square, twice over when turned.
    self->renderCost_ = int64_t(xppem + 2) * (m.ppem + 2) * 2;
    if (request.embolden) {
        int strength = std::max(1, m.ppem / 24);
        self->emboldenStrength_ = long(strength) * 64;
        self->emboldenAdvance_ = strength;
    }
    return self;
}

void FontFace::dropGlyphs() {
    std::unique_lock<std::shared_mutex> write(lock_);
    for (auto &a : ascii_)
        a.store(nullptr, std::memory_order_relaxed);
    byCodePoint_.clear();
    byIndex_.clear();
    gCachedBytes.fetch_sub(cacheBytes_, std::memory_order_relaxed);
    cacheBytes_ = 0;
}

FontFace::~FontFace() {
    gCachedBytes.fetch_sub(cacheBytes_, std::memory_order_relaxed);
    if (face_) {
        std::lock_guard<std::mutex> guard(libraryLock());
        FT_Done_Face(face_);
    }
}

const Glyph *FontFace::glyph(char32_t codePoint, GlyphBudget &budget) {
    if (codePoint < ascii_.size()) {
        if (const Glyph *g = ascii_[codePoint].load(std::memory_order_acquire))
            return g;
    } else {
        std::shared_lock<std::shared_mutex> read(lock_);
        auto it = byCodePoint_.find(codePoint);
        if (it != byCodePoint_.end())
            return it->second;
    }
    std::unique_lock<std::shared_mutex> write(lock_);
    auto known = byCodePoint_.find(codePoint);
    if (known != byCodePoint_.end())
        return known->second;
    const unsigned index = FT_Get_Char_Index(face_, FT_ULong(codePoint));
    const Glyph *g = nullptr;
    auto cached = byIndex_.find(index);
    if (cached != byIndex_.end()) {
        g = cached->second.get();
    } else {
        if (!budget.charge(renderCost_))
            return nullptr;
        Glyph rendered = render(index);
        const size_t bytes = sizeof(Glyph) + 64 + rendered.spans.size() * sizeof(GlyphSpan);
        if (cacheBytes_ + bytes > kCacheBudget || !reserveCacheBytes(bytes))
            return &budget.keep(std::move(rendered));
        try {
            g = byIndex_.emplace(index, std::make_unique<Glyph>(std::move(rendered)))
                    .first->second.get();
        } catch (...) {
            gCachedBytes.fetch_sub(bytes, std::memory_order_relaxed);
            throw;
        }
        cacheBytes_ += bytes;
    }
    if (byCodePoint_.size() < kMaxCodePoints) {
        byCodePoint_.emplace(codePoint, g);
        if (codePoint < ascii_.size())
            ascii_[codePoint].store(g, std::memory_order_release);
    }
    return g;
}

// Call with lock_ held exclusively.
Glyph FontFace::render(unsigned index) {
    Glyph out;
    // Hinted for monochrome output; the outline is always used (never an
    // embedded bitmap) so that the transform applies.
    const FT_Int32 flags = FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO;
    FT_Error error = FT_Load_Glyph(face_, index, flags);
    if (error != 0 && index != 0)
        error = FT_Load_Glyph(face_, 0, flags);
    if (error != 0)
        return out;
    FT_GlyphSlot slot = face_->glyph;
    // metrics.horiAdvance is neither transformed nor emboldened. Upright
    // text advances by the hinted advance; turned text (any escapement) by
    // the unhinted one rounded to whole pixels, as the reference GDI places
    // rotated glyphs (its hinting is for the upright grid).
    out.advance =
        (angle_ != 0 ? clampInt(roundDiv(slot->linearHoriAdvance, 65536), -(1 << 20), 1 << 20)
                     : pixelsOf26_6(slot->metrics.horiAdvance)) +
        emboldenAdvance_;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE)
        return out;
    if (emboldenStrength_)
        FT_Outline_Embolden(&slot->outline, emboldenStrength_);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
        return out;
    const FT_Bitmap &bm = slot->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_MONO || !bm.buffer)
        return out;
    const int rows = int(bm.rows), width = int(bm.width);
    const int pitch = std::abs(bm.pitch);
    bool first = true;
    for (int r = 0; r < rows; ++r) {
        // An up-flowing bitmap (negative pitch) stores its bottom row first.
        const unsigned char *line = bm.buffer + ptrdiff_t(bm.pitch >= 0 ? r : rows - 1 - r) * pitch;
        const int32_t dy = r - slot->bitmap_top;
        // Whole bytes of clear or set bits are skipped at once.
        auto bit = [line](int x) { return (line[x >> 3] & (0x80 >> (x & 7))) != 0; };
        int c = 0;
        while (c < width) {
            while (c < width && !bit(c))
                c += (c & 7) == 0 && c + 8 <= width && line[c >> 3] == 0 ? 8 : 1;
            if (c >= width)
                break;
            int start = c;
            while (c < width && bit(c))
                c += (c & 7) == 0 && c + 8 <= width && line[c >> 3] == 0xFF ? 8 : 1;
            GlyphSpan span{dy, slot->bitmap_left + start, slot->bitmap_left + c};
            out.spans.push_back(span);
            if (first) {
                out.ink = RECT{span.x0, dy, span.x1, dy + 1};
                first = false;
            } else {
                out.ink.left = std::min<LONG>(out.ink.left, span.x0);
                out.ink.right = std::max<LONG>(out.ink.right, span.x1);
                out.ink.bottom = dy + 1;
            }
        }
    }
    out.spans.shrink_to_fit();
    return out;
}

} // namespace sg

SG_API size_t sg_glyph_cache_bytes(void) {
    return sg::gCachedBytes.load();
}
