// Transitions on different DCs in different threads at once give exactly
// the pictures of a sequential run.
#include <support/blt.h>
#include <support/leak_check.h>

#include <thread>

using namespace efxtest;

namespace {

class Threads : public EfxTest {};

std::vector<Pixel> runOne(UINT code, int seed) {
    Surface dest(37 + seed, 23 + seed);
    Surface src(37 + seed, 23 + seed);
    src.fillCoded(2);
    dest.fillCoded(1);
    BltArgs a = BltArgs::whole(dest, src, code, 3);
    a.passCount = 2;
    a.passIndex = 1;
    a.rop = seed % 2 ? SRCINVERT : SRCCOPY;
    a.band = seed % 3 == 0 ? 2 : 0;
    if (a.run() != 1)
        return {};
    return dest.pixels();
}

TEST_F(Threads, EightConcurrentRunsMatchSequentialOnes) {
    const UINT codes[8] = {2000, 2300, 5001, 5100, 6004, 6300, 7002, 8100};
    std::vector<std::vector<Pixel>> sequential(8), concurrent(8);
    for (int i = 0; i < 8; ++i)
        sequential[size_t(i)] = runOne(codes[i], i);
    for (int round = 0; round < 3; ++round) {
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&, i] { concurrent[size_t(i)] = runOne(codes[i], i); });
        for (auto &t : threads)
            t.join();
        for (int i = 0; i < 8; ++i) {
            ASSERT_FALSE(sequential[size_t(i)].empty());
            ASSERT_EQ(concurrent[size_t(i)], sequential[size_t(i)]) << "code " << codes[i];
        }
    }
}

} // namespace

namespace {

// Sixteen threads paint into their own destinations from one shared 8-bpp
// source with a palette-index key: the library only reads the source DC, so
// the runs need no coordination and each gives the sequential picture.
TEST_F(Threads, SharedSourceWithPaletteKey) {
    // Wine departs from GDI here: it lets one thread at a time use a DC and
    // fails the other threads' calls on it (BitBlt returns FALSE) where GDI
    // serialises them, so a shared source cannot be tested under Wine.
    if (runningUnderWine())
        GTEST_SKIP() << "Wine fails calls on a DC that another thread is using";
    DibSurface source(24, 16, 8);
    ASSERT_TRUE(source.ok());
    // The source DC holds a palette of its own, as an 8-bpp picture does.
    HPALETTE palette = createSixColourPalette();
    ASSERT_NE(palette, nullptr);
    HPALETTE kept = SelectPalette(source.dc(), palette, FALSE);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            source.row(y)[x] = uint8_t((x * 7 + y * 3) % 6);
    auto run = [&](int seed) {
        Surface dest(24, 16);
        dest.fillCoded(1);
        BltArgs a;
        a.dest = dest.dc(), a.src = source.dc();
        a.width = 24, a.height = 16;
        a.code = seed % 2 ? 2004 : 5035, a.grain = 3;
        a.useKey = TRUE, a.key = EFX_KEY_PALETTE_INDEX | 3;
        return a.run() == EFX_OK ? dest.pixels() : std::vector<Pixel>{};
    };
    std::vector<std::vector<Pixel>> sequential(16);
    for (int i = 0; i < 16; ++i)
        sequential[size_t(i)] = run(i);
    // Each thread repeats its run, so that the runs overlap in every phase.
    std::vector<int> mismatches(16, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i)
        threads.emplace_back([&, i] {
            for (int k = 0; k < 40; ++k)
                mismatches[size_t(i)] += run(i) != sequential[size_t(i)];
        });
    for (auto &t : threads)
        t.join();
    for (int i = 0; i < 16; ++i) {
        ASSERT_FALSE(sequential[size_t(i)].empty());
        EXPECT_EQ(mismatches[size_t(i)], 0) << "thread " << i;
    }
    SelectPalette(source.dc(), kept, FALSE);
    DeleteObject(palette);
}

} // namespace

namespace {

// Eight threads paint into one shared destination DC at once, each from its
// own source, with a pass brush (passCount 2) the library selects into the
// destination and back. The pictures may interleave, as the caller chose,
// but every call returns a documented status, nothing crashes, and once the caller puts its
// brush back every object the runs made is gone.
TEST_F(Threads, SharedDestinationWithPassBrush) {
    Surface dest(40, 28);
    dest.fillCoded(1);
    HGDIOBJ brush = GetCurrentObject(dest.dc(), OBJ_BRUSH);
    const UINT codes[4] = {2000, 5001, 6004, 8100};
    std::vector<int> failures(8, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            Surface src(40, 28);
            src.fillCoded(2 + i);
            for (int k = 0; k < 30; ++k) {
                BltArgs a = BltArgs::whole(dest, src, codes[(i + k) % 4], 3);
                a.passCount = 2;
                a.passIndex = 1 + UINT(k % 2);
                a.band = k % 3 == 0 ? 2 : 0;
                a.bandColor = RGB(0, 0, 255);
                // Another run's state changes on the shared DC between these
                // calls (under Wine some runs then fail): a documented
                // status is all a run can promise here.
                const int status = a.run();
                failures[size_t(i)] +=
                    status != EFX_OK && status != EFX_ERR_RESOURCE && status != EFX_ERR_PIXELS;
            }
        });
    for (auto &t : threads)
        t.join();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(failures[size_t(i)], 0) << "thread " << i;
    // Interleaved runs may leave another run's pass brush selected (its
    // handle already deleted): the caller's goes back, and the DC still paints.
    SelectObject(dest.dc(), brush);
    EXPECT_EQ(GetCurrentObject(dest.dc(), OBJ_BRUSH), brush);
    EXPECT_TRUE(PatBlt(dest.dc(), 0, 0, 1, 1, PATCOPY));
}

} // namespace
