// Families that paint the disjoint cells of one step as the pieces they
// tile when nothing separates the cells (no delay, a source apart from the
// destination): band dissolves and spirals. A run with a delay paints the
// same cells one by one with a wait after each; both runs must show the
// same picture at every report, whatever the raster operation, the clip,
// the size and the grain, and a destination that is its own source at
// another point (where a cell reads what an earlier one painted) must keep
// the cells one by one.
#include "transition_log.h"

using namespace efxtest;

namespace {

class MergedCells : public TransitionTest {};

// The reports' snapshots of one run of `a`, the clip `clip` (or none)
// selected into the destination for its length.
std::vector<std::vector<Pixel>> runSnapshots(const BltArgs &a, const Surface &dest, HRGN clip) {
    SelectClipRgn(dest.dc(), clip);
#ifndef _WIN32
    sg_clock_virtual(a.delay ? TRUE : FALSE, 400);
#endif
    StepRecorder rec(&dest);
    EXPECT_EQ(a.run(), 1);
#ifndef _WIN32
    sg_clock_virtual(FALSE, 0);
#endif
    SelectClipRgn(dest.dc(), nullptr);
    return rec.snapshots();
}

// An L-shaped clip over the destination of a w x h scene: the top band and
// the left band, so cells straddle its edges and some lie wholly outside.
HRGN lShapedClip(int w, int h) {
    HRGN clip = CreateRectRgn(kDestX + 1, kDestY + 2, kDestX + w - 3, kDestY + h / 2);
    HRGN left = CreateRectRgn(kDestX + 2, kDestY, kDestX + w / 3, kDestY + h - 1);
    CombineRgn(clip, clip, left, RGN_OR);
    DeleteObject(left);
    return clip;
}

const UINT kCodes[] = {12006, 12007, 12008, 12009, 14004, 14005, 14006, 14007};

TEST_F(MergedCells, SamePicturesAsCellByCell) {
    struct Size {
        int w, h;
    };
#ifdef _WIN32
    // Real waits under Wine: a few small cases.
    const Size sizes[] = {{23, 17}};
    const UINT grains[] = {3, 7};
#else
    const Size sizes[] = {{40, 30}, {23, 17}, {9, 31}};
    const UINT grains[] = {1, 3, 7, 40};
#endif
    for (UINT code : kCodes)
        for (const Size &size : sizes)
            for (UINT g : grains)
                for (DWORD rop : {DWORD(SRCCOPY), DWORD(SRCINVERT)})
                    for (bool clipped : {false, true}) {
                        SCOPED_TRACE(testing::Message()
                                     << "code " << code << " " << size.w << "x" << size.h << " g "
                                     << g << " rop " << std::hex << rop << std::dec
                                     << (clipped ? " clipped" : ""));
                        BltArgs a = scene(code, size.w, size.h, g);
                        a.rop = rop;
                        const std::vector<Pixel> old = dest().pixels();
                        HRGN clip = clipped ? lShapedClip(size.w, size.h) : nullptr;
                        const auto merged = runSnapshots(a, dest(), clip);
                        dest().setPixels(old);
                        a.delay = 1;
                        const auto oneByOne = runSnapshots(a, dest(), clip);
                        if (clip)
                            DeleteObject(clip);
                        ASSERT_EQ(merged.size(), oneByOne.size());
                        ASSERT_GT(merged.size(), 1u);
                        for (size_t k = 0; k < merged.size(); ++k)
                            ASSERT_TRUE(samePicture(merged[k], oneByOne[k], dest().width()))
                                << "report " << k;
                        // The run painted: the end shows the new picture.
                        if (rop == SRCCOPY && !clipped) {
                            EXPECT_EQ(dest().at(kDestX, kDestY), codedPixel(2, kSrcX, kSrcY));
                        }
                    }
}

TEST_F(MergedCells, DestinationThatIsItsOwnSourceKeepsTheCellsOneByOne) {
    // The source point one pixel right of and below the rectangle's corner
    // on the same surface: a cell reads pixels an earlier cell of its step
    // may have painted, so the cells go one by one as with a delay. At the
    // same point (nothing moves) the pieces may merge and show the same.
    for (UINT code : kCodes)
        for (int shift : {1, 0})
            for (UINT g : {1u, 3u}) {
                SCOPED_TRACE(testing::Message()
                             << "code " << code << " shift " << shift << " g " << g);
                BltArgs a = scene(code, 23, 17, g);
                a.src = a.dest;
                a.sx = a.x + shift, a.sy = a.y + shift;
                const std::vector<Pixel> old = dest().pixels();
                const auto plain = runSnapshots(a, dest(), nullptr);
                dest().setPixels(old);
                a.delay = 1;
                const auto oneByOne = runSnapshots(a, dest(), nullptr);
                ASSERT_EQ(plain.size(), oneByOne.size());
                for (size_t k = 0; k < plain.size(); ++k)
                    ASSERT_TRUE(samePicture(plain[k], oneByOne[k], dest().width()))
                        << "report " << k;
            }
}

} // namespace
