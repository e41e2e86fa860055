/*
 * Turns the arguments of the draw command into a PNG, and draws the set of stills for the gallery.
 * runDraw first offers the kind to the parsers that read their own arguments. Otherwise it looks
 * the kind up in the drawKinds table, splits the rest into a DrawArgs, removes the common options
 * and hands what is left to paint, which calls the kind's draw function on a Surface that is then
 * written out. Bad arguments travel as a thrown DrawUsageError, while drawing and writing failures
 * come back as false with an error text. drawGalleryStills goes through the same steps without
 * stopping at a failure, and stillsSection turns its results into HTML.
 */
#include "draw.h"

#include "cli.h"
#include "draw_shape.h"
#include "draw_text.h"

#include "image_io.h"
#include <shapes/catalogue.h>

#include <efx/efx.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace efxcli {

const std::vector<DrawKind> &drawKinds() {
    // Built on the first call and constant from then on, so findKind can hand out pointers into it
    // that stay valid. Names must be lower case, because lookups lower only the text they are
    // given. A null codes entry, as for tile, makes listCodes print just the usage and summary.
    static const std::vector<DrawKind> kinds = {
        {"gradient", "CODE [--from RRGGBB] [--to RRGGBB] [--steps N]",
         "a gradient of flat bands (K_EfxGradientFillRect)", drawGradient, gradientCodes,
         gradientStills},
        {"pattern", "STYLE [--back RRGGBB] [--hatch RRGGBB]",
         "a solid or hatched fill (K_EfxPatternFillRect)", drawPattern, patternStyles,
         patternStills},
        {"tile", "[--from A.png] [--tile WxH]",
         "a picture tiled over the whole (K_EfxTileRect); the built-in night sky by default",
         drawTile, nullptr, tileStills},
        {"frame",
         "FLAGS [--widths OUTER,MIDDLE,INNER] [--light RRGGBB] [--dark RRGGBB] [--middle RRGGBB]",
         "a bevelled frame inside a 12-pixel margin (K_EfxDrawFrame)", drawFrameKind, frameFlags,
         frameStills},
    };
    return kinds;
}

