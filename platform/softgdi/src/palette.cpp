#include "gdiobjects.h"

#include <cstring>

namespace sg {

// GetObjectW of a palette reports its entry count as a WORD.
int Palette::describe(int size, void *out) const {
    if (!out)
        return int(sizeof(WORD));
    if (size < int(sizeof(WORD)))
        return 0;
    WORD n = WORD(entries.size());
    std::memcpy(out, &n, sizeof n);
    return int(sizeof n);
}

} // namespace sg
