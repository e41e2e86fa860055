// Bad handles and bad arguments handed to every raster-core function: each
// fails with its documented value and nothing crashes or leaks.
#include "softgdi_test_support.h"

#include <atomic>
#include <climits>
#include <functional>
#include <string>
#include <thread>

using namespace sgtest;

namespace {

// Hands null, made-up, stale and wrong-kind handles to the drawing, object and memory calls and
// compares each result with that call's own failure value. BadHandles gathers the handles and a
// table of DcCall rows gathers the calls, so one loop can cross them. The later tests cover brush
// arguments, a handle whose slot has been reused, and threads that share only the object table.
// Canvas objects serve as the valid partner, and their raw pixels show whether a refused call drew
// anything.
class Handles : public SoftgdiTest {};

// Handles that must all be refused where a DC is expected: none, garbage,
// all bits set, a deleted DC, and live objects of other kinds.
struct BadHandles {
    // The label is what a failure message prints. The values are plain HANDLEs so that brushes and
    // memory blocks can sit beside DCs until the caller casts them.
    std::vector<std::pair<std::string, HANDLE>> list;
    // These members are initialised before the constructor body runs, so they are already alive
    // when the list copies their handles, and the destructor can release them.
    HBRUSH brush = CreateSolidBrush(0);
    HBITMAP bitmap = CreateBitmap(2, 2, 1, 1, nullptr);
    HGLOBAL global = GlobalAlloc(GMEM_MOVEABLE, 8);

