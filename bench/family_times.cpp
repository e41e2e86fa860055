// The family table as one plain program that builds for both GDIs: the
// families of families.h at full HD, grain 8, delay 0, no callback, timed
// on softgdi (Linux) or on the system's GDI (the Windows DLL under Wine).
// `make bench-win` runs both and prints the softgdi/Wine ratio per family.
//
// Output, one figure per line:
//   frame_ms <ms of one full-frame memcpy>
//   blit1x1_ns <ns per 1x1 BitBlt SRCCOPY>
//   patblt1x1_ns <ns per 1x1 PatBlt PATCOPY with a solid brush>
//   family <code> <ms per run> <family name>
#include "families.h"
#include "surfaces.h"

#include <efx/efx.h>
#include <efx/kernel.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace efxbench;

namespace {

using Clock = std::chrono::steady_clock;

// The fastest of repeated runs of `work` (each `inner` calls), in ns per
// call: at least three runs and about `budgetMs` of work.
template <class F> double fastestNs(F &&work, int inner, double budgetMs) {
    double best = 1e30, spent = 0;
    for (int run = 0; run < 3 || spent < budgetMs * 1e6; ++run) {
        const auto t0 = Clock::now();
        for (int i = 0; i < inner; ++i)
            work();
        const double ns =
            double(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count());
        spent += ns;
        if (ns / inner < best)
            best = ns / inner;
        if (run > 1000)
            break;
    }
    return best;
}

} // namespace

int main() {
    std::vector<uint8_t> a(kFrameBytes, 1), b(kFrameBytes, 2);
    const double frameNs = fastestNs(
        [&] {
            std::memcpy(b.data(), a.data(), kFrameBytes);
            // Keeps the copy from being optimised away.
            a[b[12345] & 0xFF] ^= 1;
        },
        1, 300);
    std::printf("frame_ms %.4f\n", frameNs / 1e6);

    {
        BenchSurface src(16, 16), dst(16, 16);
        const double ns =
            fastestNs([&] { BitBlt(dst.dc, 3, 4, 1, 1, src.dc, 5, 6, SRCCOPY); }, 10000, 200);
        std::printf("blit1x1_ns %.2f\n", ns);
        HBRUSH brush = CreateSolidBrush(RGB(10, 200, 30));
        HGDIOBJ old = SelectObject(dst.dc, brush);
        const double pns = fastestNs([&] { PatBlt(dst.dc, 3, 4, 1, 1, PATCOPY); }, 10000, 200);
        std::printf("patblt1x1_ns %.2f\n", pns);
        SelectObject(dst.dc, old);
        DeleteObject(brush);
    }

    BenchSurface src, dst;
    SetStatusCallback(nullptr, 0);
    for (const Family &f : families()) {
        const double ns =
            fastestNs([&] { runFamily(dst.dc, src.dc, kFrameW, kFrameH, f.code); }, 1, 300);
        std::printf("family %u %.4f %s\n", f.code, ns / 1e6, f.name.c_str());
        std::fflush(stdout);
    }
    return 0;
}
