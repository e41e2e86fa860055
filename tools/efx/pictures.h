// The two pictures a transition runs between: read from PNG files, or the
// built-in ones, drawn through GDI at any size (no picture files needed).
#pragma once

#include "surface.h"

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

} // namespace efxcli