    BadHandles() {
        // The three members above exist before this DC does, so none of them can be sitting in the
        // slot it gives back.
        HDC stale = CreateCompatibleDC(nullptr);
        DeleteDC(stale);
        list = {{"null", nullptr},
                {"0x1234", reinterpret_cast<HANDLE>(0x1234)},
                {"-1", reinterpret_cast<HANDLE>(intptr_t(-1))},
                {"0x7fff0000fff0", reinterpret_cast<HANDLE>(uintptr_t(0x7fff0000fff0))},
                {"stale DC", stale},
                {"brush", brush},
                {"bitmap", bitmap},
                {"global block", global}};
    }
    // Only the three live objects are released. The stale DC was deleted in the constructor and
    // the made-up values never owned anything.
    ~BadHandles() {
        DeleteObject(brush);
        DeleteObject(bitmap);
        GlobalFree(global);
    }
};

struct DcCall {
    const char *name;
    // Both DCs are passed so that a row for a two-DC function can put the bad one in either place.
    // Some lambdas capture locals, which a plain function pointer could not hold.
    std::function<bool(HDC bad, HDC good)> fails; // true when the call failed as documented
};

TEST_F(Handles, EveryDcFunctionRefusesBadDcs) {
    Canvas good(4, 4, 32);
    // A recognisable colour, read back after the loops, so that a blit from a bad source that
    // still wrote would show.
    good.fill(0x123456);
    // The lambdas capture r and pt by reference as output arguments, so both have to outlive the
    // table. Their contents are not checked.
    RECT r{0, 0, 2, 2};
    POINT pt{};
    // Failure differs by function: zero, null, CLR_INVALID, GDI_ERROR or ERROR. In the
    // CreateCompatibleDC row null is a legal argument meaning the screen, so the lambda returns
    // before calling and no DC is left behind.
    const DcCall calls[] = {
        {"SelectObject",
         [](HDC b, HDC) { return SelectObject(b, GetStockObject(BLACK_BRUSH)) == nullptr; }},
        {"GetCurrentObject", [](HDC b, HDC) { return GetCurrentObject(b, OBJ_BRUSH) == nullptr; }},
        {"CreateCompatibleDC",
         [](HDC b, HDC) { return b == nullptr || CreateCompatibleDC(b) == nullptr; }},
        {"CreateCompatibleBitmap",
         [](HDC b, HDC) { return CreateCompatibleBitmap(b, 2, 2) == nullptr; }},
        {"DeleteDC", [](HDC b, HDC) { return !DeleteDC(b); }},
        {"SaveDC", [](HDC b, HDC) { return SaveDC(b) == 0; }},
        {"RestoreDC", [](HDC b, HDC) { return !RestoreDC(b, -1); }},
        {"GetDeviceCaps", [](HDC b, HDC) { return GetDeviceCaps(b, BITSPIXEL) == 0; }},
        {"SetTextColor", [](HDC b, HDC) { return SetTextColor(b, 0) == CLR_INVALID; }},
        {"GetTextColor", [](HDC b, HDC) { return GetTextColor(b) == CLR_INVALID; }},
        {"SetBkColor", [](HDC b, HDC) { return SetBkColor(b, 0) == CLR_INVALID; }},
        {"GetBkColor", [](HDC b, HDC) { return GetBkColor(b) == CLR_INVALID; }},
        {"SetBkMode", [](HDC b, HDC) { return SetBkMode(b, OPAQUE) == 0; }},
        {"GetBkMode", [](HDC b, HDC) { return GetBkMode(b) == 0; }},
        {"SetBrushOrgEx", [&](HDC b, HDC) { return !SetBrushOrgEx(b, 1, 1, &pt); }},
        {"GetBrushOrgEx", [&](HDC b, HDC) { return !GetBrushOrgEx(b, &pt); }},
        {"SetStretchBltMode", [](HDC b, HDC) { return SetStretchBltMode(b, HALFTONE) == 0; }},
        {"GetStretchBltMode", [](HDC b, HDC) { return GetStretchBltMode(b) == 0; }},
        {"SetPolyFillMode", [](HDC b, HDC) { return SetPolyFillMode(b, WINDING) == 0; }},
        {"GetPolyFillMode", [](HDC b, HDC) { return GetPolyFillMode(b) == 0; }},
        {"SetTextAlign", [](HDC b, HDC) { return SetTextAlign(b, TA_CENTER) == GDI_ERROR; }},
        {"GetTextAlign", [](HDC b, HDC) { return GetTextAlign(b) == GDI_ERROR; }},
        {"GetClipBox", [&](HDC b, HDC) { return GetClipBox(b, &r) == ERROR; }},
        {"SelectClipRgn", [](HDC b, HDC) { return SelectClipRgn(b, nullptr) == ERROR; }},
        {"ExtSelectClipRgn",
         [](HDC b, HDC) { return ExtSelectClipRgn(b, nullptr, RGN_COPY) == ERROR; }},
        {"BitBlt dest", [](HDC b, HDC g) { return !BitBlt(b, 0, 0, 2, 2, g, 0, 0, SRCCOPY); }},
        {"BitBlt source", [](HDC b, HDC g) { return !BitBlt(g, 0, 0, 2, 2, b, 0, 0, SRCCOPY); }},
        {"PatBlt", [](HDC b, HDC) { return !PatBlt(b, 0, 0, 2, 2, PATCOPY); }},
        {"StretchBlt dest",
         [](HDC b, HDC g) { return !StretchBlt(b, 0, 0, 4, 4, g, 0, 0, 2, 2, SRCCOPY); }},
        {"StretchBlt source",
         [](HDC b, HDC g) { return !StretchBlt(g, 0, 0, 4, 4, b, 0, 0, 2, 2, SRCCOPY); }},
        {"ScrollDC",
         [](HDC b, HDC) { return !ScrollDC(b, 1, 1, nullptr, nullptr, nullptr, nullptr); }},
        {"GetPixel", [](HDC b, HDC) { return GetPixel(b, 0, 0) == CLR_INVALID; }},
        {"SetPixel", [](HDC b, HDC) { return SetPixel(b, 0, 0, 0) == CLR_INVALID; }},
        {"GetDIBColorTable",
         [](HDC b, HDC) {
             RGBQUAD q;
             return GetDIBColorTable(b, 0, 1, &q) == 0;
         }},
        {"SetDIBColorTable",
         [](HDC b, HDC) {
             RGBQUAD q{};
             return SetDIBColorTable(b, 0, 1, &q) == 0;
         }},
        {"GetDIBits",
         [&](HDC b, HDC) {
             // With null bits and a zero bit count the call only asks for the header to be filled
             // in, so no pixel buffer is needed. The bitmap and header are valid, which leaves the
             // DC as the bad argument.
             BITMAPINFO info{};
             info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
             return GetDIBits(b, good.bitmap(), 0, 1, nullptr, &info, DIB_RGB_COLORS) == 0;
         }},
    };
    // One set serves the whole table, so a row such as DeleteDC has to leave the live brush,
    // bitmap and block intact for the rows after it.
    BadHandles bad;
    for (const auto &[label, handle] : bad.list)
        for (const DcCall &c : calls)
            EXPECT_TRUE(c.fails(static_cast<HDC>(handle), good.dc()))
                << c.name << " with " << label;
    // The good DC was never touched.
    EXPECT_EQ(good.raw(1, 1), 0x123456u);
    // DeleteDC and SelectObject are among the calls made, so the type is checked too: the good DC
    // is still alive and still a memory DC.
    EXPECT_EQ(GetObjectType(good.dc()), DWORD(OBJ_MEMDC));
}

TEST_F(Handles, ObjectFunctionsRefuseBadObjects) {
    Canvas good(2, 2, 32);
    HDC stale = CreateCompatibleDC(nullptr);
    DeleteDC(stale);
    // Made after the DC was deleted, so it can land in the DC's old slot. The two dead handles
    // then differ by generation and not by slot.
    HBRUSH gone = CreateSolidBrush(0);
    DeleteObject(gone);
    const HANDLE bad[] = {nullptr, reinterpret_cast<HANDLE>(0x1234),
                          reinterpret_cast<HANDLE>(intptr_t(-1)), stale, gone};
    for (HANDLE h : bad) {
        SCOPED_TRACE(testing::Message() << h);
        EXPECT_FALSE(DeleteObject(h));
        EXPECT_EQ(GetObjectType(h), 0u);
        BITMAP bm;
        EXPECT_EQ(GetObjectW(h, sizeof bm, &bm), 0);
        EXPECT_EQ(SelectObject(good.dc(), h), nullptr);
        EXPECT_EQ(CreatePatternBrush(static_cast<HBITMAP>(h)), nullptr);
        uint8_t bytes[16];
        EXPECT_EQ(GetBitmapBits(static_cast<HBITMAP>(h), sizeof bytes, bytes), 0);
        EXPECT_EQ(SetBitmapBits(static_cast<HBITMAP>(h), sizeof bytes, bytes), 0);
        BITMAPINFO info{};
        // Two rows of 2 pixels at 4 bytes each make 16 bytes, exactly the size of the buffer, so a
        // wrong size cannot be the reason for the zero results below.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        EXPECT_EQ(GetDIBits(good.dc(), static_cast<HBITMAP>(h), 0, 2, bytes, &info, DIB_RGB_COLORS),
                  0);
        EXPECT_EQ(SetDIBits(good.dc(), static_cast<HBITMAP>(h), 0, 2, bytes, &info, DIB_RGB_COLORS),
                  0);
        // Null is legal here: it removes the clip and leaves the whole bitmap, a simple region.
        // Any other value in the list is an error.
        EXPECT_EQ(SelectClipRgn(good.dc(), static_cast<HRGN>(h)), h ? ERROR : SIMPLEREGION);
        EXPECT_EQ(GlobalLock(h), nullptr);
        EXPECT_FALSE(GlobalUnlock(h));
        EXPECT_EQ(GlobalSize(h), 0u);
        // GlobalFree answers null for success and the handle itself for failure, so for a non-null
        // value getting h back means it was refused.
        EXPECT_EQ(GlobalFree(h), h);
        // A null update region is allowed, so the null round passes a made-up region instead and
        // the call still has something to refuse.
        EXPECT_FALSE(ScrollDC(good.dc(), 0, 0, nullptr, nullptr,
                              h ? static_cast<HRGN>(h) : reinterpret_cast<HRGN>(1), nullptr));
    }
    // A DC handed where a bitmap belongs, a bitmap where a DC belongs.
    EXPECT_EQ(SelectObject(good.dc(), good.dc()), nullptr);
    // Size 0 with a null buffer asks how large the description is. A DC has none, so even this
    // query gives 0.
    EXPECT_EQ(GetObjectW(good.dc(), 0, nullptr), 0);
    EXPECT_EQ(CreatePatternBrush(reinterpret_cast<HBITMAP>(good.dc())), nullptr);
    EXPECT_EQ(GetPixel(reinterpret_cast<HDC>(good.bitmap()), 0, 0), CLR_INVALID);
    // The bitmap argument checks of the bits functions.
    EXPECT_EQ(SetBitmapBits(good.bitmap(), 4, nullptr), 0);
    EXPECT_EQ(GetBitmapBits(good.bitmap(), -1, nullptr), 0);
    EXPECT_EQ(GetDIBits(good.dc(), good.bitmap(), 0, 1, nullptr, nullptr, DIB_RGB_COLORS), 0);
    // Compare the size query, which passes 0 with a null buffer and gets a size back: a negative
    // size is a failure instead.
    EXPECT_EQ(GetObjectW(good.bitmap(), -5, nullptr), 0);
}

