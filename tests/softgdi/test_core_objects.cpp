// Stock objects, object selection and deletion, GetObjectW, DCs and their
// saved states, device capabilities.
#include "softgdi_test_support.h"

using namespace sgtest;

namespace {

// Follows objects and DCs through their lives: stock objects that cannot be destroyed, bitmaps
// that a DC or a saved state keeps from being deleted, and brushes that go on painting after their
// handle is gone. Results are mostly read back through GetObjectW and GetCurrentObject. The
// attribute helpers write and read a DC's state as a whole, so that the save and restore test can
// compare complete snapshots. The screen depth is shared by all DCs, so the tests that change it
// put 32 back at the end.
class Objects : public SoftgdiTest {};

struct StockCase {
    int index;
    DWORD type;
};

TEST_F(Objects, StockObjectsSurviveDeletionAndAreNotCounted) {
    const StockCase cases[] = {
        {WHITE_BRUSH, OBJ_BRUSH},
        {LTGRAY_BRUSH, OBJ_BRUSH},
        {GRAY_BRUSH, OBJ_BRUSH},
        {DKGRAY_BRUSH, OBJ_BRUSH},
        {BLACK_BRUSH, OBJ_BRUSH},
        {NULL_BRUSH, OBJ_BRUSH},
        {WHITE_PEN, OBJ_PEN},
        {BLACK_PEN, OBJ_PEN},
        {NULL_PEN, OBJ_PEN},
        {OEM_FIXED_FONT, OBJ_FONT},
        {ANSI_FIXED_FONT, OBJ_FONT},
        {ANSI_VAR_FONT, OBJ_FONT},
        {SYSTEM_FONT, OBJ_FONT},
        {DEVICE_DEFAULT_FONT, OBJ_FONT},
        {DEFAULT_PALETTE, OBJ_PAL},
        {SYSTEM_FIXED_FONT, OBJ_FONT},
        {DEFAULT_GUI_FONT, OBJ_FONT},
        {DC_BRUSH, OBJ_BRUSH},
        {DC_PEN, OBJ_PEN},
    };
    // Taken before the first GetStockObject call, so the final comparison would also catch stock
    // objects being counted when they are handed out.
    const long live = sg_live_objects(SG_KIND_COUNT);
    for (const StockCase &c : cases) {
        SCOPED_TRACE(c.index);
        HGDIOBJ h = GetStockObject(c.index);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(GetObjectType(h), c.type);
        // Deleting a stock object reports success but does nothing. The next two checks show the
        // object alive and the same handle still being given out.
        EXPECT_TRUE(DeleteObject(h));
        EXPECT_EQ(GetObjectType(h), c.type);
        EXPECT_EQ(GetStockObject(c.index), h);
    }
    EXPECT_EQ(sg_live_objects(SG_KIND_COUNT), live);
    // Index 9 is the gap between NULL_PEN at 8 and OEM_FIXED_FONT at 10, and 20 is the first value
    // past DC_PEN.
    for (int bad : {-1, 9, 20, 1 << 30})
        EXPECT_EQ(GetStockObject(bad), nullptr) << bad;
}

TEST_F(Objects, StockObjectsDescribeThemselves) {
    LOGBRUSH lb{};
    ASSERT_EQ(GetObjectW(GetStockObject(GRAY_BRUSH), sizeof lb, &lb), int(sizeof lb));
    EXPECT_EQ(lb.lbStyle, UINT(BS_SOLID));
    EXPECT_EQ(lb.lbColor, RGB(128, 128, 128));
    ASSERT_EQ(GetObjectW(GetStockObject(NULL_BRUSH), sizeof lb, &lb), int(sizeof lb));
    EXPECT_EQ(lb.lbStyle, UINT(BS_NULL));
    LOGPEN lp{};
    ASSERT_EQ(GetObjectW(GetStockObject(WHITE_PEN), sizeof lp, &lp), int(sizeof lp));
    EXPECT_EQ(lp.lopnColor, RGB(255, 255, 255));
    ASSERT_EQ(GetObjectW(GetStockObject(NULL_PEN), sizeof lp, &lp), int(sizeof lp));
    EXPECT_EQ(lp.lopnStyle, UINT(PS_NULL));
    // For a palette GetObjectW gives only the number of entries, as a 2-byte WORD. The colours
    // have to come from GetPaletteEntries.
    WORD entries = 0;
    ASSERT_EQ(GetObjectW(GetStockObject(DEFAULT_PALETTE), sizeof entries, &entries), 2);
    EXPECT_EQ(entries, 20);
    PALETTEENTRY pe[20];
    ASSERT_EQ(GetPaletteEntries(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), 0, 20, pe),
              20u);
    EXPECT_EQ(RGB(pe[0].peRed, pe[0].peGreen, pe[0].peBlue), RGB(0, 0, 0));
    EXPECT_EQ(RGB(pe[7].peRed, pe[7].peGreen, pe[7].peBlue), RGB(192, 192, 192));
    EXPECT_EQ(RGB(pe[19].peRed, pe[19].peGreen, pe[19].peBlue), RGB(255, 255, 255));
    LOGFONTW lf{};
    // A LOGFONTW has five 4-byte numbers, eight single bytes and 32 two-byte characters: 20 + 8 +
    // 64 = 92.
    EXPECT_EQ(GetObjectW(GetStockObject(SYSTEM_FONT), 0, nullptr), 92);
    ASSERT_EQ(GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf), 92);
    // A negative height gives the character height and not the height of the whole cell.
    EXPECT_LT(lf.lfHeight, 0);
    EXPECT_EQ(lf.lfWeight, FW_NORMAL);
    EXPECT_NE(lf.lfFaceName[0], 0);
}

