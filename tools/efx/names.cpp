#include "names.h"

#include <iterator>

namespace efxcli {
namespace {

// A family whose codes are named one by one, first code first.
struct ListedFamily {
    int32_t first;
    const char *const *names;
    size_t count;
};

template <size_t N> constexpr ListedFamily listed(int32_t first, const char *const (&names)[N]) {
    return ListedFamily{first, names, N};
}

const char *const kCopyNames[] = {"plain copy", "no painting"};

const char *const kWipeNames[] = {
    "wipe from left to right",
    "wipe from right to left",
    "wipe from top to bottom",
    "wipe from bottom to top",
    "diagonal wipe from the top-left corner",
    "diagonal wipe from the bottom-left corner",
    "diagonal wipe from the top-right corner",
    "diagonal wipe from the bottom-right corner",
};

const char *const kInterlacedNames[] = {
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

const char *const kConvergingNames[] = {
    "alternate-strip wipe from the sides to the centre",
    "alternate-strip wipe from the centre to the sides",
    "alternate-strip wipe from the top and bottom to the centre",
    "alternate-strip wipe from the centre to the top and bottom",
    "mirrored alternate-strip wipe, sides to centre and back",
    "mirrored alternate-strip wipe, centre to sides and back",
    "mirrored alternate-strip wipe, top and bottom to centre and back",
    "mirrored alternate-strip wipe, centre to top and bottom and back",
};

const char *const kPairedNames[] = {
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

const char *const kBoxNames[] = {
    "box wipe closing to the centre",
    "box wipe opening from the centre",
    "alternate-ring box wipe closing to the centre",
    "alternate-ring box wipe opening from the centre",
    "alternate-ring box wipe closing, then opening back out",
    "alternate-ring box wipe opening, then closing back in",
};

const char *const kSweepNames[] = {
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

const char *const kPushNames[] = {
    "push left",
    "push right",
    "push up",
    "push down",
    "split push, top left and bottom right",
    "split push, top right and bottom left",
    "split push, left up and right down",
    "split push, left down and right up",
};

const char *const kSlideNames[] = {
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

const char *const kUnrollNames[] = {
    "unroll from left to right",
    "unroll from right to left",
    "unroll from top to bottom",
    "unroll from bottom to top",
    "split unroll, top leftward and bottom rightward",
    "split unroll, top rightward and bottom leftward",
    "split unroll, left upward and right downward",
    "split unroll, left downward and right upward",
};

const char *const kStretchNames[] = {
    "stretch in from the left",
    "stretch in from the right",
    "stretch in from the top",
    "stretch in from the bottom",
};

const char *const kSqueezeNames[] = {"squeeze to the centre", "zoom from the centre"};

const char *const kRepeatNames[] = {
    "repeated-strip reveal from the bottom",
    "repeated-strip reveal from the top",
    "repeated-strip reveal from the right",
    "repeated-strip reveal from the left",
};

const char *const kBlindsNames[] = {
    "horizontal line blinds",
    "vertical line blinds",
    "staircase blinds from the left",
    "staircase blinds from the right",
    "staircase blinds from the top",
    "staircase blinds from the bottom",
    "crossed line blinds",
};

const char *const kRandomNames[] = {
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

const char *const kCheckerNames[] = {
    "checkerboard from the top",       "checkerboard from the bottom",
    "checkerboard from the left",      "checkerboard from the right",
    "checkerboard down and back up",   "checkerboard up and back down",
    "checkerboard rightward and back", "checkerboard leftward and back",
};

const char *const kSnakeNames[] = {
    "snake from the top",
    "snake from the bottom",
    "snake from the left",
    "snake from the right",
    "spiral inward clockwise",
    "spiral outward clockwise",
    "spiral inward counter-clockwise",
    "spiral outward counter-clockwise",
};

const char *const kDriftNames[] = {"spiral drift", "mirrored spiral drift"};

const char *const kWaveNames[] = {"row wave", "mirrored row wave", "column wave",
                                  "mirrored column wave"};

const char *const kPeelNames[] = {
    "page peel from the top-left corner",
    "page peel from the bottom-left corner",
    "page peel from the top-right corner",
    "page peel from the bottom-right corner",
};

const char *const kMirrorPeelNames[] = {
    "mirrored page peel from the top-left corner",
    "mirrored page peel from the bottom-left corner",
    "mirrored page peel from the top-right corner",
    "mirrored page peel from the bottom-right corner",
    "mirrored page peel without a corner (shows the old picture)",
};

const char *const kExchangeNames[] = {
    "two-phase exchange to the left",
    "two-phase exchange to the right",
    "two-phase exchange upwards",
    "two-phase exchange downwards",
};

const char *const kStreakNames[] = {"streaked band along the rising diagonal",
                                    "streaked band along the falling diagonal"};

const char *const kCrossFadeNames[] = {"cross-fade", "double cross-fade", "tinted cross-fade"};

const ListedFamily kListed[] = {
    listed(1000, kCopyNames),       listed(2000, kWipeNames),    listed(2008, kInterlacedNames),
    listed(2022, kConvergingNames), listed(2030, kPairedNames),  listed(3000, kBoxNames),
    listed(4000, kSweepNames),      listed(5000, kPushNames),    listed(6000, kSlideNames),
    listed(7000, kUnrollNames),     listed(8000, kStretchNames), listed(9000, kSqueezeNames),
    listed(10000, kRepeatNames),    listed(11000, kBlindsNames), listed(12000, kRandomNames),
    listed(13000, kCheckerNames),   listed(14000, kSnakeNames),  listed(17000, kDriftNames),
    listed(18000, kWaveNames),      listed(19000, kPeelNames),   listed(20000, kMirrorPeelNames),
    listed(21000, kExchangeNames),  listed(22000, kStreakNames), listed(24000, kCrossFadeNames),
};

// A generated family: 256 codes, each the base-4 digits of code - base
// (top-left quadrant first), each digit naming that quadrant's motion.
struct GeneratedFamily {
    int32_t base;
    const char *title; // what comes before the four motions
    const char *motions[4];
};

const GeneratedFamily kGenerated[] = {
    {2043, "quadrant wipe", {"right to left", "left to right", "bottom to top", "top to bottom"}},
    // The second wipe range passes each digit plus 4: the diagonal wipes
    // from the bottom-right, top-right, bottom-left and top-left corners.
    {2299,
     "quadrant diagonal wipe from the corners",
     {"bottom-right", "top-right", "bottom-left", "top-left"}},
    {5008, "quadrant push", {"left", "right", "up", "down"}},
    {6014, "quadrant slide in from", {"right", "left", "bottom", "top"}},
    {6270,
     "quadrant corner slide in from",
     {"bottom-right", "top-right", "bottom-left", "top-left"}},
    {7008, "quadrant unroll", {"right to left", "left to right", "bottom to top", "top to bottom"}},
    {8004, "quadrant stretch in from", {"right", "left", "bottom", "top"}},
    // The quadrant page peels number their corners clockwise from the
    // top-left, unlike the whole and split peels.
    {19020,
     "quadrant page peel from the corners",
     {"top-left", "top-right", "bottom-right", "bottom-left"}},
};

std::string generatedName(const GeneratedFamily &f, int32_t code) {
    const int32_t n = code - f.base;
    const int32_t digits[4] = {n / 64, (n / 16) % 4, (n / 4) % 4, n % 4};
    std::string name = std::string(f.title) + ": ";
    for (int q = 0; q < 4; ++q) {
        if (q)
            name += ", ";
        name += f.motions[digits[q]];
    }
    return name;
}

// Split page peels 19004-19019: the left half's corner is n / 4, the right
// half's n mod 4, corners numbered top-left, bottom-left, top-right,
// bottom-right.
std::string splitPeelName(int32_t code) {
    static const char *const corners[4] = {"top-left", "bottom-left", "top-right", "bottom-right"};
    const int32_t n = code - 19004;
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
constexpr int32_t kSweepProgramCount = int32_t(std::size(kSweepPrograms));

} // namespace

bool isUndefinedShapeSweep(int32_t code) {
    return code >= 15000 && code <= 16999 && (code - 15000) % 1000 >= kSweepProgramCount;
}

std::string effectName(int32_t code) {
    for (const ListedFamily &f : kListed) {
        if (code >= f.first && code - f.first < int32_t(f.count))
            return f.names[code - f.first];
    }
    for (const GeneratedFamily &f : kGenerated) {
        if (code >= f.base && code - f.base < 256)
            return generatedName(f, code);
    }
    if (code >= 19004 && code <= 19019)
        return splitPeelName(code);
    if (code >= 15000 && code <= 16999) {
        if (isUndefinedShapeSweep(code))
            return "undefined shape sweep program (the library rejects it)";
        const int32_t program = (code - 15000) % 1000;
        return std::string(code < 16000 ? "circle: " : "ellipse: ") + kSweepPrograms[program];
    }
    return {};
}

} // namespace efxcli
