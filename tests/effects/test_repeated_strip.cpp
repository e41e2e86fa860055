// Repeated-strip reveals: the pieces of every step, where each is read, and
// the delay after every copy.
#include "transition_log.h"

using namespace efxtest;

namespace {

class RepeatedStrip : public TransitionTest {};

#ifndef _WIN32
struct Case {
    UINT code;
    int w, h;
    UINT g;
    std::vector<Op> script;
};

TEST_F(RepeatedStrip, WorkedExamples) {
    const Op W = waitOp();
    const Case cases[] = {
        // H = 10, g = 4: e = 10, 6, 2; at e = 10 pieces of 2, 4, 4 rows read
        // at source rows 8, 6, 6; at e = 6 pieces of 2 and 4 read at 4 and 2;
        // at e = 2 one piece read at 0.
        {10000,
         3,
         10,
         4,
         {reportOp(0), paintOp(0, 0, 3, 2, 0, 8), W, paintOp(0, 2, 3, 4, 0, 6), W,
          paintOp(0, 6, 3, 4, 0, 6), W, reportOp(33), paintOp(0, 0, 3, 2, 0, 4), W,
          paintOp(0, 2, 3, 4, 0, 2), W, reportOp(66), paintOp(0, 0, 3, 2, 0, 0), W, reportOp(100)}},
        // From the top: pieces laid from the bottom up, each the first rows
        // of the open part of the source.
        {10001,
         3,
         10,
         4,
         {reportOp(0), paintOp(0, 8, 3, 2, 0, 0), W, paintOp(0, 4, 3, 4, 0, 0), W,
          paintOp(0, 0, 3, 4, 0, 0), W, reportOp(33), paintOp(0, 8, 3, 2, 0, 4), W,
          paintOp(0, 4, 3, 4, 0, 4), W, reportOp(66), paintOp(0, 8, 3, 2, 0, 8), W, reportOp(100)}},
        // The same along the columns.
        {10002,
         5,
         2,
         3,
         {reportOp(0), paintOp(0, 0, 2, 2, 3, 0), W, paintOp(2, 0, 3, 2, 2, 0), W, reportOp(50),
          paintOp(0, 0, 2, 2, 0, 0), W, reportOp(100)}},
        {10003,
         5,
         2,
         3,
         {reportOp(0), paintOp(3, 0, 2, 2, 0, 0), W, paintOp(0, 0, 3, 2, 0, 0), W, reportOp(50),
          paintOp(3, 0, 2, 2, 3, 0), W, reportOp(100)}},
        // A grain at least as large as the extent: one piece.
        {10000, 4, 3, 9, {reportOp(0), paintOp(0, 0, 4, 3, 0, 0), W, reportOp(100)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "code " << c.code << " " << c.w << "x" << c.h << " g " << c.g);
        BltArgs a = scene(c.code, c.w, c.h, c.g);
        a.delay = 1;
        const auto old = dest().pixels();
        TransitionLog log(dest());
        ASSERT_EQ(a.run(), 1);
        expectScript(log, dest(), old, c.script, true);
    }
}
#endif

TEST_F(RepeatedStrip, GrainOneCopiesEveryOpenRowAtEveryStep) {
    // 10000 with g = 1: step k lays e = H - k one-row copies of source row
    // e - 1, so after step k rows 0 .. e - 2 show row e - 1 and the rest is
    // final.
    BltArgs a = scene(10000, 3, 6, 1);
    const auto old = dest().pixels();
    StepRecorder rec(&dest());
    ASSERT_EQ(a.run(), 1);
    ASSERT_EQ(rec.percents(), expectedReports(6));
    for (int k = 1; k <= 6; ++k) {
        const int e = 6 - k + 1;
        Expected want(dest().width(), old);
        want.copy(0, e - 1, 3, 6 - (e - 1), 0, e - 1);
        for (int y = 0; y < e - 1; ++y)
            want.copy(0, y, 3, 1, 0, e - 1);
        EXPECT_TRUE(samePicture(rec.snapshots()[size_t(k)], want.pixels, want.width)) << k;
    }
}

} // namespace