TEST_F(Objects, FreshMemoryDcHoldsTheMonochromeStockBitmapAndDefaults) {
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetObjectType(dc), DWORD(OBJ_MEMDC));
    BITMAP bm{};
    HGDIOBJ stock = GetCurrentObject(dc, OBJ_BITMAP);
    ASSERT_EQ(GetObjectW(stock, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 1);
    EXPECT_EQ(bm.bmHeight, 1);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_TRUE(DeleteObject(stock)); // stock: nothing happens
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PAL), GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(GetCurrentObject(dc, 99), nullptr);
    // The classic trap: a bitmap compatible with a fresh memory DC is monochrome.
    HBITMAP compatible = CreateCompatibleBitmap(dc, 10, 7);
    ASSERT_EQ(GetObjectW(compatible, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_EQ(bm.bmWidth, 10);
    // Ten 1-bit pixels need 10 bits, and rows are rounded up to 16, so 2 bytes.
    EXPECT_EQ(bm.bmWidthBytes, 2);
    DeleteObject(compatible);
    EXPECT_TRUE(DeleteDC(dc));
    // The first call ended the handle, so deleting it again is refused.
    EXPECT_FALSE(DeleteDC(dc));
}

TEST_F(Objects, CompatibleBitmapsTakeTheSelectedBitmapsFormat) {
    for (int bpp : {1, 8, 24, 32}) {
        SCOPED_TRACE(bpp);
        Canvas dib(4, 4, bpp);
        HBITMAP compatible = CreateCompatibleBitmap(dib.dc(), 6, 5);
        DIBSECTION ds{};
        // The returned size shows the kind: a DIB section fills a whole DIBSECTION, a
        // device-dependent bitmap only a BITMAP.
        ASSERT_EQ(GetObjectW(compatible, sizeof ds, &ds), int(sizeof ds)); // a DIB like its model
        EXPECT_EQ(ds.dsBm.bmBitsPixel, bpp);
        EXPECT_EQ(ds.dsBm.bmWidth, 6);
        EXPECT_EQ(ds.dsBm.bmHeight, 5);
        if (bpp == 8) {
            // The colour table comes along.
            HDC other = CreateCompatibleDC(nullptr);
            // A colour table can only be read through a DC that holds the bitmap, so the new
            // bitmap is selected into a temporary one.
            HGDIOBJ old = SelectObject(other, compatible);
            RGBQUAD q[2]{};
            ASSERT_EQ(GetDIBColorTable(other, 200, 2, q), 2u);
            // Entries 200 and 201 were read, so the comparison starts at the same offset in the
            // model table. A table that restarted at entry 0 would not match.
            EXPECT_EQ(std::memcmp(q, distinctTable() + 200, sizeof q), 0);
            // The bitmap has to leave the DC first, because the DeleteObject below is refused
            // while it is selected.
            SelectObject(other, old);
            DeleteDC(other);
        }
        DeleteObject(compatible);
        // Zero extents give a 1x1 monochrome bitmap, negative ones nothing.
        HBITMAP tiny = CreateCompatibleBitmap(dib.dc(), 0, 5);
        BITMAP bm{};
        ASSERT_EQ(GetObjectW(tiny, sizeof bm, &bm), int(sizeof bm));
        // One zero extent is enough: the requested height of 5 does not save the bitmap from
        // becoming the tiny monochrome one.
        EXPECT_EQ(bm.bmWidth, 1);
        EXPECT_EQ(bm.bmBitsPixel, 1);
        DeleteObject(tiny);
        EXPECT_EQ(CreateCompatibleBitmap(dib.dc(), -1, 5), nullptr);
    }
}

TEST_F(Objects, DisplayDcPaintsOnTheVirtualScreenAtTheChosenDepth) {
    EXPECT_FALSE(sg_set_screen_depth(16));
    EXPECT_EQ(CreateDCW(u"PRINTER", nullptr, nullptr, nullptr), nullptr);
    for (int depth : {1, 8, 24, 32}) {
        SCOPED_TRACE(depth);
        // The depth is set before the DC is made, and the loop stops if it is refused, since the
        // checks below all compare against it.
        ASSERT_TRUE(sg_set_screen_depth(depth));
        HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(GetObjectType(screen), DWORD(OBJ_DC));
        EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), depth);
        EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 1024);
        EXPECT_EQ(GetDeviceCaps(screen, VERTRES), 768);
        HBITMAP compatible = CreateCompatibleBitmap(screen, 3, 3);
        BITMAP bm{};
        ASSERT_EQ(GetObjectW(compatible, sizeof bm, &bm), int(sizeof bm));
        EXPECT_EQ(bm.bmBitsPixel, depth);
        EXPECT_EQ(SelectObject(screen, compatible), nullptr); // no bitmaps in a display DC
        // White exists at each of the four depths, even with 1 bit, so the exact colour comes
        // back. A mid-tone would be rounded to the nearest one available.
        EXPECT_EQ(SetPixel(screen, 5, 6, RGB(255, 255, 255)), RGB(255, 255, 255));
        EXPECT_EQ(GetPixel(screen, 5, 6), RGB(255, 255, 255));
        // A memory DC made from it reports the same device.
        HDC memory = CreateCompatibleDC(screen);
        // The memory DC still holds its 1-bit stock bitmap, so this shows that the value describes
        // the device and not the selected bitmap.
        EXPECT_EQ(GetDeviceCaps(memory, BITSPIXEL), depth);
        DeleteDC(memory);
        DeleteObject(compatible);
        DeleteDC(screen);
    }
    // The setting outlives this test's DCs, so it is put back for whatever runs next.
    sg_set_screen_depth(32);
}

