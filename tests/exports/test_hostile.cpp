// Hostile arguments: sizes, offsets and grains at their limits. Every call
// returns a documented status in bounded time and never crashes. Extents of
// 2^31 are paired with grains that keep the step count small; grain 1 with
// such an extent is a legitimate two-billion-step request, not a hang.
#include <support/blt.h>
#include <support/leak_check.h>

#include <climits>

using namespace efxtest;

namespace {

class Hostile : public EfxTest {};

TEST_F(Hostile, LimitsGiveAStatusAndNoCrash) {
    Surface &dest = surface(6, 6);
    Surface &src = surface(6, 6);
    const int sizes[] = {0, 1, INT_MAX, -1, INT_MIN};
    const int offsets[] = {0, -3, INT_MAX, INT_MIN};
    const UINT grains[] = {1u << 28, 2147483647u, 2147483648u, 4294967295u, 0u};
    const UINT codes[] = {1000, 2000, 2001, 2002, 2003, 2004, 2007, 2100, 2554, 5000, 5005, 5200,
                          6000, 6005, 6008, 6009, 6011, 6100, 6400, 7000, 7005, 7100, 8000, 8100};
    for (UINT code : codes)
        for (int w : sizes)
            for (int h : {0, 1, INT_MAX, -7})
                for (int off : offsets)
                    for (UINT g : grains) {
                        BltArgs a = BltArgs::whole(dest, src, code, g);
                        a.width = w, a.height = h;
                        a.x = off, a.y = -(off / 2), a.sx = off / 3, a.sy = off;
                        const int status = a.run();
                        const bool bad = w < 0 || h < 0 || g == 0 || g > 2147483647u;
                        ASSERT_EQ(status, bad ? EFX_ERR_BAD_ARGUMENT : EFX_OK)
                            << "code " << code << " w " << w << " h " << h << " off " << off
                            << " g " << g;
                    }
}

} // namespace
