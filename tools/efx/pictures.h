// The two pictures a transition runs between: read from PNG files, or the
// built-in ones, drawn through GDI at any size (no picture files needed).
#pragma once

#include "surface.h"

#include <cstdint>
#include <string>

namespace efxcli {

enum class BuiltinPicture {
    Sunset, // the default "from" picture: sunset sky, sun, sea and hills
    Night,  // the default "to" picture: night sky, moon, stars and a city skyline
};

// Draws a built-in picture over the whole surface.
void paintBuiltinPicture(Surface &target, BuiltinPicture which);

// Fills `target` with the PNG file `path`, scaled to the surface's size when
// the sizes differ, or with the built-in picture when `path` is empty. On
// failure returns false with a one-line reason in `error`.
bool paintPicture(Surface &target, const std::string &path, BuiltinPicture fallback,
                  std::string &error);

// How a picture of another size is brought to the surface's: stretched to
// it, scaled whole inside it (the rest `background`), scaled to cover it
// (the overflow cut off evenly), or centred at its own size on `background`.
enum class Fit { Stretch, Contain, Cover, Pad };
bool fitFromName(const std::string &name, Fit &fit);
const char *fitName(Fit fit);

struct Placement {
    Fit fit = Fit::Contain;
    uint32_t background = 0xFFFFFF; // 0x00RRGGBB: under transparency and around
};

// As paintPicture, the picture laid over placement.background and brought
// to the surface's size by placement.fit. `pictureWidth` and
// `pictureHeight` receive the picture's own size (the surface's for the
// built-in picture).
bool paintPlaced(Surface &target, const std::string &path, BuiltinPicture fallback,
                 const Placement &placement, int &pictureWidth, int &pictureHeight,
                 std::string &error);

} // namespace efxcli
