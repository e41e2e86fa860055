// The page peels' pieces and piece step: the corner box, the blank flap with
// its shading and the mirrored flap, in the corner-local coordinates of all
// four corners.
#include "peel_shading.h"
#include <effects/page_peel.h>
#include <support/leak_check.h>
#include <support/surface.h>

#include <gtest/gtest.h>

using namespace efx;
using namespace efxtest;

namespace {

class PagePeel : public EfxTest {};

Pixel grey(int k) {
    return Pixel(k) << 16 | Pixel(k) << 8 | Pixel(k);
}

// The corner-local pixel (u, v) of work pixel (x, y) in a w x h piece at the
// origin.
void local(int corner, int w, int h, int x, int y, int &u, int &v) {
    const bool flipU = corner == PeelTopRight || corner == PeelBottomRight;
    const bool flipV = corner == PeelBottomLeft || corner == PeelBottomRight;
    u = flipU ? w - 1 - x : x;
    v = flipV ? h - 1 - y : y;
}

EffectContext contextFor(const Surface &dest, const Surface &src) {
    EffectContext c{};
    c.DestDC = dest.dc();
    c.Width = dest.width(), c.Height = dest.height();
    c.SourceDC = src.dc();
    c.SourceX = 3, c.SourceY = 2;
    c.Grain = 1;
    c.RasterOp = SRCCOPY;
    return c;
}

// One piece of 100 x 60 from each corner at the distances of the worked
// example: inside the corner box the new picture shows up to the fold and
// the flap beyond it (white, the shading's greys on the diagonals nearest
// the fold); outside it the old picture stays. The diagonal just before the
// fold runs through pixel centres on the flap's edge and may go either way.
TEST_F(PagePeel, CornerBoxAndBlankFlapFromEveryCorner) {
    const int w = 100, h = 60;
    Surface &work = surface(w, h);
    Surface &src = surface(w + 3, h + 2);
    src.fillCoded(2);
    for (int corner = 0; corner < 4; ++corner) {
        for (int t : {0, 1, 30, 80, 130, 159, 160}) {
            SCOPED_TRACE(testing::Message() << "corner " << corner << " t " << t);
            work.fillCoded(1);
            const EffectContext c = contextFor(work, src);
            PeelPieces pieces;
            pieces.add(0, 0, w, h, corner);
            ASSERT_EQ(peelPieceStep(c, work.dc(), pieces.piece[0], t, nullptr), 1);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    int u = 0, v = 0;
                    local(corner, w, h, x, y, u, v);
                    const Pixel got = work.at(x, y);
                    const Pixel fresh = codedPixel(2, x + 3, y + 2);
                    if (u >= t || v >= t) {
                        ASSERT_EQ(got, codedPixel(1, x, y)) << x << "," << y;
                    } else if (u + v < t - 1) {
                        ASSERT_EQ(got, fresh) << x << "," << y;
                    } else if (u + v >= t) {
                        const int d = u + v - t;
                        ASSERT_EQ(got, d < 44 ? grey(kPeelShading[d]) : grey(255)) << x << "," << y;
                    } else {
                        ASSERT_TRUE(got == fresh || got == grey(255)) << x << "," << y;
                    }
                }
        }
    }
}

