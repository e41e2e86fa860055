// K_EfxGradientFillRect: the worked band examples as exact pictures, every
// PatBlt code against a model of its band shapes at many sizes (1 x 1, odd,
// bottom-up, far larger than 32-bit products allow), the curved codes by
// structure, the caller's clip and DC state, and the argument checks.
#include "fill_test.h"

#include <algorithm>
#include <climits>

using namespace efxtest;

namespace {

// Paints gradients into small in-memory surfaces and reads the pixels back to judge them.
// Straight-banded codes are compared pixel by pixel with modelBand, which gives a pixel's band
// number, and modelColour, which turns that number into a colour. Curved codes are held only to
// the set of band colours and two probe points. Tests that check for stray painting first lay down
// a coded picture, keep a copy of it, then paint and compare, so that order matters.
class Gradient : public EfxTest {};

// Red and blue rise from start to end while green falls, so the colour steps are exercised in both
// directions and a mix-up of channels shows.
const COLORREF kStart = RGB(10, 200, 40), kEnd = RGB(250, 20, 120);

// Taking the rectangle by value lets tests pass a braced literal. A null rectangle can't go
// through here, so ArgumentChecks calls K_EfxGradientFillRect directly for that case.
int fill(HDC dc, RECT r, UINT code, COLORREF s, COLORREF e, UINT n) {
    return K_EfxGradientFillRect(dc, &r, code, s, e, n);
}

// Columns of row 0 as colours.
std::vector<Pixel> row0(const Surface &s) {
    std::vector<Pixel> out;
    for (int x = 0; x < s.width(); ++x)
        out.push_back(s.at(x, 0));
    return out;
}

TEST_F(Gradient, WorkedExamples) {
    // A COLORREF holds red in its low byte, while the surface's pixels hold it in bits 16 to 23,
    // as the 255u << 16 values below show. Expected colours therefore go through pixelOf.
    const Pixel A = pixelOf(RGB(255, 0, 0)), B = pixelOf(RGB(0, 0, 255));
    Surface &s = surface(10, 2);
    ASSERT_EQ(fill(s.dc(), {0, 0, 10, 2}, 1000, RGB(255, 0, 0), RGB(0, 0, 255), 2), EFX_OK);
    EXPECT_EQ(row0(s), (std::vector<Pixel>{A, A, A, A, A, B, B, B, B, B}));

    // With three bands the middle one is halfway: 255 * 1 / 2 = 127.5, and the expected 127 fixes
    // that the fraction is dropped.
    Surface &three = surface(3, 1);
    ASSERT_EQ(fill(three.dc(), {0, 0, 3, 1}, 1000, RGB(0, 0, 0), RGB(255, 0, 0), 3), EFX_OK);
    EXPECT_EQ(row0(three), (std::vector<Pixel>{0, 127u << 16, 255u << 16}));

    // Four bands make three colour steps, so each falls by 255 / 3 = 85 and the last band reaches
    // the end colour exactly.
    Surface &four = surface(4, 1);
    ASSERT_EQ(fill(four.dc(), {0, 0, 4, 1}, 1000, RGB(255, 0, 0), RGB(0, 0, 0), 4), EFX_OK);
    EXPECT_EQ(row0(four), (std::vector<Pixel>{255u << 16, 170u << 16, 85u << 16, 0}));

    // The first surface is painted again after two more surface() calls, so the reference must
    // outlive them. Code 1001 puts the end colour at the top left and the start colour at the
    // bottom right.
    ASSERT_EQ(fill(s.dc(), {0, 0, 10, 2}, 1001, RGB(0, 0, 0), RGB(255, 255, 255), 2), EFX_OK);
    EXPECT_EQ(s.at(0, 0), 0xFFFFFFu);
    EXPECT_EQ(s.at(9, 1), 0u);

    // Code 1008 mirrors its bands about the middle. Each half is 5 columns wide, and the outer
    // band gets 5 / 2 = 2 of them, which leaves six columns of the end colour in the centre.
    ASSERT_EQ(fill(s.dc(), {0, 0, 10, 2}, 1008, RGB(255, 0, 0), RGB(0, 0, 255), 2), EFX_OK);
    EXPECT_EQ(row0(s), (std::vector<Pixel>{A, A, B, B, B, B, B, B, A, A}));
}

// Every PatBlt code, at sizes from 1 x 1 up, with 2 to 256 bands, given
// top-down, bottom-up and right-to-left: each pixel of the rectangle shows
// the band the model puts there, and nothing outside it changes.
TEST_F(Gradient, StripeCodesMatchTheBandModel) {
    std::vector<UINT> codes;
    for (UINT c = 1000; c <= 1015; ++c)
        codes.push_back(c);
    for (UINT c = 2000; c <= 2007; ++c)
        codes.push_back(c);
    codes.push_back(3000);
    codes.push_back(3001);
    // Most of these are smaller than 256 pixels along either side, so with 256 bands many bands
    // have no pixel of their own and the model decides which one shows.
    const struct {
        int w, h;
    } sizes[] = {{1, 1}, {2, 1}, {1, 5}, {7, 5}, {10, 10}, {13, 6}, {6, 17}};
    // 2 and 256 are the smallest and largest counts the fill accepts; ArgumentChecks covers 1 and
    // 257.
    const UINT bandCounts[] = {2, 3, 7, 256};
    Surface &s = surface(24, 26);
    for (UINT code : codes)
        for (auto sz : sizes)
            for (UINT n : bandCounts)
                for (int orientation = 0; orientation < 3; ++orientation) {
                    SCOPED_TRACE(testing::Message()
                                 << "code " << code << ", " << sz.w << "x" << sz.h << ", " << n
                                 << " bands, orientation " << orientation);
                    // The area starts away from the surface's corner, so a fill that measured its
                    // bands from the DC's origin instead of the rectangle's would fail.
                    const RECT area{3, 2, 3 + sz.w, 2 + sz.h};
                    // Only the rectangle handed to the fill has its edges swapped. The expectation
                    // keeps using area, so swapped edges must neither move nor mirror the bands.
                    RECT given = area;
                    if (orientation == 1)
                        std::swap(given.top, given.bottom);
                    if (orientation == 2)
                        std::swap(given.left, given.right);
                    s.fillCoded(1);
                    const auto before = s.pixels();
                    ASSERT_EQ(fill(s.dc(), given, code, kStart, kEnd, n), EFX_OK);
                    ASSERT_EQ(outsideUnchanged(s, before, area), "");
                    for (int r = 0; r < sz.h; ++r)
                        for (int c = 0; c < sz.w; ++c) {
                            // A negative band means that the model leaves this pixel unpainted, so
                            // it must still hold its value from before. The 24 in the index is the
                            // surface's width.
                            const int64_t band = modelBand(code, sz.w, sz.h, n, c, r);
                            const Pixel want =
                                band < 0 ? before[size_t(area.top + r) * 24 + size_t(area.left + c)]
                                         : pixelOf(modelColour(code, kStart, kEnd, band, n));
                            ASSERT_EQ(s.at(area.left + c, area.top + r), want)
                                << "column " << c << ", row " << r << ", band " << band;
                        }
                }
}

// Rectangles whose W x i, H x i and (W + H) x i overflow 32 bits: the
// visible corner of each still shows the bands of the whole rectangle.
TEST_F(Gradient, HugeRectanglesKeepTheirBandGeometry) {
    // In the first rectangle W is 10000016, and W * 255 is about 2.55e9, beyond a signed 32-bit
    // value. In the second even the width, 4294967295, is too large for a LONG.
    const RECT rects[] = {{-5000000, -4000000, 5000016, 4000012},
                          {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
                          {-2, -3, INT_MAX, 9}};
    const UINT codes[] = {1000, 1003, 1004, 1006, 1009, 1012, 1015, 2000, 2003, 2005, 3000};
    Surface &s = surface(16, 12);
    for (const RECT &r : rects)
        for (UINT code : codes) {
            SCOPED_TRACE(testing::Message() << "code " << code << ", left " << r.left);
            // One flat colour is enough here, as a pixel in no band is simply expected to keep
            // 0x123456.
            s.fill(0x123456);
            ASSERT_EQ(fill(s.dc(), r, code, kStart, kEnd, 256), EFX_OK);
            // The cast must come before the subtraction, since INT_MAX - INT_MIN would overflow in
            // 32 bits.
            const int64_t W = int64_t(r.right) - r.left, H = int64_t(r.bottom) - r.top;
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 16; ++x) {
                    // Only the third rectangle ends inside the surface: its bottom is 9, so rows 9
                    // to 11 are passed over.
                    if (x < r.left || x >= r.right || y < r.top || y >= r.bottom)
                        continue;
                    const int64_t band =
                        modelBand(code, W, H, 256, int64_t(x) - r.left, int64_t(y) - r.top);
                    const Pixel want =
                        band < 0 ? 0x123456u : pixelOf(modelColour(code, kStart, kEnd, band, 256));
                    ASSERT_EQ(s.at(x, y), want) << x << "," << y;
                }
        }
}

// Ellipses and conic sectors, whose edges each GDI rasterises in its own
// way: only colours of the bands inside the rectangle, the start colour at
// the rim or along the axis, the end colour in the middle or opposite.
TEST_F(Gradient, EllipticAndConicBands) {
    const int W = 40, H = 30;
    const RECT area{4, 3, 4 + W, 3 + H};
    const int cx = area.left + W / 2, cy = area.top + H / 2;
    const Pixel S = pixelOf(kStart), E = pixelOf(kEnd);
    struct Case {
        UINT code;
        POINT startAt, endAt;
    };
    // The probes sit well within the first and last bands, so small differences in rasterising
    // don't matter. For 4000 the start probe is the rectangle's very corner, outside the inscribed
    // ellipse, so the corners must be painted too. The diagonal codes are probed about halfway
    // from the centre (24, 18) to a corner, at offsets of 10 and 7.
    const Case cases[] = {
        {4000, {area.left, area.top}, {cx, cy}},
        {4001, {cx, cy}, {area.right - 1, area.bottom - 1}},
        {5000, {area.left + 2, cy}, {area.right - 3, cy}},
        {5001, {area.right - 3, cy}, {area.left + 2, cy}},
        {5002, {cx, area.top + 2}, {cx, area.bottom - 3}},
        {5003, {cx, area.bottom - 3}, {cx, area.top + 2}},
        {5004, {cx - 10, cy - 7}, {cx + 10, cy + 7}},
        {5005, {cx - 10, cy + 7}, {cx + 10, cy - 7}},
        {5006, {cx + 10, cy - 7}, {cx - 10, cy + 7}},
        {5007, {cx + 10, cy + 7}, {cx - 10, cy - 7}},
    };
    // Few bands keep each one wide enough for the probe points to be clear of its edges.
    const UINT N = 8;
    Surface &s = surface(48, 36);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code);
        std::vector<Pixel> bandColours;
        for (UINT i = 0; i < N; ++i)
            bandColours.push_back(pixelOf(modelColour(c.code, kStart, kEnd, i, N)));
        s.fillCoded(1);
        const auto before = s.pixels();
        ASSERT_EQ(fill(s.dc(), area, c.code, kStart, kEnd, N), EFX_OK);
        EXPECT_EQ(outsideUnchanged(s, before, area), "");
        // A gap between neighbouring bands would let the coded picture show through and be caught
        // here.
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                ASSERT_NE(std::find(bandColours.begin(), bandColours.end(), s.at(x, y)),
                          bandColours.end())
                    << "pixel " << x << "," << y << " is no band's colour";
        EXPECT_EQ(s.at(c.startAt.x, c.startAt.y), S);
        EXPECT_EQ(s.at(c.endAt.x, c.endAt.y), E);
    }
}

