// Bad handles and absurd arguments to the region, pen, shape, path, palette,
// module and blending calls: each fails with its documented value (or does
// its bounded work) and nothing crashes, hangs or leaks.
#include "softgdi_test_support.h"

#include <climits>
#include <functional>

using namespace sgtest;

namespace {

// Feeds GDI calls with handles and arguments they cannot use and compares each result with the
// value expected for it. The first test crosses a table of bad handle sets with a table of calls,
// then checks that the live canvas is still unpainted. The second starts with bad counts, null
// pointers and modes, then draws over the whole int range, where a correct result is success
// rather than failure. Both tests build their own canvas, so nothing drawn in one reaches the
// other.
class BadInput : public SoftgdiTest {};

// Every call with a null, garbage, stale or wrong-kind handle.
TEST_F(BadInput, HandlesAreValidated) {
    // The stale handles are real ones whose objects are deleted straight away; the variables keep
    // the old values for the table below.
    HDC staleDc = CreateCompatibleDC(nullptr);
    DeleteDC(staleDc);
    HRGN staleRgn = CreateRectRgn(0, 0, 1, 1);
    DeleteObject(staleRgn);
    // The stock palette is just a starting value; the block below overwrites it with a palette
    // that is created and deleted on the spot.
    HPALETTE stalePal = static_cast<HPALETTE>(stock(DEFAULT_PALETTE));
    {
        PALETTEENTRY e{1, 2, 3, 0};
        // LOGPALETTE ends in an array of one entry, so a palette of one colour needs no larger
        // buffer.
        LOGPALETTE lp{0x300, 1, {e}};
        stalePal = CreatePalette(&lp);
        DeleteObject(stalePal);
    }
    HMODULE staleModule = LoadLibraryW(u"msimg32");
    FreeLibrary(staleModule);
    HGDIOBJ brush = stock(BLACK_BRUSH), pen = stock(BLACK_PEN);
    Canvas canvas(8, 8, 32, {.fill = kWhite});
    HRGN rgn = CreateRectRgn(0, 0, 4, 4);
    const POINT pts[] = {{0, 0}, {5, 0}, {0, 5}};
    PALETTEENTRY entries[4];
    RECT box;

    // One row holds an unusable value for each handle type, and a call picks the field it needs.
    // Some calls cast a field further: the brush case of FillRgn passes the region value, and
    // UnrealizeObject passes the module value, which in the last row is the stock pen.
    struct Handles {
        HDC dc;
        HRGN rgn;
        HPALETTE pal;
        HMODULE module;
        const char *what;
    } bad[] = {
        {nullptr, nullptr, nullptr, nullptr, "null"},
        {reinterpret_cast<HDC>(0x1234), reinterpret_cast<HRGN>(0x5678),
         reinterpret_cast<HPALETTE>(0x9abc), reinterpret_cast<HMODULE>(0xdef0), "garbage"},
        {reinterpret_cast<HDC>(~uintptr_t(0)), reinterpret_cast<HRGN>(~uintptr_t(0)),
         reinterpret_cast<HPALETTE>(~uintptr_t(0)), reinterpret_cast<HMODULE>(~uintptr_t(0)),
         "all ones"},
        {staleDc, staleRgn, stalePal, staleModule, "stale"},
        {reinterpret_cast<HDC>(rgn), reinterpret_cast<HRGN>(canvas.dc()),
         reinterpret_cast<HPALETTE>(brush), reinterpret_cast<HMODULE>(pen), "wrong kind"},
    };
    for (const Handles &h : bad) {
        // The table is built again for each row because its lambdas refer to the current h.
        struct Call {
            const char *name;
            std::function<intptr_t()> run;
            // Results of type BOOL, int, UINT and pointer are all widened to intptr_t so that one
            // comparison serves them. An unsigned 0xFFFFFFFF becomes 4294967295 in 64 bits, not
            // -1, so an expected value must be widened from an unsigned constant as well.
            intptr_t failure;
        } calls[] = {
            {"MoveToEx", [&] { return intptr_t(MoveToEx(h.dc, 1, 1, nullptr)); }, FALSE},
            {"LineTo", [&] { return intptr_t(LineTo(h.dc, 1, 1)); }, FALSE},
            {"Polyline", [&] { return intptr_t(Polyline(h.dc, pts, 3)); }, FALSE},
            {"Polygon", [&] { return intptr_t(Polygon(h.dc, pts, 3)); }, FALSE},
            {"Rectangle", [&] { return intptr_t(Rectangle(h.dc, 0, 0, 4, 4)); }, FALSE},
            {"RoundRect", [&] { return intptr_t(RoundRect(h.dc, 0, 0, 4, 4, 2, 2)); }, FALSE},
            {"Ellipse", [&] { return intptr_t(Ellipse(h.dc, 0, 0, 4, 4)); }, FALSE},
            {"Pie", [&] { return intptr_t(Pie(h.dc, 0, 0, 4, 4, 4, 0, 0, 4)); }, FALSE},
            {"BeginPath", [&] { return intptr_t(BeginPath(h.dc)); }, FALSE},
            {"EndPath", [&] { return intptr_t(EndPath(h.dc)); }, FALSE},
            {"AbortPath", [&] { return intptr_t(AbortPath(h.dc)); }, FALSE},
            {"CloseFigure", [&] { return intptr_t(CloseFigure(h.dc)); }, FALSE},
            {"SelectClipPath", [&] { return intptr_t(SelectClipPath(h.dc, RGN_COPY)); }, FALSE},
            {"PathToRegion", [&] { return intptr_t(PathToRegion(h.dc)); }, 0},
            {"FillRgn dc", [&] { return intptr_t(FillRgn(h.dc, rgn, HBRUSH(brush))); }, FALSE},
            {"FillRgn rgn", [&] { return intptr_t(FillRgn(canvas.dc(), h.rgn, HBRUSH(brush))); },
             FALSE},
            {"FillRgn brush",
             [&] { return intptr_t(FillRgn(canvas.dc(), rgn, reinterpret_cast<HBRUSH>(h.rgn))); },
             FALSE},
            {"PaintRgn",
             [&] { return intptr_t(PaintRgn(h.dc, rgn) || PaintRgn(canvas.dc(), h.rgn)); }, FALSE},
            {"FrameRgn",
             [&] {
                 // The result is FALSE only when both calls fail. If the first one succeeds the
                 // second is skipped, but the row has then failed anyway.
                 return intptr_t(FrameRgn(h.dc, rgn, HBRUSH(brush), 1, 1) ||
                                 FrameRgn(canvas.dc(), h.rgn, HBRUSH(brush), 1, 1));
             },
             FALSE},
            {"CombineRgn dest", [&] { return intptr_t(CombineRgn(h.rgn, rgn, rgn, RGN_OR)); },
             ERROR},
            {"CombineRgn src1", [&] { return intptr_t(CombineRgn(rgn, h.rgn, rgn, RGN_OR)); },
             ERROR},
            {"CombineRgn src2", [&] { return intptr_t(CombineRgn(rgn, rgn, h.rgn, RGN_AND)); },
             ERROR},
            {"OffsetRgn", [&] { return intptr_t(OffsetRgn(h.rgn, 1, 1)); }, ERROR},
            {"GetRgnBox", [&] { return intptr_t(GetRgnBox(h.rgn, &box)); }, ERROR},
            {"PtInRegion", [&] { return intptr_t(PtInRegion(h.rgn, 1, 1)); }, FALSE},
            {"EqualRgn", [&] { return intptr_t(EqualRgn(h.rgn, rgn)); }, ERROR},
            {"SetRectRgn", [&] { return intptr_t(SetRectRgn(h.rgn, 0, 0, 1, 1)); }, FALSE},
            {"SelectPalette dc",
             [&] { return intptr_t(SelectPalette(h.dc, HPALETTE(stock(DEFAULT_PALETTE)), FALSE)); },
             0},
            {"SelectPalette pal",
             [&] { return intptr_t(SelectPalette(canvas.dc(), h.pal, FALSE)); }, 0},
            {"RealizePalette", [&] { return intptr_t(RealizePalette(h.dc)); }, intptr_t(GDI_ERROR)},
            {"UnrealizeObject",
             [&] { return intptr_t(UnrealizeObject(reinterpret_cast<HGDIOBJ>(h.module))); }, FALSE},
            {"GetNearestColor", [&] { return intptr_t(GetNearestColor(h.dc, 0)); },
             intptr_t(CLR_INVALID)},
            {"GetNearestPaletteIndex", [&] { return intptr_t(GetNearestPaletteIndex(h.pal, 0)); },
             intptr_t(CLR_INVALID)},
            {"GetPaletteEntries", [&] { return intptr_t(GetPaletteEntries(h.pal, 0, 4, entries)); },
             0},
            {"SetPaletteEntries", [&] { return intptr_t(SetPaletteEntries(h.pal, 0, 4, entries)); },
             0},
            {"GetProcAddress", [&] { return intptr_t(GetProcAddress(h.module, "AlphaBlend")); }, 0},
            {"FreeLibrary", [&] { return intptr_t(FreeLibrary(h.module)); }, FALSE},
            {"AlphaBlend dest",
             [&] {
                 // The rectangles and the blend function stay ordinary (constant alpha 9, no
                 // flags), which leaves the handle as the reason for the FALSE.
                 return intptr_t(AlphaBlend(h.dc, 0, 0, 2, 2, canvas.dc(), 0, 0, 2, 2,
                                            BLENDFUNCTION{0, 0, 9, 0}));
             },
             FALSE},
            {"AlphaBlend source",
             [&] {
                 return intptr_t(AlphaBlend(canvas.dc(), 0, 0, 2, 2, h.dc, 0, 0, 2, 2,
                                            BLENDFUNCTION{0, 0, 9, 0}));
             },
             FALSE},
        };
        // The calls run here, not while the table is built. EXPECT lets the loop go on after a
        // mismatch, so one run reports each call and handle that disagrees.
        for (const Call &c : calls)
            EXPECT_EQ(c.run(), c.failure) << c.name << " with a " << h.what << " handle";
    }
    // Several calls pair the live canvas with one bad argument and a black brush, so a call that
    // painted before noticing the bad argument would show up here.
    EXPECT_EQ(canvas.painted().count(), 0);
    DeleteObject(rgn);
}

// Absurd sizes, counts and modes: a failure value, or bounded work.
TEST_F(BadInput, AbsurdArguments) {
    Canvas canvas(16, 16, 32, {.fill = kWhite});
    HDC dc = canvas.dc();
    // The array really holds three points, so in the calls below a wrong count, a null pointer or
    // a bad fill mode is the sole reason to fail.
    const POINT pts[] = {{0, 0}, {5, 0}, {0, 5}};
    HRGN rgn = CreateRectRgn(0, 0, 4, 4);
    EXPECT_FALSE(Polygon(dc, pts, 1));
    EXPECT_FALSE(Polygon(dc, pts, 0));
    EXPECT_FALSE(Polygon(dc, pts, -5));
    EXPECT_FALSE(Polygon(dc, nullptr, 3));
    EXPECT_FALSE(Polyline(dc, pts, 1));
    EXPECT_FALSE(Polyline(dc, nullptr, 2));
    EXPECT_EQ(CreatePolygonRgn(nullptr, 3, ALTERNATE), nullptr);
    EXPECT_EQ(CreatePolygonRgn(pts, 0, ALTERNATE), nullptr);
    EXPECT_EQ(CreatePolygonRgn(pts, -1, WINDING), nullptr);
    // Fill mode 0 is neither ALTERNATE (1) nor WINDING (2).
    EXPECT_EQ(CreatePolygonRgn(pts, 3, 0), nullptr);
    EXPECT_EQ(CreateRectRgnIndirect(nullptr), nullptr);
    EXPECT_EQ(CreateEllipticRgnIndirect(nullptr), nullptr);
    // The valid modes run from RGN_AND (1) to RGN_COPY (5), so 0 and 6 are the nearest bad ones. A
    // refused call must leave rgn as it was, since the 16 pixels counted below depend on it.
    for (int mode : {0, 6, -1, INT_MAX})
        EXPECT_EQ(CombineRgn(rgn, rgn, rgn, mode), ERROR) << mode;
    EXPECT_EQ(CombineRgn(rgn, rgn, nullptr, RGN_COPY), SIMPLEREGION) << "COPY needs one source";
    EXPECT_EQ(GetRgnBox(rgn, nullptr), ERROR);
    // One negative thickness is enough to fail, whichever of the two it is.
    EXPECT_FALSE(FrameRgn(dc, rgn, HBRUSH(stock(BLACK_BRUSH)), -1, 1));
    EXPECT_FALSE(FrameRgn(dc, rgn, HBRUSH(stock(BLACK_BRUSH)), 1, INT_MIN));
    EXPECT_TRUE(FrameRgn(dc, rgn, HBRUSH(stock(BLACK_BRUSH)), INT_MAX, INT_MAX));
    EXPECT_EQ(canvas.painted().count(), 16) << "a frame wider than the region is all of it";
    canvas.clear(RGB(255, 255, 255));

    // Figures over the whole int range, and pens as wide as an int: each
    // paints the visible part without overflow and without walking the rest.
    const int lo = INT_MIN, hi = INT_MAX;
    // The sides are 2147483647 - (-2147483648) = 4294967295 long, which does not fit in an int, so
    // any width or height worked out in 32 bits would overflow.
    const POINT huge[] = {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}};
    // Four widths, three styles and nine drawings make 108 calls, so a single drawing that walked
    // its full length would stall the test.
    for (int width : {1, 2, 1000, INT_MAX}) {
        for (int style : {PS_SOLID, PS_INSIDEFRAME, PS_DOT}) {
            HPEN pen = CreatePen(style, width, RGB(0, 0, 0));
            Selected p(dc, pen);
            // Besides the huge figures, two entries are degenerate: a pie whose two rays end at
            // the same point, and a box with no area. They too must return TRUE.
            struct Draw {
                const char *name;
                std::function<BOOL()> run;
            } draws[] = {
                {"Rectangle", [&] { return Rectangle(dc, lo, lo, hi, hi); }},
                {"Ellipse", [&] { return Ellipse(dc, lo, lo, hi, hi); }},
                {"RoundRect", [&] { return RoundRect(dc, lo, lo, hi, hi, hi, lo); }},
                {"Pie", [&] { return Pie(dc, lo, lo, hi, hi, hi, lo, lo, hi); }},
                {"Pie on one ray", [&] { return Pie(dc, lo, lo, hi, hi, 0, 0, 0, 0); }},
                {"Polygon", [&] { return Polygon(dc, huge, 4); }},
                {"Polyline", [&] { return Polyline(dc, huge, 4); }},
                {"LineTo", [&] { return MoveToEx(dc, lo, hi, nullptr) && LineTo(dc, hi, lo); }},
                {"tiny box", [&] { return Ellipse(dc, 3, 3, 4, 4) && Rectangle(dc, 9, 9, 9, 9); }},
            };
            for (const Draw &d : draws)
                EXPECT_TRUE(d.run()) << d.name << " width " << width << " style " << style;
        }
    }
    // A frame 3 pixels thick lies at the ends of the int range, far off the canvas, yet the call
    // must succeed.
    HRGN far = CreateRectRgn(lo, lo, hi, hi);
    EXPECT_TRUE(FrameRgn(dc, far, HBRUSH(stock(GRAY_BRUSH)), 3, 3));
    EXPECT_TRUE(PaintRgn(dc, far));
    // The destination starts at INT_MIN and is INT_MAX wide, so it ends at -1, just short of the
    // canvas. Nothing visible is blended, and TRUE is still the right answer.
    EXPECT_EQ(AlphaBlend(dc, lo, lo, hi, hi, dc, 0, 0, 16, 16, BLENDFUNCTION{0, 0, 128, 0}), TRUE);
    DeleteObject(far);
    DeleteObject(rgn);
    HPEN neg = CreatePen(PS_SOLID, INT_MIN, 0);
    ASSERT_NE(neg, nullptr) << "negative widths are one pixel";
    LOGPEN lp{};
    GetObjectW(neg, sizeof lp, &lp);
    // The width reads back as 0, which GDI draws as one pixel, and not as INT_MIN.
    EXPECT_EQ(lp.lopnWidth.x, 0);
    DeleteObject(neg);
}

} // namespace
