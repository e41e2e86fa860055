// The conformance suite's comparer: reads the dump of softgdi and the dump of
// the reference GDI (the same scripts under Wine), prints per group the cases
// painted identically and the share of pixels that differ, writes the worst
// cases of each differing group as side-by-side PNGs (softgdi | reference |
// differing pixels in red), and checks every group against the recorded
// levels.
//
// Usage: conformance_compare SOFTGDI_DUMP REFERENCE_DUMP LEVELS_FILE [PNG_DIR]
//        conformance_compare --record SOFTGDI_DUMP REFERENCE_DUMP
//
// Levels file: lines "GROUP MIN_IDENTICAL MAX_DIFFERING_PERCENT [# reason]";
// a group fails when fewer of its cases are identical or more of its pixels
// differ than recorded. A group missing from the file fails; '#' starts a
// comment.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One painted picture. Once readDump has filled it, pixels holds exactly width * height values,
// row after row, so pixel (x, y) sits at y * width + x.
struct Case {
    std::string group, name;
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// Text headers and binary pixel blocks alternate in one stream: fgets stops right after the
// header's newline, which leaves the position on the first pixel byte. A bad header or a short
// block returns false, and cases read before it stay in out. An empty file is accepted and gives
// no cases.
bool readDump(const char *path, std::vector<Case> &out) {
    FILE *f = std::fopen(path, "rb");
    if (!f) {
        std::fprintf(stderr, "conformance: cannot read %s\n", path);
        return false;
    }
    char line[512];
    bool ok = true;
    while (std::fgets(line, sizeof(line), f)) {
        Case c;
        char group[200], name[200];
        // The field width of 199 leaves room for the terminator in the 200-byte buffers. The size
        // limits keep a damaged header from asking for more than 4096 * 4096 * 4 bytes, and rule
        // out empty pictures, so later divisions by the pixel count are never by zero.
        if (std::sscanf(line, "case %199s %199s %d %d", group, name, &c.width, &c.height) != 4 ||
            c.width <= 0 || c.height <= 0 || c.width > 4096 || c.height > 4096) {
            std::fprintf(stderr, "conformance: %s: bad case line\n", path);
            ok = false;
            break;
        }
        c.group = group;
        c.name = name;
        c.pixels.resize(size_t(c.width) * size_t(c.height));
        std::vector<uint8_t> raw(c.pixels.size() * 4);
        if (std::fread(raw.data(), 1, raw.size(), f) != raw.size()) {
            std::fprintf(stderr, "conformance: %s: truncated case %s/%s\n", path, group, name);
            ok = false;
            break;
        }
        // Putting the value together byte by byte makes the result independent of the host's byte
        // order: 63 C8 0C 00 in the file becomes 0x000CC863.
        for (size_t i = 0; i < c.pixels.size(); ++i)
            c.pixels[i] = uint32_t(raw[4 * i]) | uint32_t(raw[4 * i + 1]) << 8 |
                          uint32_t(raw[4 * i + 2]) << 16 | uint32_t(raw[4 * i + 3]) << 24;
        out.push_back(std::move(c));
    }
    std::fclose(f);
    return ok;
}

// ---- PNG writing (8-bit RGB, zlib) -------------------------------------------
void put32(std::vector<uint8_t> &v, uint32_t x) {
    // PNG stores its integers with the most significant byte first, unlike the dump.
    v.push_back(uint8_t(x >> 24));
    v.push_back(uint8_t(x >> 16));
    v.push_back(uint8_t(x >> 8));
    v.push_back(uint8_t(x));
}

// The length field counts the data alone, while the checksum covers the four type letters and the
// data. For the empty IEND chunk the length is therefore 0 and the checksum that of the letters.
void chunk(std::vector<uint8_t> &png, const char *type, const std::vector<uint8_t> &data) {
    put32(png, uint32_t(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    put32(png, uint32_t(crc32(0, body.data(), uInt(body.size()))));
}

// Expects w * h values of 0x00RRGGBB; the top byte is dropped. Returns false when zlib or the file
// stream reports an error.
bool writePng(const std::string &path, int w, int h, const std::vector<uint32_t> &rgb) {
    std::vector<uint8_t> rows;
    rows.reserve(size_t(h) * (size_t(w) * 3 + 1));
    for (int y = 0; y < h; ++y) {
        // Each PNG row starts with a filter type; 0 means the bytes that follow are stored
        // unfiltered. This is the extra byte per row in the reserve above.
        rows.push_back(0);
        for (int x = 0; x < w; ++x) {
            const uint32_t v = rgb[size_t(y) * size_t(w) + size_t(x)];
            rows.push_back(uint8_t(v >> 16));
            rows.push_back(uint8_t(v >> 8));
            rows.push_back(uint8_t(v));
        }
    }
    // compress needs a buffer of the worst-case size and then overwrites packedSize with the
    // length it used, so the vector is cut down before it becomes the IDAT data.
    uLongf packedSize = compressBound(uLong(rows.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress(packed.data(), &packedSize, rows.data(), uLong(rows.size())) != Z_OK)
        return false;
    packed.resize(packedSize);
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    put32(ihdr, uint32_t(w));
    put32(ihdr, uint32_t(h));
    // Bit depth 8, colour type 2 (RGB), then the standard compression, filter and no interlacing.
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", {});
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(png.data()), std::streamsize(png.size()));
    return bool(out);
}

// Values of indexed dumps are small indices: spread them so they show.
uint32_t shown(uint32_t v, bool indexed) {
    if (!indexed)
        return v;
    // The factors are odd, so modulo 256 no two of the 256 possible indices share a shade. Index 1
    // becomes 0x255B35; index 0 stays black.
    const uint32_t g = (v * 37) & 0xFF;
    return g << 16 | ((v * 91) & 0xFF) << 8 | ((v * 53) & 0xFF);
}

// Both cases must have the same size, which main has checked. For a 40 pixel wide case a panel is
// 160 wide, the second starts at 162, the third at 324, and the picture is 484 wide.
void writeSideBySide(const std::string &dir, const Case &a, const Case &b) {
    constexpr int kScale = 4, kGap = 2;
    const int w = a.width * kScale, h = a.height * kScale;
    const int total = 3 * w + 2 * kGap;
    std::vector<uint32_t> img(size_t(total) * size_t(h), 0x808080u);
    // The dump does not say which kind of surface it holds, so a case counts as indexed when no
    // value of the first picture exceeds 0xFF. Both panels use the same answer, so equal values
    // look equal.
    bool indexed = true;
    for (uint32_t v : a.pixels)
        if (v > 0xFF)
            indexed = false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Integer division repeats each source pixel over a 4 x 4 block: output columns 4 to 7
            // read source column 1.
            const size_t i = size_t(y / kScale) * size_t(a.width) + size_t(x / kScale);
            const uint32_t pa = a.pixels[i], pb = b.pixels[i];
            uint32_t *row = &img[size_t(y) * size_t(total)];
            row[x] = shown(pa, indexed);
            row[w + kGap + x] = shown(pb, indexed);
            row[2 * (w + kGap) + x] = pa == pb ? 0xFFFFFFu : 0xFF0000u;
        }
    writePng(dir + "/" + a.group + "-" + a.name + ".png", total, h, img);
}

// Totals over the cases of one group. worst receives only cases with a difference, and its index
// is valid in both dumps because they are paired by position.
struct GroupResult {
    int cases = 0, identical = 0;
    uint64_t pixels = 0, differing = 0;
    std::vector<std::pair<double, size_t>> worst; // share, case index
};

struct Level {
    int identical = 0;
    double percent = 0;
};

// Lines that are empty or hold just a comment are skipped, a group without both numbers is an
// error, and a repeated group takes its last line.
bool readLevels(const char *path, std::map<std::string, Level> &levels) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "conformance: cannot read %s\n", path);
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        // Without a '#', find returns npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        std::string group;
        Level l;
        if (!(fields >> group))
            continue;
        if (!(fields >> l.identical >> l.percent)) {
            std::fprintf(stderr, "conformance: %s: bad line for %s\n", path, group.c_str());
            return false;
        }
        levels[group] = l;
    }
    return true;
}

} // namespace

