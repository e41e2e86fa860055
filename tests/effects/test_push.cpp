// Pushes: the old picture scrolls out while the new one follows it in.
#include "transition_log.h"

using namespace efxtest;

namespace {

class Push : public TransitionTest {};

// The expected destination built from the pushes' own rule: the region's
// old content moves by the strip and the strip of new picture fills the gap.
struct Model {
    int width;
    std::vector<Pixel> px;
    Pixel &at(int dx, int dy) {
        return px[size_t(kDestY + dy) * size_t(width) + size_t(kDestX + dx)];
    }
    void scroll(int rx, int ry, int rw, int rh, int ox, int oy) {
        std::vector<Pixel> before = px;
        for (int j = 0; j < rh; ++j)
            for (int i = 0; i < rw; ++i) {
                const int fx = i - ox, fy = j - oy;
                if (fx >= 0 && fx < rw && fy >= 0 && fy < rh)
                    at(rx + i, ry + j) =
                        before[size_t(kDestY + ry + fy) * size_t(width) + size_t(kDestX + rx + fx)];
            }
    }
    void copy(int dx, int dy, int w, int h, int sdx, int sdy) {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                at(dx + i, dy + j) = codedPixel(2, kSrcX + sdx + i, kSrcY + sdy + j);
    }
};

TEST_F(Push, WholeRectangleStripsOfGrainThenRemainder) {
    // W = 10, g = 4: strips of 4, 4 and 2 columns, 3 steps.
    BltArgs a = scene(5000, 10, 3, 4);
    Model m{dest().width(), dest().pixels()};
    StepRecorder rec(&dest());
    ASSERT_EQ(a.run(), 1);
    EXPECT_EQ(rec.percents(), (std::vector<int>{0, 33, 66, 100}));
    int p = 0;
    for (int s : {4, 4, 2}) {
        m.scroll(0, 0, 10, 3, -s, 0);
        m.copy(10 - s, 0, s, 3, p, 0);
        p += s;
        EXPECT_TRUE(samePicture(rec.snapshots()[size_t(p == 4   ? 1
                                                       : p == 8 ? 2
                                                                : 3)],
                                m.px, m.width))
            << p;
    }
}

// Odd heights and widths: the second half takes the odd line and every line
// ends showing the source.
TEST_F(Push, SplitPushesMoveBothHalves) {
    struct Case {
        UINT code;
        int w, h, g;
    };
    for (const Case &c :
         {Case{5004, 6, 5, 4}, Case{5005, 6, 5, 4}, Case{5006, 5, 6, 4}, Case{5007, 5, 7, 3}}) {
        SCOPED_TRACE(c.code);
        BltArgs a = scene(c.code, c.w, c.h, UINT(c.g));
        Model m{dest().width(), dest().pixels()};
        StepRecorder rec(&dest());
        ASSERT_EQ(a.run(), 1);
        const bool horizontal = c.code <= 5005;
        const int extent = horizontal ? c.w : c.h;
        // Halves and motions: 0 left, 1 right, 2 up, 3 down.
        struct Half {
            int x, y, w, h, motion;
        } halves[2];
        if (horizontal) {
            halves[0] = {0, 0, c.w, c.h / 2, c.code == 5004 ? 0 : 1};
            halves[1] = {0, c.h / 2, c.w, c.h - c.h / 2, c.code == 5004 ? 1 : 0};
        } else {
            halves[0] = {0, 0, c.w / 2, c.h, c.code == 5006 ? 2 : 3};
            halves[1] = {c.w / 2, 0, c.w - c.w / 2, c.h, c.code == 5006 ? 3 : 2};
        }
        size_t step = 0;
        for (int p = 0; p < extent;) {
            const int s = std::min(c.g, extent - p);
            for (const Half &h : halves) {
                switch (h.motion) {
                case 0:
                    m.scroll(h.x, h.y, h.w, h.h, -s, 0),
                        m.copy(h.x + h.w - s, h.y, s, h.h, h.x + p, h.y);
                    break;
                case 1:
                    m.scroll(h.x, h.y, h.w, h.h, s, 0),
                        m.copy(h.x, h.y, s, h.h, h.x + h.w - p - s, h.y);
                    break;
                case 2:
                    m.scroll(h.x, h.y, h.w, h.h, 0, -s),
                        m.copy(h.x, h.y + h.h - s, h.w, s, h.x, h.y + p);
                    break;
                default:
                    m.scroll(h.x, h.y, h.w, h.h, 0, s),
                        m.copy(h.x, h.y, h.w, s, h.x, h.y + h.h - p - s);
                    break;
                }
            }
            p += s;
            ++step;
            EXPECT_TRUE(samePicture(rec.snapshots()[step], m.px, m.width)) << "step " << step;
        }
        EXPECT_EQ(rec.percents(), expectedReports(unsigned(step)));
    }
}

// W = 1: the left quadrants have width 0. A horizontal digit there is done
// in its first cycle and adds no steps; a vertical one scrolls an empty
// rectangle and still counts its steps.
TEST_F(Push, QuadrantPushCountsOnlyRealSteps) {
    // 5035: digits 0 (left), 1 (right), 2 (up), 3 (down); 1 x 6 with g = 2:
    // steps 0 + 1 + 2 + 2.
    BltArgs a = scene(5035, 1, 6, 2);
    StepRecorder rec;
    ASSERT_EQ(a.run(), 1);
    EXPECT_EQ(rec.percents(), expectedReports(5));
}

} // namespace
