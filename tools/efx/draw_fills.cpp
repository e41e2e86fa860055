// The fill and frame kinds of efx draw: gradient, pattern, tile and frame.
#include "draw.h"

#include "pictures.h"

#include <efx/efx.h>

namespace efxcli {
namespace {

// Paints library gradients, hatch patterns, tiled pictures and bevelled frames, and supplies the
// lists and gallery stills that go with them. Each draw function checks its positional arguments,
// takes its options out of DrawArgs, passes the surface's DC to one main library call and returns
// that call's status with its name. Bad arguments leave as a thrown DrawUsageError, while a tile
// that cannot be made or painted comes back in the result's error text. The code tables feed both
// the lists and the captions, so a code is named in one place, apart from one frame combination
// captioned by hand.
const DrawCode kGradients[] = {
    {1000, "horizontal gradient"},
    {1001, "horizontal gradient, colours swapped"},
    {1002, "vertical gradient"},
    {1003, "vertical gradient, colours swapped"},
    {1004, "diagonal gradient from the top-left corner"},
    {1005, "diagonal gradient from the top-right corner, colours swapped"},
    {1006, "diagonal gradient from the top-right corner"},
    {1007, "diagonal gradient from the top-left corner, colours swapped"},
    {1008, "horizontal gradient from both edges"},
    {1009, "horizontal gradient from both edges, colours swapped"},
    {1010, "vertical gradient from both edges"},
    {1011, "vertical gradient from both edges, colours swapped"},
    {1012, "double diagonal gradient, top-left and bottom-right"},
    {1013, "double diagonal gradient, top-left and bottom-right, colours swapped"},
    {1014, "double diagonal gradient, top-right and bottom-left"},
    {1015, "double diagonal gradient, top-right and bottom-left, colours swapped"},
    {2000, "corner gradient from the bottom-right"},
    {2001, "corner gradient from the top-right"},
    {2002, "corner gradient from the bottom-left"},
    {2003, "corner gradient from the top-left"},
    {2004, "corner gradient from the bottom-right, colours swapped"},
    {2005, "corner gradient from the top-right, colours swapped"},
    {2006, "corner gradient from the bottom-left, colours swapped"},
    {2007, "corner gradient from the top-left, colours swapped"},
    {3000, "rectangular gradient"},
    {3001, "rectangular gradient, colours swapped"},
    {4000, "elliptic gradient"},
    {4001, "elliptic gradient, colours swapped"},
    {5000, "conic gradient, axis to the left"},
    {5001, "conic gradient, axis to the right"},
    {5002, "conic gradient, axis upwards"},
    {5003, "conic gradient, axis downwards"},
    {5004, "conic gradient, axis to the top-left corner"},
    {5005, "conic gradient, axis to the bottom-left corner"},
    {5006, "conic gradient, axis to the top-right corner"},
    {5007, "conic gradient, axis to the bottom-right corner"},
};

const DrawCode kPatterns[] = {
    {0, "solid colour"},
    {1, "no fill"},
    {2, "horizontal lines"},
    {3, "vertical lines"},
    {4, "diagonal lines rising from left to right"},
    {5, "diagonal lines falling from left to right"},
    {6, "horizontal and vertical cross-hatch"},
    {7, "diagonal cross-hatch"},
};

// The keys are whole flag combinations, not single bits, and nameOf compares them exactly. A
// combination without its own row, such as 0x101, therefore has no name here even though its bits
// appear in other rows.
const DrawCode kFrames[] = {
    {0x000, "raised bevels"},
    {0x001, "sunken inner bevel"},
    {0x010, "sunken outer bevel"},
    {0x011, "both bevels sunken"},
    {0x100, "raised bevels, inner rectangle handed back (filled by efx draw)"},
    {0x111, "both bevels sunken, inner rectangle handed back (filled by efx draw)"},
};

// Linear search that gives an empty string, never null, for a code outside the table, so the
// result can go straight into a std::string.
const char *nameOf(const DrawCode *table, size_t count, int64_t code) {
    for (size_t i = 0; i < count; ++i) {
        if (table[i].code == code)
            return table[i].name;
    }
    return "";
}

// N is deduced from the array, so a row added to a table reaches its list without a count to
// update. The copied rows still point at the same string literals, which live as long as the
// program.
template <size_t N> std::vector<DrawCode> all(const DrawCode (&table)[N]) {
    return std::vector<DrawCode>(table, table + N);
}

// Taking the option also removes it from args, which keeps it from being reported later as
// unknown. The fallback applies only when the option is absent; a malformed colour throws instead.
COLORREF colourOption(DrawArgs &args, const std::string &name, COLORREF fallback) {
    const auto v = args.take(name);
    return v ? DrawArgs::colour(name, *v) : fallback;
}

// Has to run before positional(0) is read, because that accessor uses at() and would throw
// std::out_of_range rather than a usage message. Both no value and two values are refused, for
// example with "draw gradient takes one gradient CODE (see efx draw list)".
void needOne(const DrawArgs &args, const char *kind, const char *what) {
    if (args.positionalCount() != 1)
        throw DrawUsageError{std::string("draw ") + kind + " takes one " + what +
                             " (see efx draw list)"};
}

RECT whole(const DrawTarget &t) {
    return RECT{0, 0, t.surface.width(), t.surface.height()};
}

// Pads to at least three digits, so 0 gives "0x000" and 17 gives "0x011". The 0x prefix matters:
// the text is also used as a draw argument, and DrawArgs::integer reads hexadecimal only after it.
std::string hex(int64_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%03llx", static_cast<unsigned long long>(v));
    return text;
}

} // namespace

std::vector<DrawCode> gradientCodes() {
    return all(kGradients);
}
std::vector<DrawCode> patternStyles() {
    return all(kPatterns);
}
std::vector<DrawCode> frameFlags() {
    return all(kFrames);
}

DrawResult drawGradient(DrawTarget &t, DrawArgs &args) {
    needOne(args, "gradient", "gradient CODE");
    // The parser works in 64 bits and limits the value to 32, so the cast to UINT loses nothing.
    // Whether the number is a known gradient is left to the library's status.
    const UINT code =
        UINT(DrawArgs::integer("the gradient code", args.positional(0), 0, UINT32_MAX));
    const COLORREF from = colourOption(args, "--from", RGB(0x1B, 0x2A, 0x6B));
    const COLORREF to = colourOption(args, "--to", RGB(0xFF, 0xB3, 0x47));
    const auto steps = args.take("--steps");
    const UINT n = steps ? UINT(DrawArgs::integer("--steps", *steps, 0, UINT32_MAX)) : 64;
    const RECT r = whole(t);
    return {K_EfxGradientFillRect(t.surface.dc(), &r, code, from, to, n), "K_EfxGradientFillRect"};
}

DrawResult drawPattern(DrawTarget &t, DrawArgs &args) {
    needOne(args, "pattern", "pattern STYLE");
    const UINT style =
        UINT(DrawArgs::integer("the pattern style", args.positional(0), 0, UINT32_MAX));
    const COLORREF back = colourOption(args, "--back", RGB(0xF4, 0xEC, 0xD8));
    const COLORREF hatch = colourOption(args, "--hatch", RGB(0x2F, 0x4F, 0x8F));
    const RECT r = whole(t);
    return {K_EfxPatternFillRect(t.surface.dc(), &r, style, back, hatch), "K_EfxPatternFillRect"};
}

DrawResult drawTile(DrawTarget &t, DrawArgs &args) {
    if (args.positionalCount() != 0)
        throw DrawUsageError{"draw tile takes no argument '" + args.positional(0) + "'"};
    const auto from = args.take("--from");
    int tw = 80, th = 50;
    if (const auto v = args.take("--tile"))
        DrawArgs::size("--tile", *v, tw, th);
    Surface tile(tw, th);
    std::string error;
    // A failure outside the library keeps the status at EFX_OK and is told by the error text
    // alone, so a caller has to look at both fields.
    if (!tile.ok())
        return {EFX_OK, "", "cannot make a tile picture of that size"};
    if (!paintPicture(tile, from ? *from : std::string(), BuiltinPicture::Night, error))
        return {EFX_OK, "", error};
    const RECT dest = whole(t), src{0, 0, tw, th};
    return {K_EfxTileRect(t.surface.dc(), &dest, tile.dc(), &src), "K_EfxTileRect"};
}

DrawResult drawFrameKind(DrawTarget &t, DrawArgs &args) {
    needOne(args, "frame", "frame FLAGS");
    const UINT flags =
        UINT(DrawArgs::integer("the frame flags", args.positional(0), 0, UINT32_MAX));
    // The order is that of --widths, but the library call below takes them as second, third,
    // first: the second value goes with the middle colour, the third with the first light and dark
    // pair, the first with the last pair.
    std::vector<int64_t> widths{4, 6, 4};
    if (const auto v = args.take("--widths"))
        widths = DrawArgs::list("--widths", *v, 3, INT32_MIN, INT32_MAX);
    const COLORREF light = colourOption(args, "--light", RGB(0xF2, 0xF2, 0xF6));
    const COLORREF dark = colourOption(args, "--dark", RGB(0x4A, 0x4E, 0x5E));
    const COLORREF middle = colourOption(args, "--middle", RGB(0xB8, 0x9B, 0x5E));
    const int margin = 12;
    RECT r{margin, margin, t.surface.width() - margin, t.surface.height() - margin};
    // r is passed by address and is not const: with FRAME_ADJUST_RECT the library writes the inner
    // rectangle into it, and the fill below uses that. The returned status stays that of the frame
    // call.
    const int status = K_EfxDrawFrame(t.surface.dc(), &r, flags, int(widths[1]), middle,
                                      int(widths[2]), light, dark, int(widths[0]), light, dark);
    // The handed-back rectangle is shown filled, so that a picture shows it.
    if (status == EFX_OK && (flags & FRAME_ADJUST_RECT) && r.right > r.left && r.bottom > r.top)
        K_EfxGradientFillRect(t.surface.dc(), &r, EFX_GRADIENT_VERTICAL, RGB(0x1B, 0x2A, 0x6B),
                              RGB(0x3E, 0x6D, 0xB5), 32);
    return {status, "K_EfxDrawFrame"};
}

std::vector<DrawStill> gradientStills() {
    std::vector<DrawStill> stills;
    // Leaves out the codes whose names say "colours swapped", which leaves 22 of the table's 36.
    for (int64_t code : {1000, 1002, 1004, 1006, 1008, 1010, 1012, 1014, 2000, 2001, 2002,
                         2003, 3000, 4000, 5000, 5001, 5002, 5003, 5004, 5005, 5006, 5007})
        stills.push_back({{std::to_string(code)},
                          std::to_string(code),
                          nameOf(kGradients, std::size(kGradients), code)});
    return stills;
}

std::vector<DrawStill> patternStills() {
    std::vector<DrawStill> stills;
    // Style 1, "no fill", is skipped, as its still would have no pattern to show.
    for (int64_t style : {0, 2, 3, 4, 5, 6, 7})
        stills.push_back({{std::to_string(style)},
                          std::to_string(style),
                          nameOf(kPatterns, std::size(kPatterns), style)});
    return stills;
}

std::vector<DrawStill> tileStills() {
    // The empty argument list makes drawTile use its defaults, so this caption has to change
    // together with the 80 x 50 size and the Night picture there.
    return {{{}, "tile", "the night sky, 80 x 50, tiled"}};
}

std::vector<DrawStill> frameStills() {
    std::vector<DrawStill> stills;
    // The same hex text serves as argument and caption code. 0x101 has no row in kFrames, so
    // nameOf would give an empty caption; its words are written out here.
    for (int64_t flags : {0x000, 0x011, 0x010, 0x101})
        stills.push_back({{hex(flags)},
                          hex(flags),
                          flags == 0x101 ? "raised outer, sunken inner bevel, inner rectangle "
                                           "handed back (filled by efx draw)"
                                         : nameOf(kFrames, std::size(kFrames), flags)});
    return stills;
}

} // namespace efxcli