// The flap picture of each corner, made as the mirrored peel makes it, shows
// in the flap the old pixel mirrored across the fold line.
TEST_F(PagePeel, MirroredFlapShowsTheOldPictureFoldedOver) {
    const int W = 100, H = 60;
    Surface &work = surface(W, H);
    Surface &src = surface(W + 3, H + 2);
    src.fillCoded(2);
    for (int corner = 0; corner < 4; ++corner) {
        for (int t : {30, 75, 130}) {
            SCOPED_TRACE(testing::Message() << "corner " << corner << " t " << t);
            work.fillCoded(1);
            EfxImage rec;
            ASSERT_EQ(CreateImage(&rec, EFX_IMAGE_RECORD_SIZE, 0, W, H, 24, EFX_IMAGE_ORDER_BGR,
                                  EFX_IMAGE_TOP_DOWN),
                      1);
            HDC dc = CreateImageDC(&rec);
            ASSERT_NE(dc, nullptr);
            BitBlt(dc, 0, 0, W, H, work.dc(), 0, 0, SRCCOPY);
            ASSERT_EQ(DeleteImageDC(dc), 1);
            ASSERT_TRUE(turnIntoFlap(rec, corner));
            ASSERT_EQ(rec.width, H);
            ASSERT_EQ(rec.height, W);
            HDC flap = CreateImageDC(&rec);
            ASSERT_NE(flap, nullptr);

            const EffectContext c = contextFor(work, src);
            PeelPieces pieces;
            pieces.add(0, 0, W, H, corner);
            ASSERT_EQ(peelPieceStep(c, work.dc(), pieces.piece[0], t, flap), 1);
            for (int Y = 0; Y < H; ++Y)
                for (int X = 0; X < W; ++X) {
                    int u = 0, v = 0;
                    local(corner, W, H, X, Y, u, v);
                    if (u >= t || v >= t || u + v < t)
                        continue;
                    int ox = 0, oy = 0;
                    switch (corner) {
                    case PeelTopLeft:
                        ox = t - 1 - Y, oy = t - 1 - X;
                        break;
                    case PeelBottomLeft:
                        ox = Y + t - H, oy = X + H - t;
                        break;
                    case PeelTopRight:
                        ox = Y + W - t, oy = X + t - W;
                        break;
                    default:
                        ox = W + H - t - 1 - Y, oy = W + H - t - 1 - X;
                    }
                    ASSERT_EQ(work.at(X, Y), codedPixel(1, ox, oy)) << X << "," << Y;
                }
            if (corner == PeelTopLeft && t == 30) {
                EXPECT_EQ(work.at(29, 29), codedPixel(1, 0, 0));
            }
            if (corner == PeelBottomLeft && t == 30) {
                EXPECT_EQ(work.at(20, 35), codedPixel(1, 5, 50));
            }
            EXPECT_EQ(DeleteImageDC(flap), 1);
            EXPECT_EQ(FreeImage(&rec), 1);
        }
    }
}

TEST_F(PagePeel, PiecesCornersAndLimits) {
    struct Case {
        int32_t variant, W, H;
        int count;
        int corners[4];
        int64_t limit;
        int64_t w0, w1;
    };
    const Case cases[] = {
        {0, 100, 60, 1, {PeelTopLeft}, 161, 100, 0},
        {3, 100, 60, 1, {PeelBottomRight}, 161, 100, 0},
        // 19005 on 101: a left half of 50 from its top-left corner, a right
        // half of 51 from its bottom-left corner.
        {5, 101, 40, 2, {PeelTopLeft, PeelBottomLeft}, 91, 50, 51},
        {7, 10, 4, 2, {PeelTopLeft, PeelBottomRight}, 10, 5, 5},
        {19, 10, 4, 2, {PeelBottomRight, PeelBottomRight}, 10, 5, 5},
        // 19093: digits 1, 0, 2, 1 run clockwise from the top-left.
        {93, 11, 7, 4, {PeelTopRight, PeelTopLeft, PeelBottomRight, PeelTopRight}, 9, 5, 6},
        {20, 8, 8, 4, {PeelTopLeft, PeelTopLeft, PeelTopLeft, PeelTopLeft}, 9, 4, 4},
        {275, 8, 8, 4, {PeelBottomLeft, PeelBottomLeft, PeelBottomLeft, PeelBottomLeft}, 9, 4, 4},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.variant);
        const PeelPieces p = peelPieces(k.variant, k.W, k.H);
        ASSERT_EQ(p.count, k.count);
        EXPECT_EQ(p.limit, k.limit);
        EXPECT_EQ(p.piece[0].w, k.w0);
        if (k.count > 1) {
            EXPECT_EQ(p.piece[1].w, k.w1);
        }
        for (int i = 0; i < k.count; ++i) {
            EXPECT_EQ(p.piece[i].corner, k.corners[i]) << i;
            EXPECT_EQ(p.piece[i].sx, p.piece[i].x);
            EXPECT_EQ(p.piece[i].sy, p.piece[i].y);
        }
    }
}

} // namespace