TEST_F(Handles, BrushCreationRejectsBadArguments) {
    // Hatch styles run from 0 to 5, so -1 and 6 are the nearest values outside either end.
    EXPECT_EQ(CreateHatchBrush(-1, 0), nullptr);
    EXPECT_EQ(CreateHatchBrush(6, 0), nullptr);
    EXPECT_EQ(CreateBrushIndirect(nullptr), nullptr);
    // The meaning of lbHatch depends on the style: a hatch index for BS_HATCHED, a bitmap handle
    // for BS_PATTERN. Here 99 is no index, and further down 0x1234 is no bitmap.
    LOGBRUSH lb{BS_HATCHED, 0, 99};
    EXPECT_EQ(CreateBrushIndirect(&lb), nullptr);
    lb = LOGBRUSH{77, 0, 0};
    EXPECT_EQ(CreateBrushIndirect(&lb), nullptr);
    lb = LOGBRUSH{BS_PATTERN, 0, 0x1234};
    EXPECT_EQ(CreateBrushIndirect(&lb), nullptr);
    // The good ones describe themselves as made.
    lb = LOGBRUSH{BS_HATCHED, RGB(1, 2, 3), HS_BDIAGONAL};
    HBRUSH hatch = CreateBrushIndirect(&lb);
    LOGBRUSH out{};
    ASSERT_EQ(GetObjectW(hatch, sizeof out, &out), int(sizeof out));
    EXPECT_EQ(out.lbStyle, UINT(BS_HATCHED));
    EXPECT_EQ(out.lbColor, RGB(1, 2, 3));
    EXPECT_EQ(out.lbHatch, ULONG_PTR(HS_BDIAGONAL));
    DeleteObject(hatch);
    Canvas pattern(3, 3, 8);
    lb = LOGBRUSH{BS_PATTERN, 0, reinterpret_cast<ULONG_PTR>(pattern.bitmap())};
    HBRUSH patterned = CreateBrushIndirect(&lb);
    ASSERT_EQ(GetObjectW(patterned, sizeof out, &out), int(sizeof out));
    EXPECT_EQ(out.lbStyle, UINT(BS_PATTERN));
    // The brush reports the very bitmap handle it was made from, not the handle of some private
    // copy.
    EXPECT_EQ(out.lbHatch, reinterpret_cast<ULONG_PTR>(pattern.bitmap()));
    DeleteObject(patterned);
}

