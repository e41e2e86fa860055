// Routines that paint many pieces per step (unroll folds, interleaved slide
// bands, interlaced cells and comb teeth) skip the pieces the destination cannot show: the pictures
// at every step equal those of a run where the whole rectangle is visible.
#include "transition_log.h"

using namespace efxtest;

namespace {

class HiddenPieces : public EfxTest {};

TEST_F(HiddenPieces, PartlyHiddenRectangleGivesTheSamePictures) {
    // The rectangle is 40 x 30 with its corner at (-13, -7) of a 20 x 16
    // surface; the reference run paints it at (0, 0) of a 40 x 30 surface.
    for (UINT code : {7000u, 7001u, 7002u, 7003u, 7004u, 7006u, 7035u, 7200u, 6008u, 6009u, 2008u,
                      2011u, 2020u, 2021u}) {
        for (UINT band : {0u, 9u, 1000000u}) { // the unrolls' fold width
            SCOPED_TRACE(testing::Message() << "code " << code << " band " << band);
            BltArgs a;
            a.code = code, a.grain = 3, a.band = band;
            expectHiddenRunMatches(a);
        }
    }
}

} // namespace
