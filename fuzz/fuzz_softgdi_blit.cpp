// softgdi's blit and region entry points with arbitrary rectangles, raster
// operations, depths, brushes and clip regions.
#include <platform/win32.h>
#include <softgdi/testing.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider in(data, size);
    // The live-object count is taken before anything is created and compared again at the very
    // end, so each object made in between has to be deleted before that comparison.
    const long liveBefore = sg_live_objects(SG_KIND_COUNT);
    static const int kDepths[] = {1, 4, 8, 16, 24, 32};
    HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
    HBITMAP ba = CreateBitmap(in.ConsumeIntegralInRange(1, 40), in.ConsumeIntegralInRange(1, 40), 1,
                              UINT(kDepths[in.ConsumeIntegralInRange(0, 5)]), nullptr);
    HBITMAP bb = CreateBitmap(in.ConsumeIntegralInRange(1, 40), in.ConsumeIntegralInRange(1, 40), 1,
                              UINT(kDepths[in.ConsumeIntegralInRange(0, 5)]), nullptr);
    // The handles replaced here and at the brush selection below are kept because GDI does not
    // free an object still selected into a DC.
    HGDIOBJ oa = SelectObject(a, ba), ob = SelectObject(b, bb);
    // Styles -1 and 6 lie just outside the hatch range 0 to 5, so creation with an invalid style
    // is tried as well.
    HBRUSH brush = in.ConsumeBool() ? CreateSolidBrush(in.ConsumeIntegral<COLORREF>())
                                    : CreateHatchBrush(in.ConsumeIntegralInRange(-1, 6),
                                                       in.ConsumeIntegral<COLORREF>());
    HGDIOBJ obrush = SelectObject(a, brush);
    HRGN clip = nullptr;
    // Half of the values are arbitrary integers; the rest run from -50 to 90, around bitmaps of at
    // most 40 pixels a side, so partial overlaps come up often.
    auto coord = [&] {
        return in.ConsumeBool() ? in.ConsumeIntegral<int>() : in.ConsumeIntegralInRange(-50, 90);
    };
    // Picking the operation consumes input, so the loop ends. If the data runs out inside an
    // operation, the remaining picks return the lowest value of their range.
    while (in.remaining_bytes() > 0) {
        switch (in.ConsumeIntegralInRange(0, 7)) {
        case 0:
            // With `a` as its own source, the two rectangles may overlap.
            BitBlt(a, coord(), coord(), coord(), coord(), in.ConsumeBool() ? b : a, coord(),
                   coord(), in.ConsumeIntegral<DWORD>());
            break;
        case 1:
            PatBlt(a, coord(), coord(), coord(), coord(), in.ConsumeIntegral<DWORD>());
            break;
        case 2:
            SetStretchBltMode(a, in.ConsumeIntegralInRange(0, 5));
            StretchBlt(a, coord(), coord(), coord(), coord(), b, coord(), coord(), coord(), coord(),
                       in.ConsumeIntegral<DWORD>());
            break;
        case 3: {
            RECT r{coord(), coord(), coord(), coord()};
            RECT c{coord(), coord(), coord(), coord()};
            ScrollDC(a, coord(), coord(), in.ConsumeBool() ? &r : nullptr,
                     in.ConsumeBool() ? &c : nullptr, nullptr, nullptr);
            break;
        }
        case 4: {
            HRGN r = in.ConsumeBool() ? CreateRectRgn(coord(), coord(), coord(), coord())
                                      : CreateEllipticRgn(coord(), coord(), coord(), coord());
            // The first region becomes the clip itself, and clearing `r` keeps it from being
            // deleted below; later regions are merged into it and then deleted.
            if (clip)
                CombineRgn(clip, clip, r, in.ConsumeIntegralInRange(0, 6));
            else
                clip = r, r = nullptr;
            if (r)
                DeleteObject(r);
            // SelectClipRgn copies the region, so `clip` still belongs to this function and can
            // keep changing.
            SelectClipRgn(a, clip);
            break;
        }
        case 5:
            SetBrushOrgEx(a, coord(), coord(), nullptr);
            break;
        case 6:
            SetPixel(a, coord(), coord(), in.ConsumeIntegral<COLORREF>());
            GetPixel(a, coord(), coord());
            break;
        default:
            SetBkColor(a, in.ConsumeIntegral<COLORREF>());
            SetTextColor(b, in.ConsumeIntegral<COLORREF>());
            SetBkMode(a, in.ConsumeIntegralInRange(0, 3));
            break;
        }
    }
    // The original objects go back in first, so that the deletions below really free the brush and
    // bitmaps.
    SelectObject(a, obrush);
    DeleteObject(brush);
    SelectObject(a, oa);
    SelectObject(b, ob);
    DeleteObject(ba);
    DeleteObject(bb);
    if (clip)
        DeleteObject(clip);
    DeleteDC(a);
    DeleteDC(b);
    if (sg_live_objects(SG_KIND_COUNT) != liveBefore)
        std::abort(); // an object leaked
    return 0;
}
