// Invariants that hold for every code of the built rows of the code map, over
// a table of sizes and grains: a run to the end leaves exactly the plain copy,
// the reports rise to exactly 100, a stop ends painting at once, nothing
// leaks. Rows of up to 256 codes are swept whole, larger ones sampled.
#include <support/blt.h>
#include <support/code_map.h>
#include <support/leak_check.h>

#include <efx/kernel.h>

using namespace efxtest;

namespace {

constexpr int32_t kCodesPerRow = 256;

struct Size {
    int w, h;
};
const Size kSizes[] = {{0, 3}, {1, 1}, {2, 2}, {7, 5}, {8, 8}, {13, 6}};
const UINT kGrains[] = {1, 3, 8, 64};

// The rectangle sits inside larger surfaces, away from the corners, so that
// a piece painted outside it, or read from the wrong source place, shows.
constexpr int kDestX = 2, kDestY = 1, kSrcX = 3, kSrcY = 2, kMargin = 5;

struct Reports {
    std::vector<int> percents;
    size_t stopAt = size_t(-1);
    int stopValue = 1;
    const Surface *watched = nullptr;
    std::vector<Pixel> atStop;
};

int WINAPI record(int percent, LPARAM user) {
    auto *r = reinterpret_cast<Reports *>(user);
    r->percents.push_back(percent);
    if (r->percents.size() - 1 == r->stopAt) {
        if (r->watched)
            r->atStop = r->watched->pixels();
        return r->stopValue;
    }
    return 1;
}

class Sweep : public EfxTest {};

TEST_F(Sweep, EveryBuiltCodeEndsInThePlainCopyWithExactProgress) {
    for (const Size &size : kSizes) {
        Surface dest(size.w + kMargin * 2, size.h + kMargin * 2);
        Surface src(size.w + kMargin * 2, size.h + kMargin * 2);
        src.fillCoded(2);
        for (const MapRow &row : builtRows()) {
            for (int32_t signedCode : sampleCodes(row, kCodesPerRow)) {
                const UINT code = UINT(signedCode);
                for (UINT grain : kGrains) {
                    for (UINT band : {0u, 3u}) {
                        // Only the straight wipes draw the edge band.
                        if (band &&
                            (code < EFX_EFFECT_WIPE_FIRST || code > EFX_EFFECT_WIPE_FIRST + 3))
                            continue;
                        SCOPED_TRACE(testing::Message()
                                     << "code " << code << " size " << size.w << "x" << size.h
                                     << " grain " << grain << " band " << band);
                        BltArgs a;
                        a.dest = dest.dc();
                        a.src = src.dc();
                        a.x = kDestX, a.y = kDestY, a.sx = kSrcX, a.sy = kSrcY;
                        a.width = size.w, a.height = size.h;
                        a.amplitude = 4, a.cycles = 1; // for the wave codes
                        a.code = code, a.grain = grain, a.band = band,
                        a.bandColor = RGB(255, 0, 255);

                        // Without a callback.
                        dest.fillCoded(1);
                        SetStatusCallback(nullptr, 0);
                        if (row.has(EFX_MAP_REJECTS)) {
                            const auto before = dest.pixels();
                            const bool empty = size.w == 0 || size.h == 0;
                            ASSERT_EQ(a.run(), empty ? EFX_OK : EFX_ERR_BAD_ARGUMENT);
                            ASSERT_EQ(dest.pixels(), before);
                            continue;
                        }
                        ASSERT_EQ(a.run(), 1);
                        for (int y = 0; row.has(EFX_MAP_ENDS_AS_COPY) && y < dest.height(); ++y)
                            for (int x = 0; x < dest.width(); ++x) {
                                const bool inside = x >= kDestX && x < kDestX + size.w &&
                                                    y >= kDestY && y < kDestY + size.h;
                                const Pixel want =
                                    inside ? codedPixel(2, x - kDestX + kSrcX, y - kDestY + kSrcY)
                                           : codedPixel(1, x, y);
                                ASSERT_EQ(dest.at(x, y), want) << "pixel " << x << "," << y;
                            }
                        const auto finalPicture = dest.pixels();

                        // With a callback: 0 first, rising, exactly 100 last.
                        dest.fillCoded(1);
                        Reports full;
                        SetStatusCallback(record, reinterpret_cast<LPARAM>(&full));
                        ASSERT_EQ(a.run(), 1);
                        ASSERT_EQ(dest.pixels(), finalPicture);
                        if (!row.has(EFX_MAP_REPORTS)) {
                            ASSERT_TRUE(full.percents.empty()) << "a class without reports";
                        }
                        if (!full.percents.empty()) {
                            ASSERT_EQ(full.percents.front(), 0);
                            ASSERT_EQ(full.percents.back(), 100);
                            for (size_t i = 1; i < full.percents.size(); ++i)
                                ASSERT_GT(full.percents[i], full.percents[i - 1]);
                        }

                        // A stop at a middle report: its value comes back and
                        // nothing is painted after it (or, for a routine that
                        // always completes, the whole new picture is).
                        if (full.percents.size() >= 2) {
                            dest.fillCoded(1);
                            Reports stopped;
                            stopped.stopAt = full.percents.size() / 2;
                            stopped.stopValue = -7;
                            stopped.watched = &dest;
                            SetStatusCallback(record, reinterpret_cast<LPARAM>(&stopped));
                            ASSERT_EQ(a.run(), -7);
                            ASSERT_EQ(stopped.percents.size(), stopped.stopAt + 1);
                            ASSERT_EQ(dest.pixels(),
                                      row.has(EFX_MAP_COMPLETES) ? finalPicture : stopped.atStop);
                        }
                        SetStatusCallback(nullptr, 0);
                    }
                }
            }
        }
    }
}

} // namespace
