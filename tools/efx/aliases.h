// Names a user knows transitions by, from other video tools and from the
// standard wipe catalogues, each mapped to the effect code that paints the
// same motion.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace efxcli {

struct Alias {
    const char *name;   // as a user types it
    const char *source; // "xfade", "SMPTE", "SMIL" or "efx"
    int32_t code;
};

// Every alias, in the order efx list --aliases prints them.
const std::vector<Alias> &aliases();

// The alias `text` names, compared without regard to case, spaces, '-' or
// '_' ("wipeleft", "Wipe-Left", "iris open", "smpte:1", "smpte 1",
// "barWipe/leftToRight"); null for none.
const Alias *findAlias(const std::string &text);

} // namespace efxcli
