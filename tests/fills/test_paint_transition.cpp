// K_EfxPaintTransition: the background styles against the fills painted
// straight into a twin surface, a huge rectangle over a window-sized DC, the
// caller's clip, empty rectangles and the fill's own checks.
#include "fill_test.h"

#include <efx/kernel.h>

#include <climits>

using namespace efxtest;

namespace {

class PaintTransition : public EfxTest {};

const COLORREF kStart = RGB(250, 200, 30), kEnd = RGB(30, 40, 160);

int WINAPI countReports(int, LPARAM user) {
    ++*reinterpret_cast<int *>(user);
    return 1;
}

struct Args {
    UINT style = 0;
    UINT steps = 16;
    RECT rect{};
    UINT code = EFX_EFFECT_COPY;
    UINT grain = 8;
    UINT passCount = 1;
    DWORD rop = SRCCOPY;
    int run(HDC dc) const {
        return K_EfxPaintTransition(dc, style, kStart, kEnd, steps, &rect, code, grain, 0, 0, 0, 1,
                                    passCount, FALSE, 0, 0, 0, rop);
    }
};

// The background as the fills paint it straight into `twin` over `rect`,
// hatches aligned to the rectangle's corner.
void paintReference(Surface &twin, UINT style, UINT steps, const RECT &rect) {
    if (style >= EFX_BACKGROUND_GRADIENT) {
        ASSERT_EQ(K_EfxGradientFillRect(twin.dc(), &rect, style, kStart, kEnd, steps), EFX_OK);
        return;
    }
    SetBrushOrgEx(twin.dc(), int(((int64_t(rect.left) % 8) + 8) % 8),
                  int(((int64_t(rect.top) % 8) + 8) % 8), nullptr);
    ASSERT_EQ(K_EfxPatternFillRect(twin.dc(), &rect, style == 0 ? 0 : style + 1, kStart, kEnd),
              EFX_OK);
    SetBrushOrgEx(twin.dc(), 0, 0, nullptr);
}

TEST_F(PaintTransition, BackgroundsAreTheFillsPaintedIn) {
    Surface &s = surface(40, 30);
    Surface &twin = surface(40, 30);
    const RECT rect{3, 5, 37, 26};
    for (UINT style : {0u, 1u, 3u, 6u, 1000u, 1004u, 1013u, 2001u, 3000u, 4000u, 5006u})
        for (UINT code : {1000u, 2000u, 2003u, 3000u}) {
            SCOPED_TRACE(testing::Message() << "style " << style << ", effect " << code);
            s.fillCoded(1);
            twin.fillCoded(1);
            Args a;
            a.style = style;
            a.rect = rect;
            a.code = code;
            ASSERT_EQ(a.run(s.dc()), EFX_OK);
            paintReference(twin, style, a.steps, rect);
            EXPECT_EQ(s.pixels(), twin.pixels());
        }
}

TEST_F(PaintTransition, SolidBackgroundInOneStep) {
    Surface &s = surface(12, 10);
    s.fillCoded(1);
    const auto before = s.pixels();
    int reports = 0;
    SetStatusCallback(countReports, reinterpret_cast<LPARAM>(&reports));
    Args a;
    a.rect = {2, 1, 9, 8};
    ASSERT_EQ(a.run(s.dc()), EFX_OK);
    SetStatusCallback(nullptr, 0);
    EXPECT_EQ(outsideUnchanged(s, before, a.rect), "");
    for (int y = 1; y < 8; ++y)
        for (int x = 2; x < 9; ++x)
            ASSERT_EQ(s.at(x, y), pixelOf(kStart));
    EXPECT_EQ(reports, 2); // 0 and 100 percent
}

// A 60000 x 60000 rectangle over a 640 x 480 window: the window shows the
// part of the whole background that lies there, and the transition runs
// over that part, its steps counted by the window's width.
TEST_F(PaintTransition, HugeRectangleOverAWindow) {
    Surface &s = surface(640, 480);
    Surface &twin = surface(640, 480);
    const RECT rect{-30000, -20000, 30000, 40000};
    for (UINT style : {3u, 1006u, 3001u, 4000u, 5001u}) {
        SCOPED_TRACE(testing::Message() << "style " << style);
        s.fillCoded(1);
        twin.fillCoded(1);
        int reports = 0;
        SetStatusCallback(countReports, reinterpret_cast<LPARAM>(&reports));
        Args a;
        a.style = style;
        a.rect = rect;
        a.code = 2000; // left-to-right wipe
        a.grain = 16;
        a.steps = 64;
        ASSERT_EQ(a.run(s.dc()), EFX_OK);
        SetStatusCallback(nullptr, 0);
        paintReference(twin, style, a.steps, rect);
        EXPECT_EQ(s.pixels(), twin.pixels());
        EXPECT_EQ(reports, 1 + 640 / 16);
    }
}

TEST_F(PaintTransition, CallersClipIsKept) {
    Surface &s = surface(30, 20);
    Surface &twin = surface(30, 20);
    HRGN clip = CreateRectRgn(6, 4, 25, 15);
    SelectClipRgn(s.dc(), clip);
    SelectClipRgn(twin.dc(), clip);
    s.fillCoded(1);
    twin.fillCoded(1);
    const auto before = s.pixels();
    Args a;
    a.style = 1012;
    a.rect = {0, 0, 30, 20};
    a.code = 2001;
    ASSERT_EQ(a.run(s.dc()), EFX_OK);
    paintReference(twin, 1012, a.steps, a.rect);
    EXPECT_EQ(s.pixels(), twin.pixels());
    EXPECT_EQ(outsideUnchanged(s, before, RECT{6, 4, 25, 15}), "");
    SelectClipRgn(s.dc(), nullptr);
    SelectClipRgn(twin.dc(), nullptr);
    DeleteObject(clip);
}

TEST_F(PaintTransition, ChecksEmptyRectanglesAndFillStatuses) {
    Surface &s = surface(10, 10);
    s.fillCoded(1);
    const auto before = s.pixels();
    Args a;
    a.rect = {0, 0, 10, 10};
    EXPECT_EQ(a.run(nullptr), EFX_ERR_BAD_ARGUMENT);
    EXPECT_EQ(K_EfxPaintTransition(s.dc(), 0, 0, 0, 2, nullptr, 1000, 8, 0, 0, 0, 1, 1, FALSE, 0, 0,
                                   0, SRCCOPY),
              EFX_ERR_BAD_ARGUMENT);
    // Bottom-up and right-to-left rectangles are empty.
    for (RECT r : {RECT{0, 10, 10, 0}, RECT{10, 0, 0, 10}, RECT{3, 3, 3, 9}}) {
        a.rect = r;
        EXPECT_EQ(a.run(s.dc()), EFX_OK);
    }
    a.rect = {0, 0, 10, 10};
    struct Bad {
        UINT style, steps;
    };
    for (Bad b : {Bad{7, 2}, Bad{999, 2}, Bad{6000, 2}, Bad{1000, 1}, Bad{1000, 257}}) {
        a.style = b.style;
        a.steps = b.steps;
        EXPECT_EQ(a.run(s.dc()), EFX_ERR_BAD_ARGUMENT) << b.style << " " << b.steps;
    }
    // The transition's own checks.
    a.style = 0;
    a.grain = 0;
    EXPECT_EQ(a.run(s.dc()), EFX_ERR_BAD_ARGUMENT);
    EXPECT_EQ(s.pixels(), before);

    // Nothing of the rectangle can be seen: still every check, nothing painted.
    a.rect = {20, 20, 40, 40};
    EXPECT_EQ(a.run(s.dc()), EFX_ERR_BAD_ARGUMENT);
    a.grain = 8;
    EXPECT_EQ(a.run(s.dc()), EFX_OK);
    a.style = 7;
    EXPECT_EQ(a.run(s.dc()), EFX_ERR_BAD_ARGUMENT);
    EXPECT_EQ(s.pixels(), before);
}

} // namespace