// A deleted DC's slot goes to the next object made, here a DC; the old
// handle (another generation of the same slot) is refused beside the new
// one in either place of a blit, also right after a blit of that very pair
// of handles succeeded, and the new DC stays usable, from another thread
// too (no lock was kept).
TEST_F(Handles, BlitsRefuseAStaleDcBesideTheDcInItsSlot) {
    Canvas other(4, 4, 32);
    other.fill(0x00ABCDEF);
    HDC stale = CreateCompatibleDC(nullptr);
    ASSERT_NE(stale, nullptr);
    // One bitmap serves the old DC and then the new one. A bitmap can be selected in one DC at a
    // time, so it is taken out of the first before that DC is deleted.
    HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(stale, bitmap);
    EXPECT_TRUE(BitBlt(stale, 0, 0, 2, 2, other.dc(), 0, 0, SRCCOPY));
    // This writes back the colour that the blit above took from other, so other stays uniformly
    // 0x00ABCDEF for the check after the refused calls.
    EXPECT_TRUE(BitBlt(other.dc(), 0, 0, 1, 1, stale, 0, 0, SRCCOPY));
    SelectObject(stale, old);
    ASSERT_TRUE(DeleteDC(stale));
    HDC fresh = CreateCompatibleDC(nullptr);
    ASSERT_NE(fresh, nullptr);
    // Bits 4..31 of a handle name its slot.
    auto slot = [](HDC h) { return (reinterpret_cast<uintptr_t>(h) >> 4) & 0xFFFFFFF; };
    // The rest of the test depends on the slot being reused, so it stops here if it was not. Equal
    // slots with unequal handles mean that only the other bits tell the two apart.
    ASSERT_EQ(slot(stale), slot(fresh));
    ASSERT_NE(stale, fresh);
    old = SelectObject(fresh, bitmap);
    EXPECT_FALSE(BitBlt(stale, 0, 0, 2, 2, other.dc(), 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(other.dc(), 0, 0, 1, 1, stale, 3, 3, SRCCOPY));
    // Both handles name one slot here, so code that compared slots alone would take this for a DC
    // blitted onto itself.
    EXPECT_FALSE(BitBlt(fresh, 0, 0, 2, 2, stale, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(stale, 0, 0, 2, 2, fresh, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(stale, 0, 0, 2, 2, stale, 0, 0, SRCCOPY));
    EXPECT_FALSE(PatBlt(stale, 0, 0, 2, 2, BLACKNESS));
    EXPECT_EQ(other.raw(0, 0), 0x00ABCDEFu);
    // Whitens all 16 pixels, which gives the thread below a known background to draw on.
    EXPECT_TRUE(PatBlt(fresh, 0, 0, 4, 4, WHITENESS));
    // A lock that its owner may take again would go unnoticed on the first thread, while a second
    // thread would hang on it.
    std::thread([&] {
        EXPECT_TRUE(PatBlt(fresh, 0, 0, 1, 1, BLACKNESS));
        // The 2x2 source has black at (0,0) and white at (1,1), so (2,2) turns black and (3,3)
        // stays white, as checked after the join.
        EXPECT_TRUE(BitBlt(fresh, 2, 2, 2, 2, fresh, 0, 0, SRCCOPY));
        EXPECT_TRUE(BitBlt(fresh, 0, 2, 1, 1, other.dc(), 0, 0, SRCCOPY));
    }).join();
    EXPECT_EQ(GetPixel(fresh, 2, 2), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(fresh, 3, 3), RGB(255, 255, 255));
    // The raw value 0x00ABCDEF has red in its high colour byte, while a COLORREF has red in the
    // low one. RGB() hides that difference.
    EXPECT_EQ(GetPixel(fresh, 0, 2), RGB(0xAB, 0xCD, 0xEF));
    SelectObject(fresh, old);
    DeleteObject(bitmap);
    DeleteDC(fresh);
}

// Many threads painting their own DCs at once, creating and deleting
// objects meanwhile: every result is its own, the table stays consistent.
TEST_F(Handles, ThreadsPaintTheirOwnDcsConcurrently) {
    constexpr int kThreads = 8;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    // The thread number is captured by value because the loop goes on changing t. The failure
    // counter is shared by reference and is therefore atomic.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &failures] {
            // Each thread draws only on its own pair, so what the threads contend for is the
            // creation, lookup and deletion of objects.
            Canvas d(64, 32, 32), s(64, 32, 32);
            for (int i = 0; i < 200; ++i) {
                HBRUSH brush = CreateSolidBrush(RGB(t, i & 0xFF, 1));
                HGDIOBJ old = SelectObject(d.dc(), brush);
                // With i below 200, t * 1000 + i is different for each thread and round. A pixel
                // from another thread or an earlier round cannot pass for the right one.
                s.fill(uint32_t(t * 1000 + i));
                BitBlt(d.dc(), 0, 0, 32, 32, s.dc(), 0, 0, SRCCOPY);
                // The blit fills columns 0 to 31 and the brush columns 32 to 63, so the probes at
                // x = 5 and x = 40 check one operation each.
                PatBlt(d.dc(), 32, 0, 32, 32, PATCOPY);
                if (d.raw(5, 5) != uint32_t(t * 1000 + i) ||
                    d.raw(40, 5) != rgbRaw(RGB(t, i & 0xFF, 1)))
                    ++failures;
                // The brush is taken out of the DC before it is deleted, so the next round starts
                // again from the DC's original brush.
                SelectObject(d.dc(), old);
                DeleteObject(brush);
            }
        });
    for (auto &th : threads)
        th.join();
    EXPECT_EQ(failures.load(), 0);
}

} // namespace
