#include "gdiobjects.h"

#include <cstring>

namespace sg {

Font::~Font() = default;

// GetObjectW of a font returns the LOGFONTW it was made from.
int Font::describe(int size, void *out) const {
    if (!out)
        return int(sizeof(LOGFONTW));
    if (size <= 0)
        return 0;
    int n = size < int(sizeof(LOGFONTW)) ? size : int(sizeof(LOGFONTW));
    std::memcpy(out, &logfont, size_t(n));
    return n;
}

} // namespace sg
