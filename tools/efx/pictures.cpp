#include "pictures.h"

#include "media.h"

#include "image_io.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace efxcli {
namespace {

struct Rgb {
    int r, g, b;
};

Rgb mix(Rgb a, Rgb b, int t, int range) {
    if (range <= 0)
        return a;
    t = std::clamp(t, 0, range);
    return Rgb{a.r + (b.r - a.r) * t / range, a.g + (b.g - a.g) * t / range,
               a.b + (b.b - a.b) * t / range};
}

COLORREF colour(Rgb c) {
    return RGB(c.r, c.g, c.b);
}

// Drawing on one DC in a 1000 x 1000 design space mapped onto the surface,
// so that the pictures look the same at every size.
class Canvas {
  public:
    explicit Canvas(Surface &s) : dc_(s.dc()), width_(s.width()), height_(s.height()) {
        oldPen_ = SelectObject(dc_, GetStockObject(NULL_PEN));
    }
    ~Canvas() {
        if (oldPen_)
            SelectObject(dc_, oldPen_);
    }
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    int x(int u) const { return int(int64_t(u) * width_ / 1000); }
    int y(int v) const { return int(int64_t(v) * height_ / 1000); }

    // Pixel rectangle [left, right) x [top, bottom) in one colour.
    void fillPixels(int left, int top, int right, int bottom, Rgb c) {
        if (right <= left || bottom <= top)
            return;
        withBrush(c, [&] { PatBlt(dc_, left, top, right - left, bottom - top, PATCOPY); });
    }
    // Vertical gradient over pixel rows [top, bottom), one PatBlt per row.
    void gradientRows(int top, int bottom, Rgb from, Rgb to) {
        for (int row = top; row < bottom; ++row)
            fillPixels(0, row, width_, row + 1, mix(from, to, row - top, bottom - top - 1));
    }
    // Ellipse centred at design point (u, v) with a radius in design units
    // of the shorter side, so that circles stay round.
    void disc(int u, int v, int radius, Rgb c) {
        const int r = int(int64_t(radius) * std::min(width_, height_) / 1000);
        const int cx = x(u), cy = y(v);
        withBrush(c, [&] { Ellipse(dc_, cx - r, cy - r, cx + r + 1, cy + r + 1); });
    }
    // Polygon through design points.
    void polygon(std::initializer_list<POINT> designPoints, Rgb c) {
        std::vector<POINT> points;
        for (POINT p : designPoints)
            points.push_back(POINT{x(p.x), y(p.y)});
        withBrush(c, [&] { Polygon(dc_, points.data(), int(points.size())); });
    }
    void dot(int px, int py, Rgb c) { SetPixel(dc_, px, py, colour(c)); }

  private:
    template <typename Paint> void withBrush(Rgb c, Paint paint) {
        HBRUSH brush = CreateSolidBrush(colour(c));
        if (!brush)
            return;
        HGDIOBJ old = SelectObject(dc_, brush);
        paint();
        SelectObject(dc_, old);
        DeleteObject(brush);
    }

