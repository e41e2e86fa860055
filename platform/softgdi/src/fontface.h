// The text module's rendering state: a realised font face (one FreeType face
// at one size and one angle) with its metrics and its glyph cache.
//
// Glyphs are rendered without anti-aliasing and kept as runs of set pixels,
// so that text paints the same pixels into a 1-bit mask as into a colour
// bitmap. Fonts whose LOGFONTW realises to the same file, size, angle and
// synthesis share one FontFace and therefore one cache.
#pragma once

#include "gdiobjects.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct FT_FaceRec_;

namespace sg {

// Largest |lfHeight| and |lfWidth| a font may ask for: beyond this one glyph
// image alone would take tens of megabytes.
constexpr int kMaxFontPixels = 4096;
// Cell height used for lfHeight 0.
constexpr int kDefaultCellHeight = 16;

// One run of set pixels of a glyph image: row `dy` and columns [x0, x1),
// relative to the glyph's origin on the baseline, in device axes (y down).
struct GlyphSpan {
    int32_t dy;
    int32_t x0;
    int32_t x1;
};

struct Glyph {
    int32_t advance = 0;  // pixels along the baseline (hinted, unrotated)
    RECT ink{0, 0, 0, 0}; // bounds of the spans relative to the origin
    std::vector<GlyphSpan> spans;
};

// What one text call may cost in glyph rendering, and the glyphs it had
// rendered after a face's cache was full (kept until the call is done).
// Rendering is charged by image area, so that no call can spend unbounded
// time on huge glyphs the cache cannot hold.
class GlyphBudget {
  public:
    // Pixels of glyph images one call may render: a few hundred glyphs of
    // the largest size, millions of ordinary ones.
    static constexpr int64_t kPixels = int64_t(1) << 30;

    bool charge(int64_t pixels) {
        if (pixels > left_)
            return false;
        left_ -= pixels;
        return true;
    }
    const Glyph &keep(Glyph &&glyph) {
        if (!store_)
            store_ = std::make_unique<std::deque<Glyph>>();
        store_->push_back(std::move(glyph));
        return store_->back();
    }

  private:
    int64_t left_ = kPixels;
    std::unique_ptr<std::deque<Glyph>> store_;
};

// How a face file is to be realised; equal requests share one FontFace.
struct FaceRequest {
    std::string file;
    int index = 0;
    int height = 0;        // lfHeight: < 0 em height, > 0 cell height, 0 default
    int width = 0;         // lfWidth magnitude: average character width, 0 natural
    int angle = 0;         // escapement in tenths of a degree, 0..3599
    bool embolden = false; // weight asked for is bold, the face is not
    bool slant = false;    // italic asked for, the face is upright
    bool operator==(const FaceRequest &) const = default;
};

// Metrics in device pixels, as TEXTMETRICW reports them.
struct FaceMetrics {
    int ppem = 0;
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int externalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
    int weight = FW_NORMAL;
    // Offsets of the top edge of the underline and strike-out strokes from the
    // baseline, positive downwards, and their thickness (at least 1).
    int underlineOffset = 1;
    int underlineThickness = 1;
    int strikeoutOffset = 0;
    int strikeoutThickness = 1;
    WCHAR firstChar = 0x20;
    WCHAR lastChar = 0xFFFC;
    WCHAR defaultChar = 0;
    WCHAR breakChar = 0x20;
    BYTE pitchAndFamily = 0;
};

struct FontFace {
  public:
    // Opens and sizes the face; null when the file cannot be used.
    static std::shared_ptr<FontFace> open(const FaceRequest &request);
    ~FontFace();
    FontFace(const FontFace &) = delete;
    FontFace &operator=(const FontFace &) = delete;

    const FaceMetrics &metrics() const { return metrics_; }
    int angle() const { return angle_; }
    // The baseline direction in device axes is (cosine, -sine).
    double cosine() const { return cos_; }
    double sine() const { return sin_; }
    bool axisAligned() const { return angle_ % 900 == 0; }

    // The glyph of a code point (the face's missing-glyph image when it has
    // none), valid while the face lives (or, once the cache is full, while
    // the budget does). Null when rendering it would exceed the budget.
    // Thread-safe.
    const Glyph *glyph(char32_t codePoint, GlyphBudget &budget);
    // Drops every cached glyph. Only when no text call can be using the face
    // (no font holds it).
    void dropGlyphs();

  private:
    FontFace() = default;
    Glyph render(unsigned glyphIndex);

    FT_FaceRec_ *face_ = nullptr;
    FaceMetrics metrics_;
    int angle_ = 0;
    double cos_ = 1.0;
    double sin_ = 0.0;
    long emboldenStrength_ = 0; // 26.6 pixels; 0 when not synthesised
    int emboldenAdvance_ = 0;

    int64_t renderCost_ = 0; // pixels charged per rendered glyph

    // Images are kept per glyph index (a font has a bounded number of
    // glyphs, however many code points map to its missing glyph); code
    // points find them through byCodePoint_, ASCII through ascii_ without
    // taking the lock.
    std::shared_mutex lock_; // guards face_ use and the maps
    std::array<std::atomic<const Glyph *>, 128> ascii_{};
    std::unordered_map<char32_t, const Glyph *> byCodePoint_;
    std::unordered_map<unsigned, std::unique_ptr<Glyph>> byIndex_;
    size_t cacheBytes_ = 0;
};

// The realised face of a font, found through fontconfig on first use and
// kept in the font. Null for a font that cannot be realised (sizes beyond
// kMaxFontPixels, no usable face installed). Thread-safe.
std::shared_ptr<FontFace> faceForFont(Font &font);
// A font lets go of its face; the face's glyphs go when no other font (and
// no text call) holds the face.
void releaseFontFace(std::shared_ptr<FontFace> face);

// Whether a LOGFONTW's sizes can be realised at all.
bool logfontSizesValid(const LOGFONTW &lf);

} // namespace sg
