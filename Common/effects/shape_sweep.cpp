// Shape sweeps 15000-15035 (circle) and 16000-16035 (ellipse): a shape grows
// out of or shrinks into the centre (iris), or travels across the rectangle,
// and the new picture is revealed through elliptic clip regions of its
// successive positions: the area just reached (reveal ahead) or the area just
// left (reveal behind). Two-stage programs reveal every other band in a
// first stage and the bands between in a second; the pair programs run two
// shapes at once from opposite sides.
//
// Every step paints the whole rectangle once through its clip. The clip is
// the step's region ANDed with the caller's own clip (a region selected by
// the caller, or the bitmap region of the region-clipped entry point): the
// step's state is saved, the region intersected, the rectangle painted and
// the state restored before the next step, so nothing outside the caller's
// clip is ever painted and the final unclipped copy respects it as well.
//
// Sizes, extents and centres are 64-bit: the working rectangle grows by 2g,
// and the diagonal is formed in double precision, so no argument overflows.
#include "effects.h"
#include "paint.h"

#include <cmath>
#include <utility>

namespace efx {
namespace {

// The program numbers of one shape.
constexpr int32_t kPrograms = 36;
// The largest side of an elliptic region the sweep makes.
constexpr int64_t kMaxRegionSide = int64_t(1) << 20;

enum class Path : uint8_t { Iris, Left, Right, Top, Bottom, PairH1, PairH2, PairV1, PairV2 };
enum class Filter : uint8_t { Every, Even, Odd };
enum class Start : uint8_t { AtStart, OneIn, Aligned };

struct TrackPlan {
    Path path;
    bool reversed; // run from the path's end to its start
    bool ahead;    // reveal the area just reached (else the area just left)
    Filter filter;
    Start start;
};

struct Program {
    TrackPlan tracks[2][2]; // [stage][track]
    int count[2];           // tracks per stage
};

bool horizontalPath(Path p) {
    return p == Path::Left || p == Path::Right || p == Path::PairH1 || p == Path::PairH2;
}

// Programs 0-9 are k = 2p + u over the paths iris, left, right, top, bottom
// (u = 0: reversed, reveal behind; u = 1: forward, reveal ahead); 10-29 are
// k = 10 + 4p + v with the four two-stage variants v; 30-35 run two shapes.
Program programFor(int64_t k) {
    constexpr Path kPaths[] = {Path::Iris, Path::Left, Path::Right, Path::Top, Path::Bottom};
    const TrackPlan none{Path::Iris, false, false, Filter::Every, Start::AtStart};
    Program pr{{{none, none}, {none, none}}, {0, 0}};
    auto one = [&](int stage, TrackPlan t) { pr.tracks[stage][pr.count[stage]++] = t; };
    if (k < 10) {
        const Path p = kPaths[k / 2];
        const bool forward = k % 2 == 1;
        one(0, {p, !forward, forward, Filter::Every, Start::AtStart});
    } else if (k < 30) {
        const Path p = kPaths[(k - 10) / 4];
        switch ((k - 10) % 4) {
        case 0: // behind, then behind again one step in
            one(0, {p, true, false, Filter::Even, Start::AtStart});
            one(1, {p, true, false, Filter::Odd, Start::OneIn});
            break;
        case 1: // ahead, then ahead again one step in
            one(0, {p, false, true, Filter::Even, Start::AtStart});
            one(1, {p, false, true, Filter::Odd, Start::OneIn});
            break;
        case 2: // behind, then ahead back the other way
            one(0, {p, true, false, Filter::Even, Start::AtStart});
            one(1, {p, false, true, Filter::Odd, Start::Aligned});
            break;
        default: // ahead, then behind back the other way
            one(0, {p, false, true, Filter::Even, Start::AtStart});
            one(1, {p, true, false, Filter::Odd, Start::Aligned});
            break;
        }
    } else if (k < 32) {
        const Path a = k == 30 ? Path::Left : Path::Top, b = k == 30 ? Path::Right : Path::Bottom;
        one(0, {a, false, true, Filter::Even, Start::AtStart});
        one(0, {b, false, true, Filter::Even, Start::AtStart});
        one(1, {a, false, true, Filter::Odd, Start::OneIn});
        one(1, {b, false, true, Filter::Odd, Start::OneIn});
    } else {
        const bool horizontal = k < 34, forward = k % 2 == 0;
        one(0, {horizontal ? Path::PairH1 : Path::PairV1, !forward, forward, Filter::Every,
                Start::AtStart});
        one(0, {horizontal ? Path::PairH2 : Path::PairV2, !forward, forward, Filter::Every,
                Start::AtStart});
    }
    return pr;
}

// The working rectangle and the shape's extents from its centre.
struct Geometry {
    int64_t x, y, w, h;            // x', y', W', H'
    int64_t left, top, right, bot; // l, t, r, b
    bool ellipse;
};

// trunc(sqrt(v)) for v = a^2 + b^2 + 1: formed in double, then corrected in
// 64-bit integers while the square fits, so the diagonal is exact wherever
// a surface can be.
int64_t diagonal(int64_t a, int64_t b) {
    const double v = double(a) * double(a) + double(b) * double(b) + 1.0;
    int64_t d = int64_t(std::sqrt(v));
    if (a < (int64_t(1) << 30) && b < (int64_t(1) << 30)) {
        const int64_t n = a * a + b * b + 1;
        while (d > 0 && d * d > n)
            --d;
        while ((d + 1) * (d + 1) <= n)
            ++d;
    }
    return d;
}

Geometry geometryFor(const EffectContext &c, bool ellipse, int64_t k, const Program &pr) {
    const int64_t g = c.Grain;
    Geometry m{c.X, c.Y, c.Width, c.Height, 0, 0, 0, 0, ellipse};
    const bool iris = pr.tracks[0][0].path == Path::Iris;
    const bool horizontal = !iris && horizontalPath(pr.tracks[0][0].path);
    if (iris ? k >= 10 : horizontal) {
        m.h += 2 * g;
        m.y -= g;
    }
    if (iris ? k >= 10 : !horizontal) {
        m.w += 2 * g;
        m.x -= g;
    }
    if (iris) {
        if (ellipse) {
            m.right = int64_t(double(m.w) / std::sqrt(2.0)) + 1;
            m.bot = int64_t(double(m.h) / std::sqrt(2.0)) + 1;
        } else {
            const int64_t d = diagonal(m.w, m.h);
            m.right = m.bot = d - d / 2;
        }
    } else if (ellipse) {
        m.left = m.w / 2;
        m.top = m.h / 2;
        m.right = m.w - m.w / 2 + 1;
        m.bot = m.h - m.h / 2 + 1;
    } else {
        const int64_t across = horizontal ? m.h : m.w;
        m.left = m.top = across / 2;
        m.right = m.bot = across - across / 2 + 1;
    }
    return m;
}

// The line walker of the paths. Every path of the programs is horizontal or
// vertical, so the minor axis never moves: an advance moves the point by
// exactly the step length along the path.
struct Walker {
    int64_t x = 0, y = 0;   // current point
    int64_t ex = 0, ey = 0; // end point
    int64_t dx = 0, dy = 0; // one advance
    int64_t remaining = 0;

