// The nearest-colour search of the kernel library: one search over any kind
// of colour entry (a record's RGBQUAD palette, a GDI palette's entries).
#pragma once

#include <efx/kernel.h>

#include <cstdint>

namespace efxk {

inline void entryChannels(const RGBQUAD &e, int &r, int &g, int &b) {
    r = e.rgbRed, g = e.rgbGreen, b = e.rgbBlue;
}
inline void entryChannels(const PALETTEENTRY &e, int &r, int &g, int &b) {
    r = e.peRed, g = e.peGreen, b = e.peBlue;
}

// The index of the entry nearest to (red, green, blue) by squared distance
// in RGB, the first of equals; 0 when `count` is 0. Distances are formed in
// 64 bits, so any channel values may be passed.
template <class EntryT>
int nearestEntry(const EntryT *entries, int count, int64_t red, int64_t green, int64_t blue) {
    int best = 0;
    int64_t bestDistance = INT64_MAX;
    for (int i = 0; i < count; ++i) {
        int r, g, b;
        entryChannels(entries[i], r, g, b);
        const int64_t dr = r - red, dg = g - green, db = b - blue;
        const int64_t distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

} // namespace efxk
