/*
 * Turns a command line into one PNG of three-dimensional text, and also makes the gallery's set of
 * such pictures. Arguments are parsed into a TextPicture first, and parsing mistakes are thrown as
 * Bad, so nothing is drawn until the whole command line has been accepted. The renderer then makes
 * the font, settles the picture size, paints the background and has the library draw over it in an
 * off-screen surface, whose pixels are copied to an Image for writing. The gallery section skips
 * the parsing: it fills TextPicture values itself and runs them through the same renderer.
 */
#include "draw_text.h"

#include "cli.h"
#include "pictures.h"
#include "surface.h"

#include <efx/efx.h>
#include <efx/kernel.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace efxcli {

// The limits and defaults quoted here are not derived from the code. The ranges repeat literals in
// drawTextCommand, and the defaults repeat the initial values in TextPicture plus the centred
// alignment the command sets, so a change in one place needs the other.
const char kDrawTextHelp[] =
    "  draw text TEXT [OPTIONS] -o OUT.png\n"
    "      Draws TEXT (UTF-8; \\n starts a new line) with one of the twelve looks of\n"
    "      three-dimensional text, turned by an angle, into a PNG picture.\n"
    "        --look N            0 plain, 1 low shadow, 2 raised, 3 high shadow,\n"
    "                            4 sunken, 5 drop, 6 extruded, 7 extruded outline,\n"
    "                            8-11 as 1-4 with two-pixel offsets (default 3)\n"
    "        --depth X,Y         offset of the drop copy or extrusion (default 4,4)\n"
    "        --font NAME         font face (default DejaVu Sans)\n"
    "        --size PX           character height in pixels, 4 to 1000 (default 48)\n"
    "        --regular           regular weight instead of bold\n"
    "        --angle DEG         counter-clockwise, -3600 to 3600, tenths allowed\n"
    "        --align left|center|right, --valign top|center|bottom (default center)\n"
    "        --wrap              break lines between words to fit the picture\n"
    "        --face, --highlight, --shadow, --background RRGGBB   the colours\n"
    "        --texture PNG|sunset|night   fill the face from a picture\n"
    "        --canvas WxH        picture size (default: fitted to the text)\n";

namespace {

// Thrown by the parsing helpers and by the option loop, and caught in drawTextCommand, which adds
// the "efx: " prefix and returns kExitUsage. Messages therefore carry neither prefix nor line end.
struct Bad {
    std::string message;
};

// Accepts a decimal number only when it fills the whole text: "12px" stops at the p and is
// refused. Empty text needs its own test because the end pointer then also rests on a terminator.
// A leading space is tested separately since strtoll would skip it. Both limits are inclusive.
long long wholeNumber(const std::string &option, const std::string &text, long long min,
                      long long max) {
    char *end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would make
    // a good number look bad.
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || errno == ERANGE || *end != '\0' || v < min || v > max ||
        std::isspace(static_cast<unsigned char>(text[0])))
        throw Bad{"bad value '" + text + "' for " + option + ": expected a whole number " +
                  std::to_string(min) + " to " + std::to_string(max)};
    return v;
}

// Takes six hex digits with an optional leading #, so "#3070E0" and "3070E0" both give 0x3070E0.
// The digits are checked before the conversion because strtoul would stop quietly at a bad
// character or accept a prefix: "0x3070" has six characters but fails on the x.
uint32_t colour(const std::string &option, const std::string &text) {
    std::string digits = text[0] == '#' ? text.substr(1) : text;
    bool ok = digits.size() == 6;
    for (char c : digits)
        ok = ok && std::isxdigit(static_cast<unsigned char>(c));
    if (!ok)
        throw Bad{"bad colour '" + text + "' for " + option + ": expected RRGGBB"};
    return uint32_t(std::strtoul(digits.c_str(), nullptr, 16));
}

