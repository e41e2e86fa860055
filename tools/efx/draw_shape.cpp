// efx draw shape CODE [OPTIONS] -o OUT.png
#include "draw_shape.h"

#include "cli.h"
#include "image_io.h"
#include "pictures.h"
#include "surface.h"

#include <efx/efx.h>
#include <efx/kernel.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace efxcli {
namespace {

// Draws one library shape over a plain colour or a built-in picture and writes the result as a
// PNG. drawShape answers help requests and turns a thrown Usage into a message and the usage exit
// status; run does the rest in order: parse every option, fill the canvas, prepare the interior
// picture, build a mask if the shape is the bitmap one, call the library once, then write the
// file. Argument errors are all thrown before any painting starts. Later failures print their own
// line and return the failure status.
const char kUsage[] =
    "usage: efx draw shape CODE [OPTIONS] -o OUT.png\n"
    "  --size WxH             picture size (default 200x150)\n"
    "  --ground RRGGBB        colour behind the shape (default: the sunset picture)\n"
    "  --fill RRGGBB          fill colour (default C83232)\n"
    "  --fill-style N         0 solid, 1 open, 2-7 hatches (default 0)\n"
    "  --interior N           0 behind, 1 none, 2 half-tone, 3 picture, 4 half-tone\n"
    "                         picture (default 1)\n"
    "  --background RRGGBB    the interior's background colour (default FFFFFF)\n"
    "  --picture IN.png       the picture of interiors 3 and 4 (default: the night picture)\n"
    "  --border N             border width (default 0); the style is solid unless\n"
    "  --border-style N       0 none, 1 solid, 2 dash, 3 dot, 4 dash-dot, 5 dash-dot-dot\n"
    "  --border-color RRGGBB  (default 1E1E78)\n"
    "  --outer N              outer bevel width; --outer-colors RRGGBB,RRGGBB\n"
    "  --inner N              inner bevel width; --inner-colors RRGGBB,RRGGBB\n"
    "  --shadow X,Y           drop shadow offset; --shadow-color RRGGBB (default 404040)\n"
    "  --mask IN.png          the bitmap shape's picture (its dark pixels; code 6005)\n"
    "  --quiet                no 'wrote' line\n";

// Thrown by the parsing helpers and by run, and caught only in drawShape, which adds the "efx: "
// prefix and the line end.
struct Usage {
    std::string message;
};

// strtoll leaves end at the first character it cannot use, so "12x" and the hexadecimal "0x10" are
// refused. Empty text needs its own test, since there end already points at the terminator. errno
// is cleared first because strtoll sets it on overflow but does not reset it on success.
long long number(const std::string &option, const std::string &text, long long lo, long long hi) {
    char *end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE || v < lo || v > hi)
        throw Usage{"bad value '" + text + "' for " + option + ": expected a whole number " +
                    std::to_string(lo) + " to " + std::to_string(hi)};
    return v;
}

// The length and digit checks come first because strtoul alone would accept a sign, a 0x prefix or
// a short value. COLORREF keeps red in its low byte, so the parts are split and repacked: "C83232"
// becomes RGB(200, 50, 50).
COLORREF colour(const std::string &option, const std::string &text) {
    std::string d = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    bool ok = d.size() == 6;
    for (char c : d)
        ok = ok && std::isxdigit(static_cast<unsigned char>(c));
    if (!ok)
        throw Usage{"bad colour '" + text + "' for " + option + ": expected RRGGBB"};
    const unsigned long v = std::strtoul(d.c_str(), nullptr, 16);
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// Splits at the first comma only and checks neither half. "1,2,3" gives "1" and "2,3", and the
// second half, like an empty one, is then refused by number or colour.
void pair(const std::string &option, const std::string &text, std::string &a, std::string &b) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos)
        throw Usage{"bad value '" + text + "' for " + option + ": expected A,B"};
    a = text.substr(0, comma);
    b = text.substr(comma + 1);
}

// A 24-bit record of a picture's pixels, drawn through an image DC.
struct Record {
    // Owned by this struct once made is true. Pass a Record by reference, since a copy would carry
    // the flag too and free the same image again, and call make at most once, since it does not
    // free an earlier image.
    EfxImage rec{};
    bool made = false;
    ~Record() {
        if (made)
            FreeImage(&rec);
    }
    bool make(int w, int h) {
        made = CreateImage(&rec, EFX_IMAGE_RECORD_SIZE, EFX_IMAGE_MEMORY_CONVENTIONAL, w, h, 24,
                           EFX_IMAGE_ORDER_BGR, EFX_IMAGE_TOP_DOWN) == EFXK_OK;
        return made;
    }
};

