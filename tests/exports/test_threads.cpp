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
