// Helpers of the slide, unroll and stretch tests: a picture of what the
// destination should show, built piece by piece from the documented steps,
// and (on softgdi) a log of one run's painting calls, reports and waits in
// the order they happened.
#pragma once

#include <support/blt.h>
#include <support/leak_check.h>
#include <support/recorder.h>
#include <support/surface.h>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <softgdi/testing.h>
#endif

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace efxtest {

// Where the tests place the transition: the rectangle at (kDestX, kDestY) of
// a larger destination coded with tag 1, the source point at (kSrcX, kSrcY)
// of a larger source coded with tag 2, so that a piece placed or read off by
// one shows.
constexpr int kDestX = 2, kDestY = 1, kSrcX = 3, kSrcY = 2, kMargin = 4;

// A fixture with the two surfaces of one w x h rectangle: the destination
// coded with tag 1, the source with tag 2.
class TransitionTest : public EfxTest {
  protected:
    BltArgs scene(UINT code, int w, int h, UINT grain) {
        dest_ = &surface(w + 2 * kMargin, h + 2 * kMargin);
        src_ = &surface(w + 2 * kMargin, h + 2 * kMargin);
        dest_->fillCoded(1);
        src_->fillCoded(2);
        BltArgs a;
        a.dest = dest_->dc();
        a.src = src_->dc();
        a.x = kDestX, a.y = kDestY, a.sx = kSrcX, a.sy = kSrcY;
        a.width = w, a.height = h;
        a.code = code, a.grain = grain;
        return a;
    }
    Surface &dest() { return *dest_; }
    Surface &src() { return *src_; }

  private:
    Surface *dest_ = nullptr;
    Surface *src_ = nullptr;
};

// The expected destination: starts as the old picture; `copy` lays a piece of
// the source on it with offsets from the rectangle's corner and from the
// source point.
struct Expected {
    int width;
    std::vector<Pixel> pixels;

    explicit Expected(const Surface &dest) : width(dest.width()), pixels(dest.pixels()) {}
    Expected(int w, std::vector<Pixel> old) : width(w), pixels(std::move(old)) {}

    void copy(int dx, int dy, int w, int h, int sdx, int sdy) {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                pixels[size_t(kDestY + dy + j) * size_t(width) + size_t(kDestX + dx + i)] =
                    codedPixel(2, kSrcX + sdx + i, kSrcY + sdy + j);
    }
    // The same with the columns (mirrorX) or rows mirrored: destination
    // column dx + i shows source column sdx - i (rows likewise).
    void copyMirrored(int dx, int dy, int w, int h, int sdx, int sdy, bool mirrorX, bool mirrorY) {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                pixels[size_t(kDestY + dy + j) * size_t(width) + size_t(kDestX + dx + i)] =
                    codedPixel(2, kSrcX + sdx + (mirrorX ? -i : i),
                               kSrcY + sdy + (mirrorY ? -j : j));
    }
};

// Compares a snapshot with the expected picture and names the first pixel
// that differs, decoded.
inline ::testing::AssertionResult samePicture(const std::vector<Pixel> &got,
                                              const std::vector<Pixel> &want, int width) {
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << "snapshot of another size";
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i] != want[i]) {
            const Decoded g = decodePixel(got[i]), w = decodePixel(want[i]);
            return ::testing::AssertionFailure()
                   << "pixel " << int(i % size_t(width)) << "," << int(i / size_t(width))
                   << " shows tag " << g.tag << " (" << g.x << "," << g.y << "), expected tag "
                   << w.tag << " (" << w.x << "," << w.y << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// Pieces a step paints, as (x, y, w, h) offsets, each showing the source at
// the same offsets.
using Pieces = std::vector<std::array<int, 4>>;

// Checks that the snapshot after step k + 1 shows the old picture with the
// pieces of steps 0 to k laid on it, for the steps listed.
inline void expectStepPieces(const StepRecorder &rec, const Surface &dest,
                             const std::vector<Pixel> &old, const std::vector<Pieces> &steps) {
    ASSERT_GE(rec.snapshots().size(), steps.size() + 1);
    Expected want(dest.width(), old);
    for (size_t k = 0; k < steps.size(); ++k) {
        for (const auto &p : steps[k])
            want.copy(p[0], p[1], p[2], p[3], p[0], p[1]);
        EXPECT_TRUE(samePicture(rec.snapshots()[k + 1], want.pixels, dest.width()))
            << "step " << k + 1;
    }
}

#ifndef _WIN32
// Logs one run on softgdi: 'P' for every painting call into the watched
// surface (with a copy of its pixels after it), 'R' for every report (with
// its percent) and 'W' where the clock was read in between, which only the
// busy wait does. The virtual clock makes the waits instant; a run uses a
// delay of at least 1 so that each wait shows.
class TransitionLog {
  public:
    struct Event {
        char kind;
        int percent;
        std::vector<Pixel> pixels;
    };

    explicit TransitionLog(const Surface &watched) : watched_(watched) {
        sg_clock_virtual(TRUE, 400);
        reads_ = sg_clock_reads();
        sg_set_paint_observer(&TransitionLog::painted, this);
        SetStatusCallback(&TransitionLog::reported, reinterpret_cast<LPARAM>(this));
    }
    ~TransitionLog() {
        SetStatusCallback(nullptr, 0);
        sg_set_paint_observer(nullptr, nullptr);
        sg_clock_virtual(FALSE, 0);
    }
    TransitionLog(const TransitionLog &) = delete;
    TransitionLog &operator=(const TransitionLog &) = delete;

    // Return `value` from the report with index `call` (0 = the first).
    void stopAt(size_t call, int value) {
        stopCall_ = call;
        stopValue_ = value;
    }

    // The events so far, with a wait at the end if one followed the last.
    const std::vector<Event> &events() {
        noteWait();
        return events_;
    }
    std::string order() {
        std::string out;
        for (const Event &e : events())
            out += e.kind;
        return out;
    }
    std::vector<int> percents() {
        std::vector<int> out;
        for (const Event &e : events())
            if (e.kind == 'R')
                out.push_back(e.percent);
        return out;
    }

  private:
    void noteWait() {
        const LONGLONG now = sg_clock_reads();
        if (now != reads_)
            events_.push_back(Event{'W', 0, {}});
        reads_ = now;
    }
    static void painted(HDC dc, void *self) {
        auto *log = static_cast<TransitionLog *>(self);
        if (dc != log->watched_.dc())
            return;
        log->noteWait();
        log->events_.push_back(Event{'P', 0, log->watched_.pixels()});
    }
    static int WINAPI reported(int percent, LPARAM self) {
        auto *log = reinterpret_cast<TransitionLog *>(self);
        log->noteWait();
        const size_t index = log->reports_++;
        log->events_.push_back(Event{'R', percent, log->watched_.pixels()});
        return index == log->stopCall_ ? log->stopValue_ : 1;
    }

    const Surface &watched_;
    std::vector<Event> events_;
    LONGLONG reads_ = 0;
    size_t reports_ = 0;
    size_t stopCall_ = size_t(-1);
    int stopValue_ = 1;
};

// One expected event of a run: a paint that lays the piece (dx, dy, w, h)
// read at source offset (sdx, sdy), a wait, or a report.
struct Op {
    char kind;
    int dx = 0, dy = 0, w = 0, h = 0, sdx = 0, sdy = 0;
    int percent = 0;
    bool mirrorX = false, mirrorY = false; // the piece is read mirrored (copyMirrored)
};
inline Op paintOp(int dx, int dy, int w, int h, int sdx, int sdy) {
    return Op{'P', dx, dy, w, h, sdx, sdy, 0};
}
// A paint of a piece read mirrored: destination column dx + i (row dy + j)
// shows source column sdx - i (row sdy - j) along the mirrored axis.
inline Op mirroredOp(int dx, int dy, int w, int h, int sdx, int sdy, bool mirrorX, bool mirrorY) {
    Op op{'P', dx, dy, w, h, sdx, sdy, 0};
    op.mirrorX = mirrorX, op.mirrorY = mirrorY;
    return op;
}
inline Op waitOp() {
    return Op{'W'};
}
inline Op reportOp(int percent) {
    return Op{'R', 0, 0, 0, 0, 0, 0, percent};
}

// Checks the log event by event against `script`: the kinds in order, the
// picture after every paint and at every report (the old picture with every
// scripted piece so far laid on it) and the percents. With `whole` the run
// has no events beyond the script.
inline void expectScript(TransitionLog &log, const Surface &dest, const std::vector<Pixel> &old,
                         const std::vector<Op> &script, bool whole) {
    std::string want;
    for (const Op &op : script)
        want += op.kind;
    const std::string got = log.order();
    ASSERT_EQ(whole ? got : got.substr(0, want.size()), want);
    Expected e(dest.width(), old);
    const auto &events = log.events();
    for (size_t i = 0; i < script.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "event " << i << " '" << script[i].kind << "'");
        const Op &op = script[i];
        if (op.kind == 'P')
            e.copyMirrored(op.dx, op.dy, op.w, op.h, op.sdx, op.sdy, op.mirrorX, op.mirrorY);
        if (op.kind == 'R') {
            EXPECT_EQ(events[i].percent, op.percent);
        }
        if (op.kind != 'W') {
            ASSERT_TRUE(samePicture(events[i].pixels, e.pixels, e.width));
        }
    }
}

