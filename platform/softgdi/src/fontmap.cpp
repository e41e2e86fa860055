// LOGFONTW to installed face: fontconfig finds the nearest face for the face
// name, weight and italic flag, and realised faces are shared between fonts.
//
// A face name is honoured when fontconfig matches it or one of the faces the
// configuration binds to it as equivalents (Arial -> Liberation Sans);
// anything it can only answer with a general fallback falls back to DejaVu
// Sans (DejaVu Sans Mono for fonts that ask for fixed pitch), so that every
// caller can count on one known face.
#include "fontface.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <strings.h>
#include <unordered_map>

namespace sg {
namespace {

struct MappedFile {
    std::string file;
    int index = 0;
    bool bold = false;   // the face itself is bold (no synthesis needed)
    bool italic = false; // the face itself is italic or oblique
};

struct FaceEntry {
    FaceRequest request;
    std::weak_ptr<FontFace> face;
};

// Everything the mapping keeps, guarded by one lock. Never destroyed: stock
// fonts may be used until the very end of the process.
struct FontMap {
    std::mutex lock;
    enum { Untried, Ready, Failed, Finished } fontconfig = Untried;
    std::unordered_map<std::string, std::optional<MappedFile>> mapped;
    std::list<FaceEntry> faces;
    std::list<std::shared_ptr<FontFace>> recent;
};

FontMap &fontMap() {
    static FontMap *map = new FontMap;
    return *map;
}

// Starts fontconfig on first use; call with the lock held. Fontconfig is
// shut down at exit (its configuration otherwise shows as leaked), after
// which no further face is looked up.
bool fontconfigReady(FontMap &map) {
    if (map.fontconfig == FontMap::Untried) {
        map.fontconfig = FcInit() == FcTrue ? FontMap::Ready : FontMap::Failed;
        if (map.fontconfig == FontMap::Ready)
            std::atexit([] {
                FontMap &m = fontMap();
                std::lock_guard<std::mutex> guard(m.lock);
                m.fontconfig = FontMap::Finished;
                FcFini();
            });
    }
    return map.fontconfig == FontMap::Ready;
}

std::string utf8FaceName(const LOGFONTW &lf) {
    std::string out;
    for (int i = 0; i < LF_FACESIZE && lf.lfFaceName[i]; ++i) {
        char32_t c = lf.lfFaceName[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < LF_FACESIZE && lf.lfFaceName[i + 1] >= 0xDC00 &&
            lf.lfFaceName[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (lf.lfFaceName[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool sameName(const char *a, const char *b) {
    return a && b && strcasecmp(a, b) == 0;
}

bool isGenericFamily(const char *name) {
    static const char *const kGeneric[] = {"sans-serif", "serif",   "monospace", "sans",
                                           "mono",       "cursive", "fantasy",   "system-ui"};
    for (const char *g : kGeneric)
        if (sameName(name, g))
            return true;
    return false;
}

// Asks fontconfig for `family` with a weight and slant. With `strict`, a
// match is accepted only when it is the family itself or a face the
// configuration names as its equivalent.
std::optional<MappedFile> matchFamily(const std::string &family, int weight, bool italic,
                                      bool strict) {
    FcPattern *pattern = FcPatternCreate();
    if (!pattern)
        return std::nullopt;
    if (!family.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    std::optional<MappedFile> found;
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    if (match && result == FcResultMatch) {
        bool accepted = !strict || isGenericFamily(family.c_str());
        // The configuration binds equivalents (metric-compatible faces)
        // strongly to a name and its general fallbacks weakly: only a match
        // among the strong ones honours the name.
        for (int i = 0; !accepted; ++i) {
            FcValue listed;
            FcValueBinding binding;
            if (FcPatternGetWithBinding(pattern, FC_FAMILY, i, &listed, &binding) != FcResultMatch)
                break;
            if (listed.type != FcTypeString || binding != FcValueBindingStrong)
                continue;
            for (int j = 0; !accepted; ++j) {
                FcChar8 *matched = nullptr;
                if (FcPatternGetString(match, FC_FAMILY, j, &matched) != FcResultMatch)
                    break;
                accepted = sameName(reinterpret_cast<const char *>(listed.u.s),
                                    reinterpret_cast<const char *>(matched));
            }
        }
        FcChar8 *file = nullptr;
        if (accepted && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            MappedFile mapped;
            mapped.file = reinterpret_cast<const char *>(file);
            int index = 0, matchedWeight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
                mapped.index = index;
            FcPatternGetInteger(match, FC_WEIGHT, 0, &matchedWeight);
            FcPatternGetInteger(match, FC_SLANT, 0, &slant);
            mapped.bold = matchedWeight >= FC_WEIGHT_DEMIBOLD;
            mapped.italic = slant != FC_SLANT_ROMAN;
            found = std::move(mapped);
        }
    }
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return found;
}

// Call with the lock held.
std::optional<MappedFile> mapFace(FontMap &map, const std::string &name, int weight, bool italic,
                                  bool fixedPitch) {
    auto &cache = map.mapped;
    std::string key = name;
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    key += '\0';
    key += std::to_string(weight);
    key += italic ? "i" : "r";
    key += fixedPitch ? "f" : "v";
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    if (!fontconfigReady(map))
        return std::nullopt;
    std::optional<MappedFile> mapped;
    if (!name.empty())
        mapped = matchFamily(name, weight, italic, true);
    if (!mapped && fixedPitch)
        mapped = matchFamily("DejaVu Sans Mono", weight, italic, false);
    if (!mapped)
        mapped = matchFamily("DejaVu Sans", weight, italic, false);
    if (!mapped)
        mapped = matchFamily("", weight, italic, false);
    if (cache.size() > 4096)
        cache.clear();
    cache.emplace(std::move(key), mapped);
    return mapped;
}

// Realised faces, shared while any font holds them; the most recently
// realised few are kept alive so that a font made and deleted on every
// call does not render its glyphs again each time. Call with the lock held.
std::shared_ptr<FontFace> sharedFace(FontMap &map, const FaceRequest &request) {
    auto &registry = map.faces;
    auto &recent = map.recent;
    constexpr size_t kRecent = 16;

    for (auto it = registry.begin(); it != registry.end();) {
        if (it->face.expired()) {
            it = registry.erase(it);
            continue;
        }
        if (it->request == request) {
            std::shared_ptr<FontFace> face = it->face.lock();
            if (face)
                return face;
        }
        ++it;
    }
    std::shared_ptr<FontFace> face = FontFace::open(request);
    if (!face)
        return nullptr;
    registry.push_back(FaceEntry{request, face});
    recent.push_front(face);
    if (recent.size() > kRecent)
        recent.pop_back();
    return face;
}

} // namespace

bool logfontSizesValid(const LOGFONTW &lf) {
    // Compared in 64 bits: -INT_MIN does not exist in 32.
    int64_t height = lf.lfHeight, width = lf.lfWidth;
    return height >= -kMaxFontPixels && height <= kMaxFontPixels && width >= -kMaxFontPixels &&
           width <= kMaxFontPixels;
}

std::shared_ptr<FontFace> faceForFont(Font &font) {
    FontMap &map = fontMap();
    std::lock_guard<std::mutex> guard(map.lock);
    if (font.face)
        return font.face;
    const LOGFONTW &lf = font.logfont;
    if (!logfontSizesValid(lf))
        return nullptr;
    int weight = lf.lfWeight <= 0 ? FW_NORMAL : std::min<LONG>(lf.lfWeight, 1000);
    bool italic = lf.lfItalic != 0;
    // A font that asks for fixed pitch (FIXED_PITCH or FF_MODERN) falls back
    // to the fixed-pitch member of the family.
    const bool fixedPitch =
        (lf.lfPitchAndFamily & 0x03) == 1 || (lf.lfPitchAndFamily & 0xF0) == 0x30;
    const std::string name = utf8FaceName(lf);
    // In GDI's compatible graphics mode the escapement turns both the
    // baseline and the glyphs; lfOrientation is not used.
    const int angle = lf.lfEscapement % 3600;
    // A face fontconfig offers but FreeType cannot use (not scalable, a
    // broken file) gives way to the fallback.
    for (const std::string &tryName : {name, std::string()}) {
        std::optional<MappedFile> mapped = mapFace(map, tryName, weight, italic, fixedPitch);
        if (!mapped)
            continue;
        FaceRequest request;
        request.file = mapped->file;
        request.index = mapped->index;
        request.height = lf.lfHeight;
        request.width = lf.lfWidth < 0 ? -lf.lfWidth : lf.lfWidth;
        request.angle = angle < 0 ? angle + 3600 : angle;
        request.embolden = weight >= FW_SEMIBOLD && !mapped->bold;
        request.slant = italic && !mapped->italic;
        font.face = sharedFace(map, request);
        if (font.face || tryName.empty())
            break;
    }
    return font.face;
}

void releaseFontFace(std::shared_ptr<FontFace> face) {
    FontMap &map = fontMap();
    std::lock_guard<std::mutex> guard(map.lock);
    // New references to a face are only handed out under the map lock (from
    // a font's face or the registry), so with this font's reference and the
    // recent list's the only ones left, nobody draws with the face: its
    // glyphs go, the face itself stays for a quick reuse.
    if (face.use_count() == 2 &&
        std::find(map.recent.begin(), map.recent.end(), face) != map.recent.end())
        face->dropGlyphs();
}

} // namespace sg
