// efx draw text: three-dimensional and rotated text as a still picture.
#pragma once

#include "image_io.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace efxcli {

struct TextPicture {
    std::string text = "efx";
    std::string font = "DejaVu Sans";
    int size = 48; // character height in pixels
    bool bold = true;
    int look = 3;
    int depthX = 4, depthY = 4;
    int angle = 0;      // tenths of a degree, counter-clockwise
    uint32_t align = 0; // EFX_TEXT_ALIGN_* and EFX_TEXT_WORD_WRAP bits
    uint32_t face = 0x3070E0, highlight = 0xA8C8FF, shadow = 0x202040; // 0xRRGGBB
    uint32_t background = 0xF4F1EA;
    bool texture = false;      // the face filled from a picture
    std::string texturePath;   // that picture; empty for the built-in sunset
    int width = 0, height = 0; // 0: fitted to the text
};

// Paints `p` with the library into `out`. False with a one-line reason in
// `error` when the library or a file fails.
bool renderTextPicture(const TextPicture &p, Image &out, std::string &error);

// efx draw text TEXT [OPTIONS] -o OUT.png: args[0] is the first argument
// after "text". Returns an exit status; messages go to `err`.
int drawTextCommand(const std::vector<std::string> &args, std::FILE *out, std::FILE *err);

// The same from a main-style argument list: argv[0] is "text".
int drawText(int argc, char **argv);

// The gallery's section of text: one PNG per look and per turn written into
// `directory`, and the HTML that shows them. Failures are counted in
// `failures` and reported on `err`.
std::string textGallerySection(const std::string &directory, std::FILE *err, int &failures);

// The help lines of `efx draw text`.
extern const char kDrawTextHelp[];

} // namespace efxcli