// The default bitmap shape: a ring with a bar across, black on white.
bool defaultMask(Record &r) {
    if (!r.make(64, 64))
        return false;
    HDC dc = CreateImageDC(&r.rec);
    if (!dc)
        return false;
    PatBlt(dc, 0, 0, 64, 64, WHITENESS);
    // The DC's own brush and pen are kept from these two calls and put back before the DC is
    // deleted. The brushes selected in between are stock objects, so their return values need no
    // keeping.
    HGDIOBJ brush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    HGDIOBJ pen = SelectObject(dc, GetStockObject(NULL_PEN));
    Ellipse(dc, 2, 2, 63, 63);
    // The order makes the figure: a white disc inset by 12 pixels turns the black one into a ring,
    // and the black bar has to come last or the white disc would cover its middle.
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    Ellipse(dc, 14, 14, 51, 51);
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Rectangle(dc, 2, 28, 63, 37);
    SelectObject(dc, pen);
    SelectObject(dc, brush);
    return DeleteImageDC(dc) == EFXK_OK;
}

bool maskFromPng(Record &r, const std::string &path, std::string &error) {
    Image image;
    if (!readPng(path, image, error))
        return false;
    if (!r.make(image.width, image.height)) {
        error = "cannot hold " + path + " as a bitmap record";
        return false;
    }
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // The pixel holds red in bits 16 to 23 and blue in the low byte, the reverse of
            // COLORREF, so it goes through RGB. The top byte is dropped.
            const uint32_t p = image.pixels[size_t(y) * size_t(image.width) + size_t(x)];
            SetImagePixel(&r.rec, x, y, RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF));
        }
    return true;
}