    HDC dc_;
    int width_, height_;
    HGDIOBJ oldPen_ = nullptr;
};

// A small linear congruential generator: the pictures are the same on every
// run and every machine.
class Random {
  public:
    explicit Random(uint32_t seed) : state_(seed) {}
    uint32_t next() {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    int below(int n) { return n > 0 ? int(next() % uint32_t(n)) : 0; }

  private:
    uint32_t state_;
};

void paintSunset(Surface &s) {
    Canvas c(s);
    const int horizon = c.y(620);
    // Sky: violet at the top through rose to a warm glow at the horizon.
    const int band = c.y(380);
    c.gradientRows(0, band, {48, 26, 98}, {222, 92, 110});
    c.gradientRows(band, horizon, {222, 92, 110}, {255, 186, 96});
    // The sun with two rings of glow, sinking behind the horizon.
    c.disc(660, 560, 230, {255, 170, 100});
    c.disc(660, 560, 185, {255, 198, 112});
    c.disc(660, 560, 140, {255, 236, 170});
    // Sea below the horizon, darkening towards the viewer.
    c.gradientRows(horizon, c.height(), {120, 60, 110}, {24, 14, 46});
    // The sun's reflection: bars that narrow with distance from the horizon.
    const int sunX = c.x(660);
    const int rows = c.height() - horizon;
    for (int i = 0; i < 12; ++i) {
        const int top = horizon + rows * i / 12 + 1;
        const int thick = std::max(1, rows / 40);
        const int half = std::max(1, c.width() * (12 - i) / 100);
        c.fillPixels(sunX - half, top, sunX + half, top + thick,
                     i % 2 ? Rgb{255, 200, 120} : Rgb{250, 150, 100});
    }
    // Hills on the left, a far and a near one, and the dark shore in front.
    c.polygon({{0, 430}, {110, 400}, {230, 470}, {360, 560}, {470, 640}, {0, 640}}, {92, 46, 96});
    c.polygon({{0, 540}, {150, 500}, {290, 580}, {380, 660}, {0, 700}}, {52, 26, 66});
    c.polygon({{0, 1000},
               {0, 860},
               {180, 820},
               {420, 870},
               {640, 900},
               {820, 850},
               {1000, 880},
               {1000, 1000}},
              {20, 12, 32});
}

void paintNight(Surface &s) {
    Canvas c(s);
    const int ground = c.y(960);
    c.gradientRows(0, ground, {6, 10, 38}, {36, 72, 132});
    // Stars: scattered points, a few of them larger and warmer.
    Random random(2024);
    const int64_t stars = std::max<int64_t>(12, int64_t(c.width()) * c.height() / 350);
    for (int64_t i = 0; i < stars; ++i) {
        const int px = random.below(c.width());
        const int py = random.below(c.y(700) + 1);
        const Rgb tint = random.below(4) ? Rgb{210, 220, 255} : Rgb{255, 240, 200};
        if (random.below(9) == 0)
            c.fillPixels(px, py, px + 2, py + 2, tint);
        else
            c.dot(px, py, tint);
    }
    // The moon with its seas.
    c.disc(210, 210, 120, {200, 205, 230});
    c.disc(210, 210, 105, {246, 242, 214});
    c.disc(180, 180, 26, {222, 218, 192});
    c.disc(245, 250, 18, {226, 222, 196});
    c.disc(230, 170, 12, {230, 226, 200});
    // The skyline: blocks of varied width and height with lit windows.
    int u = 0;
    int block = 0;
    while (u < 1000) {
        const int w = 50 + random.below(70);
        const int top = 380 + random.below(330);
        const int left = c.x(u), right = c.x(std::min(1000, u + w));
        const int roof = c.y(top);
        const Rgb wall = block % 2 ? Rgb{22, 28, 52} : Rgb{32, 38, 66};
        c.fillPixels(left, roof, right, ground, wall);
        // Windows on a grid inside the block.
        const int cellW = std::max(3, c.width() / 90), cellH = std::max(4, c.height() / 45);
        for (int wy = roof + cellH / 2; wy + cellH / 2 < ground; wy += cellH) {
            for (int wx = left + cellW / 2; wx + cellW <= right; wx += cellW) {
                const bool lit = random.below(100) < 38;
                c.fillPixels(wx, wy, wx + std::max(1, cellW / 2), wy + std::max(1, cellH / 2),
                             lit ? Rgb{255, 214, 120} : Rgb{44, 52, 84});
            }
        }
        u += w;
        ++block;
    }
    c.fillPixels(0, ground, c.width(), c.height(), {12, 12, 22});
}

} // namespace

void paintBuiltinPicture(Surface &target, BuiltinPicture which) {
    if (!target.ok())
        return;
    if (which == BuiltinPicture::Sunset)
        paintSunset(target);
    else
        paintNight(target);
}

bool fitFromName(const std::string &name, Fit &fit) {
    if (name == "stretch")
        fit = Fit::Stretch;
    else if (name == "contain")
        fit = Fit::Contain;
    else if (name == "cover")
        fit = Fit::Cover;
    else if (name == "pad")
        fit = Fit::Pad;
    else
        return false;
    return true;
}

const char *fitName(Fit fit) {
    switch (fit) {
    case Fit::Stretch:
        return "stretch";
    case Fit::Contain:
        return "contain";
    case Fit::Cover:
        return "cover";
    case Fit::Pad:
        return "pad";
    }
    return "?";
}

bool paintPicture(Surface &target, const std::string &path, BuiltinPicture fallback,
                  std::string &error) {
    int w = 0, h = 0;
    return paintPlaced(target, path, fallback, Placement{Fit::Stretch, 0xFFFFFF}, w, h, error);
}

bool paintPlaced(Surface &target, const std::string &path, BuiltinPicture fallback,
                 const Placement &placement, int &pictureWidth, int &pictureHeight,
                 std::string &error) {
    pictureWidth = target.width();
    pictureHeight = target.height();
    if (path.empty()) {
        paintBuiltinPicture(target, fallback);
        return true;
    }
    Image image;
    bool hasAlpha = false;
    if (!readPicture(path, image, hasAlpha, error))
        return false;
    flattenOver(image, placement.background);
    pictureWidth = image.width;
    pictureHeight = image.height;
    const int64_t W = target.width(), H = target.height(), w = image.width, h = image.height;
    if (w == W && h == H) {
        std::memcpy(target.pixels(), image.pixels.data(), image.pixels.size() * 4);
        return true;
    }
    // The part of the picture shown (sx, sy, sw, sh) and where it goes
    // (dx, dy, dw, dh); sizes compared as products to stay exact.
    int64_t sx = 0, sy = 0, sw = w, sh = h, dx = 0, dy = 0, dw = W, dh = H;
    switch (placement.fit) {
    case Fit::Stretch:
        break;
    case Fit::Contain:
        if (w * H > h * W) // wider than the surface: full width
            dh = std::max<int64_t>(1, (h * W + w / 2) / w);
        else
            dw = std::max<int64_t>(1, (w * H + h / 2) / h);
        break;
    case Fit::Cover:
        if (w * H > h * W) // wider: the sides cut off
            sw = std::max<int64_t>(1, (W * h + H / 2) / H);
        else
            sh = std::max<int64_t>(1, (H * w + W / 2) / W);
        break;
    case Fit::Pad:
        dw = sw = std::min(w, W);
        dh = sh = std::min(h, H);
        break;
    }
    sx = (w - sw) / 2, sy = (h - sh) / 2, dx = (W - dw) / 2, dy = (H - dh) / 2;
    if (dw != W || dh != H) {
        const uint32_t fill = placement.background & 0xFFFFFF;
        std::fill(target.pixels(), target.pixels() + target.pixelCount(), fill);
    }
    Surface original(image.width, image.height);
    if (!original.ok()) {
        error = "cannot hold the picture of '" + path + "' (out of memory?)";
        return false;
    }
    std::memcpy(original.pixels(), image.pixels.data(), image.pixels.size() * 4);
    SetStretchBltMode(target.dc(), HALFTONE);
    if (!StretchBlt(target.dc(), int(dx), int(dy), int(dw), int(dh), original.dc(), int(sx),
                    int(sy), int(sw), int(sh), SRCCOPY)) {
        error = "cannot scale the picture of '" + path + "' to the render size";
        return false;
    }
    return true;
}

} // namespace efxcli