// Splits at the first separator and holds both halves to the same limits. "4,-3" gives 4 and -3,
// while "4,4,4" fails because the second half, "4,4", is not a number. `a` is already assigned
// when the second half throws.
void pair(const std::string &option, const std::string &text, char sep, long long min,
          long long max, int &a, int &b) {
    const size_t at = text.find(sep);
    if (at == std::string::npos)
        throw Bad{"bad value '" + text + "' for " + option + ": expected two numbers joined by '" +
                  std::string(1, sep) + "'"};
    a = int(wholeNumber(option, text.substr(0, at), min, max));
    b = int(wholeNumber(option, text.substr(at + 1), min, max));
}

// COLORREF keeps red in its lowest byte, the reverse of the 0xRRGGBB used in TextPicture: 0x3070E0
// becomes 0xE07030. Colours handed to the library go through here; the background does not, as it
// is written straight into the canvas pixels.
COLORREF toColorRef(uint32_t rgb) {
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// "\n" in a command-line argument stands for a line break.
std::string withLineBreaks(const std::string &text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a backslash directly followed by n is replaced. Other backslashes, including one at
        // the very end, are copied as they are, and the length test keeps the look-ahead inside
        // the text.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Owns the font handle for one picture and deletes it on destruction, so there must be one object
// per handle. Creation can fail, which leaves get() null; callers test that before drawing.
class Font {
  public:
    explicit Font(const TextPicture &p) {
        LOGFONTW lf;
        // Zero asks for the default in the fields not set below, and it also supplies the
        // terminator of the face name.
        std::memset(&lf, 0, sizeof lf);
        // A negative height asks for the height of the characters themselves; a positive one would
        // be taken as the cell height, which includes internal leading, and give smaller letters.
        lf.lfHeight = -p.size;
        lf.lfWeight = p.bold ? FW_BOLD : FW_NORMAL;
        lf.lfQuality = NONANTIALIASED_QUALITY;
        K_A2W name;
        // If the name cannot be converted, the face name stays empty and the choice of font is
        // left to the other fields.
        if (name.Convert(p.font.c_str())) {
            const WCHAR *w = name.Value();
            // Stops one short of the array so that the last element stays zero; longer names are
            // cut.
            for (int i = 0; i < LF_FACESIZE - 1 && w[i]; ++i)
                lf.lfFaceName[i] = w[i];
        }
        font_ = CreateFontIndirectW(&lf);
    }
    ~Font() {
        if (font_)
            DeleteObject(font_);
    }
    HFONT get() const { return font_; }

  private:
    HFONT font_ = nullptr;
};

} // namespace

// `out` is written only after the library has succeeded, so a failure leaves the caller's image as
// it was. The font is declared before the canvas and the texture and is therefore destroyed after
// both.
bool renderTextPicture(const TextPicture &p, Image &out, std::string &error) {
    Font font(p);
    if (!font.get()) {
        error = "cannot make the font '" + p.font + "'";
        return false;
    }
    int width = p.width, height = p.height;
    // One side that is not positive is enough to have both replaced by the fitted size.
    if (width <= 0 || height <= 0) {
        // Fitted: the text's own extent, room for the depth, and for a turned
        // text the diagonal either way.
        Surface scratch(1, 1);
        K_A2W wide;
        if (!scratch.ok() || !wide.Convert(p.text.c_str())) {
            error = "cannot measure the text";
            return false;
        }
        // The font has to be selected for the measurement to use its metrics. The previous object
        // is put back before the scratch surface goes away and before the font is deleted.
        HGDIOBJ kept = SelectObject(scratch.dc(), font.get());
        RECT r = {0, 0, 4000, 0};
        // DT_CALCRECT measures without drawing and changes `r`; with left and top at 0, right and
        // bottom are the extent. DT_NOPREFIX keeps an ampersand as a character. Word wrap is not
        // passed even when p.align asks for it, so a fitted picture is sized for unbroken lines.
        DrawTextW(scratch.dc(), wide.Value(), -1, &r, DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
        SelectObject(scratch.dc(), kept);
        // Depth may be negative, hence the absolute values. With the default 4,4 the pad is 24 + 4
        // + 4 = 32, added once to the width and once to the height.
        const int pad = 24 + std::abs(p.depthX) + std::abs(p.depthY);
        int64_t w = int64_t(r.right) + pad, h = int64_t(r.bottom) + pad;
        // Angles are tenths of a degree, so multiples of 3600 are full turns and need no extra
        // room. For other angles both sides become the diagonal, the longest reach of the box in
        // any direction: a padded 400 by 300 becomes 500 by 500. The 64-bit sides keep the squares
        // from overflowing.
        if (p.angle % 3600 != 0) {
            const int64_t d = int64_t(std::ceil(std::sqrt(double(w * w + h * h))));
            w = h = d;
        }
        // A text too large for the limit is not refused; each side is cut to kMaxSide on its own,
        // before narrowing to int.
        width = int(std::min<int64_t>(w, kMaxSide));
        height = int(std::min<int64_t>(h, kMaxSide));
    }
    Surface canvas(width, height);
    if (!canvas.ok()) {
        error =
            "cannot make a " + std::to_string(width) + "x" + std::to_string(height) + " picture";
        return false;
    }
    std::fill(canvas.pixels(), canvas.pixels() + canvas.pixelCount(), p.background);
    // The texture has the same size as the canvas. Without one the surface is made 0 by 0 and its
    // state is not consulted.
    Surface texture(p.texture ? width : 0, p.texture ? height : 0);
    if (p.texture) {
        // The names "sunset" and "night" select built-in pictures and are turned into an empty
        // path, so a file with exactly that name has to be given as "./sunset". An empty
        // texturePath also ends up as the sunset.
        const BuiltinPicture builtin =
            p.texturePath == "night" ? BuiltinPicture::Night : BuiltinPicture::Sunset;
        const std::string path =
            p.texturePath == "sunset" || p.texturePath == "night" ? "" : p.texturePath;
        if (!texture.ok() || !paintPicture(texture, path, builtin, error))
            return false;
    }
    const RECT rect = {0, 0, width, height};
    // The look number and the alignment flags share one word. Looks 0 to 11 fit in the lowest four
    // bits, below the alignment fields that drawTextCommand clears with 0xF0 and 0xF00.
    const DWORD style = DWORD(p.look) | p.align;
    const int status = K_EfxDrawRotated3dTextA(canvas.dc(), p.text.c_str(), &rect, p.angle, style,
                                               p.depthX, p.depthY, toColorRef(p.face),
                                               toColorRef(p.highlight), toColorRef(p.shadow),
                                               font.get(), p.texture ? texture.dc() : nullptr);
    if (status != EFX_OK) {
        error = "the library returned " + std::to_string(status);
        return false;
    }
    out.width = width;
    out.height = height;
    canvas.copyPixels(out.pixels);
    return true;
}

// Options may stand before or after the text, and a repeated option overrides the earlier one. A
// bad command line gives kExitUsage; a failure to draw or write gives kExitFailure.
int drawTextCommand(const std::vector<std::string> &args, std::FILE *out, std::FILE *err) {
    TextPicture p;
    p.align = EFX_TEXT_ALIGN_CENTER | EFX_TEXT_ALIGN_VCENTER;
    std::string output;
    bool haveText = false;
    try {
        for (size_t i = 0; i < args.size(); ++i) {
            std::string o = args[i];
            std::string inlineValue;
            bool hasInline = false;
            const size_t eq = o.find('=');
            // Splits "--size=48" at the first equals sign, so the value may contain more of them.
            // Only arguments starting with two hyphens are split, which leaves a text such as
            // "a=b" whole.
            if (o.compare(0, 2, "--") == 0 && eq != std::string::npos) {
                inlineValue = o.substr(eq + 1);
                o.erase(eq);
                hasInline = true;
            }
            // Without an inline value this takes the next argument and moves `i` past it, so it
            // must be called once per option. The next argument is taken even if it starts with a
            // hyphen, as "--angle -30" needs.
            auto value = [&]() -> std::string {
                if (hasInline)
                    return inlineValue;
                if (i + 1 >= args.size())
                    throw Bad{"option " + o + " needs a value"};
                return args[++i];
            };
            auto flag = [&] {
                if (hasInline)
                    throw Bad{"option " + o + " takes no value"};
            };
            if (o == "-o" || o == "--output")
                output = value();
            else if (o == "--look")
                p.look = int(wholeNumber(o, value(), 0, EFX_TEXT_LOOK_COUNT - 1));
            else if (o == "--depth")
                pair(o, value(), ',', -1000, 1000, p.depthX, p.depthY);
            else if (o == "--font")
                p.font = value();
            else if (o == "--size")
                p.size = int(wholeNumber(o, value(), 4, 1000));
            else if (o == "--regular") {
                flag();
                p.bold = false;
            } else if (o == "--angle") {
                const std::string v = value();
                char *end = nullptr;
                const double degrees = std::strtod(v.c_str(), &end);
                // The range test is written as a negation so that "nan", which strtod accepts and
                // which compares false with everything, is refused too.
                if (v.empty() || *end != '\0' || !(degrees >= -3600 && degrees <= 3600))
                    throw Bad{"bad angle '" + v + "': expected degrees, -3600 to 3600"};
                // Rounds to the nearest tenth: 12.34 degrees becomes 123.
                p.angle = int(std::lround(degrees * 10));
            } else if (o == "--align") {
                const std::string v = value();
                // Clears the horizontal field first, because the picture starts out centred and
                // the new bits would otherwise be mixed with the old. Left is the cleared field
                // itself and sets no bit; top works the same way in the vertical field below.
                p.align &= ~0xF0u;
                if (v == "center" || v == "centre")
                    p.align |= EFX_TEXT_ALIGN_CENTER;
                else if (v == "right")
                    p.align |= EFX_TEXT_ALIGN_RIGHT;
                else if (v != "left")
                    throw Bad{"bad alignment '" + v + "': expected left, center or right"};
            } else if (o == "--valign") {
                const std::string v = value();
                p.align &= ~0xF00u;
                if (v == "center" || v == "centre")
                    p.align |= EFX_TEXT_ALIGN_VCENTER;
                else if (v == "bottom")
                    p.align |= EFX_TEXT_ALIGN_BOTTOM;
                else if (v != "top")
                    throw Bad{"bad alignment '" + v + "': expected top, center or bottom"};
            } else if (o == "--wrap") {
                flag();
                p.align |= EFX_TEXT_WORD_WRAP;
            } else if (o == "--face")
                p.face = colour(o, value());
            else if (o == "--highlight")
                p.highlight = colour(o, value());
            else if (o == "--shadow")
                p.shadow = colour(o, value());
            else if (o == "--background")
                p.background = colour(o, value());
            else if (o == "--texture") {
                p.texture = true;
                p.texturePath = value();
            } else if (o == "--canvas") {
                std::string v = value();
                // Lower-casing lets "640X480" be split at the same separator as "640x480".
                for (char &c : v)
                    c = char(std::tolower(static_cast<unsigned char>(c)));
                pair(o, v, 'x', 1, kMaxSide, p.width, p.height);
                // Two sides that are each within kMaxSide can still make too many pixels, so the
                // product is tested as well, in 64 bits.
                if (int64_t(p.width) * p.height > kMaxPixels)
                    throw Bad{"bad canvas '" + v + "': at most " + std::to_string(kMaxPixels) +
                              " pixels"};
            } else if (o.size() > 1 && o[0] == '-')
                throw Bad{"unknown option '" + o + "' (see efx --help)"};
            else if (!haveText) {
                // A lone hyphen arrives here as text, since the option test wants more than one
                // character. An empty argument counts as a text too, which is why haveText is kept
                // instead of testing p.text.
                p.text = withLineBreaks(o);
                haveText = true;
            } else
                throw Bad{"draw text takes one text, not also '" + o + "'"};
        }
        if (!haveText)
            throw Bad{"draw text needs a text"};
        if (output.empty())
            throw Bad{"draw text needs -o OUT.png"};
    } catch (const Bad &bad) {
        std::fprintf(err, "efx: %s\n", bad.message.c_str());
        return kExitUsage;
    }
    Image image;
    std::string error;
    if (!renderTextPicture(p, image, error) ||
        !writePng(output, image.width, image.height, image.pixels.data(), error)) {
        std::fprintf(err, "efx: %s\n", error.c_str());
        return kExitFailure;
    }
    std::fprintf(out, "efx: wrote %s (%dx%d)\n", output.c_str(), image.width, image.height);
    return kExitOk;
}

// Draws 18 pictures: the twelve looks unturned, the extruded look at four angles, and two textured
// ones. A picture that fails is reported, counted and left out of the HTML while the rest go on.
// The directory must already exist.
std::string textGallerySection(const std::string &directory, std::FILE *err, int &failures) {
    // Indexed by look number, so the order must follow the library's numbering.
    static const char *const kLookNames[EFX_TEXT_LOOK_COUNT] = {
        "plain",    "low shadow",       "raised",       "high shadow", "sunken",        "drop",
        "extruded", "extruded outline", "low shadow 2", "raised 2",    "high shadow 2", "sunken 2"};
    struct Shot {
        int look, angle;
        bool texture;
    };
    std::vector<Shot> shots;
    for (int look = 0; look < EFX_TEXT_LOOK_COUNT; ++look)
        shots.push_back({look, 0, false});
    for (int angle : {300, 900, 1800, 2700})
        shots.push_back({EFX_TEXT_LOOK_EXTRUDED, angle, false});
    shots.push_back({EFX_TEXT_LOOK_RAISED, 0, true});
    shots.push_back({EFX_TEXT_LOOK_EXTRUDED, 300, true});
    std::string html = "<h2>Three-dimensional text</h2>\n<div class=\"grid\">\n";
    for (const Shot &shot : shots) {
        TextPicture p;
        p.text = "Efx";
        p.size = 44;
        p.look = shot.look;
        p.angle = shot.angle;
        p.align = EFX_TEXT_ALIGN_CENTER | EFX_TEXT_ALIGN_VCENTER;
        p.texture = shot.texture;
        p.texturePath = "sunset";
        // The figure markup below repeats 180 and 120 as literals; change them together or the
        // browser will scale the picture.
        p.width = 180;
        p.height = 120;
        if (shot.look == EFX_TEXT_LOOK_EXTRUDED || shot.look == EFX_TEXT_LOOK_EXTRUDED_OUTLINE ||
            shot.look == EFX_TEXT_LOOK_DROP) {
            p.depthX = 6;
            p.depthY = 5;
        }
        // The angle stays in tenths and the suffix marks texture, so look 6 turned by 30 degrees
        // gives "text-6-300.png" and "text-6-300-textured.png" instead of one overwriting the
        // other.
        const std::string file = "text-" + std::to_string(shot.look) + "-" +
                                 std::to_string(shot.angle) + (shot.texture ? "-textured" : "") +
                                 ".png";
        Image image;
        std::string error;
        if (!renderTextPicture(p, image, error) ||
            !writePng(directory + "/" + file, image.width, image.height, image.pixels.data(),
                      error)) {
            std::fprintf(err, "efx: gallery: text %s: %s\n", file.c_str(), error.c_str());
            ++failures;
            continue;
        }
        std::string caption = "look " + std::to_string(shot.look) + " " + kLookNames[shot.look];
        if (shot.angle)
            caption += ", turned " + std::to_string(shot.angle / 10) + "&deg;";
        if (shot.texture)
            caption += ", textured";
        // The source is the bare file name, so the page must lie in the same directory as the
        // pictures. The caption is not escaped: it is built from fixed words and numbers and holds
        // a ready-made degree entity.
        html += "<figure><img src=\"" + file + "\" width=\"180\" height=\"120\" alt=\"" + caption +
                "\"><figcaption>" + caption + "</figcaption></figure>\n";
    }
    return html + "</div>\n";
}

int drawText(int argc, char **argv) {
    std::vector<std::string> args;
    // Skips argv[0], the word "text". With nothing after it the list is empty and the command
    // reports that a text is needed.
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return drawTextCommand(args, stdout, stderr);
}

} // namespace efxcli