struct CapsCase {
    int depth;
    // The first value is the RC_PALETTE bit as it looks after masking, so it is either that flag
    // or 0.
    int rasterPalette, sizePalette, numColors, numReserved, colorRes;
};

TEST_F(Objects, DeviceCapsFollowTheScreenDepth) {
    // At 8 bits there are 256 palette entries, 20 of them reserved, and 18 bits of colour, 6 per
    // channel. Deeper screens have no palette and report -1 colours. At 32 bits the resolution is
    // still 24, as the fourth byte adds no colour.
    const CapsCase cases[] = {
        {8, RC_PALETTE, 256, 20, 20, 18},
        {24, 0, 0, -1, 0, 24},
        {32, 0, 0, -1, 0, 24},
    };
    for (const CapsCase &c : cases) {
        SCOPED_TRACE(c.depth);
        sg_set_screen_depth(c.depth);
        // A null argument gives a DC for the screen, so it picks up the depth set just before.
        HDC dc = CreateCompatibleDC(nullptr);
        EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE, c.rasterPalette);
        EXPECT_NE(GetDeviceCaps(dc, RASTERCAPS) & RC_BITBLT, 0);
        EXPECT_EQ(GetDeviceCaps(dc, SIZEPALETTE), c.sizePalette);
        EXPECT_EQ(GetDeviceCaps(dc, NUMCOLORS), c.numColors);
        EXPECT_EQ(GetDeviceCaps(dc, NUMRESERVED), c.numReserved);
        EXPECT_EQ(GetDeviceCaps(dc, COLORRES), c.colorRes);
        EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
        EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASDISPLAY);
        DeleteDC(dc);
    }
    sg_set_screen_depth(32);
}