// The order string of a run: the start report, then `step` repeated.
inline std::string repeatedOrder(const std::string &step, int steps) {
    std::string out = "R";
    for (int i = 0; i < steps; ++i)
        out += step;
    return out;
}
#endif

// A rectangle partly outside the destination gives at every report the
// pictures of a run where all of it is visible: the 40 x 30 rectangle runs
// at (0, 0) of a 40 x 30 surface, then with its corner at (-13, -7) of a
// 20 x 16 one. `a` gives the code, grain and the other arguments.
inline void expectHiddenRunMatches(BltArgs a) {
    Surface full(40, 30), part(20, 16), src(40, 30);
    src.fillCoded(2);
    full.fillCoded(1);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x)
            part.set(x, y, codedPixel(1, x + 13, y + 7));
    a.dest = full.dc(), a.src = src.dc();
    a.x = a.y = a.sx = a.sy = 0;
    a.width = 40, a.height = 30;
    std::vector<std::vector<Pixel>> reference;
    {
        StepRecorder rec(&full);
        ASSERT_EQ(a.run(), 1);
        reference = rec.snapshots();
    }
    a.dest = part.dc();
    a.x = -13, a.y = -7;
    StepRecorder rec(&part);
    ASSERT_EQ(a.run(), 1);
    ASSERT_EQ(rec.snapshots().size(), reference.size());
    for (size_t k = 0; k < reference.size(); ++k)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(rec.snapshots()[k][size_t(y * 20 + x)],
                          reference[k][size_t((y + 7) * 40 + x + 13)])
                    << "report " << k << " pixel " << x << "," << y;
}

} // namespace efxtest