    static Walker between(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t s) {
        Walker w;
        w.x = x0, w.y = y0, w.ex = x1, w.ey = y1;
        const int64_t ax = x1 > x0 ? x1 - x0 : x0 - x1, ay = y1 > y0 ? y1 - y0 : y0 - y1;
        w.remaining = ax > ay ? ax : ay;
        if (ax > ay)
            w.dx = x1 > x0 ? s : -s;
        else
            w.dy = y1 > y0 ? s : -s;
        return w;
    }
    void advance(int64_t s) {
        x += dx;
        y += dy;
        remaining -= s;
    }
};

struct Track {
    TrackPlan plan;
    Walker walker;
    int64_t count = 0; // step count
    HRGN previous = nullptr;
    bool active = true;
};

// The path's start and end centre points (for the iris: radii), relative to
// the working rectangle's corner.
void pathEnds(const Geometry &m, Path p, int64_t e[4]) {
    const int64_t l = m.left, t = m.top, r = m.right, b = m.bot, w = m.w, h = m.h;
    switch (p) {
    case Path::Iris:
        if (m.h < m.w)
            e[0] = 0, e[1] = b, e[2] = r, e[3] = b;
        else
            e[0] = r, e[1] = 0, e[2] = r, e[3] = b;
        break;
    case Path::Left:
        e[0] = -r, e[1] = t, e[2] = w, e[3] = t;
        break;
    case Path::Right:
        e[0] = w + r, e[1] = t, e[2] = 0, e[3] = t;
        break;
    case Path::Top:
        e[0] = l, e[1] = -b, e[2] = l, e[3] = h;
        break;
    case Path::Bottom:
        e[0] = l, e[1] = h + b, e[2] = l, e[3] = 0;
        break;
    case Path::PairH1:
        e[0] = -r, e[1] = t, e[2] = w / 2, e[3] = t;
        break;
    case Path::PairH2:
        e[0] = w + r, e[1] = t, e[2] = w / 2, e[3] = t;
        break;
    case Path::PairV1:
        e[0] = l, e[1] = -b, e[2] = l, e[3] = h / 2;
        break;
    case Path::PairV2:
        e[0] = l, e[1] = h + b, e[2] = l, e[3] = h / 2;
        break;
    }
}

// Starts a track's walker by its start variant; false for a path of length 0.
bool startTrack(const Geometry &m, int64_t g, Track &t) {
    int64_t e[4] = {0, 0, 0, 0};
    pathEnds(m, t.plan.path, e);
    if (t.plan.reversed) {
        std::swap(e[0], e[2]);
        std::swap(e[1], e[3]);
    }
    if (e[0] == e[2] && e[1] == e[3])
        return false;
    switch (t.plan.start) {
    case Start::AtStart:
        t.walker = Walker::between(e[0], e[1], e[2], e[3], g);
        break;
    case Start::OneIn:
        t.walker = Walker::between(e[0], e[1], e[2], e[3], g);
        t.walker.advance(g);
        t.count = 1;
        break;
    case Start::Aligned: {
        // A walker from the end towards the start, advanced until its
        // remaining length is below zero, takes floor(M / g) + 1 advances;
        // the track starts at its point after the largest odd number of
        // them (possibly beyond the start) and walks back to the end.
        Walker back = Walker::between(e[2], e[3], e[0], e[1], g);
        int64_t n = back.remaining / g + 1;
        if (n % 2 == 0)
            --n;
        const int64_t sx = e[2] + n * back.dx, sy = e[3] + n * back.dy;
        t.walker = Walker::between(sx, sy, e[2], e[3], g);
        break;
    }
    }
    return true;
}

// Progress steps of a track: one per advance, until it holds the end point.
uint64_t trackSteps(const Track &t, int64_t g) {
    const int64_t r = t.walker.remaining;
    if (r == 0)
        return 0;
    if (r < 0) // a one-step-in start already past the end: one advance to it
        return 1;
    return uint64_t(ceilDiv64(r, g));
}

// trunc(a x b / c) for b, c > 0: exact in 64 bits while the
// product fits, otherwise in extended precision (the radii of rectangles
// beyond 2^31 pixels, where a pixel more or less is never seen).
int64_t scaleRadius(int64_t a, int64_t b, int64_t c) {
    const int64_t magnitude = a < 0 ? -a : a;
    if (magnitude <= INT64_MAX / b)
        return a * b / c;
    return int64_t((long double)a * (long double)b / (long double)c);
}

// The elliptic region of the track's current position, or null. A box whose
// edges came out inverted (the first position of an aligned iris track that
// starts beyond the path start has a negative radius) is taken with its
// edges exchanged.
//
// Painting happens only inside the destination's clip box, and every step's
// region is combined with the others by AND and DIFF, which commute with
// cutting to that box: a region whose box does not meet it is taken as the
// empty region, exactly, and costs nothing however large its box.
HRGN regionAt(const Geometry &m, const Track &t, const RECT *visible) {
    int64_t l, tp, r, b;
    const int64_t px = t.walker.x, py = t.walker.y;
    if (t.plan.path == Path::Iris) {
        int64_t rx, ry;
        if (m.h < m.w) { // the horizontal radius moves
            rx = px;
            ry = m.ellipse ? scaleRadius(rx, m.h, m.w) : rx;
        } else {
            ry = py;
            rx = m.ellipse ? scaleRadius(ry, m.w, m.h) : ry;
        }
        l = m.x + m.w / 2 - rx;
        tp = m.y + m.h / 2 - ry;
        r = m.x + m.w - m.w / 2 + rx;
        b = m.y + m.h - m.h / 2 + ry;
    } else {
        l = m.x + px - m.left;
        tp = m.y + py - m.top;
        r = m.x + px + m.right;
        b = m.y + py + m.bot;
    }
    if (l > r)
        std::swap(l, r);
    if (tp > b)
        std::swap(tp, b);
    // A region is built row by row; one over a million pixels a side (only
    // rectangles far beyond any surface have one) is not made at all, like
    // a region that cannot be created: its step is left to the final copy.
    if (visible && (r + 1 <= visible->left || l >= visible->right || b + 1 <= visible->top ||
                    tp >= visible->bottom))
        return CreateTrackedRectRegion(0, 0, 0, 0, EFX_AT);
    if (r - l > kMaxRegionSide || b - tp > kMaxRegionSide)
        return nullptr;
    // A GDI region leaves out its box's right and bottom edge; the box is
    // passed one pixel larger there so that the region is the ellipse
    // inscribed in the track's box and the last ring of an iris reaches the
    // rectangle's corners.
    return CreateTrackedEllipticRegion(clamp32(l), clamp32(tp), clamp32(r + 1), clamp32(b + 1),
                                       EFX_AT);
}

bool filterAllows(Filter f, int64_t count) {
    return f == Filter::Every || (f == Filter::Even) == (count % 2 == 0);
}

void deleteRegion(HRGN &r) {
    if (r)
        DeleteTrackedObject(r, EFX_AT);
    r = nullptr;
}

// The whole rectangle through `clip` ANDed with the destination's current
// clip, in a saved state restored at once: the caller's clip stays.
void paintThrough(const EffectContext &c, HRGN clip) {
    const int saved = SaveDC(c.DestDC);
    if (saved == 0)
        return; // the clip could not be undone afterwards: leave the step unpainted
    if (ExtSelectClipRgn(c.DestDC, clip, RGN_AND) != ERROR)
        blitSame(c, 0, 0, c.Width, c.Height);
    RestoreDC(c.DestDC, saved);
}

// One visit of an active track (the steps of its pass). Returns 1, or the
// callback's stop value after the progress step.
int32_t visit(const EffectContext &c, const Geometry &m, Track &t, ProgressStepper &progress) {
    const int64_t g = c.Grain;
    HRGN current = regionAt(m, t, c.DestClipKnown ? &c.DestClip : nullptr);
    HRGN clip = nullptr;
    if (current) {
        if (!t.previous) {
            clip = current;
        } else {
            const bool irisEnd = t.plan.path == Path::Iris && t.walker.remaining == 0;
            if (t.plan.ahead)
                CombineRgn(t.previous, current, t.previous, RGN_DIFF);
            else if (!irisEnd) // the last iris step reveals the whole remaining centre
                CombineRgn(t.previous, t.previous, current, RGN_DIFF);
            clip = t.previous;
        }
        const bool reveals = t.previous || t.plan.ahead;
        if (reveals && filterAllows(t.plan.filter, t.count))
            paintThrough(c, clip);
    }
    // A region that could not be made leaves its step unpainted; the next
    // step starts again without a previous region.
    deleteRegion(t.previous);
    t.previous = current;

    // A track at its end point is done; the other track of its stage goes
    // on with its own steps in this pass.
    if (t.walker.remaining == 0) {
        t.active = false;
        return EFX_OK;
    }
    t.walker.advance(g);
    ++t.count;
    if (t.walker.remaining < 0) {
        t.walker.x = t.walker.ex;
        t.walker.y = t.walker.ey;
        t.walker.remaining = 0;
    }
    return stepThenWait(progress, c.Delay);
}

int32_t runStage(const EffectContext &c, const Geometry &m, Track *tracks, int count,
                 ProgressStepper &progress) {
    int32_t r = EFX_OK;
    for (bool any = true; any && r == EFX_OK;) {
        any = false;
        for (int i = 0; i < count && r == EFX_OK; ++i) {
            if (!tracks[i].active)
                continue;
            any = true;
            r = visit(c, m, tracks[i], progress);
        }
    }
    for (int i = 0; i < count; ++i)
        deleteRegion(tracks[i].previous);
    return r;
}

} // namespace

int32_t effectShapeSweep(const EffectCall &call) {
    EffectContext &c = call.context;
    if (c.Width <= 0 || c.Height <= 0)
        return EFX_OK;
    // The row's param is its first code's offset from the circle iris in:
    // the thousands name the shape, the rest the program.
    const int64_t n = int64_t(call.param) + call.variant;
    const int64_t shape = n / 1000, k = n % 1000;
    if (n < 0 || k >= kPrograms || shape > 1)
        return EFX_ERR_BAD_ARGUMENT;
    const int64_t g = c.Grain;
    const Program pr = programFor(k);
    const Geometry m = geometryFor(c, shape == 1, k, pr);

    Track tracks[2][2];
    uint64_t total = 0;
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < pr.count[s]; ++i) {
            Track &t = tracks[s][i];
            t.plan = pr.tracks[s][i];
            if (!startTrack(m, g, t))
                return EFX_OK; // a path of length zero cannot be walked
            total += trackSteps(t, g);
        }

    if (total == 0)
        return EFX_OK; // not reached: a first stage always starts at its path's start
    ProgressStepper progress;
    int32_t r = progressStart(progress, total);
    int savedSource = 0, savedDest = 0;
    if (r == EFX_OK) {
        savedSource = c.SourceDC ? SaveDC(c.SourceDC) : 0;
        savedDest = SaveDC(c.DestDC);
        for (int s = 0; s < 2 && r == EFX_OK; ++s)
            r = runStage(c, m, tracks[s], pr.count[s], progress);
    }
    // The finish: both states back (the destination first, so that one DC
    // passed as both is restored level by level), then the whole picture
    // once, also after a stop.
    if (savedDest)
        RestoreDC(c.DestDC, savedDest);
    if (savedSource)
        RestoreDC(c.SourceDC, savedSource);
    blitSame(c, 0, 0, c.Width, c.Height);
    return r;
}

} // namespace efx
