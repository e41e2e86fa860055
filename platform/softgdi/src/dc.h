// Device contexts: the drawing state that SaveDC/RestoreDC save and restore,
// and the DC object that owns it.
#pragma once

#include "gdiobjects.h"
#include "surface.h"

#include <optional>
#include <vector>

namespace sg {

// A path being recorded (BeginPath .. EndPath) or finished.
struct PathState {
    enum Mode { None, Open, Closed } mode = None;
    std::vector<std::vector<POINT>> figures; // each figure a polyline
    std::vector<bool> closed;                // per figure: CloseFigure called
};

struct DcState {
    Ref<Bitmap> bitmap;
    Ref<Brush> brush;
    Ref<Pen> pen;
    Ref<Font> font;
    Ref<Palette> palette;
    std::optional<PixRegion> clip; // device coordinates; none = whole surface
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    POINT brushOrg{0, 0};
    int stretchMode = BLACKONWHITE;
    int polyFillMode = ALTERNATE;
    UINT textAlign = TA_LEFT | TA_TOP;
    POINT position{0, 0};
    bool paletteBackground = false;
    PathState path;
};

struct Dc final : Object {
    static constexpr Kind kKind = Kind::Dc;
    Dc() : Object(Kind::Dc) {}
    ~Dc() override;

    bool isDisplay = false; // CreateDCW(L"DISPLAY"): paints on the virtual screen
    int deviceBpp = 32;     // depth of the device (screen) the DC is compatible with
    DcState st;
    std::vector<DcState> saved;

    Bitmap &surface() const { return *st.bitmap; }
};

// The virtual screen's surface at the current depth (a stock bitmap).
Bitmap *screenSurface();

} // namespace sg
