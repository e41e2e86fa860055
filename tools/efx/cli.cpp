/*
 * Parses the efx command line and carries out its subcommands, leaving the painting to the render,
 * gallery and draw code. `run` picks the subcommand, whose parser walks the arguments with an
 * OptionReader. A bad argument is thrown as a UsageError, which `run` turns into one line on
 * standard error and the usage exit status, while failures met during the work print their own
 * line and return kExitFailure. A render's frames go from renderTransition through an optional
 * RetimeSink into a TeeSink, and from there to the output file, the PNG directory or both.
 */
#include "cli.h"

#include "aliases.h"
#include "catalogue.h"
#include "draw.h"
#include "draw_text.h"
#include "gallery.h"
#include "image_io.h"
#include "media.h"
#include "names.h"
#include "progress.h"
#include "render.h"
#include "timing.h"

#include <efx/efx.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace efxcli {
namespace {

// This text is a printf format: its single %s takes kDrawTextHelp, so each print must pass that
// argument, and a literal percent sign would have to be doubled.
const char kHelp[] =
    "usage: efx COMMAND [OPTIONS]\n"
    "\n"
    "Paints the library's transitions into animations.\n"
    "\n"
    "commands:\n"
    "  list [--built] [--family NAME] [--aliases]\n"
    "      Every effect code of the code map: code, whether its routine is built,\n"
    "      its family and its name. --built lists only built codes; --family only\n"
    "      the codes of one family (as the list names it); --aliases the names\n"
    "      render also takes (xfade's, SMPTE wipe codes, SMIL type/subType) with\n"
    "      the code each paints.\n"
    "  render CODE|ALIAS [OPTIONS] -o OUT | --frames DIR\n"
    "      Paints the transition CODE (decimal or 0xHEX, or an alias such as\n"
    "      wipeleft, \"iris open\", smpte:1 or barWipe/leftToRight) from one\n"
    "      picture to another. OUT's extension picks the format: .webp (animated\n"
    "      WebP), .gif, .png or .apng (animated PNG), .mp4 (H.264), .webm (VP9);\n"
    "      -o - writes to standard output (with --format). --frames DIR writes one\n"
    "      PNG per frame and frames.txt (DIR must be empty, or --force). Frames\n"
    "      follow the library's own pacing unless --duration, --fps or --ease\n"
    "      re-time them (always, at 30 fps, for MP4 and WebM).\n"
    "        --from A            the picture painted over (default: a sunset)\n"
    "        --to B              the picture painted in (default: a night sky);\n"
    "                            pictures are PNG, JPEG, WebP, BMP, TIFF or GIF\n"
    "        --size WxH          render size (default: the size of A, else of B,\n"
    "                            else 320x200)\n"
    "        --fit MODE          a picture of another size: stretch, contain\n"
    "                            (default: whole, centred on the background),\n"
    "                            cover (cut to fill) or pad (centred, unscaled)\n"
    "        --background RRGGBB under transparent pixels and around contained or\n"
    "                            padded pictures (default FFFFFF)\n"
    "        --format NAME       webp, gif, apng, mp4 or webm (default: OUT's\n"
    "                            extension)\n"
    "        --duration T        the transition's length: 1.5s, 1500ms or seconds\n"
    "        --fps N             frames per second, 1 to 120 (default 30)\n"
    "        --ease CURVE        linear (default), in, out or in-out\n"
    "        --hold MS           how long the first and last pictures show (default:\n"
    "                            the delay; 0 when re-timed)\n"
    "        --loop N            plays N times, 0 forever (default: forever, once\n"
    "                            for MP4 and WebM, which players loop themselves)\n"
    "        --strict            a code not built yet is an error too (codes\n"
    "                            outside the code map always are)\n"
    "        --force             write --frames into a directory holding files\n"
    "        --grain N           step size in pixels (default 8)\n"
    "        --delay MS          the library's wait between steps, 0 to 10000\n"
    "                            (default 30)\n"
    "        --passes N          paint in N dithered passes, 1 to 64 (default 1)\n"
    "        --key RRGGBB        transparent colour of B\n"
    "        --band N            width of the coloured band ahead of a wipe's edge\n"
    "        --band-color RRGGBB its colour (default FFFFFF)\n"
    "        --rop NAME|0xHEX    raster operation combining B with A (SRCCOPY,\n"
    "                            SRCPAINT, SRCAND, SRCINVERT, ..., or a code)\n"
    "        --amplitude N       wave amplitude (default 8)\n"
    "        --cycles N          wave cycles (default 2)\n"
    "        --via-bitmap        paint B as a bitmap record (K_EfxPaintBitmap)\n"
    "  gallery -o DIR [--size WxH] [--grain N] [--delay MS] [--hold MS]\n"
    "      Renders a representative of every built family into DIR, with\n"
    "      index.html showing them with their codes and names.\n"
    "  draw KIND ARGS [--size WxH] [--background RRGGBB] -o OUT.png\n"
    "      Paints one still picture: a gradient, pattern, tile or frame (efx draw\n"
    "      list shows every kind with its arguments, codes and names), e.g.\n"
    "      efx draw gradient 1008 --size 320x200 -o g.png\n"
    "  draw shape CODE [OPTIONS] -o OUT.png\n"
    "      One three-dimensional shape as a still picture (efx draw shape --help).\n"
    "%s"
    "  help\n"
    "      This text (also efx --help).\n"
    "\n"
    "A progress bar shows on standard error when it is a terminal.\n";

// A bad argument: reported as one line, exit status 2.
struct UsageError {
    // Holds neither the "efx: " prefix nor a line end; `run` adds both.
    std::string message;
};

// `code` is the full 32-bit operation. Bits 16 to 23 are the index that parseRop compares when it
// is given a short code.
struct NamedRop {
    const char *name;
    DWORD code;
};
const NamedRop kRops[] = {
    {"SRCCOPY", SRCCOPY},         {"SRCPAINT", SRCPAINT},   {"SRCAND", SRCAND},
    {"SRCINVERT", SRCINVERT},     {"SRCERASE", SRCERASE},   {"NOTSRCCOPY", NOTSRCCOPY},
    {"NOTSRCERASE", NOTSRCERASE}, {"MERGECOPY", MERGECOPY}, {"MERGEPAINT", MERGEPAINT},
    {"PATCOPY", PATCOPY},         {"PATPAINT", PATPAINT},   {"PATINVERT", PATINVERT},
    {"DSTINVERT", DSTINVERT},     {"BLACKNESS", BLACKNESS}, {"WHITENESS", WHITENESS},
};

// The cast matters because tolower is undefined for negative char values, which bytes above 0x7F
// are where char is signed.
std::string lower(std::string s) {
    for (char &c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A whole decimal number in [min, max]; nothing else is accepted.
int64_t parseInteger(const std::string &option, const std::string &text, int64_t min, int64_t max) {
    const char *begin = text.c_str();
    char *end = nullptr;
    // strtoll sets errno on overflow but never clears it, so an old ERANGE would otherwise reject
    // a good number.
    errno = 0;
    const long long value = std::strtoll(begin, &end, 10);
    // strtoll alone would also take leading spaces and a plus sign. Requiring a digit, or '-' and
    // a digit, at the start and nothing after the number accepts "12" and "-8" but refuses " 5",
    // "+5" and "5x".
    const bool digitsOnly =
        !text.empty() &&
        (std::isdigit(static_cast<unsigned char>(text[0])) ||
         (text[0] == '-' && text.size() > 1 && std::isdigit(static_cast<unsigned char>(text[1]))));
    if (!digitsOnly || errno == ERANGE || *end != '\0' || value < min || value > max)
        throw UsageError{"bad value '" + text + "' for " + option + ": expected a whole number " +
                         std::to_string(min) + " to " + std::to_string(max)};
    return value;
}

// RRGGBB in hexadecimal, optionally after '#'.
COLORREF parseColour(const std::string &option, const std::string &text) {
    std::string digits = text;
    if (!digits.empty() && digits[0] == '#')
        digits.erase(0, 1);
    // Exactly six digits are required, so the strtoul below can neither overflow nor stop early.
    bool ok = digits.size() == 6;
    for (char c : digits)
        ok = ok && std::isxdigit(static_cast<unsigned char>(c));
    if (!ok)
        throw UsageError{"bad colour '" + text + "' for " + option + ": expected RRGGBB"};
    const unsigned long rgb = std::strtoul(digits.c_str(), nullptr, 16);
    // COLORREF keeps red in the low byte: "#FF8000" becomes RGB(255, 128, 0), which is 0x000080FF.
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

void parseSize(const std::string &text, int &width, int &height) {
    // The search runs on a lower-case copy, so "320X200" works too; positions are the same in both
    // strings.
    const size_t x = lower(text).find('x');
    const std::string bad = "bad size '" + text + "': expected WIDTHxHEIGHT, each 1 to " +
                            std::to_string(kMaxSide) + ", at most " + std::to_string(kMaxPixels) +
                            " pixels";
    if (x == std::string::npos)
        throw UsageError{bad};
    // An error about one side is replaced by the message that shows the whole text and both
    // limits.
    try {
        width = int(parseInteger("--size", text.substr(0, x), 1, kMaxSide));
        height = int(parseInteger("--size", text.substr(x + 1), 1, kMaxSide));
    } catch (const UsageError &) {
        throw UsageError{bad};
    }
    // Multiplied in 64 bits, so the product cannot overflow an int before it is compared. Both
    // sides may be within range and their product still too large.
    if (int64_t(width) * height > kMaxPixels)
        throw UsageError{bad};
}

// A raster operation by name, or as a hexadecimal code; a value up to 0xFF is
// the operation's index (its truth table byte).
DWORD parseRop(const std::string &text) {
    // Names are tried first, in any case; only then is the text read as a code.
    for (const NamedRop &rop : kRops) {
        if (lower(text) == lower(rop.name))
            return rop.code;
    }
    const std::string hex = lower(text);
    // "0x" and one to eight digits, which fits a DWORD.
    bool ok = hex.size() > 2 && hex.size() <= 10 && hex.compare(0, 2, "0x") == 0;
    for (size_t i = 2; ok && i < hex.size(); ++i)
        ok = std::isxdigit(static_cast<unsigned char>(hex[i]));
    if (!ok)
        throw UsageError{"bad raster operation '" + text +
                         "': expected a name such as SRCINVERT or a code such as 0x00660046"};
    const DWORD value = DWORD(std::strtoul(hex.c_str() + 2, nullptr, 16));
    if (value > 0xFF)
        return value;
    // An index is completed to the full code when a named operation has it: 0x66 finds SRCINVERT
    // and returns 0x00660046. Otherwise only the index bits are set, so 0x5F gives 0x005F0000.
    for (const NamedRop &rop : kRops) {
        if ((rop.code >> 16 & 0xFF) == value)
            return rop.code;
    }
    return value << 16;
}

// One command's options: "--name value", "--name=value" or a bare flag.
class OptionReader {
  public:
    // Keeps a reference, so the vector must outlive the reader.
    explicit OptionReader(const std::vector<std::string> &args) : args_(args) {}

    // Moves to the next argument. False at the end.
    bool next() {
        if (index_ >= args_.size())
            return false;
        current_ = args_[index_++];
        // Without the reset, a value attached to the previous option would be taken for this
        // one's.
        value_.reset();
        const size_t equals = current_.find('=');
        // "--grain=4" is split into the name "--grain" and the value "4", and "--grain=" gives a
        // value that is present but empty. Only names with two dashes are split, so "-o=x" stays
        // whole.
        if (current_.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            value_ = current_.substr(equals + 1);
            current_.erase(equals);
        }
        return true;
    }
    // The reference shows the new argument after each next(). value() leaves it alone, so a caller
    // can still name the option in a message after fetching its value.
    const std::string &current() const { return current_; }
    // An option: starts with '-' and is not a negative number.
    bool isOption() const {
        // "-5" counts as an argument, which lets a negative effect code through, and so does a
        // lone "-".
        return current_.size() > 1 && current_[0] == '-' &&
               !std::isdigit(static_cast<unsigned char>(current_[1]));
    }
    // Without an attached value this consumes the next argument, whatever it looks like, so "-o -"
    // and "--amplitude -8" work. Call it once per option, since a second call would swallow one
    // more argument.
    std::string value() {
        if (value_)
            return *value_;
        if (index_ >= args_.size())
            throw UsageError{"option " + current_ + " needs a value"};
        return args_[index_++];
    }
    // For bare flags: refuses "--strict=1" instead of quietly dropping the value.
    void noValue() const {
        if (value_)
            throw UsageError{"option " + current_ + " takes no value"};
    }

  private:
    const std::vector<std::string> &args_;
    size_t index_ = 0;
    std::string current_;
    std::optional<std::string> value_;
};

// The frames of one render, written to up to two sinks.
class TeeSink : public FrameSink {
  public:
    // Either pointer may be null. The first error a sink already has after its construction
    // becomes this sink's own error, so the renderer can see it through the tee.
    TeeSink(FrameSink *first, FrameSink *second) : sinks_{first, second} {
        for (FrameSink *sink : sinks_) {
            if (sink && error_.empty())
                error_ = sink->error();
        }
    }
    bool addFrame(const uint32_t *pixels, int durationMs) override {
        // Stops at the first sink that fails: the later one does not get the frame, and the frame
        // is not counted.
        for (FrameSink *sink : sinks_) {
            if (sink && !sink->addFrame(pixels, durationMs)) {
                error_ = sink->error();
                return false;
            }
        }
        ++frames_;
        return true;
    }
    bool finish() override {
        // As in addFrame, a failure of the first sink leaves the second one unfinished.
        for (FrameSink *sink : sinks_) {
            if (sink && !sink->finish()) {
                error_ = sink->error();
                return false;
            }
        }
        return true;
    }

  private:
    // Not owned; both must outlive the tee.
    FrameSink *sinks_[2];
};

[[noreturn]] void unknownOption(const std::string &option) {
    throw UsageError{"unknown option '" + option + "' (see efx --help)"};
}

int runList(const std::vector<std::string> &args, std::FILE *out) {
    bool builtOnly = false, aliasList = false;
    std::optional<std::string> family;
    OptionReader reader(args);
    while (reader.next()) {
        if (reader.current() == "--built") {
            reader.noValue();
            builtOnly = true;
        } else if (reader.current() == "--aliases") {
            reader.noValue();
            aliasList = true;
        } else if (reader.current() == "--family") {
            family = reader.value();
        } else if (reader.isOption()) {
            unknownOption(reader.current());
        } else {
            throw UsageError{"list takes no argument '" + reader.current() + "'"};
        }
    }
    // Checked after the loop, so the order of the options makes no difference.
    if (aliasList) {
        if (builtOnly || family)
            throw UsageError{"list --aliases takes no --built or --family"};
        for (const Alias &alias : aliases()) {
            // The note is appended only for a code that lies in the map but whose family is not
            // built. Its temporary string lives until fprintf returns, so passing its c_str() is
            // valid.
            const CodeRange *range = findRange(alias.code);
            std::fprintf(out, "%-28s %-6d %-6s %s%s\n", alias.name, int(alias.code), alias.source,
                         effectName(alias.code).c_str(),
                         range && !range->built
                             ? (" (the " + range->family + " family is not built yet)").c_str()
                             : "");
        }
        return kExitOk;
    }
    // An unknown family is an error naming the choices, not an empty list. One pass over the map
    // both looks for the name, in any case, and collects the names for the message.
    if (family) {
        bool known = false;
        std::string families;
        for (const CodeRange &range : codeMap()) {
            known = known || lower(range.family) == lower(*family);
            families += (families.empty() ? "" : ", ") + range.family;
        }
        if (!known)
            throw UsageError{"unknown family '" + *family + "'; the families are: " + families};
    }
    for (const CodeRange &range : codeMap()) {
        // Both filters apply together: with --built and --family a range must pass each of them.
        if ((builtOnly && !range.built) || (family && lower(range.family) != lower(*family)))
            continue;
        for (int32_t code = range.first; code <= range.last; ++code) {
            std::fprintf(out, "%-6d %-7s %-23s %s\n", int(code), range.built ? "built" : "pending",
                         range.family.c_str(), effectName(code).c_str());
        }
    }
    return kExitOk;
}

// An effect code: decimal (a negative one is passed as its two's
// complement, as a C caller would), 0xHEX, or an alias.
int64_t parseCode(const std::string &text) {
    // Tries hexadecimal first, then the aliases, then a decimal number.
    const std::string l = lower(text);
    if (l.size() > 2 && l.compare(0, 2, "0x") == 0) {
        bool ok = l.size() <= 10;
        for (size_t i = 2; ok && i < l.size(); ++i)
            ok = std::isxdigit(static_cast<unsigned char>(l[i]));
        if (!ok)
            throw UsageError{"bad effect code '" + text + "': expected up to 8 hexadecimal digits"};
        // Returned unsigned: 0xFFFFFFFF gives 4294967295, which the caller's casts turn into -1,
        // the same code as "-1".
        return int64_t(std::strtoull(l.c_str() + 2, nullptr, 16));
    }
    if (const Alias *alias = findAlias(text))
        return alias->code;
    // Text that starts like a number goes to parseInteger, so "20x" gets the message about
    // numbers, not the one about unknown effects. The range takes in both the signed and the
    // unsigned spelling of a 32-bit code.
    const bool numeric = !text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) ||
                                           text[0] == '-' || text[0] == '+');
    if (numeric)
        return parseInteger("the effect code", text, INT32_MIN, UINT32_MAX);
    throw UsageError{"unknown effect '" + text +
                     "': not a code or an alias (see efx list and efx list --aliases)"};
}

// A length of time: "1.5s", "1500ms", or a bare number of seconds; in
// milliseconds, 1 ms to 10 minutes.
int64_t parseDuration(const std::string &text) {
    std::string number = lower(text);
    // `scale` is the number of milliseconds in one unit: "1500ms" is 1500 * 1, "1.5s" is 1.5 *
    // 1000 and a bare "2" is 2 * 1000. "ms" has to be tested before "s", because "1500ms" ends in
    // both.
    double scale = 1000;
    if (number.size() > 2 && number.compare(number.size() - 2, 2, "ms") == 0) {
        number.erase(number.size() - 2);
        scale = 1;
    } else if (!number.empty() && number.back() == 's') {
        number.pop_back();
    }
    char *end = nullptr;
    const double value = number.empty() ? NAN : std::strtod(number.c_str(), &end);
    // strtod would also accept "inf", "nan", signs and leading spaces. The first character must
    // therefore be a digit, which means half a second is written 0.5 and not .5, and the value
    // must be finite. The limits are checked after scaling.
    const bool ok = !number.empty() && end && *end == '\0' && std::isfinite(value) &&
                    std::isdigit(static_cast<unsigned char>(number[0])) && value * scale >= 1 &&
                    value * scale <= 600000;
    if (!ok)
        throw UsageError{
            "bad duration '" + text +
            "' for --duration: expected seconds such as 1.5s or 1500ms, 1 ms to 600 s"};
    // Rounds to the nearest millisecond: 0.0015 s becomes 2 ms.
    return std::llround(value * scale);
}

// A directory the frames can go into: missing, or empty, or --force.
std::string checkFramesDirectory(const std::string &dir, bool force) {
    // Returns the problem as text, or an empty string when the directory can be used. The
    // error_code overloads report through `ec` instead of throwing. Nothing is created here.
    std::error_code ec;
    if (!std::filesystem::exists(dir, ec))
        return "";
    if (!std::filesystem::is_directory(dir, ec))
        return "cannot write frames into '" + dir + "': it is not a directory";
    if (!force &&
        std::filesystem::directory_iterator(dir, ec) != std::filesystem::directory_iterator())
        return "the directory '" + dir +
               "' is not empty: its older frames would mix with the new ones (use --force to "
               "write there anyway)";
    return "";
}

// Works in stages: read the options, settle the format, check the code and the frames directory,
// find the size, print warnings, build the chain of sinks, render and report. Mistakes in the
// arguments are thrown, while trouble with files or the render is printed here and returns
// kExitFailure.
int runRender(const std::vector<std::string> &args, std::FILE *out, std::FILE *err) {
    RenderOptions options;
    std::optional<int64_t> code;
    std::string codeText, output, framesDir, formatText;
    bool sizeGiven = false, strict = false, force = false, backgroundGiven = false;
    // These stay empty unless given, because an option set to its default still has an effect:
    // --fps 30 alone turns re-timing on.
    std::optional<int64_t> durationMs;
    std::optional<double> fps;
    std::optional<Ease> ease;
    std::optional<int> loops;
    std::vector<std::string> given; // options given, for the checks that they apply
    OptionReader reader(args);
    while (reader.next()) {
        const std::string &o = reader.current();
        // The reader has already cut off any "=value", so bare names are stored here and can be
        // compared exactly later.
        if (reader.isOption())
            given.push_back(o);
        if (o == "-o" || o == "--output")
            output = reader.value();
        else if (o == "--frames")
            framesDir = reader.value();
        else if (o == "--from")
            options.fromPath = reader.value();
        else if (o == "--to")
            options.toPath = reader.value();
        else if (o == "--size") {
            parseSize(reader.value(), options.width, options.height);
            sizeGiven = true;
        } else if (o == "--fit") {
            const std::string v = reader.value();
            if (!fitFromName(lower(v), options.placement.fit))
                throw UsageError{"bad value '" + v +
                                 "' for --fit: expected stretch, contain, cover or pad"};
        } else if (o == "--background") {
            const COLORREF c = parseColour(o, reader.value());
            // COLORREF has blue in the high byte and the placement has red there, so the channels
            // are taken apart and put together again.
            options.placement.background =
                uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
            backgroundGiven = true;
        } else if (o == "--format")
            formatText = reader.value();
        else if (o == "--duration")
            durationMs = parseDuration(reader.value());
        else if (o == "--fps")
            fps = double(parseInteger(o, reader.value(), 1, 120));
        else if (o == "--ease") {
            const std::string v = reader.value();
            Ease e;
            if (!easeFromName(lower(v), e))
                throw UsageError{"bad value '" + v +
                                 "' for --ease: expected linear, in, out or in-out"};
            ease = e;
        } else if (o == "--loop")
            loops = int(parseInteger(o, reader.value(), 0, 65535));
        else if (o == "--strict") {
            reader.noValue();
            strict = true;
        } else if (o == "--force") {
            reader.noValue();
            force = true;
        } else if (o == "--grain")
            options.grain = uint32_t(parseInteger(o, reader.value(), 1, INT32_MAX));
        else if (o == "--delay")
            options.delayMs = uint32_t(parseInteger(o, reader.value(), 0, 10000));
        else if (o == "--hold")
            options.holdMs = int(parseInteger(o, reader.value(), 0, 60000));
        else if (o == "--passes")
            options.passes = uint32_t(parseInteger(o, reader.value(), 1, 64));
        else if (o == "--key") {
            // Needed beside the colour itself, since every colour value, black included, is a
            // possible key.
            options.useKey = true;
            options.key = parseColour(o, reader.value());
        } else if (o == "--band")
            options.bandWidth = uint32_t(parseInteger(o, reader.value(), 0, kMaxSide));
        else if (o == "--band-color" || o == "--band-colour")
            options.bandColor = parseColour(o, reader.value());
        else if (o == "--rop")
            options.rop = parseRop(reader.value());
        else if (o == "--amplitude")
            options.amplitude = int(parseInteger(o, reader.value(), INT32_MIN, INT32_MAX));
        else if (o == "--cycles")
            options.cycles = int(parseInteger(o, reader.value(), INT32_MIN, INT32_MAX));
        else if (o == "--via-bitmap") {
            reader.noValue();
            options.viaBitmap = true;
        } else if (reader.isOption())
            unknownOption(o);
        else if (!code) {
            codeText = o;
            code = parseCode(o);
        } else
            throw UsageError{"render takes one effect code, not also '" + o + "'"};
    }
    if (!code)
        throw UsageError{"render needs an effect code or alias (see efx list)"};
    if (output.empty() && framesDir.empty())
        throw UsageError{"render needs -o OUT (.webp, .gif, .png, .mp4, .webm) or --frames DIR"};
    // Folds the 64-bit value to 32 bits and then reads it as signed: 4294967295 and -1 both become
    // 0xFFFFFFFF and then -1. The code map is searched with the signed form.
    options.code = uint32_t(*code);
    const int32_t signedCode = int32_t(options.code);

    // The output format: --format, else the extension.
    OutputFormat format = OutputFormat::WebP;
    // --format wins over the extension. Standard output has no extension to go by, so it must have
    // the option. With --frames alone the WebP default stays but is not used, as no output file is
    // made.
    if (!formatText.empty()) {
        if (output.empty())
            throw UsageError{"--format applies to -o, not to --frames"};
        if (!formatFromName(formatText, format))
            throw UsageError{"unknown format '" + formatText +
                             "': expected webp, gif, apng, mp4 or webm"};
    } else if (output == "-") {
        throw UsageError{"-o - writes to standard output and needs --format (webp, gif, apng, "
                         "mp4 or webm)"};
    } else if (!output.empty() && !formatFromExtension(output, format)) {
        throw UsageError{"cannot tell the format of '" + output +
                         "' from its extension: use .webp, .gif, .png (or .apng), .mp4 or .webm, "
                         "or --format"};
    }

    // Codes outside the code map paint a plain copy: an error, as a typing
    // slip is the likelier cause; a family not built yet is one with
    // --strict.
    const CodeRange *range = findRange(signedCode);
    if (!range)
        throw UsageError{"code " + std::to_string(signedCode) +
                         " is outside the code map (see efx list)"};
    if (range->rejects)
        throw UsageError{"code " + std::to_string(signedCode) +
                         " names no effect: " + effectName(signedCode)};
    // Without --strict the render goes on and a warning is printed further down.
    if (!range->built && strict)
        throw UsageError{"code " + std::to_string(signedCode) + " (" + range->family +
                         ") is not built yet"};

    // Done before the pictures are read and the sinks are built, so a refused directory costs no
    // work.
    if (!framesDir.empty()) {
        const std::string problem = checkFramesDirectory(framesDir, force);
        if (!problem.empty()) {
            std::fprintf(err, "efx: %s\n", problem.c_str());
            return kExitFailure;
        }
    }

    // Without --size the render takes the size of the "from" picture, else
    // of the "to" picture.
    if (!sizeGiven && (!options.fromPath.empty() || !options.toPath.empty())) {
        // The picture is read here only for its size and dropped at the end of the block;
        // `options` keeps just the path.
        Image image;
        bool hasAlpha = false;
        std::string error;
        const std::string &first = options.fromPath.empty() ? options.toPath : options.fromPath;
        if (!readPicture(first, image, hasAlpha, error)) {
            std::fprintf(err, "efx: %s\n", error.c_str());
            return kExitFailure;
        }
        options.width = image.width;
        options.height = image.height;
    }

    // Options the code or the output takes no notice of, said before any
    // work is done.
    std::vector<std::string> warnings;
    // Matches the exact spelling, which is why both spellings of the band colour option are
    // checked below.
    auto givenOption = [&](const char *name) {
        return std::find(given.begin(), given.end(), name) != given.end();
    };
    const bool wave = range->family == "wave";
    const bool wipe = range->family == "wipe";
    // Such options are reported and the render continues.
    for (const char *o : {"--amplitude", "--cycles"})
        if (givenOption(o) && !wave)
            warnings.push_back(std::string(o) + " applies only to waves (" +
                               std::to_string(EFX_EFFECT_WAVE_FIRST) + "-" +
                               std::to_string(EFX_EFFECT_WAVE_LAST) + "), not to the " +
                               range->family + " family; ignored");
    for (const char *o : {"--band", "--band-color", "--band-colour"})
        if (givenOption(o) && !wipe)
            warnings.push_back(std::string(o) + " applies only to the wipe family (" +
                               std::to_string(EFX_EFFECT_WIPE_FIRST) + "-" +
                               std::to_string(EFX_EFFECT_WIPE_LAST) + "), not to the " +
                               range->family + " family; ignored");
    if (givenOption("--passes") && (range->flags & EFX_MAP_SINGLE_PASS))
        warnings.push_back("--passes does not apply to the " + range->family +
                           " family, which paints in one pass; ignored");
    // For video, --loop 1 asks for what happens anyway, so it gets no warning.
    if (loops && output.empty())
        warnings.push_back("--loop applies to -o, not to --frames; ignored");
    else if (loops && isVideoFormat(format) && *loops != 1)
        warnings.push_back(std::string("--loop does not apply to ") + formatName(format) +
                           ", which plays once (players loop it themselves); ignored");
    if (backgroundGiven && options.fromPath.empty() && options.toPath.empty())
        warnings.push_back("--background applies to --from and --to pictures; ignored");
    if (!range->built)
        warnings.push_back("code " + std::to_string(signedCode) + " (" + range->family +
                           ") is not built yet; the library paints it as a plain copy");
    for (const std::string &w : warnings)
        std::fprintf(err, "efx: warning: %s\n", w.c_str());

    // Re-timing: asked for, or needed by the video formats' constant rate.
    const bool video = !output.empty() && isVideoFormat(format);
    const bool retime = durationMs || fps || ease || video;
    Timing timing;
    // The hold moves into the timing and is set to 0 for the renderer, otherwise it would be
    // applied twice. A negative holdMs counts as not given and becomes 0, and a duration of -1 is
    // passed when there was no --duration.
    if (retime) {
        timing.fps = fps.value_or(30);
        timing.durationMs = durationMs.value_or(-1);
        timing.ease = ease.value_or(Ease::Linear);
        timing.holdMs = options.holdMs >= 0 ? options.holdMs : 0;
        options.holdMs = 0;
    }
    // 0 plays forever.
    const int loopCount = loops.value_or(video ? 1 : 0);

    ProgressBar bar(err);
    bar.setLabel("efx " + std::to_string(signedCode));
    // The optionals keep the sinks in this function while `file` and the tee point to them. They
    // are declared before the tee and the retimer, so they are destroyed after both.
    std::optional<WebPSink> webp;
    std::optional<MediaSink> media;
    std::optional<PngFramesSink> pngs;
    FrameSink *file = nullptr;
    // WebP has a sink of its own; the other formats share MediaSink. With --frames alone `file`
    // stays null, which the tee accepts.
    if (!output.empty() && format == OutputFormat::WebP)
        file = &webp.emplace(output, options.width, options.height, loopCount);
    else if (!output.empty())
        file = &media.emplace(format, output, options.width, options.height, loopCount);
    if (!framesDir.empty())
        pngs.emplace(framesDir, options.width, options.height);
    TeeSink tee(file, pngs ? &*pngs : nullptr);
    std::optional<RetimeSink> retimer;
    // Sits in front of the tee, so the file and the PNG directory get the same re-timed frames. It
    // also needs the number of pixels in a frame.
    if (retime)
        retimer.emplace(tee, timing, size_t(options.width) * size_t(options.height));
    FrameSink &sink = retimer ? static_cast<FrameSink &>(*retimer) : tee;
    const RenderResult result =
        renderTransition(options, sink, [&bar](int percent) { bar.update(percent); });
    // The bar is removed before anything else is printed, so that the messages do not land on its
    // line.
    bar.clear();
    for (const std::string &note : result.notes)
        std::fprintf(err, "efx: note: %s\n", note.c_str());
    if (!result.ok) {
        // The library's status does not say which argument was bad, so for waves a hint about the
        // amplitude is added.
        std::string message = result.error;
        if (result.status == EFX_ERR_BAD_ARGUMENT && wave)
            message += "; waves need --amplitude 1 to 256";
        std::fprintf(err, "efx: %s\n", message.c_str());
        // A WebP file is written whole at the end, so none exists yet; the
        // other formats are written as they go and the part is removed.
        if (media && output != "-")
            std::remove(output.c_str());
        return kExitFailure;
    }
    const int frames = result.frames;
    const char *unit = frames == 1 ? "frame" : "frames";
    // With -o - standard output holds the animation: the report goes to
    // standard error.
    std::FILE *report = output == "-" ? err : out;
    if (!output.empty())
        std::fprintf(report, "efx: wrote %s (%s, %d %s)\n",
                     output == "-" ? "standard output" : output.c_str(), formatName(format), frames,
                     unit);
    if (pngs)
        std::fprintf(report, "efx: wrote %d %s into %s\n", frames, unit, framesDir.c_str());
    return kExitOk;
}

// Only reads the options, with the same limits for grain, delay and hold as render has; runGallery
// does the work and its result becomes the exit status.
int runGalleryCommand(const std::vector<std::string> &args, std::FILE *out, std::FILE *err) {
    GalleryOptions options;
    OptionReader reader(args);
    while (reader.next()) {
        const std::string &o = reader.current();
        if (o == "-o" || o == "--output")
            options.directory = reader.value();
        else if (o == "--size")
            parseSize(reader.value(), options.width, options.height);
        else if (o == "--grain")
            options.grain = uint32_t(parseInteger(o, reader.value(), 1, INT32_MAX));
        else if (o == "--delay")
            options.delayMs = uint32_t(parseInteger(o, reader.value(), 0, 10000));
        else if (o == "--hold")
            options.holdMs = int(parseInteger(o, reader.value(), 0, 60000));
        else if (reader.isOption())
            unknownOption(o);
        else
            throw UsageError{"gallery takes no argument '" + o + "'"};
    }
    // The directory has no default, so an empty one means that -o is missing or was given an empty
    // value.
    if (options.directory.empty())
        throw UsageError{"gallery needs -o DIR"};
    return runGallery(options, out, err);
}

} // namespace

// `args` starts with the command itself, not with the program's name. The return value is the exit
// status.
int run(const std::vector<std::string> &args, std::FILE *out, std::FILE *err) {
    try {
        if (args.empty())
            throw UsageError{"no command given (see efx --help)"};
        const std::string &command = args[0];
        const std::vector<std::string> rest(args.begin() + 1, args.end());
        // Looks for a help request before any option is parsed, so "efx render --bad --help"
        // prints the help and not an error. draw is left out because its arguments go to runDraw
        // untouched.
        for (const std::string &a : rest) {
            if ((a == "--help" || a == "-h") && command != "draw") {
                std::fprintf(out, kHelp, kDrawTextHelp);
                return kExitOk;
            }
        }
        if (command == "--help" || command == "-h" || command == "help") {
            std::fprintf(out, kHelp, kDrawTextHelp);
            return kExitOk;
        }
        if (command == "list")
            return runList(rest, out);
        if (command == "render")
            return runRender(rest, out, err);
        if (command == "gallery")
            return runGalleryCommand(rest, out, err);
        if (command == "draw")
            return runDraw(rest, out, err);
        // A leading option such as "--built" without a command is reported as an unknown option
        // instead of an unknown command.
        if (!command.empty() && command[0] == '-')
            unknownOption(command);
        throw UsageError{"unknown command '" + command + "' (see efx --help)"};
    } catch (const UsageError &e) {
        // Only UsageError is caught here; any other exception goes on to the caller.
        std::fprintf(err, "efx: %s\n", e.message.c_str());
        return kExitUsage;
    }
}

} // namespace efxcli