TEST_F(Objects, DeletingSelectedObjects) {
    Canvas dib(4, 4, 32);
    HDC other = CreateCompatibleDC(nullptr);
    // A selected bitmap cannot be deleted nor selected elsewhere.
    EXPECT_FALSE(DeleteObject(dib.bitmap()));
    // The bitmap is still selected in its own canvas, and a bitmap can be in only one DC at a
    // time.
    EXPECT_EQ(SelectObject(other, dib.bitmap()), nullptr);
    EXPECT_EQ(GetObjectType(dib.bitmap()), DWORD(OBJ_BITMAP));
    // A selected brush: the handle goes at once, the DC keeps painting with it.
    const long brushes = sg_live_objects(SG_KIND_BRUSH);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HGDIOBJ old = SelectObject(dib.dc(), brush);
    EXPECT_EQ(old, GetStockObject(WHITE_BRUSH));
    EXPECT_TRUE(DeleteObject(brush));
    // The handle is dead and the live count is already back, yet the PatBlt below still paints
    // with this brush because the DC keeps hold of it.
    EXPECT_EQ(GetObjectType(brush), 0u);
    EXPECT_EQ(sg_live_objects(SG_KIND_BRUSH), brushes);
    EXPECT_TRUE(PatBlt(dib.dc(), 0, 0, 4, 4, PATCOPY));
    EXPECT_EQ(dib.raw(3, 3), 0x010203u);
    EXPECT_FALSE(DeleteObject(brush)); // already gone
    // Selecting the stock brush replaces the deleted one, which until now was still the DC's
    // current brush.
    SelectObject(dib.dc(), old);
    // Objects of kinds DeleteObject does not handle.
    EXPECT_FALSE(DeleteObject(other));
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, 4);
    // The refusal must leave the block alone, as it is released properly by GlobalFree on the next
    // line.
    EXPECT_FALSE(DeleteObject(mem));
    GlobalFree(mem);
    DeleteDC(other);
}

