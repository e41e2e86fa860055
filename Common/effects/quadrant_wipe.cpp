// Quadrant wipes 2043-2554: each quadrant runs its own straight wipe (digits
// 0-3) or diagonal wipe (digits 4-7), the four advancing in turn.
#include "effects.h"
#include "paint.h"

namespace efx {
namespace {

struct QuadrantWipe {
    int64_t left, top, width, height; // offsets within the rectangle and size
    int32_t digit;
    int64_t position;  // p (forward), e (backward) or the front d (diagonal)
    int64_t gridWidth; // diagonal: ceil(width / g) * g
};

bool finished(const QuadrantWipe &q) {
    switch (q.digit) {
    case 0:
    case 2:
        return q.position < 1;
    case 1:
        return q.position >= q.width;
    case 3:
        return q.position >= q.height;
    default:
        return q.position >= q.width + q.height;
    }
}

uint32_t stepCount(const QuadrantWipe &q, int64_t g) {
    switch (q.digit) {
    case 0:
    case 1:
        return stepsFor(q.width, g);
    case 2:
    case 3:
        return stepsFor(q.height, g);
    default:
        return stepsFor(q.width + q.height, g);
    }
}

// One front of a diagonal wipe inside the quadrant, as the corner wipes do
// it over the whole rectangle; digit 4 mirrors both axes, 5 the columns,
// 6 the rows, 7 neither.
// Only the cells that can be seen are walked.
void paintFront(const EffectContext &c, const QuadrantWipe &q, int64_t g, const Visible &visible) {
    const bool flipColumns = q.digit == 4 || q.digit == 5;
    const bool flipRows = q.digit == 4 || q.digit == 6;
    Visible local{visible.x0 - q.left, visible.y0 - q.top, visible.x1 - q.left, visible.y1 - q.top};
    const Visible window = mirroredWindow(local, flipColumns, q.width, flipRows, q.height);
    const int64_t d = q.position;
    const int64_t col0 = d < q.gridWidth ? d : q.gridWidth - g;
    const int64_t row0 = d < q.gridWidth ? 0 : d - (q.gridWidth - g);
    const CellRange cells = staircaseCells(col0, row0, g, window);
    int64_t col = col0 - cells.first * g, row = row0 + cells.first * g;
    for (int64_t k = cells.first; k < cells.end && col > -g && row < q.height; ++k) {
        const int64_t x0 = col > 0 ? col : 0;
        const int64_t x1 = col + g < q.width ? col + g : q.width;
        const int64_t ch = g < q.height - row ? g : q.height - row;
        const int64_t px = flipColumns ? q.width - x1 : x0;
        const int64_t py = flipRows ? q.height - row - ch : row;
        if (x1 > x0)
            blitSame(c, q.left + px, q.top + py, x1 - x0, ch);
        col -= g;
        row += ch;
    }
}

void wipeStep(const EffectContext &c, QuadrantWipe &q, int64_t g, const Visible &visible) {
    switch (q.digit) {
    case 0: { // right to left
        const int64_t s = q.position < g ? q.position : g;
        q.position -= s;
        blitSame(c, q.left + q.position, q.top, s, q.height);
        break;
    }
    case 1: { // left to right
        const int64_t s = q.width - q.position < g ? q.width - q.position : g;
        blitSame(c, q.left + q.position, q.top, s, q.height);
        q.position += s;
        break;
    }
    case 2: { // bottom to top
        const int64_t s = q.position < g ? q.position : g;
        q.position -= s;
        blitSame(c, q.left, q.top + q.position, q.width, s);
        break;
    }
    case 3: { // top to bottom
        const int64_t s = q.height - q.position < g ? q.height - q.position : g;
        blitSame(c, q.left, q.top + q.position, q.width, s);
        q.position += s;
        break;
    }
    default:
        paintFront(c, q, g, visible);
        q.position += g;
        break;
    }
}

} // namespace

int32_t effectQuadrantWipe(const EffectCall &call) {
    EffectContext &c = call.context;
    QuadrantRecord record;
    fillQuadrantRecord(c, call.digits, record);
    const int64_t g = c.Grain;
    QuadrantWipe q[4];
    uint64_t total = 0;
    for (int i = 0; i < 4; ++i) {
        q[i] = QuadrantWipe{record.Left[i],
                            record.Top[i],
                            record.Width[i],
                            record.Height[i],
                            record.Digit[i],
                            0,
                            ceilDiv64(record.Width[i], g) * g};
        if (q[i].digit == 0)
            q[i].position = q[i].width;
        else if (q[i].digit == 2)
            q[i].position = q[i].height;
        total += stepCount(q[i], g);
    }
    const Visible visible = visibleArea(c);
    return runQuadrantSteps(
        c, total, [&](int i) { return finished(q[i]); },
        [&](int i, Pacer &) { wipeStep(c, q[i], g, visible); });
}

} // namespace efx
