// The drawing objects other than bitmaps: brushes, pens, regions, fonts and
// palettes. Each kind keeps what GetObjectW reports and what drawing needs.
#pragma once

#include "object.h"
#include "pixregion.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sg {

struct Bitmap;

struct Brush final : Object {
    static constexpr Kind kKind = Kind::Brush;
    Brush() : Object(Kind::Brush) {}
    ~Brush() override;
    int describe(int size, void *out) const override;

    UINT style = BS_SOLID; // BS_SOLID, BS_NULL, BS_HATCHED, BS_PATTERN
    COLORREF color = 0;
    int hatch = 0;
    // BS_PATTERN: a private copy of the pattern bitmap. A monochrome pattern
    // takes the DC's text colour for 0 bits and background colour for 1 bits
    // at the time of use; a colour pattern is used as it is.
    Bitmap *pattern = nullptr;
    HANDLE patternHandle = nullptr; // the bitmap it was made from (GetObjectW's lbHatch)
};

struct Pen final : Object {
    static constexpr Kind kKind = Kind::Pen;
    Pen() : Object(Kind::Pen) {}
    int describe(int size, void *out) const override;

    UINT style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct Region final : Object {
    static constexpr Kind kKind = Kind::Region;
    Region() : Object(Kind::Region) {}
    // The area changes under `lock`; readers on other threads copy it under
    // the lock (copy()) rather than read it in place.
    PixRegion area;
    mutable std::mutex lock;
    PixRegion copy() const {
        std::lock_guard<std::mutex> guard(lock);
        return area;
    }
    int assign(const PixRegion &a) {
        std::lock_guard<std::mutex> guard(lock);
        area = a;
        return area.type();
    }
    // The same for an area built for the region: its rectangles move in
    // without a copy, and `a` gets the old ones.
    int take(PixRegion &a) {
        std::lock_guard<std::mutex> guard(lock);
        area.swap(a);
        return area.type();
    }
};

struct Palette final : Object {
    static constexpr Kind kKind = Kind::Palette;
    Palette() : Object(Kind::Palette) {}
    int describe(int size, void *out) const override;
    std::vector<PALETTEENTRY> entries;
};

struct FontFace; // the text module's rendering state (faces, glyph cache)

struct Font final : Object {
    static constexpr Kind kKind = Kind::Font;
    Font() : Object(Kind::Font) {}
    ~Font() override;
    int describe(int size, void *out) const override;
    LOGFONTW logfont{};
    std::shared_ptr<FontFace> face; // resolved lazily by the text module
};

// Stock objects, created on first use.
Object *stockObject(int index);
Bitmap *stockBitmap(); // the 1x1 monochrome bitmap of a fresh memory DC

} // namespace sg