namespace {

std::string lower(std::string s) {
    for (char &c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A dash followed by a digit counts as a value, so "-5" can be a number, while "-o" and "--size"
// are options. A lone "-" is a value too.
bool looksLikeOption(const std::string &s) {
    return s.size() > 1 && s[0] == '-' && !std::isdigit(static_cast<unsigned char>(s[1]));
}

// Ignores the case of the name given, so "Tile" finds tile. Returns null when nothing matches.
const DrawKind *findKind(const std::string &name) {
    for (const DrawKind &k : drawKinds()) {
        if (lower(name) == k.name)
            return &k;
    }
    return nullptr;
}

// The kinds whose files parse their own arguments: `efx draw KIND --help`.
// Each takes the arguments after its kind.
using OwnParser = int (*)(const std::vector<std::string> &args, std::FILE *out, std::FILE *err);
struct OwnParserKind {
    const char *name;
    OwnParser run;
};
// Adapts an argument vector to the argc/argv form of drawShape. The strings are copied to get
// writable buffers, and the pointers hold because rest is not changed after they are taken. The
// first entry is the first argument after the kind, not a program name.
int shapeCommand(const std::vector<std::string> &args, std::FILE *out, std::FILE *err) {
    std::vector<std::string> rest = args;
    std::vector<char *> argv;
    for (std::string &a : rest)
        argv.push_back(a.data());
    // drawShape receives neither stream, so text still buffered in them is pushed out first and
    // cannot end up behind anything it prints itself.
    std::fflush(out);
    std::fflush(err);
    return drawShape(int(argv.size()), argv.data());
}
const OwnParserKind kOwnParserKinds[] = {
    {"shape", shapeCommand},
    {"text", drawTextCommand},
};

OwnParser ownParserKind(const std::string &name) {
    for (const OwnParserKind &k : kOwnParserKinds)
        if (lower(name) == k.name)
            return k.run;
    return nullptr;
}

// Joins both tables for the error messages. The second loop puts a comma before each name without
// checking, which relies on drawKinds not being empty.
std::string kindNames() {
    std::string names;
    for (const DrawKind &k : drawKinds())
        names += (names.empty() ? "" : ", ") + std::string(k.name);
    for (const OwnParserKind &k : kOwnParserKinds)
        names += ", " + std::string(k.name);
    return names;
}

// The options shared by the kinds in drawKinds, with their defaults. An empty output means no file
// was named, which runDraw rejects.
struct Common {
    int width = 320, height = 200;
    COLORREF background = RGB(255, 255, 255);
    std::string output;
};

// Paints `kind` with its arguments; false with `error` set on failure.
bool paint(const DrawKind &kind, DrawArgs &args, Surface &surface, COLORREF background,
           std::string &error) {
    if (!surface.ok()) {
        error = "cannot make a picture of that size";
        return false;
    }
    HBRUSH brush = CreateSolidBrush(background);
    // The old brush goes back into the device context before the new one is deleted, since GDI
    // objects must not be deleted while selected.
    HGDIOBJ kept = SelectObject(surface.dc(), brush);
    PatBlt(surface.dc(), 0, 0, surface.width(), surface.height(), PATCOPY);
    SelectObject(surface.dc(), kept);
    DeleteObject(brush);
    DrawTarget target{surface, background};
    const DrawResult result = kind.draw(target, args);
    // Only after the draw function has taken its own options can the leftovers be called unknown.
    // The check throws before the result is looked at, so a misspelt option is reported in
    // preference to a drawing failure.
    args.finish();
    // An error text from the draw function wins over the status. Without one, the message is made
    // from the name of the library call and its status number.
    if (!result.error.empty()) {
        error = result.error;
        return false;
    }
    if (result.status != EFX_OK) {
        error = result.call + " returned " + std::to_string(result.status);
        if (result.status == EFX_ERR_BAD_ARGUMENT)
            error += " (an argument out of range)";
        else if (result.status == EFX_ERR_RESOURCE)
            error += " (out of resources)";
        return false;
    }
    return true;
}

bool writeSurface(const Surface &surface, const std::string &path, std::string &error) {
    return writePng(path, surface.width(), surface.height(), surface.pixels(), error);
}

int listCodes(std::FILE *out) {
    for (const DrawKind &k : drawKinds()) {
        std::fprintf(out, "%s %s\n    %s\n", k.name, k.usage, k.summary);
        if (!k.codes)
            continue;
        for (const DrawCode &c : k.codes())
            std::fprintf(out, "    %-6lld %s\n", static_cast<long long>(c.code), c.name);
    }
    return kExitOk;
}

// Works one character at a time, so the ampersands it adds are not escaped again: "a<b" becomes
// "a&lt;b". Double quotes are covered because stillsSection also puts the text inside
// double-quoted attributes.
std::string htmlEscape(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

} // namespace

// Splits the arguments into positional ones and options without knowing any option names. "--steps
// 8" and "--steps=8" both give the pair --steps and 8. An option followed by another option, or by
// nothing, is stored without a value. Since any following non-option is taken as the value, a flag
// has to come after the positional arguments or before another option.
DrawArgs::DrawArgs(const std::vector<std::string> &args) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        if (!looksLikeOption(a)) {
            positional_.push_back(a);
            continue;
        }
        const size_t equals = a.find('=');
        // The equals form also lets a value start with a dash and a letter, which the two-argument
        // form would read as the next option.
        if (a.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            options_.emplace_back(a.substr(0, equals), a.substr(equals + 1));
        } else if (i + 1 < args.size() && !looksLikeOption(args[i + 1])) {
            options_.emplace_back(a, args[i + 1]);
            ++i;
        } else {
            options_.emplace_back(a, std::nullopt);
        }
    }
}

// Removes the first match and returns its value, or nullopt if the option was not given. An option
// given without a value throws. A repeated option leaves its second copy behind, which finish then
// rejects.
std::optional<std::string> DrawArgs::take(const std::string &name) {
    for (auto it = options_.begin(); it != options_.end(); ++it) {
        if (it->first != name)
            continue;
        if (!it->second)
            throw DrawUsageError{"option " + name + " needs a value"};
        std::optional<std::string> value = it->second;
        options_.erase(it);
        return value;
    }
    return std::nullopt;
}

// The counterpart of take for options without a value: finding one attached is a usage error.
bool DrawArgs::flag(const std::string &name) {
    for (auto it = options_.begin(); it != options_.end(); ++it) {
        if (it->first != name)
            continue;
        if (it->second)
            throw DrawUsageError{"option " + name + " takes no value"};
        options_.erase(it);
        return true;
    }
    return false;
}

// Expects every known option to have been removed by take or flag, and names the first one still
// there.
void DrawArgs::finish() const {
    if (!options_.empty())
        throw DrawUsageError{"unknown option '" + options_.front().first + "' (see efx draw list)"};
}

// Accepts decimal with an optional leading minus, or hexadecimal after 0x without a sign: "0x1F"
// gives 31, while "-0x10" and a bare "0x" are refused. Both limits are inclusive.
int64_t DrawArgs::integer(const std::string &what, const std::string &text, int64_t min,
                          int64_t max) {
    const bool hex = lower(text).compare(0, 2, "0x") == 0;
    const char *digits = text.c_str() + (hex ? 2 : 0);
    bool ok = *digits != '\0';
    // Checks every character beforehand because strtoll alone would accept leading spaces and a
    // plus sign, and would stop silently at trailing text.
    for (const char *p = digits; *p; ++p) {
        const bool isDigit = hex ? std::isxdigit(static_cast<unsigned char>(*p))
                                 : std::isdigit(static_cast<unsigned char>(*p)) ||
                                       (p == digits && *p == '-' && p[1] != '\0');
        ok = ok && isDigit;
    }
    // strtoll sets errno on overflow but does not clear it on success, so an old value must be
    // wiped first. On overflow it returns the nearest limit, which could otherwise pass the range
    // check.
    errno = 0;
    const long long value = ok ? std::strtoll(digits, nullptr, hex ? 16 : 10) : 0;
    if (!ok || errno == ERANGE || value < min || value > max)
        throw DrawUsageError{"bad value '" + text + "' for " + what + ": expected a whole number " +
                             std::to_string(min) + " to " + std::to_string(max)};
    return value;
}

COLORREF DrawArgs::colour(const std::string &what, const std::string &text) {
    std::string digits = text;
    if (!digits.empty() && digits[0] == '#')
        digits.erase(0, 1);
    bool ok = digits.size() == 6;
    for (char c : digits)
        ok = ok && std::isxdigit(static_cast<unsigned char>(c));
    if (!ok)
        throw DrawUsageError{"bad colour '" + text + "' for " + what + ": expected RRGGBB"};
    const unsigned long rgb = std::strtoul(digits.c_str(), nullptr, 16);
    // COLORREF keeps red in the lowest byte, the reverse of RRGGBB, so the parts are separated and
    // reassembled. "#FF8000" gives red 255, green 128, blue 0, stored as 0x0080FF.
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

void DrawArgs::size(const std::string &what, const std::string &text, int &width, int &height) {
    // Splits at the first x in either case, so "320X200" gives 320 and 200. A width in 0x notation
    // therefore cannot be read, as the cut would fall after its zero.
    const size_t x = lower(text).find('x');
    const std::string bad = "bad size '" + text + "' for " + what +
                            ": expected WIDTHxHEIGHT, each 1 to " + std::to_string(kMaxSide) +
                            ", at most " + std::to_string(kMaxPixels) + " pixels";
    if (x == std::string::npos)
        throw DrawUsageError{bad};
    try {
        width = int(integer(what, text.substr(0, x), 1, kMaxSide));
        height = int(integer(what, text.substr(x + 1), 1, kMaxSide));
    } catch (const DrawUsageError &) {
        // Replaces the message about a single number with one that shows the whole size and both
        // limits.
        throw DrawUsageError{bad};
    }
    // Multiplies in 64 bits so the product cannot overflow an int. Width and height have already
    // been stored by now, so a caller that catches the error must not use them.
    if (int64_t(width) * height > kMaxPixels)
        throw DrawUsageError{bad};
}

std::vector<int64_t> DrawArgs::list(const std::string &what, const std::string &text, size_t count,
                                    int64_t min, int64_t max) {
    std::vector<int64_t> values;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        // At the last piece comma is npos, and the oversized length makes substr take the rest of
        // the text. "4,2,4" gives 4, 2 and 4, while the empty piece in "4,,4" is refused by
        // integer.
        values.push_back(integer(what, text.substr(start, comma - start), min, max));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    if (values.size() != count)
        throw DrawUsageError{"bad value '" + text + "' for " + what + ": expected " +
                             std::to_string(count) + " numbers separated by commas"};
    return values;
}

// Returns kExitUsage for a DrawUsageError, including one thrown from inside a draw function, and
// kExitFailure when painting or writing fails. The word list must be lower case, unlike the kind
// names.
int runDraw(const std::vector<std::string> &args, std::FILE *out, std::FILE *err) {
    try {
        if (args.empty())
            throw DrawUsageError{"draw needs a kind: " + kindNames() + " (see efx draw list)"};
        if (args[0] == "list")
            return listCodes(out);
        // Kinds that read their own options (and -o OUT.png).
        if (const OwnParser own = ownParserKind(args[0]))
            return own({args.begin() + 1, args.end()}, out, err);
        const DrawKind *kind = findKind(args[0]);
        if (!kind)
            throw DrawUsageError{"unknown draw kind '" + args[0] +
                                 "'; the kinds are: " + kindNames()};
        DrawArgs rest({args.begin() + 1, args.end()});
        Common common;
        // The common options have to be taken before paint runs, or its call to finish would
        // report them as unknown.
        if (auto v = rest.take("--size"))
            DrawArgs::size("--size", *v, common.width, common.height);
        if (auto v = rest.take("--background"))
            common.background = DrawArgs::colour("--background", *v);
        if (auto v = rest.take("-o"))
            common.output = *v;
        // Read after -o, so --output wins when both are given.
        if (auto v = rest.take("--output"))
            common.output = *v;
        if (common.output.empty())
            throw DrawUsageError{"draw needs -o OUT.png"};
        Surface surface(common.width, common.height);
        std::string error;
        // writeSurface runs only if paint succeeded, so a failed drawing writes no file. Whichever
        // step fails fills in error.
        if (!paint(*kind, rest, surface, common.background, error) ||
            !writeSurface(surface, common.output, error)) {
            std::fprintf(err, "efx: draw %s: %s\n", kind->name, error.c_str());
            return kExitFailure;
        }
        std::fprintf(out, "efx: wrote %s\n", common.output.c_str());
        return kExitOk;
    } catch (const DrawUsageError &e) {
        std::fprintf(err, "efx: %s\n", e.message.c_str());
        return kExitUsage;
    }
}

// Does the work of runDraw for a caller that wants an error text instead of messages and exit
// statuses. Usage errors are caught here and become false, so one bad still cannot end the
// gallery. The background is white, and only kinds in drawKinds are found, not shape or text.
bool drawToPng(const std::string &kindName, const std::vector<std::string> &args, int width,
               int height, const std::string &path, std::string &error) {
    const DrawKind *kind = findKind(kindName);
    if (!kind) {
        error = "unknown draw kind '" + kindName + "'";
        return false;
    }
    try {
        DrawArgs rest(args);
        Surface surface(width, height);
        return paint(*kind, rest, surface, RGB(255, 255, 255), error) &&
               writeSurface(surface, path, error);
    } catch (const DrawUsageError &e) {
        error = e.message;
        return false;
    }
}

// Returns only the stills that were written. Each failure is reported on err and added to
// failures, which is not reset here, and the loop moves on.
std::vector<DrawnStill> drawGalleryStills(const std::string &directory, int width, int height,
                                          std::FILE *err, int &failures) {
    std::vector<DrawnStill> drawn;
    for (const DrawKind &kind : drawKinds()) {
        if (!kind.stills)
            continue;
        // Counts within one kind and advances on failures too, so a still keeps its file name,
        // such as gradient-2.png, even if the one before it failed.
        int index = 0;
        for (const DrawStill &still : kind.stills()) {
            const std::string file =
                std::string(kind.name) + "-" + std::to_string(++index) + ".png";
            std::string error;
            if (!drawToPng(kind.name, still.args, width, height, directory + "/" + file, error)) {
                std::fprintf(err, "efx: gallery: %s %s: %s\n", kind.name, still.code.c_str(),
                             error.c_str());
                ++failures;
                continue;
            }
            drawn.push_back(DrawnStill{kind.name, file, still.code, still.name});
        }
    }
    // Every outline of the shape catalogue in one style, then a selection
    // of styles on a few of them.
    struct ShapeStill {
        int32_t code;
        std::vector<std::string> style;
        const char *styleName;
    };
    std::vector<ShapeStill> shapes;
    int count = 0;
    const efx::ShapeRow *rows = efx::shapeCatalogue(&count);
    // These rows leave styleName empty, so their captions show the catalogue name alone.
    for (int i = 0; i < count; ++i)
        shapes.push_back({rows[i].code, {"--border", "2", "--shadow", "4,4"}, ""});
    shapes.push_back({5002,
                      {"--border", "2", "--shadow", "4,4", "--outer", "3", "--fill-style", "6",
                       "--interior", "4"},
                      "bevel, cross hatch, half-tone picture"});
    shapes.push_back({1001,
                      {"--inner", "4", "--outer", "4", "--border", "3", "--interior", "3"},
                      "inner and outer bevels, picture"});
    shapes.push_back({9001,
                      {"--border", "3", "--border-style", "2", "--fill-style", "4"},
                      "dashed border, diagonal hatch"});
    shapes.push_back({7000,
                      {"--interior", "2", "--shadow", "6,6", "--outer", "2"},
                      "half-tone interior, drop shadow"});
    // Numbers the files by position in the list rather than by shape code, so a code drawn both
    // plain and in a special style gets two separate files.
    int index = 0;
    for (const ShapeStill &s : shapes) {
        const std::string file = "shape-" + std::to_string(++index) + ".png";
        // Builds the same arguments a user would type after "draw shape". Each value is an element
        // of its own, so a directory containing spaces needs no quoting.
        std::vector<std::string> args = {std::to_string(s.code),
                                         "--size",
                                         std::to_string(width) + "x" + std::to_string(height),
                                         "-o",
                                         directory + "/" + file,
                                         "--quiet"};
        args.insert(args.end(), s.style.begin(), s.style.end());
        // No output stream is passed to this function, so stdout stands in; shapeCommand does
        // nothing with it but flush it.
        if (shapeCommand(args, stdout, err) != kExitOk) {
            std::fprintf(err, "efx: gallery: shape %d failed\n", int(s.code));
            ++failures;
            continue;
        }
        // A code without a catalogue row gets an empty name instead of a null dereference. Any
        // style text follows after a colon.
        const efx::ShapeRow *row = efx::findShape(s.code);
        std::string name = row ? row->name : "";
        if (*s.styleName)
            name += std::string(": ") + s.styleName;
        drawn.push_back(DrawnStill{"shape", file, std::to_string(s.code), name});
    }
    return drawn;
}

// Returns nothing for an empty list, so the page gets no heading over an empty grid. The image
// sources are bare file names, so the page has to sit in the directory the stills were written to.
// Width and height set the displayed size and should match those used for drawing, or the browser
// will scale the pictures.
std::string stillsSection(const std::vector<DrawnStill> &stills, int width, int height) {
    if (stills.empty())
        return {};
    std::string html = "<h2>Fills, frames and other stills</h2>\n"
                       "<p>Each picture is one call of the library, drawn by "
                       "<code>efx draw KIND ...</code>.</p>\n<div class=\"grid\">\n";
    for (const DrawnStill &s : stills) {
        html += "<figure><img src=\"" + htmlEscape(s.file) + "\" width=\"" + std::to_string(width) +
                "\" height=\"" + std::to_string(height) + "\" alt=\"" + htmlEscape(s.name) +
                "\"><figcaption><span class=\"code\">" + htmlEscape(s.code) + "</span> " +
                htmlEscape(s.name) + "<br><span class=\"family\">" + htmlEscape(s.kind) +
                "</span></figcaption></figure>\n";
    }
    html += "</div>\n";
    return html;
}

} // namespace efxcli
