// Fault sweep of the fill and frame exports: every tracked creation of a
// representative call failed in turn. Each time: -1, nothing leaked, the
// DC's clip, brush, pen and text state back, and nothing painted outside the
// rectangle (nothing at all where the call paints only after its last
// creation).
#include "fill_test.h"

#include <efx/kernel.h>

#include <functional>

using namespace efxtest;

namespace {

class FillFaultSweep : public EfxTest {};

// One export call with its arguments bound. The flag picks the pixel check after a failure: only
// the area outside the rectangle, or the whole surface.
struct Call {
    std::string what;
    std::function<int(HDC dc, HDC src)> run;
    bool paintsBeforeFailing; // bands or outlines painted so far stay
};

// Runs each call once without a fault to count its creations, then repeats it once per creation
// with that one made to fail.
TEST_F(FillFaultSweep, EveryCreationFailsCleanly) {
    const RECT area{2, 3, 22, 17};
    std::vector<Call> calls;
    for (UINT code : {1000u, 1004u, 1012u, 2000u, 2007u, 3001u, 4000u, 5004u})
        calls.push_back({"gradient " + std::to_string(code),
                         [=](HDC dc, HDC) {
                             return K_EfxGradientFillRect(dc, &area, code, RGB(255, 0, 0),
                                                          RGB(0, 0, 255), 6);
                         },
                         true});
    for (UINT style : {0u, 2u, 7u})
        calls.push_back({"pattern " + std::to_string(style),
                         [=](HDC dc, HDC) {
                             return K_EfxPatternFillRect(dc, &area, style, RGB(1, 2, 3),
                                                         RGB(200, 100, 0));
                         },
                         false});
    calls.push_back({"frame",
                     [=](HDC dc, HDC) {
                         // The call writes the shrunken rectangle back, so it gets a copy and each
                         // run starts from the same area.
                         RECT r = area;
                         const int s =
                             K_EfxDrawFrame(dc, &r, 0x111, 2, RGB(9, 9, 9), 1, RGB(1, 1, 1),
                                            RGB(2, 2, 2), 2, RGB(3, 3, 3), RGB(4, 4, 4));
                         // The widths 2 + 1 + 2 move the left edge in by 5, from 2 to 7. A success
                         // with any other edge is reported as 0 instead.
                         return s == EFX_OK && r.left != area.left + 5 ? 0 : s;
                     },
                     true});
    struct Transition {
        UINT style;
        UINT code;
        UINT passCount;
        BOOL useKey;
        DWORD rop;
    };
    // The first two rows are plain; the others add a second pass, a colour key and a raster
    // operation in turn, so that creations specific to those options are swept too.
    for (Transition t :
         {Transition{0, 1000, 1, FALSE, SRCCOPY}, Transition{3, 2000, 1, FALSE, SRCCOPY},
          Transition{1004, 2002, 2, FALSE, SRCCOPY}, Transition{4001, 3000, 1, TRUE, SRCCOPY},
          Transition{5000, 2000, 1, FALSE, SRCINVERT}})
        calls.push_back(
            {"background " + std::to_string(t.style) + " effect " + std::to_string(t.code),
             [=](HDC dc, HDC) {
                 return K_EfxPaintTransition(dc, t.style, RGB(255, 0, 0), RGB(0, 0, 255), 6, &area,
                                             t.code, 4, 0, 0, 0, 1, t.passCount, t.useKey,
                                             RGB(255, 0, 0), 0, 0, t.rop);
             },
             false});

    Surface &s = surface(24, 20);
    // The clip encloses the whole area, so it hides no painting there. Together with the unusual
    // text state and brush origin below, it makes a call that restores defaults instead of the
    // caller's values show up as a difference.
    HRGN clip = CreateRectRgn(0, 0, 23, 19);
    SelectClipRgn(s.dc(), clip);
    SetBkMode(s.dc(), TRANSPARENT);
    SetBkColor(s.dc(), RGB(7, 7, 7));
    SetBrushOrgEx(s.dc(), 3, 1, nullptr);
    int swept = 0;
    for (const Call &c : calls) {
        s.fillCoded(1);
        const UINT before = KernelCreationCount();
        ASSERT_EQ(c.run(s.dc(), nullptr), EFX_OK) << c.what;
        // The counter keeps running across calls, so only the difference belongs to this one. It
        // bounds the sweep below, which numbers creations from 1.
        const UINT creations = KernelCreationCount() - before;
        EXPECT_GT(creations, 0u) << c.what;
        for (UINT n = 1; n <= creations; ++n) {
            SCOPED_TRACE(testing::Message() << c.what << ", creation " << n << " of " << creations);
            // A failed run may leave bands or outlines behind, so every round starts from a fresh
            // picture.
            s.fillCoded(1);
            const auto untouched = s.pixels();
            // Must precede the GDI count: the record owns a region, which would otherwise look
            // like a leak.
            const DcState state(s.dc());
            const int tracked = KernelTrackedCount();
            const long gdi = liveGdiObjects();
            KernelFailNthCreation(int(n));
            EXPECT_EQ(c.run(s.dc(), nullptr), EFX_ERR_RESOURCE);
            // Disarmed at once, so that a fault which did not fire cannot hit a later run.
            KernelClearFaults();
            EXPECT_EQ(KernelTrackedCount(), tracked);
            EXPECT_EQ(liveGdiObjects(), gdi);
            EXPECT_EQ(state.differences(s.dc()), "");
            if (c.paintsBeforeFailing)
                EXPECT_EQ(outsideUnchanged(s, untouched, area), "");
            else
                EXPECT_EQ(s.pixels(), untouched);
            ++swept;
        }
    }
    // Guards against a sweep that passes only because no creation was ever counted.
    EXPECT_GT(swept, 0);
    SelectClipRgn(s.dc(), nullptr);
    SetBrushOrgEx(s.dc(), 0, 0, nullptr);
    // SelectClipRgn works on a copy, so the test still owns this handle.
    DeleteObject(clip);
}

} // namespace
