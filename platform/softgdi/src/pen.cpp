#include "gdiobjects.h"

#include <cstring>

namespace sg {

int Pen::describe(int size, void *out) const {
    if (!out)
        return int(sizeof(LOGPEN));
    if (size < int(sizeof(LOGPEN)))
        return 0;
    LOGPEN lp{style, POINT{width, 0}, color};
    std::memcpy(out, &lp, sizeof lp);
    return int(sizeof lp);
}

} // namespace sg
