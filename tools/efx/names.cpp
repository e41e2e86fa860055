/*
 * Turns an effect code into an English description by looking it up in a table of code ranges.
 * Each row of kNamedRows, generated from effect_map.inc, points at a NameRule that says how the
 * offset within the row becomes text: an index into a list, four base-4 digits, or a function
 * call. effectName finds the row, subtracts its first code and hands the offset to whichever form
 * the rule carries. The lists are therefore positional, and reordering one renames codes without
 * any compile error. Rules borrow pointers to string literals and static arrays, so building one
 * allocates nothing; a std::string is made only when a name is asked for.
 */
#include "names.h"

#include <efx/efx.h>

#include <iterator>

namespace efxcli {
namespace {

// How the codes of one row of the code map are named: one name per code,
// the four quadrant motions of a generated row (its offset's base-4 digits,
// top-left quadrant first), or a function of the offset.
struct NameRule {
    // Start of a borrowed array, or a point inside one when slice built the rule; entry i names
    // offset i.
    const char *const *names = nullptr;
    // Bounds the index into names. It stays zero for rules of the other two kinds, and a rule with
    // nothing set yields an empty name instead of reading through a null pointer.
    size_t count = 0;
    // Doubles as the selector: effectName treats a rule with a non-null title as a quadrant rule.
    const char *title = nullptr;
    // Indexed by the value of a digit, not by quadrant: all four quadrants choose from the same
    // four motions.
    const char *motions[4] = {};
    // Tested before the other forms, so it wins if set. effectName passes the offset on unchecked,
    // which leaves range handling to the function.
    std::string (*named)(int32_t offset) = nullptr;
};

// Takes the array by reference so that its length is deduced; adding a name to a list extends the
// count by itself. A plain pointer parameter would lose the length.
template <size_t N> constexpr NameRule listed(const char *const (&names)[N]) {
    NameRule r;
    r.names = names;
    r.count = N;
    return r;
}

// Setting the title is what makes effectName choose the digit form; m0 to m3 are the wordings for
// digit values 0 to 3. The strings are kept by pointer and must outlive the rule, as literals do.
NameRule quadrants(const char *title, const char *m0, const char *m1, const char *m2,
                   const char *m3) {
    NameRule r;
    r.title = title;
    r.motions[0] = m0, r.motions[1] = m1, r.motions[2] = m2, r.motions[3] = m3;
    return r;
}

// Takes a plain function pointer, so a lambda passed here must not capture anything.
NameRule byOffset(std::string (*named)(int32_t)) {
    NameRule r;
    r.named = named;
    return r;
}

// Needs a rule with a title and all four motions set, and n from 0 to 255; a larger n would make
// the first digit exceed 3 and index past motions.
std::string quadrantName(const NameRule &rule, int32_t n) {
    // Only the first digit goes without a modulo, since n / 64 is already below 4 for n under 256.
    // Example: 27 = 0*64 + 1*16 + 2*4 + 3 gives digits 0, 1, 2, 3, which under kQuadPushNames
    // reads "quadrant push: left, right, up, down".
    const int32_t digits[4] = {n / 64, (n / 16) % 4, (n / 4) % 4, n % 4};
    std::string name = std::string(rule.title) + ": ";
    for (int q = 0; q < 4; ++q) {
        if (q)
            name += ", ";
        name += rule.motions[digits[q]];
    }
    return name;
}

const char *const kCopyList[] = {"plain copy"};
const char *const kNoneList[] = {"no painting"};

// As in the other lists, position is meaning: entry i belongs to the code i places after the first
// code of its row, so new names belong at the end unless the codes move too.
const char *const kWipeList[] = {
    "wipe from left to right",
    "wipe from right to left",
    "wipe from top to bottom",
    "wipe from bottom to top",
    "diagonal wipe from the top-left corner",
    "diagonal wipe from the bottom-left corner",
    "diagonal wipe from the top-right corner",
    "diagonal wipe from the bottom-right corner",
};

const char *const kInterlacedList[] = {
    "interlaced cell wipe from the left",
    "interlaced cell wipe from the top",
    "interlaced cell wipe from the left and back",
    "interlaced cell wipe from the top and back",
    "alternate-strip wipe from the left",
    "alternate-strip wipe from the right",
    "alternate-strip wipe from the top",
    "alternate-strip wipe from the bottom",
    "alternate-strip wipe from the left and back",
    "alternate-strip wipe from the right and back",
    "alternate-strip wipe from the top and back",
    "alternate-strip wipe from the bottom and back",
    "comb wipe across",
    "comb wipe up and down",
};

const char *const kConvergingList[] = {
    "alternate-strip wipe from the sides to the centre",
    "alternate-strip wipe from the centre to the sides",
    "alternate-strip wipe from the top and bottom to the centre",
    "alternate-strip wipe from the centre to the top and bottom",
    "mirrored alternate-strip wipe, sides to centre and back",
    "mirrored alternate-strip wipe, centre to sides and back",
    "mirrored alternate-strip wipe, top and bottom to centre and back",
    "mirrored alternate-strip wipe, centre to top and bottom and back",
};

const char *const kPairedList[] = {
    "diagonal wipe from the top-left and bottom-right corners",
    "diagonal wipe from the bottom-left and top-right corners",
    "diagonal wipe from the centre to the top-left and bottom-right corners",
    "diagonal wipe from the centre to the bottom-left and top-right corners",
    "diagonal wipe from both bottom corners",
    "diagonal wipe from both top corners",
    "diagonal wipe from both right corners",
    "diagonal wipe from both left corners",
    "split wipe, left half down and right half up",
    "split wipe, top half rightward and bottom half leftward",
    "cross wipe opening from the centre",
    "middle band opening across, then up and down",
    "outer bands closing, then the middle band closing across",
};

// Shared by two rules: entries 0-1 go to kBoxNames and 2-5 to kRingNames. Adding or removing an
// entry means adjusting the slice bounds there.
const char *const kBoxList[] = {
    "box wipe closing to the centre",
    "box wipe opening from the centre",
    "alternate-ring box wipe closing to the centre",
    "alternate-ring box wipe opening from the centre",
    "alternate-ring box wipe closing, then opening back out",
    "alternate-ring box wipe opening, then closing back in",
};

// Cut in two by slice: the first 8 entries are kClockNames, the other 22 kFanNames. An entry
// inserted among the first eight would push the last of them into the fan names.
const char *const kSweepList[] = {
    "clockwise sweep from the left",
    "counter-clockwise sweep from the left",
    "clockwise sweep from the right",
    "counter-clockwise sweep from the right",
    "clockwise sweep from the top",
    "counter-clockwise sweep from the top",
    "clockwise sweep from the bottom",
    "counter-clockwise sweep from the bottom",
    "half fan from the left edge, counter-clockwise",
    "half fan from the left edge, clockwise",
    "half fan from the right edge, clockwise",
    "half fan from the right edge, counter-clockwise",
    "half fan from the top edge, counter-clockwise",
    "half fan from the top edge, clockwise",
    "half fan from the bottom edge, clockwise",
    "half fan from the bottom edge, counter-clockwise",
    "clockwise double sweep from the sides",
    "counter-clockwise double sweep from the sides",
    "clockwise double sweep from the top and bottom",
    "counter-clockwise double sweep from the top and bottom",
    "two-hand fan from the left edge, closing",
    "two-hand fan from the left edge, opening",
    "two-hand fan from the right edge, closing",
    "two-hand fan from the right edge, opening",
    "two-hand fan from the top edge, closing",
    "two-hand fan from the top edge, opening",
    "two-hand fan from the bottom edge, closing",
    "two-hand fan from the bottom edge, opening",
    "four-hand fan from the horizontal to the vertical",
    "four-hand fan from the vertical to the horizontal",
};

const char *const kPushList[] = {
    "push left",
    "push right",
    "push up",
    "push down",
    "split push, top left and bottom right",
    "split push, top right and bottom left",
    "split push, left up and right down",
    "split push, left down and right up",
};

const char *const kSlideList[] = {
    "slide in from the right",
    "slide in from the left",
    "slide in from the bottom",
    "slide in from the top",
    "slide in from the top-left corner",
    "slide in from the top-right corner",
    "slide in from the bottom-left corner",
    "slide in from the bottom-right corner",
    "interleaved slide, rows",
    "interleaved slide, columns",
    "split slide, top from the right and bottom from the left",
    "split slide, top from the left and bottom from the right",
    "split slide, left from the bottom and right from the top",
    "split slide, left from the top and right from the bottom",
};

const char *const kUnrollList[] = {
    "unroll from left to right",
    "unroll from right to left",
    "unroll from top to bottom",
    "unroll from bottom to top",
    "split unroll, top leftward and bottom rightward",
    "split unroll, top rightward and bottom leftward",
    "split unroll, left upward and right downward",
    "split unroll, left downward and right upward",
};

const char *const kStretchList[] = {
    "stretch in from the left",
    "stretch in from the right",
    "stretch in from the top",
    "stretch in from the bottom",
};

const char *const kSqueezeList[] = {"squeeze to the centre", "zoom from the centre"};

const char *const kRepeatList[] = {
    "repeated-strip reveal from the bottom",
    "repeated-strip reveal from the top",
    "repeated-strip reveal from the right",
    "repeated-strip reveal from the left",
};

const char *const kBlindsList[] = {
    "horizontal line blinds",
    "vertical line blinds",
    "staircase blinds from the left",
    "staircase blinds from the right",
    "staircase blinds from the top",
    "staircase blinds from the bottom",
    "crossed line blinds",
};

const char *const kRandomList[] = {
    "random streaks from the right",
    "random streaks from the left",
    "random streaks from the bottom",
    "random streaks from the top",
    "random bars",
    "random dissolve",
    "band dissolve from right to left",
    "band dissolve from left to right",
    "band dissolve from bottom to top",
    "band dissolve from top to bottom",
};

const char *const kCheckerList[] = {
    "checkerboard from the top",       "checkerboard from the bottom",
    "checkerboard from the left",      "checkerboard from the right",
    "checkerboard down and back up",   "checkerboard up and back down",
    "checkerboard rightward and back", "checkerboard leftward and back",
};

const char *const kSnakeList[] = {
    "snake from the top",
    "snake from the bottom",
    "snake from the left",
    "snake from the right",
    "spiral inward clockwise",
    "spiral outward clockwise",
    "spiral inward counter-clockwise",
    "spiral outward counter-clockwise",
};

const char *const kDriftList[] = {"spiral drift", "mirrored spiral drift"};

const char *const kWaveList[] = {"row wave", "mirrored row wave", "column wave",
                                 "mirrored column wave"};

// Indexed directly by peelName, which tests for n < 4 with a literal, so the length must stay at
// four unless that test and the offsets after it change as well.
const char *const kPeelList[] = {
    "page peel from the top-left corner",
    "page peel from the bottom-left corner",
    "page peel from the top-right corner",
    "page peel from the bottom-right corner",
};

const char *const kMirrorPeelList[] = {
    "mirrored page peel from the top-left corner",
    "mirrored page peel from the bottom-left corner",
    "mirrored page peel from the top-right corner",
    "mirrored page peel from the bottom-right corner",
    "mirrored page peel without a corner (the plain copy)",
};

const char *const kExchangeList[] = {
    "two-phase exchange to the left",
    "two-phase exchange to the right",
    "two-phase exchange upwards",
    "two-phase exchange downwards",
};

const char *const kStreakList[] = {"streaked band along the rising diagonal",
                                   "streaked band along the falling diagonal"};

const char *const kCrossFadeList[] = {"cross-fade", "double cross-fade", "tinted cross-fade"};

// Split page peels (offsets 4-19 of the peel row): the left half's corner is n / 4, the right
// half's n mod 4, corners numbered top-left, bottom-left, top-right,
// bottom-right.
std::string splitPeelName(int32_t code) {
    // The same corner order as kPeelList; the quadrant peels in peelName use a different one.
    static const char *const corners[4] = {"top-left", "bottom-left", "top-right", "bottom-right"};
    // The argument is the offset within the peel row, not a full effect code. It must be 4 to 19
    // so that both indexes stay in 0-3. Example: 10 gives n = 6, so the left half peels from
    // corner 1, bottom-left, and the right half from corner 2, top-right.
    const int32_t n = code - 4;
    return std::string("split page peel, left half from the ") + corners[n / 4] +
           " corner, right half from the " + corners[n % 4] + " corner";
}

// Shape sweeps: code = 15000 + 1000 * shape + program; programs 0-35 exist.
const char *const kSweepPrograms[] = {
    "iris in",
    "iris out",
    "concave wipe from the right",
    "convex wipe from the left",
    "concave wipe from the left",
    "convex wipe from the right",
    "concave wipe from the bottom",
    "convex wipe from the top",
    "concave wipe from the top",
    "convex wipe from the bottom",
    "iris in, alternate rings",
    "iris out, alternate rings",
    "iris in then out",
    "iris out then in",
    "concave wipe from the right, alternate bands",
    "convex wipe from the left, alternate bands",
    "concave from the right then convex from the left",
    "convex from the left then concave from the right",
    "concave wipe from the left, alternate bands",
    "convex wipe from the right, alternate bands",
    "concave from the left then convex from the right",
    "convex from the right then concave from the left",
    "concave wipe from the bottom, alternate bands",
    "convex wipe from the top, alternate bands",
    "concave from the bottom then convex from the top",
    "convex from the top then concave from the bottom",
    "concave wipe from the top, alternate bands",
    "convex wipe from the bottom, alternate bands",
    "concave from the top then convex from the bottom",
    "convex from the bottom then concave from the top",
    "convex wipes from the left and the right, alternate bands",
    "convex wipes from the top and the bottom, alternate bands",
    "convex fronts meeting horizontally",
    "concave fronts parting horizontally",
    "convex fronts meeting vertically",
    "concave fronts parting vertically",
};
// Derived from the array, 36 at present, so a program added to the list moves the limit in
// shapeSweepName and isUndefinedShapeSweep together. The cast keeps comparisons with int32_t
// offsets signed.
constexpr int32_t kSweepProgramCount = int32_t(std::size(kSweepPrograms));

// Lets one array serve several rows, each rule counting its offsets from zero again.
template <size_t N> NameRule slice(const char *const (&names)[N], size_t from, size_t count) {
    NameRule r;
    r.names = names + from;
    // Bounds that overrun the array give a count of zero, so the whole row comes out unnamed
    // rather than reading past the end.
    r.count = from + count <= N ? count : 0;
    return r;
}

// Whole page peels, then split peels, then the quadrant peels, whose corners
// run clockwise from the top-left, unlike the whole and split peels.
std::string peelName(int32_t n) {
    // The tests run in ascending order and each relies on the one before: offsets 0-3 are whole
    // peels, 4-19 split peels, and the rest quadrant peels.
    if (n < 4)
        return kPeelList[n];
    // Passes n unshifted, because splitPeelName takes off the 4 itself.
    if (n < 20)
        return splitPeelName(n);
    // Built once, on the first call that gets this far, and reused afterwards.
    static const NameRule quadrant = quadrants("quadrant page peel from the corners", "top-left",
                                               "top-right", "bottom-right", "bottom-left");
    // Rebased so that offset 20 becomes digits 0, 0, 0, 0. The 256 limit in effectName does not
    // apply to function rules, so the row must end by offset 275 for the digits to stay valid.
    return quadrantName(quadrant, n - 20);
}

// Shape sweeps: offset = 1000 * shape + program; programs 0-35 exist.
std::string shapeSweepName(int32_t n) {
    // Drops the shape and keeps the program: offsets 5 and 1005 both give program 5.
    const int32_t program = n % 1000;
    // Must come before the array access below, since the remainder can be as high as 999 while the
    // list has 36 entries.
    if (program >= kSweepProgramCount)
        return "undefined shape sweep program (the library rejects it)";
    // Any offset from 1000 up counts as an ellipse. Offset 1005 gives "ellipse: convex wipe from
    // the right".
    return std::string(n < 1000 ? "circle: " : "ellipse: ") + kSweepPrograms[program];
}

// The names of these rule constants are what effect_map.inc passes as the last argument of
// EFX_RANGE, so renaming one here means changing the map too.
const NameRule kCopyNames = listed(kCopyList);
const NameRule kNoneNames = listed(kNoneList);
const NameRule kWipeNames = listed(kWipeList);
const NameRule kInterlacedNames = listed(kInterlacedList);
const NameRule kConvergingNames = listed(kConvergingList);
const NameRule kPairedNames = listed(kPairedList);
// The digits count right to left first, whereas kWipeList starts with left to right; the two
// orders are not interchangeable.
const NameRule kQuadWipeNames =
    quadrants("quadrant wipe", "right to left", "left to right", "bottom to top", "top to bottom");
// The second wipe row adds 4 to each digit: the diagonal wipes from the
// bottom-right, top-right, bottom-left and top-left corners.
const NameRule kQuadDiagonalNames =
    quadrants("quadrant diagonal wipe from the corners", "bottom-right", "top-right", "bottom-left",
              "top-left");
// The two box rules meet at entry 2 and together cover all six entries of kBoxList.
const NameRule kBoxNames = slice(kBoxList, 0, 2);
const NameRule kRingNames = slice(kBoxList, 2, 4);
const NameRule kClockNames = slice(kSweepList, 0, 8);
// 8 + 22 is exactly the length of kSweepList; a larger count would trip the check in slice and
// leave every fan unnamed.
const NameRule kFanNames = slice(kSweepList, 8, 22);
const NameRule kPushNames = listed(kPushList);
const NameRule kQuadPushNames = quadrants("quadrant push", "left", "right", "up", "down");
const NameRule kSlideNames = listed(kSlideList);
const NameRule kQuadSlideNames =
    quadrants("quadrant slide in from", "right", "left", "bottom", "top");
const NameRule kQuadCornerSlideNames = quadrants("quadrant corner slide in from", "bottom-right",
                                                 "top-right", "bottom-left", "top-left");
const NameRule kUnrollNames = listed(kUnrollList);
// Digit 0 is right to left here, while entry 0 of kUnrollList is left to right.
const NameRule kQuadUnrollNames = quadrants("quadrant unroll", "right to left", "left to right",
                                            "bottom to top", "top to bottom");
const NameRule kStretchNames = listed(kStretchList);
// Digit order is right, left, bottom, top, as for the quadrant slides but not as in kStretchList,
// which begins with the left.
const NameRule kQuadStretchNames =
    quadrants("quadrant stretch in from", "right", "left", "bottom", "top");
const NameRule kSqueezeNames = listed(kSqueezeList);
const NameRule kRepeatNames = listed(kRepeatList);
const NameRule kBlindsNames = listed(kBlindsList);
const NameRule kRandomNames = listed(kRandomList);
const NameRule kCheckerNames = listed(kCheckerList);
const NameRule kSnakeNames = listed(kSnakeList);
const NameRule kShapeSweepNames = byOffset(shapeSweepName);
// Offsets in this rule's row restart at zero, so 1000 is added to make shapeSweepName pick the
// ellipse wording: offset 0 becomes 1000, "ellipse: iris in".
const NameRule kShapeEllipseNames = byOffset([](int32_t n) { return shapeSweepName(1000 + n); });
// Ignores the offset and passes the first number past the last program, which always selects the
// "undefined" text.
const NameRule kShapeUndefinedNames =
    byOffset([](int32_t) { return shapeSweepName(kSweepProgramCount); });
const NameRule kDriftNames = listed(kDriftList);
const NameRule kWaveNames = listed(kWaveList);
// Only the function's address is stored; the quadrant rule inside peelName is not built until it
// is needed.
const NameRule kPeelNames = byOffset(peelName);
const NameRule kMirrorPeelNames = listed(kMirrorPeelList);
const NameRule kExchangeNames = listed(kExchangeList);
const NameRule kStreakNames = listed(kStreakList);
const NameRule kCrossFadeNames = listed(kCrossFadeList);

// Every row of the code map with its names.
struct NamedRow {
    // Both ends are inclusive, and offsets are counted from first.
    int32_t first, last;
    // Points at one of the constants above. Taking an address does not depend on that constant
    // being initialised yet.
    const NameRule *rule;
};
// Keeps only the bounds and the rule from each map entry and discards the other arguments. The
// comma at the end separates the rows, so the map can list its entries one after another. The
// macro has to be defined before the include and is undefined right after it.
#define EFX_RANGE(id, first, last, routine, param, family, flags, names) {first, last, &names},
const NamedRow kNamedRows[] = {
#include <efx/effect_map.inc>
};
#undef EFX_RANGE

} // namespace

// Tests the code itself rather than its name. The range check comes first, so the remainder is
// taken only of a non-negative offset; inside the range, offset 35 is a defined program and 36 is
// not, and the same holds at 1035 and 1036.
bool isUndefinedShapeSweep(int32_t code) {
    return code >= EFX_EFFECT_SHAPE_FIRST && code <= EFX_EFFECT_SHAPE_ELLIPSE_UNDEFINED_LAST &&
           (code - EFX_EFFECT_SHAPE_FIRST) % 1000 >= kSweepProgramCount;
}

// Safe to call once static initialisation is over. A call from another source file's static
// initialiser may find some rules still zeroed, and would then return an empty string.
std::string effectName(int32_t code) {
    // A linear scan in map order; the first row containing the code decides, even when it has no
    // name for that offset, and later rows are not tried.
    for (const NamedRow &row : kNamedRows) {
        if (code < row.first || code > row.last)
            continue;
        const NameRule &rule = *row.rule;
        // Never negative, because the code is at or above row.first here.
        const int32_t n = code - row.first;
        if (rule.named)
            return rule.named(n);
        // Four base-4 digits can express 256 combinations; offsets beyond that have no name.
        if (rule.title)
            return n < 256 ? quadrantName(rule, n) : std::string();
        // A row may be longer than its list, in which case the surplus codes get an empty string.
        return n < int32_t(rule.count) ? rule.names[n] : std::string();
    }
    // Reached when no row contains the code, including negative codes below every range.
    return {};
}

} // namespace efxcli