// Exit code 0 means all levels were met, 1 that a group fell below its level or is missing on
// either side, and 2 that the arguments or input files could not be used.
int main(int argc, char **argv) {
    const bool record = argc == 4 && std::strcmp(argv[1], "--record") == 0;
    if (!record && argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: conformance_compare SOFTGDI_DUMP REFERENCE_DUMP LEVELS "
                             "[PNG_DIR]\n       conformance_compare --record SOFTGDI_DUMP "
                             "REFERENCE_DUMP\n");
        return 2;
    }
    const char *mine = argv[record ? 2 : 1], *theirs = argv[record ? 3 : 2];
    std::vector<Case> a, b;
    if (!readDump(mine, a) || !readDump(theirs, b))
        return 2;
    if (a.size() != b.size()) {
        std::fprintf(stderr, "conformance: the dumps hold %zu and %zu cases\n", a.size(), b.size());
        return 2;
    }
    std::map<std::string, GroupResult> groups;
    std::vector<std::string> order;
    for (size_t i = 0; i < a.size(); ++i) {
        const Case &x = a[i], &y = b[i];
        if (x.group != y.group || x.name != y.name || x.width != y.width || x.height != y.height) {
            std::fprintf(stderr, "conformance: case %zu differs in name or size (%s/%s, %s/%s)\n",
                         i, x.group.c_str(), x.name.c_str(), y.group.c_str(), y.name.c_str());
            return 2;
        }
        // The map iterates by name, so order remembers the first appearance for printing. The test
        // has to precede groups[x.group], which inserts the group.
        if (!groups.count(x.group))
            order.push_back(x.group);
        GroupResult &g = groups[x.group];
        uint64_t diff = 0;
        for (size_t k = 0; k < x.pixels.size(); ++k)
            diff += x.pixels[k] != y.pixels[k];
        g.cases++;
        g.identical += diff == 0;
        g.pixels += x.pixels.size();
        g.differing += diff;
        if (diff)
            g.worst.push_back({double(diff) / double(x.pixels.size()), i});
    }

    std::map<std::string, Level> levels;
    if (!record && !readLevels(argv[3], levels))
        return 2;
    const std::string pngDir = argc == 5 ? argv[4] : "";
    int failed = 0;
    std::printf("%-28s %9s %10s  %s\n", "group", "identical", "differing", "worst case");
    for (const std::string &name : order) {
        GroupResult &g = groups[name];
        // Sorting through reverse iterators puts the largest share first; the table and the PNGs
        // below both rely on that.
        std::sort(g.worst.rbegin(), g.worst.rend());
        const double percent = 100.0 * double(g.differing) / double(g.pixels);
        std::string worst = g.worst.empty() ? "-" : a[g.worst[0].second].name;
        if (record) {
            std::printf("%s %d %.3f\n", name.c_str(), g.identical, percent);
            continue;
        }
        // The allowance of 0.0005 is half of the last digit printed by --record: a share of
        // 1.23449 is recorded as 1.234 and must still pass when the same dumps are compared again.
        std::string verdict;
        auto level = levels.find(name);
        if (level == levels.end()) {
            verdict = "  FAIL: no recorded level";
            ++failed;
        } else if (g.identical < level->second.identical ||
                   percent > level->second.percent + 0.0005) {
            char text[160];
            std::snprintf(text, sizeof(text), "  FAIL: below the recorded %d / %.3f %%",
                          level->second.identical, level->second.percent);
            verdict = text;
            ++failed;
        }
        std::printf("%-28s %4d/%-4d %9.3f%%  %s%s\n", name.c_str(), g.identical, g.cases, percent,
                    worst.c_str(), verdict.c_str());
        if (!pngDir.empty())
            for (size_t k = 0; k < g.worst.size() && k < 3; ++k)
                writeSideBySide(pngDir, a[g.worst[k].second], b[g.worst[k].second]);
    }
    // The opposite check: a recorded group that no longer occurs in the dumps also fails. In
    // record mode levels is empty and nothing happens here.
    for (const auto &l : levels)
        if (!groups.count(l.first)) {
            std::printf("%-28s FAIL: recorded but not painted\n", l.first.c_str());
            ++failed;
        }
    if (failed)
        std::printf("conformance: %d group(s) below their recorded level\n", failed);
    return failed ? 1 : 0;
}
