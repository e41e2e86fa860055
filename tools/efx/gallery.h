// The demo gallery: one animation per built family, and a page showing them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace efxcli {

struct GalleryOptions {
    std::string directory;
    // Small enough that the whole gallery renders in well under a minute.
    int width = 240, height = 150;
    uint32_t grain = 6;
    uint32_t delayMs = 40;
    int holdMs = 800;
};

// The codes the gallery shows, in code order: for every built range of the
// code map its chosen representatives (the first code when none is chosen).
std::vector<int32_t> galleryCodes();

// Renders the gallery into options.directory (made if missing): CODE.webp
// for each code and index.html. Returns an exit status; failures are
// reported on `err`, progress on `err` when it is a terminal.
int runGallery(const GalleryOptions &options, std::FILE *out, std::FILE *err);

} // namespace efxcli
