#include "cli.h"

#include "catalogue.h"
#include "draw.h"
#include "draw_text.h"
#include "gallery.h"
#include "image_io.h"
#include "names.h"
#include "progress.h"
#include "render.h"

#include <efx/efx.h>

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <optional>

namespace efxcli {
namespace {

const char kHelp[] =
    "usage: efx COMMAND [OPTIONS]\n"
    "\n"
    "Paints the library's transitions into animations.\n"
    "\n"
    "commands:\n"
    "  list [--built] [--family NAME]\n"
    "      Every effect code of the code map: code, whether its routine is built,\n"
    "      its family and its name. --built lists only built codes; --family only\n"
    "      the codes of one family (as the list names it).\n"
    "  render CODE [OPTIONS] -o OUT.webp | --frames DIR\n"
    "      Paints the transition CODE from one picture to another and writes an\n"
    "      animated WebP, or one PNG per frame (and frames.txt) into DIR. Frames\n"
    "      follow the library's own pacing: one per step, shown for the delay.\n"
    "        --from A.png        the picture painted over (default: a sunset)\n"
    "        --to B.png          the picture painted in (default: a night sky)\n"
    "        --size WxH          render size (default 320x200, or the size of A.png)\n"
    "        --grain N           step size in pixels (default 8)\n"
    "        --delay MS          wait between steps, 0 to 10000 (default 30)\n"
    "        --hold MS           how long the first and last pictures show (default:\n"
    "                            the delay)\n"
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
    std::string message;
};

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

std::string lower(std::string s) {
    for (char &c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A whole decimal number in [min, max]; nothing else is accepted.
int64_t parseInteger(const std::string &option, const std::string &text, int64_t min, int64_t max) {
    const char *begin = text.c_str();
    char *end = nullptr;
    errno = 0;
    const long long value = std::strtoll(begin, &end, 10);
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
    bool ok = digits.size() == 6;
    for (char c : digits)
        ok = ok && std::isxdigit(static_cast<unsigned char>(c));
    if (!ok)
        throw UsageError{"bad colour '" + text + "' for " + option + ": expected RRGGBB"};
    const unsigned long rgb = std::strtoul(digits.c_str(), nullptr, 16);
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

void parseSize(const std::string &text, int &width, int &height) {
    const size_t x = lower(text).find('x');
    const std::string bad = "bad size '" + text + "': expected WIDTHxHEIGHT, each 1 to " +
                            std::to_string(kMaxSide) + ", at most " + std::to_string(kMaxPixels) +
                            " pixels";
    if (x == std::string::npos)
        throw UsageError{bad};
    try {
        width = int(parseInteger("--size", text.substr(0, x), 1, kMaxSide));
        height = int(parseInteger("--size", text.substr(x + 1), 1, kMaxSide));
    } catch (const UsageError &) {
        throw UsageError{bad};
    }
    if (int64_t(width) * height > kMaxPixels)
        throw UsageError{bad};
}

// A raster operation by name, or as a hexadecimal code; a value up to 0xFF is
// the operation's index (its truth table byte).
DWORD parseRop(const std::string &text) {
    for (const NamedRop &rop : kRops) {
        if (lower(text) == lower(rop.name))
            return rop.code;
    }
    const std::string hex = lower(text);
    bool ok = hex.size() > 2 && hex.size() <= 10 && hex.compare(0, 2, "0x") == 0;
    for (size_t i = 2; ok && i < hex.size(); ++i)
        ok = std::isxdigit(static_cast<unsigned char>(hex[i]));
    if (!ok)
        throw UsageError{"bad raster operation '" + text +
                         "': expected a name such as SRCINVERT or a code such as 0x00660046"};
    const DWORD value = DWORD(std::strtoul(hex.c_str() + 2, nullptr, 16));
    if (value > 0xFF)
        return value;
    for (const NamedRop &rop : kRops) {
        if ((rop.code >> 16 & 0xFF) == value)
            return rop.code;
    }
    return value << 16;
}

// One command's options: "--name value", "--name=value" or a bare flag.
class OptionReader {
  public:
    explicit OptionReader(const std::vector<std::string> &args) : args_(args) {}

    // Moves to the next argument. False at the end.
    bool next() {
        if (index_ >= args_.size())
            return false;
        current_ = args_[index_++];
        value_.reset();
        const size_t equals = current_.find('=');
        if (current_.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            value_ = current_.substr(equals + 1);
            current_.erase(equals);
        }
        return true;
    }
    const std::string &current() const { return current_; }
    // An option: starts with '-' and is not a negative number.
    bool isOption() const {
        return current_.size() > 1 && current_[0] == '-' &&
               !std::isdigit(static_cast<unsigned char>(current_[1]));
    }
    std::string value() {
        if (value_)
            return *value_;
        if (index_ >= args_.size())
            throw UsageError{"option " + current_ + " needs a value"};
        return args_[index_++];
    }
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
    TeeSink(FrameSink *first, FrameSink *second) : sinks_{first, second} {
        for (FrameSink *sink : sinks_) {
            if (sink && error_.empty())
                error_ = sink->error();
        }
    }
    bool addFrame(const uint32_t *pixels, int durationMs) override {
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
        for (FrameSink *sink : sinks_) {
            if (sink && !sink->finish()) {
                error_ = sink->error();
                return false;
            }
        }
        return true;
    }

  private:
    FrameSink *sinks_[2];
};

[[noreturn]] void unknownOption(const std::string &option) {
    throw UsageError{"unknown option '" + option + "' (see efx --help)"};
}

int runList(const std::vector<std::string> &args, std::FILE *out) {
    bool builtOnly = false;
    std::optional<std::string> family;
    OptionReader reader(args);
    while (reader.next()) {
        if (reader.current() == "--built") {
            reader.noValue();
            builtOnly = true;
        } else if (reader.current() == "--family") {
            family = reader.value();
        } else if (reader.isOption()) {
            unknownOption(reader.current());
        } else {
            throw UsageError{"list takes no argument '" + reader.current() + "'"};
        }
    }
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
        if ((builtOnly && !range.built) || (family && lower(range.family) != lower(*family)))
            continue;
        for (int32_t code = range.first; code <= range.last; ++code) {
            std::fprintf(out, "%-6d %-7s %-23s %s\n", int(code), range.built ? "built" : "pending",
                         range.family.c_str(), effectName(code).c_str());
        }
    }
    return kExitOk;
}

int runRender(const std::vector<std::string> &args, std::FILE *out, std::FILE *err) {
    RenderOptions options;
    std::optional<int64_t> code;
    std::string output, framesDir;
    bool sizeGiven = false;
    OptionReader reader(args);
    while (reader.next()) {
        const std::string &o = reader.current();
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
        } else if (o == "--grain")
            options.grain = uint32_t(parseInteger(o, reader.value(), 1, INT32_MAX));
        else if (o == "--delay")
            options.delayMs = uint32_t(parseInteger(o, reader.value(), 0, 10000));
        else if (o == "--hold")
            options.holdMs = int(parseInteger(o, reader.value(), 0, 60000));
        else if (o == "--passes")
            options.passes = uint32_t(parseInteger(o, reader.value(), 1, 64));
        else if (o == "--key") {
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
        else if (!code)
            // The export takes the code as an unsigned 32-bit value; a negative
            // one is passed as its two's complement, as a C caller would.
            code = parseInteger("the effect code", o, INT32_MIN, UINT32_MAX);
        else
            throw UsageError{"render takes one effect code, not also '" + o + "'"};
    }
    if (!code)
        throw UsageError{"render needs an effect code (see efx list)"};
    if (output.empty() && framesDir.empty())
        throw UsageError{"render needs -o OUT.webp or --frames DIR"};
    options.code = uint32_t(*code);

    // Without --size the render takes the size of the "from" picture (or of
    // the "to" picture when only that is given).
    if (!sizeGiven && (!options.fromPath.empty() || !options.toPath.empty())) {
        Image image;
        std::string error;
        const std::string &first = options.fromPath.empty() ? options.toPath : options.fromPath;
        if (!readPng(first, image, error)) {
            std::fprintf(err, "efx: %s\n", error.c_str());
            return kExitFailure;
        }
        options.width = image.width;
        options.height = image.height;
    }

    const int32_t signedCode = int32_t(options.code);
    ProgressBar bar(err);
    bar.setLabel("efx " + std::to_string(signedCode));
    std::optional<WebPSink> webp;
    std::optional<PngFramesSink> pngs;
    if (!output.empty())
        webp.emplace(output, options.width, options.height);
    if (!framesDir.empty())
        pngs.emplace(framesDir, options.width, options.height);
    TeeSink sink(webp ? &*webp : nullptr, pngs ? &*pngs : nullptr);
    const RenderResult result =
        renderTransition(options, sink, [&bar](int percent) { bar.update(percent); });
    bar.clear();
    if (!result.ok) {
        std::string message = result.error;
        if (result.status == EFX_ERR_BAD_ARGUMENT && signedCode >= EFX_EFFECT_WAVE_FIRST &&
            signedCode < EFX_EFFECT_WAVE_LAST)
            message += "; waves need --amplitude 1 to 256";
        std::fprintf(err, "efx: %s\n", message.c_str());
        return kExitFailure;
    }
    // A code the library paints as a plain copy is no error, but rarely what
    // was meant.
    const CodeRange *range = findRange(signedCode);
    if (signedCode != 0 && !range)
        std::fprintf(err,
                     "efx: warning: code %" PRId32
                     " is outside the code map; the library paints it as a plain copy\n",
                     signedCode);
    else if (range && !range->built)
        std::fprintf(err,
                     "efx: warning: code %" PRId32
                     " (%s) is not built yet; the library paints it as a plain copy\n",
                     signedCode, range->family.c_str());

    if (webp)
        std::fprintf(out, "efx: wrote %s (%d frames)\n", output.c_str(), sink.frames());
    if (pngs)
        std::fprintf(out, "efx: wrote %d frames into %s\n", sink.frames(), framesDir.c_str());
    return kExitOk;
}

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
    if (options.directory.empty())
        throw UsageError{"gallery needs -o DIR"};
    return runGallery(options, out, err);
}

} // namespace

int run(const std::vector<std::string> &args, std::FILE *out, std::FILE *err) {
    try {
        if (args.empty())
            throw UsageError{"no command given (see efx --help)"};
        const std::string &command = args[0];
        const std::vector<std::string> rest(args.begin() + 1, args.end());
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
        if (!command.empty() && command[0] == '-')
            unknownOption(command);
        throw UsageError{"unknown command '" + command + "' (see efx --help)"};
    } catch (const UsageError &e) {
        std::fprintf(err, "efx: %s\n", e.message.c_str());
        return kExitUsage;
    }
}

} // namespace efxcli
