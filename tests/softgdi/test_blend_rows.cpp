// Same-size AlphaBlend (the row kernels) against the generic per-pixel loop:
// seeded random pictures, every constant alpha, with and without per-pixel
// alpha, 8- to 32-bit surfaces, either row order, clipped and unclipped,
// rectangles partly outside the destination, and blends within one surface.
#include "softgdi_test_support.h"

using namespace sgtest;

namespace {

uint32_t rawMask(int bpp) {
    return bpp == 32 ? 0xFFFFFFFFu : (1u << bpp) - 1;
}

void scramble(Canvas &c, std::mt19937 &rng) {
    std::vector<uint32_t> px(size_t(c.width()) * size_t(c.height()));
    for (uint32_t &p : px)
        p = uint32_t(rng()) & rawMask(c.bpp());
    c.setPixels(px);
}

struct Geometry {
    int x, y, w, h, sx, sy;
};

// A destination rectangle that may hang over any edge of a dw x dh surface,
// and a source point that keeps the source rectangle inside sw x sh.
Geometry randomGeometry(std::mt19937 &rng, int dw, int dh, int sw, int sh) {
    Geometry g{};
    g.w = 1 + int(rng() % unsigned(sw));
    g.h = 1 + int(rng() % unsigned(sh));
    g.sx = int(rng() % unsigned(sw - g.w + 1));
    g.sy = int(rng() % unsigned(sh - g.h + 1));
    g.x = int(rng() % unsigned(dw + 8)) - 6;
    g.y = int(rng() % unsigned(dh + 6)) - 4;
    return g;
}

// No clip, a rectangle, an ellipse (many spans of different widths) or two
// separate rectangles.
HRGN randomClip(std::mt19937 &rng, int w, int h) {
    const int kind = int(rng() % 4);
    const int l = int(rng() % unsigned(w / 2)), t = int(rng() % unsigned(h / 2));
    const int r = w / 2 + int(rng() % unsigned(w / 2 + 1)),
              b = h / 2 + int(rng() % unsigned(h / 2 + 1));
    switch (kind) {
    case 1:
        return CreateRectRgn(l, t, r, b);
    case 2:
        return CreateEllipticRgn(l - 3, t - 2, r + 3, b + 2);
    case 3: {
        HRGN a = CreateRectRgn(0, 0, l + 1, h), c = CreateRectRgn(r - 1, t, w, b);
        CombineRgn(a, a, c, RGN_OR);
        DeleteObject(c);
        return a;
    }
    default:
        return nullptr;
    }
}

// The first pixel where two canvases differ, as "(x, y) a/b", or "".
std::string firstDifference(const Canvas &a, const Canvas &b) {
    const std::vector<uint32_t> pa = a.pixels(), pb = b.pixels();
    for (size_t i = 0; i < pa.size(); ++i)
        if (pa[i] != pb[i])
            return "(" + std::to_string(i % size_t(a.width())) + ", " +
                   std::to_string(i / size_t(a.width())) + ") " + std::to_string(pa[i]) + "/" +
                   std::to_string(pb[i]);
    return "";
}

class BlendRows : public SoftgdiTest {};

TEST_F(BlendRows, MatchTheGenericLoop) {
    struct Formats {
        int srcBpp, dstBpp;
        bool perPixel;
    };
    std::vector<Formats> table;
    for (int s : {32, 24, 16, 8})
        for (int d : {32, 24, 16, 8})
            table.push_back({s, d, false});
    for (int d : {32, 24, 16, 8})
        table.push_back({32, d, true});
    for (const Formats &f : table) {
        std::mt19937 rng{unsigned(f.srcBpp * 131 + f.dstBpp * 7 + f.perPixel)};
        for (int alpha = 0; alpha < 256; ++alpha) {
            // Widths around a multiple of the kernel's eight pixels.
            const int dw = 29 + int(rng() % 12), dh = 3 + int(rng() % 6);
            const int sw = 17 + int(rng() % 20), sh = 2 + int(rng() % 8);
            const bool srcUp = rng() & 1, dstUp = rng() & 1;
            Canvas src(sw, sh, f.srcBpp, {.bottomUp = srcUp});
            Canvas fast(dw, dh, f.dstBpp, {.bottomUp = dstUp});
            Canvas generic(dw, dh, f.dstBpp, {.bottomUp = dstUp});
            ASSERT_TRUE(src.ok() && fast.ok() && generic.ok());
            scramble(src, rng);
            scramble(fast, rng);
            generic.setPixels(fast.pixels());
            HRGN clip = randomClip(rng, dw, dh);
            SelectClipRgn(fast.dc(), clip);
            SelectClipRgn(generic.dc(), clip);
            const Geometry g = randomGeometry(rng, dw, dh, sw, sh);
            const BLENDFUNCTION how{AC_SRC_OVER, 0, BYTE(alpha),
                                    BYTE(f.perPixel ? AC_SRC_ALPHA : 0)};
            EXPECT_TRUE(
                AlphaBlend(fast.dc(), g.x, g.y, g.w, g.h, src.dc(), g.sx, g.sy, g.w, g.h, how));
            sg_use_generic_paths(TRUE);
            EXPECT_TRUE(
                AlphaBlend(generic.dc(), g.x, g.y, g.w, g.h, src.dc(), g.sx, g.sy, g.w, g.h, how));
            sg_use_generic_paths(FALSE);
            if (clip)
                DeleteObject(clip);
            ASSERT_EQ(firstDifference(fast, generic), "")
                << f.srcBpp << "->" << f.dstBpp << (f.perPixel ? " per-pixel" : " constant")
                << " alpha " << alpha << (srcUp ? " source bottom-up" : "")
                << (dstUp ? " destination bottom-up" : "") << " at (" << g.x << ", " << g.y << ") "
                << g.w << "x" << g.h << " from (" << g.sx << ", " << g.sy << ")";
        }
    }
}

// Within one surface the source is read as it was before the blend.
TEST_F(BlendRows, WithinOneSurfaceMatchTheGenericLoop) {
    std::mt19937 rng{2024};
    for (int alpha = 1; alpha < 256; alpha += 7) {
        for (bool perPixel : {false, true}) {
            const bool up = rng() & 1;
            Canvas fast(45, 9, 32, {.bottomUp = up}), generic(45, 9, 32, {.bottomUp = up});
            scramble(fast, rng);
            generic.setPixels(fast.pixels());
            const int dx = int(rng() % 9), dy = int(rng() % 3);
            const BLENDFUNCTION how{AC_SRC_OVER, 0, BYTE(alpha), BYTE(perPixel ? AC_SRC_ALPHA : 0)};
            EXPECT_TRUE(AlphaBlend(fast.dc(), dx, dy, 36, 6, fast.dc(), 3, 1, 36, 6, how));
            sg_use_generic_paths(TRUE);
            EXPECT_TRUE(AlphaBlend(generic.dc(), dx, dy, 36, 6, generic.dc(), 3, 1, 36, 6, how));
            sg_use_generic_paths(FALSE);
            ASSERT_EQ(firstDifference(fast, generic), "") << "alpha " << alpha << " dx " << dx;
        }
    }
}

} // namespace
