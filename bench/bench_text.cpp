// softgdi's text: 10,000 short strings per iteration, reported as strings per
// second (items_per_second) and as nanoseconds per string in the figures.
#include "ratios.h"
#include "surfaces.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace efxbench;

namespace {

// Times four text calls over one shared list of 10,000 strings and registers a per-string figure
// for each. A benchmark builds a TextSurface and hands run() a captureless lambda that makes one
// call; run() goes through the list once untimed, then in the timed loop. The 1e-4 scale in the
// registrations depends on this count: 25 ms per iteration is 25,000,000 ns, hence 2,500 ns a
// string.
constexpr int kStrings = 10000;

const std::vector<std::u16string> &shortStrings() {
    // Built on the first call and kept; run() fetches it before its timed loop, so building is not
    // measured.
    static const std::vector<std::u16string> strings = [] {
        static const char16_t *const words[] = {u"Open",  u"Save", u"Close file", u"Edit",
                                                u"Frame", u"42",   u"Wipe left",  u"Push"};
        std::vector<std::u16string> out;
        out.reserve(kStrings);
        for (int i = 0; i < kStrings; ++i) {
            // The index makes the strings distinct: i = 13 picks words[5] and gives "42 13".
            std::u16string s = words[i % 8];
            s += u' ';
            for (char c : std::to_string(i))
                s += char16_t(c);
            out.push_back(std::move(s));
        }
        return out;
    }();
    return strings;
}

// A surface with a DejaVu Sans font selected for the length of a benchmark.
struct TextSurface {
    BenchSurface surface;
    HFONT font;
    HGDIOBJ previous;
    explicit TextSurface(int escapement = 0) {
        LOGFONTW lf{};
        // A negative height asks for a character height of 13 units rather than a cell height. The
        // angle below is in tenths of a degree, so 450 means 45 degrees.
        lf.lfHeight = -13;
        lf.lfEscapement = lf.lfOrientation = escapement;
        const char16_t face[] = u"DejaVu Sans";
        // Stops before the terminator, which the zeroed lf already supplies.
        for (size_t i = 0; face[i]; ++i)
            lf.lfFaceName[i] = face[i];
        font = CreateFontIndirectW(&lf);
        previous = SelectObject(surface.dc, font);
        SetBkMode(surface.dc, TRANSPARENT);
    }
    ~TextSurface() {
        // The font has to leave the DC before it is deleted; the surface member is destroyed only
        // after this body.
        SelectObject(surface.dc, previous);
        DeleteObject(font);
    }
};

void run(benchmark::State &state, TextSurface &target,
         void (*draw)(HDC, int, const std::u16string &)) {
    const auto &strings = shortStrings();
    for (int i = 0; i < kStrings; ++i) // warm the glyph cache
        draw(target.surface.dc, i, strings[size_t(i)]);
    for (auto _ : state)
        for (int i = 0; i < kStrings; ++i)
            draw(target.surface.dc, i, strings[size_t(i)]);
    state.SetItemsProcessed(state.iterations() * kStrings);
}

void Text_TextOut_10k(benchmark::State &state) {
    TextSurface target;
    run(state, target, [](HDC dc, int i, const std::u16string &s) {
        // Scatters the strings over x 0 to 1799 and y 0 to 1059; i = 20 lands at 140, 620.
        TextOutW(dc, (i * 97) % 1800, (i * 31) % 1060, s.c_str(), int(s.size()));
    });
}
BENCHMARK(Text_TextOut_10k)->Unit(benchmark::kMillisecond);

void Text_TextOut_Turned_10k(benchmark::State &state) {
    TextSurface target(450);
    run(state, target, [](HDC dc, int i, const std::u16string &s) {
        // Turned text climbs from its starting point, so the offset of 100 keeps it away from the
        // top edge.
        TextOutW(dc, 100 + (i * 97) % 1700, 100 + (i * 31) % 900, s.c_str(), int(s.size()));
    });
}
BENCHMARK(Text_TextOut_Turned_10k)->Unit(benchmark::kMillisecond);

void Text_GetTextExtent_10k(benchmark::State &state) {
    TextSurface target;
    run(state, target, [](HDC dc, int, const std::u16string &s) {
        SIZE size;
        GetTextExtentPoint32W(dc, s.c_str(), int(s.size()), &size);
        benchmark::DoNotOptimize(size);
    });
}
BENCHMARK(Text_GetTextExtent_10k)->Unit(benchmark::kMillisecond);

void Text_DrawText_10k(benchmark::State &state) {
    TextSurface target;
    run(state, target, [](HDC dc, int i, const std::u16string &s) {
        RECT rc{(i * 97) % 1800, (i * 31) % 1060, (i * 97) % 1800 + 120, (i * 31) % 1060 + 20};
        // DT_VCENTER takes effect only together with DT_SINGLELINE.
        DrawTextW(dc, s.c_str(), int(s.size()), &rc, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    });
}
BENCHMARK(Text_DrawText_10k)->Unit(benchmark::kMillisecond);

// Per string: the time of 10,000 divided by 10,000.
const RegisterRatio kTextRatios[] = {
    RegisterRatio({"TextOutW of a short string, ns", "Text_TextOut_10k", "", 1e-4, "", 1e9}),
    RegisterRatio({"TextOutW of a short string at 45 degrees, ns", "Text_TextOut_Turned_10k", "",
                   1e-4, "", 1e9}),
    RegisterRatio({"GetTextExtentPoint32W of a short string, ns", "Text_GetTextExtent_10k", "",
                   1e-4, "", 1e9}),
    RegisterRatio({"DrawTextW of a short string, ns", "Text_DrawText_10k", "", 1e-4, "", 1e9}),
};

} // namespace
