// The cell-walking families (repeated strips, blinds, random orders,
// checkerboards, snakes and spirals) paint only what the destination can
// show and step over the rest, in bulk where no delay separates the steps:
// the pictures at every report equal those of a run where the whole
// rectangle is visible.
#include "transition_log.h"

using namespace efxtest;

namespace {

class HiddenCells : public EfxTest {};

std::vector<UINT> codes() {
    std::vector<UINT> out;
    const UINT ranges[][2] = {
        {10000, 10003}, {11000, 11006}, {12000, 12009}, {13000, 13007}, {14000, 14007}};
    for (const auto &range : ranges)
        for (UINT code = range[0]; code <= range[1]; ++code)
            out.push_back(code);
    return out;
}

TEST_F(HiddenCells, PartlyHiddenRectangleGivesTheSamePictures) {
    // The rectangle is 40 x 30 with its corner at (-13, -7) of a 20 x 16
    // surface; the reference run paints it at (0, 0) of a 40 x 30 surface.
    // With a delay (on softgdi's virtual clock) the hidden cells are walked
    // one by one for their waits; without one they are skipped in bulk.
    std::vector<UINT> delays{0};
#ifndef _WIN32
    delays.push_back(1);
#endif
    for (UINT code : codes()) {
        for (UINT g : {1u, 3u, 7u}) {
            for (UINT delay : delays) {
                SCOPED_TRACE(testing::Message()
                             << "code " << code << " g " << g << " delay " << delay);
#ifndef _WIN32
                sg_clock_virtual(delay ? TRUE : FALSE, 400);
#endif
                BltArgs a;
                a.code = code, a.grain = g, a.delay = delay;
                expectHiddenRunMatches(a);
#ifndef _WIN32
                sg_clock_virtual(FALSE, 0);
#endif
            }
        }
    }
}

} // namespace
