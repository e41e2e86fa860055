// efx draw KIND ...: the still exports (fills, frames, and later shapes and
// text) painted into a PNG picture.
//
// Common options of every kind: --size WxH, --background RRGGBB, -o OUT.png.
// Each kind is one row of the table in draw.cpp, naming the function that
// reads the kind's own arguments and paints the picture; a new kind goes in
// its own file draw_KIND.cpp (picked up by the build) with its row added.
#pragma once

#include "surface.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace efxcli {

// A bad argument of a draw command: reported as one line, exit status 2.
struct DrawUsageError {
    std::string message;
};

// The arguments of one kind, after the common options are taken out:
// positional values and "--name value" / "--name=value" options. A kind
// takes what it reads; an option it leaves is reported as unknown.
class DrawArgs {
  public:
    explicit DrawArgs(const std::vector<std::string> &args);

    size_t positionalCount() const { return positional_.size(); }
    const std::string &positional(size_t i) const { return positional_.at(i); }
    // The value of option `name` ("--steps"), removed from the list.
    std::optional<std::string> take(const std::string &name);
    bool flag(const std::string &name); // an option without a value
    // Throws DrawUsageError for an option no kind took.
    void finish() const;

    // Parsers: a whole number (decimal, or hexadecimal after 0x) in [min,
    // max]; RRGGBB (optionally after '#'); WxH, each 1 to 16383; A,B,C.
    static int64_t integer(const std::string &what, const std::string &text, int64_t min,
                           int64_t max);
    static COLORREF colour(const std::string &what, const std::string &text);
    static void size(const std::string &what, const std::string &text, int &width, int &height);
    static std::vector<int64_t> list(const std::string &what, const std::string &text, size_t count,
                                     int64_t min, int64_t max);

  private:
    std::vector<std::string> positional_;
    std::vector<std::pair<std::string, std::optional<std::string>>> options_;
};

// A picture to paint: the surface, already filled with the background.
struct DrawTarget {
    Surface &surface;
    COLORREF background;
};

// The library's status from a kind's painting, and what it called.
struct DrawResult {
    int32_t status = 1;
    std::string call;  // e.g. "K_EfxGradientFillRect", for messages
    std::string error; // set when something other than the library failed (a file)
};

// A code or style of a kind with its name, for lists and captions.
struct DrawCode {
    int64_t code;
    const char *name;
};

// One still of the gallery: the draw arguments after the kind, and its
// caption.
struct DrawStill {
    std::vector<std::string> args; // e.g. {"1008"}
    std::string code;              // shown in the caption, e.g. "1008" or "0x111"
    std::string name;
};

struct DrawKind {
    const char *name;
    const char *usage;   // the kind's arguments, for the help text
    const char *summary; // one line
    DrawResult (*draw)(DrawTarget &target, DrawArgs &args);
    std::vector<DrawCode> (*codes)();   // for `efx draw list`; may be null
    std::vector<DrawStill> (*stills)(); // for the gallery; may be null
};

// The kinds, in the order the help text and the gallery show them.
const std::vector<DrawKind> &drawKinds();

// The kinds of this module (draw_fills.cpp).
DrawResult drawGradient(DrawTarget &target, DrawArgs &args);
DrawResult drawPattern(DrawTarget &target, DrawArgs &args);
DrawResult drawTile(DrawTarget &target, DrawArgs &args);
DrawResult drawFrameKind(DrawTarget &target, DrawArgs &args);
std::vector<DrawCode> gradientCodes();
std::vector<DrawCode> patternStyles();
std::vector<DrawCode> frameFlags();
std::vector<DrawStill> gradientStills();
std::vector<DrawStill> patternStills();
std::vector<DrawStill> tileStills();
std::vector<DrawStill> frameStills();

// `efx draw ...` (args after "draw"): returns the exit status.
int runDraw(const std::vector<std::string> &args, std::FILE *out, std::FILE *err);

// Paints the kind `kind` with `args` at width x height into a PNG file. On
// failure false with a one-line reason in `error`.
bool drawToPng(const std::string &kind, const std::vector<std::string> &args, int width, int height,
               const std::string &path, std::string &error);

// The gallery's stills: every still of every kind drawn into `directory` as
// KIND-N.png, and the HTML section showing them. Failures are reported on
// `err` and counted in `failures`.
struct DrawnStill {
    std::string kind, file, code, name;
};
std::vector<DrawnStill> drawGalleryStills(const std::string &directory, int width, int height,
                                          std::FILE *err, int &failures);
std::string stillsSection(const std::vector<DrawnStill> &stills, int width, int height);

} // namespace efxcli