TEST_F(Gradient, ArgumentChecks) {
    Surface &s = surface(8, 8);
    s.fillCoded(1);
    const auto before = s.pixels();
    const RECT r{0, 0, 8, 8};
    EXPECT_EQ(K_EfxGradientFillRect(nullptr, &r, 1000, 0, 0, 2), EFX_ERR_BAD_ARGUMENT);
    EXPECT_EQ(K_EfxGradientFillRect(s.dc(), nullptr, 1000, 0, 0, 2), EFX_ERR_BAD_ARGUMENT);
    // The step count is checked before the rectangle is found empty: a zero-width rectangle still
    // fails with a bad count.
    for (UINT steps : {0u, 1u, 257u, 0xFFFFFFFFu}) {
        EXPECT_EQ(fill(s.dc(), r, 1000, 0, 0, steps), EFX_ERR_BAD_ARGUMENT) << steps;
        EXPECT_EQ(fill(s.dc(), {0, 0, 0, 8}, 1000, 0, 0, steps), EFX_ERR_BAD_ARGUMENT) << steps;
    }
    // These codes lie just outside the accepted ranges or far from them. An unknown code is an
    // error only when there is something to paint; with an empty rectangle the result is EFX_OK.
    for (UINT code : {0u, 999u, 1016u, 2008u, 3002u, 4002u, 5008u, 6000u, 0x80000000u}) {
        EXPECT_EQ(fill(s.dc(), r, code, 0, 0, 2), EFX_ERR_BAD_ARGUMENT) << code;
        EXPECT_EQ(fill(s.dc(), {3, 3, 3, 8}, code, 0, 0, 2), EFX_OK) << code;
        EXPECT_EQ(fill(s.dc(), {3, 3, 8, 3}, code, 0, 0, 2), EFX_OK) << code;
    }
    EXPECT_EQ(s.pixels(), before);
}