TEST_F(Objects, SelectObjectReturnsThePreviousObjectOfItsKind) {
    Canvas dib(8, 8, 32);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(9, 9, 9));
    EXPECT_EQ(SelectObject(dib.dc(), pen), GetStockObject(BLACK_PEN));
    // The pen comes back as the previous object and is no longer selected, so the test can delete
    // it at the end.
    EXPECT_EQ(SelectObject(dib.dc(), GetStockObject(NULL_PEN)), pen);
    HFONT font = static_cast<HFONT>(GetStockObject(ANSI_VAR_FONT));
    EXPECT_EQ(SelectObject(dib.dc(), font), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(GetCurrentObject(dib.dc(), OBJ_FONT), font);
    // Selecting a region sets the clip and answers with the region's type.
    HRGN rect = CreateRectRgn(1, 1, 3, 3);
    // Unlike the other kinds, a region does not return the previous object: the result is a small
    // region code cast to a handle, so it must not be selected back or deleted.
    EXPECT_EQ(SelectObject(dib.dc(), rect), reinterpret_cast<HGDIOBJ>(intptr_t(SIMPLEREGION)));
    RECT box{};
    EXPECT_EQ(GetClipBox(dib.dc(), &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.right, 3);
    HRGN none = CreateRectRgn(0, 0, 0, 0);
    // An empty region is accepted as a clip and leaves nothing to paint on, which has its own
    // code.
    EXPECT_EQ(SelectObject(dib.dc(), none), reinterpret_cast<HGDIOBJ>(intptr_t(NULLREGION)));
    // Palettes go through SelectPalette, not SelectObject.
    EXPECT_EQ(SelectObject(dib.dc(), GetStockObject(DEFAULT_PALETTE)), nullptr);
    DeleteObject(rect);
    DeleteObject(none);
    DeleteObject(pen);
}

TEST_F(Objects, GetObjectDescribesBitmapsAndDibSections) {
    // Device-dependent bitmaps report WORD-aligned rows and no bits.
    const struct {
        int width, bpp, widthBytes;
    } rows[] = {{9, 1, 2}, {17, 1, 4}, {3, 8, 4}, {3, 24, 10}, {3, 32, 12}};
    for (const auto &r : rows) {
        HBITMAP h = CreateBitmap(r.width, 2, 1, UINT(r.bpp), nullptr);
        BITMAP bm{};
        EXPECT_EQ(GetObjectW(h, 0, nullptr), int(sizeof(BITMAP)));
        ASSERT_EQ(GetObjectW(h, sizeof bm, &bm), int(sizeof bm));
        EXPECT_EQ(bm.bmWidthBytes, r.widthBytes) << r.width << "x" << r.bpp;
        EXPECT_EQ(bm.bmBits, nullptr);
        // A buffer one byte too small gets nothing at all, not a shortened description.
        EXPECT_EQ(GetObjectW(h, sizeof bm - 1, &bm), 0);
        DeleteObject(h);
    }
    // DIB sections: DWORD rows, the bits, the header with its height sign.
    Canvas dib(3, 5, 24);
    DIBSECTION ds{};
    EXPECT_EQ(GetObjectW(dib.bitmap(), 0, nullptr), int(sizeof(DIBSECTION)));
    ASSERT_EQ(GetObjectW(dib.bitmap(), sizeof ds, &ds), int(sizeof ds));
    // Three 24-bit pixels take 9 bytes, rounded up to 12 for a DIB. Five such rows make the image
    // size of 60 checked below.
    EXPECT_EQ(ds.dsBm.bmWidthBytes, 12);
    EXPECT_EQ(ds.dsBm.bmHeight, 5);
    EXPECT_EQ(ds.dsBm.bmBits, dib.row(0));
    // The negative sign marks rows stored from the top down, which agrees with row 0 lying at the
    // start of the bits. The BITMAP part reports the height without the sign.
    EXPECT_EQ(ds.dsBmih.biHeight, -5);
    EXPECT_EQ(ds.dsBmih.biBitCount, 24);
    EXPECT_EQ(ds.dsBmih.biSizeImage, 60u);
    BITMAP bm{};
    // A buffer that holds only a BITMAP is also accepted for a DIB section and gets just that
    // first part.
    EXPECT_EQ(GetObjectW(dib.bitmap(), sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(GetObjectW(dib.dc(), sizeof bm, &bm), 0);
}

// The attributes a saved state holds, written and read back together.
struct Attributes {
    COLORREF text, back;
    int bkMode, stretchMode, fillMode;
    UINT align;
    POINT org;
    HGDIOBJ brush, pen, bitmap;
    int clipType;
    RECT clipBox;
};

// Takes a snapshot through the public getters. An attribute added to the struct has to be added
// here, in write() and in expectSame() as well, or a restore that loses it goes unnoticed.
Attributes read(HDC dc) {
    Attributes a{};
    a.text = GetTextColor(dc);
    a.back = GetBkColor(dc);
    a.bkMode = GetBkMode(dc);
    a.stretchMode = GetStretchBltMode(dc);
    a.fillMode = GetPolyFillMode(dc);
    a.align = GetTextAlign(dc);
    GetBrushOrgEx(dc, &a.org);
    a.brush = GetCurrentObject(dc, OBJ_BRUSH);
    a.pen = GetCurrentObject(dc, OBJ_PEN);
    a.bitmap = GetCurrentObject(dc, OBJ_BITMAP);
    // One call yields both the kind of clip and its bounds.
    a.clipType = GetClipBox(dc, &a.clipBox);
    return a;
}

// Derives a full set of attributes from n, so that different values of n leave recognisably
// different states. The objects stay owned by the caller.
void write(HDC dc, int n, HGDIOBJ brush, HGDIOBJ pen, HGDIOBJ bitmap) {
    SetTextColor(dc, RGB(n, 1, 2));
    SetBkColor(dc, RGB(3, n, 4));
    SetBkMode(dc, n % 2 ? TRANSPARENT : OPAQUE);
    // Gives a valid mode from 1 to 4 for the values used: n = 1, 2, 3 select modes 2, 3, 4, and n
    // = 7 selects 4 again.
    SetStretchBltMode(dc, 1 + n % 4);
    SetPolyFillMode(dc, n % 2 ? WINDING : ALTERNATE);
    SetTextAlign(dc, UINT(n % 3 == 0 ? TA_CENTER : TA_RIGHT | TA_BOTTOM));
    // The two coordinates have opposite signs, so swapped axes would be noticed.
    SetBrushOrgEx(dc, n, -n, nullptr);
    // SelectObject goes by the kind of the handle and not by the parameter's name, so a brush
    // passed as the bitmap simply replaces the brush.
    SelectObject(dc, brush);
    SelectObject(dc, pen);
    SelectObject(dc, bitmap);
    HRGN clip = CreateRectRgn(n, n, n + 2, n + 3);
    SelectClipRgn(dc, clip);
    // The DC clips with its own copy of the region, so this one can be deleted at once.
    DeleteObject(clip);
}

// Uses EXPECT throughout, so one run lists all the attributes that differ and does not stop at the
// first.
void expectSame(const Attributes &a, const Attributes &b) {
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.back, b.back);
    EXPECT_EQ(a.bkMode, b.bkMode);
    EXPECT_EQ(a.stretchMode, b.stretchMode);
    EXPECT_EQ(a.fillMode, b.fillMode);
    EXPECT_EQ(a.align, b.align);
    EXPECT_EQ(a.org.x, b.org.x);
    EXPECT_EQ(a.org.y, b.org.y);
    EXPECT_EQ(a.brush, b.brush);
    EXPECT_EQ(a.pen, b.pen);
    EXPECT_EQ(a.bitmap, b.bitmap);
    EXPECT_EQ(a.clipType, b.clipType);
    EXPECT_EQ(a.clipBox.left, b.clipBox.left);
    EXPECT_EQ(a.clipBox.bottom, b.clipBox.bottom);
}

TEST_F(Objects, RestoreDcRestoresEveryAttributeAtRelativeAndAbsoluteLevels) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmaps[3] = {CreateBitmap(8, 8, 1, 32, nullptr), CreateBitmap(9, 9, 1, 32, nullptr),
                          CreateBitmap(10, 10, 1, 8, nullptr)};
    HBRUSH brushes[3] = {CreateSolidBrush(1), CreateHatchBrush(HS_CROSS, 2), CreateSolidBrush(3)};
    HPEN pens[3] = {CreatePen(PS_SOLID, 1, 1), CreatePen(PS_DOT, 1, 2), CreatePen(PS_SOLID, 3, 3)};
    // Kept so that the test bitmaps can be taken out of the DC later. They cannot be deleted while
    // one is selected.
    HGDIOBJ original = GetCurrentObject(dc, OBJ_BITMAP);
    Attributes states[3];
    for (int i = 0; i < 3; ++i) {
        write(dc, i + 1, brushes[i], pens[i], bitmaps[i]);
        states[i] = read(dc);
        // The third state is never saved. It exists only in the DC and is lost at the first
        // restore.
        if (i < 2) {
            EXPECT_EQ(SaveDC(dc), i + 1);
        }
    }
    // Levels: 1 holds state 0, 2 holds state 1; the DC shows state 2.
    ASSERT_TRUE(RestoreDC(dc, -1));
    expectSame(read(dc), states[1]);
    EXPECT_TRUE(DeleteObject(bitmaps[2])); // no state names it any more
    bitmaps[2] = nullptr;
    // Only saved level 1 still names this bitmap, while the DC itself shows the second one, so a
    // saved state alone is enough to block deletion.
    EXPECT_FALSE(DeleteObject(bitmaps[0])); // held by saved level 1
    // The restore used up level 2, so the next save gets the number 2 again.
    EXPECT_EQ(SaveDC(dc), 2);
    // A stock brush stands in the bitmap's place because the third bitmap is gone. It replaces
    // brushes[2], and the second bitmap stays selected.
    write(dc, 7, brushes[2], pens[2], GetStockObject(WHITE_BRUSH));
    ASSERT_TRUE(RestoreDC(dc, 1));
    // Restoring the absolute level 1 skips level 2 and discards both, so the stack is empty and
    // the refusals below follow.
    expectSame(read(dc), states[0]);
    EXPECT_FALSE(RestoreDC(dc, 1)); // that level is gone
    EXPECT_FALSE(RestoreDC(dc, -1));
    EXPECT_FALSE(RestoreDC(dc, 0));
    EXPECT_EQ(SaveDC(dc), 1);
    // With one level saved, both -2 and 2 reach past the stack. They fail without using up the
    // level, since the restore by -1 still succeeds.
    EXPECT_FALSE(RestoreDC(dc, -2));
    EXPECT_FALSE(RestoreDC(dc, 2));
    ASSERT_TRUE(RestoreDC(dc, -1));
    // The last restore put the first bitmap back into the DC, so it has to be swapped out before
    // it can be deleted.
    SelectObject(dc, original);
    EXPECT_TRUE(DeleteObject(bitmaps[0]));
    EXPECT_TRUE(DeleteObject(bitmaps[1]));
    // Deleting a DC with saved states lets go of their bitmaps.
    HBITMAP held = CreateBitmap(2, 2, 1, 1, nullptr);
    SelectObject(dc, held);
    SaveDC(dc);
    // The same bitmap is now held by two levels, so deleting the DC has to release it twice over.
    SaveDC(dc);
    SelectObject(dc, original);
    // The DC shows its original bitmap again, so the refusal comes from the saved levels alone.
    EXPECT_FALSE(DeleteObject(held));
    DeleteDC(dc);
    EXPECT_TRUE(DeleteObject(held));
    for (int i = 0; i < 3; ++i) {
        DeleteObject(brushes[i]);
        DeleteObject(pens[i]);
    }
}

TEST_F(Objects, AttributeSettersRejectUnknownModes) {
    HDC dc = CreateCompatibleDC(nullptr);
    // A refused mode returns 0 and leaves the old value in place, so the getter after it also
    // shows the default of a new DC.
    EXPECT_EQ(SetBkMode(dc, 3), 0);
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(SetStretchBltMode(dc, 0), 0);
    // Stretch modes run from 1 to 4, so 0 and 5 are the nearest values outside either end.
    EXPECT_EQ(SetStretchBltMode(dc, 5), 0);
    EXPECT_EQ(GetStretchBltMode(dc), BLACKONWHITE);
    EXPECT_EQ(SetPolyFillMode(dc, 3), 0);
    EXPECT_EQ(GetPolyFillMode(dc), ALTERNATE);
    // Setters return the previous value, so the first call on a new DC reveals the defaults: black
    // text on a white background.
    EXPECT_EQ(SetTextColor(dc, RGB(1, 2, 3)), RGB(0, 0, 0));
    EXPECT_EQ(SetBkColor(dc, RGB(4, 5, 6)), RGB(255, 255, 255));
    POINT previous{};
    EXPECT_TRUE(SetBrushOrgEx(dc, -5, 7, &previous));
    EXPECT_EQ(previous.x, 0);
    // The origin returned here is the one set by the call before, which shows that a negative
    // coordinate is kept as it is.
    EXPECT_TRUE(SetBrushOrgEx(dc, 0, 0, &previous));
    EXPECT_EQ(previous.x, -5);
    EXPECT_EQ(previous.y, 7);
    DeleteDC(dc);
}

} // namespace
