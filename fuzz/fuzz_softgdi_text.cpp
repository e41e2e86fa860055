// softgdi's text and polygon-region entry points with arbitrary fonts
// (sizes, escapements, weights, faces), strings (any UTF-16, unpaired
// surrogates included), DrawText formats, polygons, fill modes and paths.
// Nothing may crash, hang or leak.
#include <platform/win32.h>
#include <softgdi/testing.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Moderate font sizes mostly (large ones cost rendering time, not coverage),
// now and then anything.
int fontSize(FuzzedDataProvider &in) {
    // About one size in 16 is an arbitrary integer. In GDI the sign matters: a positive height is
    // the cell height, a negative one the character height.
    return in.ConsumeIntegralInRange(0, 15) == 0 ? in.ConsumeIntegral<int>()
                                                 : in.ConsumeIntegralInRange(-120, 120);
}

HFONT makeFont(FuzzedDataProvider &in) {
    static const char *const kFaces[] = {"", "DejaVu Sans", "DejaVu Sans Mono", "Arial",
                                         "no such face"};
    const char *face = kFaces[in.ConsumeIntegralInRange(0, 4)];
    WCHAR name[32] = {};
    // Stopping at 31 characters leaves the last element of the zeroed array as the terminator.
    for (int i = 0; face[i] && i < 31; ++i)
        name[i] = WCHAR(face[i]);
    // The width is 0, meaning the font's default, about four times in five. The remainder keeps
    // its sign, so escapements run from -7199 to 7199 tenths of a degree, almost two turns either
    // way. Weights go past both ends of the usual 0 to 1000.
    return CreateFontW(fontSize(in), in.ConsumeIntegralInRange(-2, 2) == 0 ? fontSize(in) : 0,
                       in.ConsumeIntegral<int>() % 7200, 0, in.ConsumeIntegralInRange(-10, 1200),
                       in.ConsumeBool(), in.ConsumeBool(), in.ConsumeBool(), 0, 0, 0, 0,
                       in.ConsumeIntegral<uint8_t>(), name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider in(data, size);
    const long liveBefore = sg_live_objects(SG_KIND_COUNT);
    static const int kDepths[] = {1, 8, 24, 32};
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateBitmap(in.ConsumeIntegralInRange(1, 64), in.ConsumeIntegralInRange(1, 48), 1,
                              UINT(kDepths[in.ConsumeIntegralInRange(0, 3)]), nullptr);
    HGDIOBJ oldBitmap = SelectObject(dc, bm);
    HFONT font = makeFont(in);
    HGDIOBJ oldFont = SelectObject(dc, font);
    HBRUSH brush = CreateSolidBrush(in.ConsumeIntegral<COLORREF>());
    // CombineRgn needs an existing destination region, so an empty one is made up front. The
    // polygon and path cases add to it, and the region painting, clipping and offset cases use
    // what has built up.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    auto coord = [&] {
        return in.ConsumeIntegralInRange(0, 7) == 0 ? in.ConsumeIntegral<int>()
                                                    : in.ConsumeIntegralInRange(-80, 140);
    };
    // Counts of 0, 1 and 2 are included, too few points to enclose an area.
    auto points = [&] {
        std::vector<POINT> p(size_t(in.ConsumeIntegralInRange(0, 24)));
        for (POINT &q : p)
            q = POINT{coord(), coord()};
        return p;
    };
    while (in.remaining_bytes() > 0) {
        switch (in.ConsumeIntegralInRange(0, 8)) {
        case 0: {
            std::u16string text;
            size_t n = size_t(in.ConsumeIntegralInRange(0, 24));
            for (size_t i = 0; i < n; ++i)
                text.push_back(in.ConsumeBool() ? char16_t(in.ConsumeIntegralInRange(0x20, 0x7E))
                                                : in.ConsumeIntegral<char16_t>());
            // One advance per UTF-16 unit is enough because the 0x1F option mask below drops
            // ETO_PDY (0x2000), with which ExtTextOutW would read two values per unit. Negative
            // advances step backwards.
            std::vector<INT> dx(text.size());
            for (INT &d : dx)
                d = in.ConsumeIntegralInRange(-40, 40);
            RECT r{coord(), coord(), coord(), coord()};
            ExtTextOutW(dc, coord(), coord(), in.ConsumeIntegral<UINT>() & 0x1F,
                        in.ConsumeBool() ? &r : nullptr, text.data(), UINT(text.size()),
                        in.ConsumeBool() ? dx.data() : nullptr);
            SIZE extent;
            GetTextExtentPoint32W(dc, text.data(), int(text.size()), &extent);
            break;
        }
        case 1: {
            std::u16string text;
            size_t n = size_t(in.ConsumeIntegralInRange(0, 40));
            // About one unit in four is a line break, tab, space or ampersand, which DrawText can
            // treat specially. Index 5 is the literal's terminating null, so a text may also
            // contain an embedded null.
            for (size_t i = 0; i < n; ++i)
                text.push_back(in.ConsumeIntegralInRange(0, 3) == 0
                                   ? u"\r\n\t &"[in.ConsumeIntegralInRange(0, 5)]
                                   : in.ConsumeIntegral<char16_t>());
            RECT r{coord(), coord(), coord(), coord()};
            // With length -1 the text is read up to the first null, which the string supplies
            // after its last unit at the latest. The format may include DT_CALCRECT, which writes
            // to `r`.
            DrawTextW(dc, text.data(), in.ConsumeBool() ? -1 : int(text.size()), &r,
                      in.ConsumeIntegral<UINT>());
            break;
        }
        case 2: {
            HFONT next = makeFont(in);
            // The new font replaces the old one in the DC before the old one is deleted. If
            // creation failed, the stock font takes its place and `font` becomes null, which the
            // cleanup checks for.
            SelectObject(dc, next ? static_cast<HGDIOBJ>(next) : GetStockObject(SYSTEM_FONT));
            DeleteObject(font);
            font = next;
            TEXTMETRICW tm;
            GetTextMetricsW(dc, &tm);
            break;
        }
        case 3: {
            std::vector<POINT> p = points();
            // Only fill modes 1 (ALTERNATE) and 2 (WINDING) are defined; 0 and 3 try the invalid
            // neighbours.
            HRGN poly = CreatePolygonRgn(p.data(), int(p.size()), in.ConsumeIntegralInRange(0, 3));
            if (poly) {
                // Modes 0 and 6 lie outside RGN_AND (1) to RGN_COPY (5). The region is both source
                // and destination, so its shape carries over to later operations.
                CombineRgn(region, region, poly, in.ConsumeIntegralInRange(0, 6));
                DeleteObject(poly);
            }
            break;
        }
        case 4: {
            std::vector<POINT> p = points();
            SetPolyFillMode(dc, in.ConsumeIntegralInRange(0, 3));
            Polygon(dc, p.data(), int(p.size()));
            break;
        }
        case 5:
            switch (in.ConsumeIntegralInRange(0, 3)) {
            case 0:
                FillRgn(dc, region, brush);
                break;
            case 1:
                FrameRgn(dc, region, brush, in.ConsumeIntegralInRange(-2, 40),
                         in.ConsumeIntegralInRange(-2, 40));
                break;
            case 2:
                PaintRgn(dc, region);
                break;
            default:
                // SelectClipRgn takes a copy, so later changes to `region` leave the clip alone;
                // null removes the clip.
                SelectClipRgn(dc, in.ConsumeBool() ? region : nullptr);
                break;
            }
            break;
        case 6: {
            // Between BeginPath and EndPath the polygon is recorded in the path instead of being
            // painted.
            BeginPath(dc);
            std::vector<POINT> p = points();
            Polygon(dc, p.data(), int(p.size()));
            if (in.ConsumeBool())
                CloseFigure(dc);
            EndPath(dc);
            if (in.ConsumeBool()) {
                // PathToRegion hands over a new region, which has to be deleted here once it is
                // merged.
                HRGN fromPath = PathToRegion(dc);
                if (fromPath) {
                    CombineRgn(region, region, fromPath, in.ConsumeIntegralInRange(1, 5));
                    DeleteObject(fromPath);
                }
            } else {
                SelectClipPath(dc, in.ConsumeIntegralInRange(0, 6));
            }
            break;
        }
        case 7:
            OffsetRgn(region, coord(), coord());
            break;
        default:
            SetTextColor(dc, in.ConsumeIntegral<COLORREF>());
            SetBkColor(dc, in.ConsumeIntegral<COLORREF>());
            SetBkMode(dc, in.ConsumeIntegralInRange(0, 3));
            // The mask keeps TA_UPDATECP (1), under which later text output starts at the current
            // position instead of the coordinates passed.
            SetTextAlign(dc, in.ConsumeIntegral<UINT>() & 0x1F);
            break;
        }
    }
    SelectClipRgn(dc, nullptr);
    // `oldFont` goes back whether the DC holds `font` or the stock font, so the deletion that
    // follows never meets a selected font.
    SelectObject(dc, oldFont);
    if (font)
        DeleteObject(font);
    DeleteObject(brush);
    DeleteObject(region);
    SelectObject(dc, oldBitmap);
    DeleteObject(bm);
    DeleteDC(dc);
    // The DC, its bitmap, font and brush, and the region are gone by now, so any difference from
    // the starting count means an object was left behind.
    if (sg_live_objects(SG_KIND_COUNT) != liveBefore)
        std::abort(); // an object leaked
    return 0;
}