// The caller's clip is intersected, not replaced: nothing outside it
// changes, and it is the caller's again afterwards.
TEST_F(Gradient, CallersClipIsKept) {
    Surface &s = surface(20, 16);
    HRGN clip = CreateRectRgn(5, 4, 14, 11);
    // SelectClipRgn copies the region, so the test still owns the handle and deletes it at the
    // end.
    SelectClipRgn(s.dc(), clip);
    SetBkColor(s.dc(), RGB(1, 2, 3));
    for (UINT code : {1000u, 1005u, 1013u, 2002u, 3001u, 4000u, 5005u}) {
        SCOPED_TRACE(code);
        s.fillCoded(2);
        const auto before = s.pixels();
        // The state is recorded after the clip and background colour are set, so these count as
        // the caller's own.
        const DcState state(s.dc());
        ASSERT_EQ(fill(s.dc(), {0, 0, 20, 16}, code, kStart, kEnd, 5), EFX_OK);
        EXPECT_EQ(outsideUnchanged(s, before, RECT{5, 4, 14, 11}), "");
        // Without this, a fill that painted nothing at all would pass the check above. (9, 7) lies
        // inside the clip.
        EXPECT_NE(s.at(9, 7), before[7 * 20 + 9]);
        EXPECT_EQ(state.differences(s.dc()), "");
    }
    SelectClipRgn(s.dc(), nullptr);
    DeleteObject(clip);
}

TEST_F(Gradient, HandleThatIsNoDeviceContext) {
    Surface &s = surface(4, 4);
    // A live handle of the wrong kind: it isn't null, so a null check alone would not reject it.
    HBRUSH notADc = CreateSolidBrush(0);
    EXPECT_EQ(fill(reinterpret_cast<HDC>(notADc), {0, 0, 4, 4}, 1000, 0, 0, 2),
              EFX_ERR_BAD_ARGUMENT);
    DeleteObject(notADc);
    (void)s;
}

} // namespace
