#include "aliases.h"

#include <cctype>

namespace efxcli {
namespace {

// Only where the motion is the same: the moving edge or pictures travel the
// same way. xfade's "wipeleft" moves the edge leftward (B comes in from the
// right), its "slide" transitions move both pictures (the library's push)
// and its "cover" ones move B over a still A (the library's slide). The
// SMPTE wipe codes and the SMIL type/subType pairs are the same catalogue.
const std::vector<Alias> kAliases = {
    {"wipeleft", "xfade", 2001},
    {"wiperight", "xfade", 2000},
    {"wipeup", "xfade", 2003},
    {"wipedown", "xfade", 2002},
    {"slideleft", "xfade", 5000},
    {"slideright", "xfade", 5001},
    {"slideup", "xfade", 5002},
    {"slidedown", "xfade", 5003},
    {"coverleft", "xfade", 6000},
    {"coverright", "xfade", 6001},
    {"coverup", "xfade", 6002},
    {"coverdown", "xfade", 6003},
    {"dissolve", "xfade", 12005},
    {"fade", "xfade", 24000},
    {"smpte:1", "SMPTE", 2000},
    {"smpte:2", "SMPTE", 2002},
    {"smpte:41", "SMPTE", 2004},
    {"smpte:42", "SMPTE", 2006},
    {"smpte:101", "SMPTE", 3001},
    {"smpte:201", "SMPTE", 4004},
    {"smpte:202", "SMPTE", 4002},
    {"smpte:203", "SMPTE", 4006},
    {"smpte:204", "SMPTE", 4000},
    {"barWipe/leftToRight", "SMIL", 2000},
    {"barWipe/topToBottom", "SMIL", 2002},
    {"diagonalWipe/topLeft", "SMIL", 2004},
    {"diagonalWipe/topRight", "SMIL", 2006},
    {"irisWipe/rectangle", "SMIL", 3001},
    {"clockWipe/clockwiseTwelve", "SMIL", 4004},
    {"clockWipe/clockwiseThree", "SMIL", 4002},
    {"clockWipe/clockwiseSix", "SMIL", 4006},
    {"clockWipe/clockwiseNine", "SMIL", 4000},
    {"pushWipe/fromLeft", "SMIL", 5001},
    {"pushWipe/fromRight", "SMIL", 5000},
    {"pushWipe/fromTop", "SMIL", 5003},
    {"pushWipe/fromBottom", "SMIL", 5002},
    {"slideWipe/fromLeft", "SMIL", 6001},
    {"slideWipe/fromRight", "SMIL", 6000},
    {"slideWipe/fromTop", "SMIL", 6003},
    {"slideWipe/fromBottom", "SMIL", 6002},
    {"fade/crossfade", "SMIL", 24000},
    {"iris open", "efx", 3001},
    {"iris close", "efx", 3000},
    {"cross-fade", "efx", 24000},
};

std::string normalised(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c == ' ' || c == '-' || c == '_')
            continue;
        out += char(std::tolower(static_cast<unsigned char>(c)));
    }
    // "smpte 1", "smpte1" and "smpte:1" are one name.
    if (out.size() > 5 && out.compare(0, 5, "smpte") == 0 && out[5] != ':')
        return "smpte:" + out.substr(5);
    return out;
}

} // namespace

const std::vector<Alias> &aliases() {
    return kAliases;
}

const Alias *findAlias(const std::string &text) {
    const std::string key = normalised(text);
    if (key.empty())
        return nullptr;
    for (const Alias &alias : kAliases) {
        if (normalised(alias.name) == key)
            return &alias;
    }
    return nullptr;
}

} // namespace efxcli