int run(int argc, char **argv) {
    int width = 200, height = 150;
    // -1 means that no code has been given yet; number accepts codes from 0 up, so no argument can
    // produce it.
    long long code = -1;
    std::string output, picturePath, maskPath;
    bool groundGiven = false, borderStyleGiven = false;
    // These starting values are repeated as defaults in the usage text, for example 200, 50, 50 as
    // C83232, so change both together.
    COLORREF ground = 0, fill = RGB(200, 50, 50), background = RGB(255, 255, 255),
             border = RGB(30, 30, 120), shadow = RGB(64, 64, 64);
    COLORREF outer1 = RGB(235, 235, 235), outer2 = RGB(70, 70, 70);
    COLORREF inner1 = RGB(255, 220, 220), inner2 = RGB(110, 20, 20);
    int fillStyle = 0, interior = 1, borderStyle = 0, borderWidth = 0, outer = 0, inner = 0;
    int shadowX = 0, shadowY = 0;
    bool quiet = false;

    // Starts at 0, so argv has to begin with the first argument after the command words. A token
    // such as "-5" is not taken for an unknown option, because a digit follows the dash; it
    // reaches number as a shape code and is refused by range.
    for (int i = 0; i < argc; ++i) {
        const std::string o = argv[i];
        // Captures i by reference and steps it, so the loop does not see the value as an argument
        // of its own. The next token is taken whatever it looks like, which lets "--shadow -8,6"
        // work.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw Usage{"option " + o + " needs a value"};
            return argv[++i];
        };
        std::string a, b;
        if (o == "-o" || o == "--output")
            output = value();
        else if (o == "--quiet")
            quiet = true;
        else if (o == "--size") {
            const std::string s = value();
            // Only the first x separates: "200x150" gives 200 and 150, while "200x150x2" leaves
            // "150x2", which number refuses.
            const size_t x = s.find('x');
            if (x == std::string::npos)
                throw Usage{"bad size '" + s + "': expected WIDTHxHEIGHT"};
            width = int(number(o, s.substr(0, x), 1, 4096));
            height = int(number(o, s.substr(x + 1), 1, 4096));
        } else if (o == "--ground") {
            ground = colour(o, value());
            groundGiven = true;
        } else if (o == "--fill")
            fill = colour(o, value());
        else if (o == "--fill-style")
            fillStyle = int(number(o, value(), 0, 7));
        else if (o == "--interior")
            interior = int(number(o, value(), 0, 4));
        else if (o == "--background")
            background = colour(o, value());
        else if (o == "--picture")
            picturePath = value();
        else if (o == "--mask")
            maskPath = value();
        else if (o == "--border")
            borderWidth = int(number(o, value(), 0, 1000));
        else if (o == "--border-style") {
            borderStyle = int(number(o, value(), 0, 5));
            borderStyleGiven = true;
        } else if (o == "--border-color" || o == "--border-colour")
            border = colour(o, value());
        else if (o == "--outer")
            outer = int(number(o, value(), 0, 1000));
        else if (o == "--inner")
            inner = int(number(o, value(), 0, 1000));
        else if (o == "--outer-colors" || o == "--outer-colours") {
            pair(o, value(), a, b);
            outer1 = colour(o, a);
            outer2 = colour(o, b);
        } else if (o == "--inner-colors" || o == "--inner-colours") {
            pair(o, value(), a, b);
            inner1 = colour(o, a);
            inner2 = colour(o, b);
        } else if (o == "--shadow") {
            pair(o, value(), a, b);
            shadowX = int(number(o, a, -1000, 1000));
            shadowY = int(number(o, b, -1000, 1000));
        } else if (o == "--shadow-color" || o == "--shadow-colour")
            shadow = colour(o, value());
        else if (o.size() > 1 && o[0] == '-' && !std::isdigit(static_cast<unsigned char>(o[1])))
            throw Usage{"unknown option '" + o + "' (see efx draw shape --help)"};
        else if (code < 0)
            code = number("the shape code", o, 0, INT32_MAX);
        else
            throw Usage{"draw shape takes one shape code, not also '" + o + "'"};
    }
    if (code < 0)
        throw Usage{"draw shape needs a shape code (1000 to 11014)"};
    if (output.empty())
        throw Usage{"draw shape needs -o OUT.png"};
    // "--border 3" alone would otherwise keep style 0, none, and show no border. An explicit
    // "--border-style 0" is respected, which is why a separate flag records that the option was
    // given.
    if (borderWidth > 0 && !borderStyleGiven)
        borderStyle = EFX_BORDER_SOLID;

    Surface canvas(width, height);
    if (!canvas.ok()) {
        std::fprintf(stderr, "efx: cannot make a %dx%d picture\n", width, height);
        return kExitFailure;
    }
    std::string error;
    if (groundGiven) {
        // Canvas pixels are 0x00RRGGBB while COLORREF has red lowest, so the colour is rebuilt
        // byte by byte: FF8000 is stored as 0x00FF8000.
        for (size_t i = 0; i < canvas.pixelCount(); ++i)
            canvas.pixels()[i] = uint32_t(GetRValue(ground)) << 16 |
                                 uint32_t(GetGValue(ground)) << 8 | GetBValue(ground);
    } else {
        paintBuiltinPicture(canvas, BuiltinPicture::Sunset);
    }
    // Either this surface or loaded below supplies the interior picture, and the unused one is
    // only 1 by 1. Both are declared at function level so that the chosen DC stays valid until the
    // shape is drawn.
    Surface picture(picturePath.empty() ? 48 : 1, picturePath.empty() ? 36 : 1);
    Image pictureImage;
    // The file is read whenever --picture is given, even if the chosen interior does not use it,
    // so an unreadable file still ends the command.
    if (!picturePath.empty()) {
        if (!readPng(picturePath, pictureImage, error)) {
            std::fprintf(stderr, "efx: %s\n", error.c_str());
            return kExitFailure;
        }
    }
    // Has to follow readPng, which supplies the size. The copy below moves four bytes per pixel
    // and relies on both sides having the same dimensions and pixel layout.
    Surface loaded(pictureImage.width > 0 ? pictureImage.width : 1,
                   pictureImage.height > 0 ? pictureImage.height : 1);
    Surface &pic = picturePath.empty() ? picture : loaded;
    if (picturePath.empty())
        paintBuiltinPicture(picture, BuiltinPicture::Night);
    else
        std::memcpy(loaded.pixels(), pictureImage.pixels.data(), loaded.pixelCount() * 4);
    // Declared outside the condition because the library call receives a pointer to its record.
    // For other shape codes it stays unmade and --mask has no effect.
    Record mask;
    if (code == EFX_SHAPE_BITMAP) {
        const bool ok = maskPath.empty() ? defaultMask(mask) : maskFromPng(mask, maskPath, error);
        if (!ok) {
            std::fprintf(stderr, "efx: %s\n",
                         error.empty() ? "cannot make the bitmap shape" : error.c_str());
            return kExitFailure;
        }
    }

    // The shape fills the picture with a margin of an eighth on every side.
    const RECT rect{width / 8, height / 8, width - width / 8, height - height / 8};
    const RECT picRect{0, 0, pic.width(), pic.height()};
    // Inner bevel arguments come before the outer ones. A bevel's style is set only when its width
    // is not zero, so giving bevel colours alone adds none. At 200x150 the shape's rectangle is
    // 25, 18, 175, 132, as the eighths are rounded down.
    const int status = K_EfxDraw3dShape(
        canvas.dc(), int(code), &rect, background, pic.dc(), &picRect, interior, fill, fillStyle,
        border, borderStyle, borderWidth, inner1, inner2, inner ? EFX_BEVEL_NORMAL : 0, inner,
        outer1, outer2, outer ? EFX_BEVEL_NORMAL : 0, outer, shadowX, shadowY, shadow,
        code == EFX_SHAPE_BITMAP ? &mask.rec : nullptr);
    if (status != EFX_OK) {
        std::fprintf(stderr, "efx: the library refused the shape (status %d)%s\n", status,
                     status == EFX_ERR_BAD_ARGUMENT ? ": the offsets or widths leave no room" : "");
        return kExitFailure;
    }
    // The output is first touched here, so a refused shape or an unreadable input leaves an
    // existing file as it was.
    if (!writePng(output, width, height, canvas.pixels(), error)) {
        std::fprintf(stderr, "efx: %s\n", error.c_str());
        return kExitFailure;
    }
    if (!quiet)
        std::printf("efx: wrote %s\n", output.c_str());
    return kExitOk;
}

} // namespace

int drawShape(int argc, char **argv) {
    // The whole list is searched before parsing, so help is shown even when other arguments are
    // wrong or -o is absent.
    for (int i = 0; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return kExitOk;
        }
    try {
        return run(argc, argv);
    } catch (const Usage &u) {
        std::fprintf(stderr, "efx: %s\n", u.message.c_str());
        return kExitUsage;
    }
}

} // namespace efxcli
