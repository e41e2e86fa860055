/*
 * Renders a chosen set of effect codes as animations, adds still and text pictures, and writes an
 * index.html that shows them all. The codes come from the catalogue's ranges; each one that
 * renders becomes a Shown record, and the page is built from those records once the loop is done.
 * The text section is inserted into the finished page afterwards. A picture that fails is counted
 * and left out, so the page is still written, but the count turns the exit status into a failure.
 */
#include "gallery.h"

#include "catalogue.h"
#include "cli.h"
#include "draw.h"
#include "draw_text.h"
#include "names.h"
#include "progress.h"
#include "render.h"

#include <filesystem>
#include <map>

namespace efxcli {
namespace {

// The codes shown for a range, keyed by its first code. Generated ranges
// show n = 27, whose quadrant digits are 0, 1, 2, 3: four different motions.
const std::map<int32_t, std::vector<int32_t>> kRepresentatives = {
    {1000, {1000}},
    {1001, {1001}},
    {2000, {2000, 2004}},
    {2008, {2008, 2012, 2020}},
    {2022, {2022, 2027}},
    {2030, {2030, 2038, 2040}},
    {2043, {2043 + 27}},
    {2299, {2299 + 27}},
    {3000, {3000, 3001}},
    {3002, {3004}},
    {4000, {4000}},
    {4008, {4010, 4016, 4028}},
    {5000, {5000, 5004}},
    {5008, {5008 + 27}},
    {6000, {6000, 6004, 6008}},
    {6014, {6014 + 27}},
    {6270, {6270 + 27}},
    {7000, {7000, 7004}},
    {7008, {7008 + 27}},
    {8000, {8000}},
    {8004, {8004 + 27}},
    {9000, {9000, 9001}},
    {10000, {10000}},
    {11000, {11000, 11006}},
    {12000, {12000, 12005}},
    {13000, {13000}},
    {14000, {14000, 14004}},
    {15000, {15000, 15012}},
    {16000, {16003, 16032}},
    {17000, {17000}},
    {18000, {18000, 18002}},
    {19000, {19000, 19007, 19093}},
    {20000, {20000}},
    {21000, {21000}},
    {22000, {22000}},
    {24000, {24000}},
};

// Works for element text and for attributes in double quotes; a single quote passes unchanged, so
// attributes must not be delimited with one. Each input character is looked at once, so the
// ampersands of inserted entities are not escaped again: "a<b&c" becomes "a&lt;b&amp;c".
std::string htmlEscape(const std::string &text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// One tile of the page, recorded only after its animation rendered. `file` is relative to the
// gallery directory, because the index lies there as well.
struct Shown {
    int32_t code;
    std::string family;
    std::string file;
    int frames;
};

// The command that renders a tile's animation again.
std::string reproducingCommand(const GalleryOptions &options, const Shown &s) {
    // The settings must mirror what runGallery puts into RenderOptions, and "--loop 1" the play
    // count it gives the sink; otherwise the printed command makes a different animation from the
    // one above it. The output name has no directory, so the command writes where it is run.
    return "efx render " + std::to_string(s.code) + " --size " + std::to_string(options.width) +
           "x" + std::to_string(options.height) + " --grain " + std::to_string(options.grain) +
           " --delay " + std::to_string(options.delayMs) + " --hold " +
           std::to_string(options.holdMs) + " --loop 1 -o " + s.file;
}

// Returns the complete document. Names, families and commands are escaped here, while `stills` is
// inserted as finished HTML.
std::string indexPage(const GalleryOptions &options, const std::vector<Shown> &shown,
                      const std::string &stills) {
    // The minimum column width is the animation's width plus 24, the 12 pixels of figure padding
    // on either side: animations 160 pixels wide get columns of at least 184.
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>efx transitions</title>\n<style>\n"
        "body{font-family:system-ui,sans-serif;background:#15161c;color:#e6e6ea;margin:2rem}\n"
        "h1{font-weight:600}p{color:#a9abb8;max-width:50rem}\n"
        ".grid{display:grid;grid-template-columns:repeat(auto-fill,minmax(" +
        std::to_string(options.width + 24) +
        "px,1fr));gap:1.2rem}\n"
        "figure{margin:0;background:#20222b;border-radius:8px;padding:12px}\n"
        "img{display:block;image-rendering:pixelated;border-radius:4px}\n"
        "figcaption{margin-top:.5rem;font-size:.9rem;line-height:1.3}\n"
        ".code{font-family:ui-monospace,monospace;color:#ffcf70}\n"
        ".family{color:#8d90a3;font-size:.8rem}\n"
        ".command{display:block;margin-top:.4rem;font-family:ui-monospace,monospace;"
        "font-size:.72rem;color:#b9c3ff;user-select:all;overflow-wrap:anywhere}\n"
        "button{font:inherit;padding:.4rem 1rem;border-radius:6px;border:0;background:#ffcf70;"
        "color:#15161c;cursor:pointer;margin-bottom:1rem}\n"
        "</style>\n</head>\n<body>\n<h1>efx transitions</h1>\n"
        "<p>Each animation is the library painting the sunset into the night sky with one "
        "effect code, " +
        std::to_string(options.width) + "&times;" + std::to_string(options.height) +
        " pixels, grain " + std::to_string(options.grain) + ", " + std::to_string(options.delayMs) +
        " ms between steps, frame by frame as the library paced it. They play once, all "
        "together; the command under each one makes it again.</p>\n"
        "<button id=\"replay\" type=\"button\">Replay all</button>\n<div class=\"grid\">\n";
    for (const Shown &s : shown) {
        const std::string name = effectName(s.code);
        page += "<figure><img src=\"" + htmlEscape(s.file) + "\" width=\"" +
                std::to_string(options.width) + "\" height=\"" + std::to_string(options.height) +
                "\" alt=\"" + htmlEscape(name) + "\"><figcaption><span class=\"code\">" +
                std::to_string(s.code) + "</span> " + htmlEscape(name) +
                "<br><span class=\"family\">" + htmlEscape(s.family) + ", " +
                std::to_string(s.frames) + (s.frames == 1 ? " frame" : " frames") +
                "</span><code class=\"command\">" + htmlEscape(reproducingCommand(options, s)) +
                "</code></figcaption></figure>\n";
    }
    // Ends the grid of animations. The script added next looks up its pictures when it runs, on
    // page load or on a click, so it also reaches images in grids that come later in the page,
    // such as the text section's. It cuts off the old query before adding a new one, so queries do
    // not pile up.
    page += "</div>\n";
    // Every animation restarts from its first frame when its picture is
    // loaded afresh; a new query string makes the browser do so for all of
    // them in the same moment.
    page += "<script>\n"
            "function replayAll(){const t=Date.now();"
            "for(const img of document.querySelectorAll('.grid img')){"
            "img.src=img.getAttribute('src').split('?')[0]+'?replay='+t;}}\n"
            "document.getElementById('replay').addEventListener('click',replayAll);\n"
            "window.addEventListener('load',replayAll);\n"
            "</script>\n";
    // Collects the families of ranges not yet built, separated by commas. When there are none, the
    // whole paragraph is left out.
    std::string pending;
    for (const CodeRange &range : codeMap()) {
        if (!range.built)
            pending += (pending.empty() ? "" : ", ") + htmlEscape(range.family);
    }
    if (!pending.empty())
        page += "<p>Not built yet (painted as a plain copy for now): " + pending + ".</p>\n";
    page += stills;
    // runGallery searches for this closing tag to insert the text section, so it has to stay in
    // the page in exactly this spelling.
    page += "</body>\n</html>\n";
    return page;
}

} // namespace

// Keeps the order of the code map. Ranges that are not built or that reject their codes give
// nothing; every other range gives at least one code.
std::vector<int32_t> galleryCodes() {
    std::vector<int32_t> codes;
    for (const CodeRange &range : codeMap()) {
        if (!range.built || range.rejects)
            continue;
        // The lookup uses the range's first code, so an entry stops applying without any message
        // if that range later starts elsewhere in the catalogue.
        auto chosen = kRepresentatives.find(range.first);
        bool any = false;
        if (chosen != kRepresentatives.end()) {
            for (int32_t code : chosen->second) {
                // Entries outside the range are dropped. The entry for 2043, for example, names
                // 2070 and counts only if the range reaches that far.
                if (code >= range.first && code <= range.last) {
                    codes.push_back(code);
                    any = true;
                }
            }
        }
        // Covers ranges without an entry and those whose listed codes were all out of range.
        if (!any)
            codes.push_back(range.first);
    }
    return codes;
}

// Returns a failure at once if the directory or the index cannot be made. A single animation that
// fails does not stop the others.
int runGallery(const GalleryOptions &options, std::FILE *out, std::FILE *err) {
    std::error_code ec;
    std::filesystem::create_directories(options.directory, ec);
    // The directory itself is tested, not the return value of create_directories, which is also
    // false when the directory was there before.
    if (!std::filesystem::is_directory(options.directory)) {
        std::fprintf(err, "efx: cannot make the directory '%s'%s%s\n", options.directory.c_str(),
                     ec ? ": " : "", ec ? ec.message().c_str() : "");
        return kExitFailure;
    }
    const std::vector<int32_t> codes = galleryCodes();
    std::vector<Shown> shown;
    int failures = 0;
    ProgressBar bar(err);
    for (size_t i = 0; i < codes.size(); ++i) {
        const int32_t code = codes[i];
        // These are the same settings that reproducingCommand prints; a new one added here belongs
        // there too.
        RenderOptions render;
        render.code = uint32_t(code);
        render.width = options.width;
        render.height = options.height;
        render.grain = options.grain;
        render.delayMs = options.delayMs;
        render.holdMs = options.holdMs;
        const std::string file = std::to_string(code) + ".webp";
        // Played once, so that the tiles end on B together; the page's
        // replay button starts them all again.
        WebPSink sink(options.directory + "/" + file, options.width, options.height, 1);
        // Counts from one for the reader, as in "[3/40] 2004" followed by the effect's name.
        bar.setLabel("[" + std::to_string(i + 1) + "/" + std::to_string(codes.size()) + "] " +
                     std::to_string(code) + " " + effectName(code));
        bar.update(0);
        const RenderResult result =
            renderTransition(render, sink, [&bar](int percent) { bar.update(percent); });
        if (!result.ok) {
            // The bar and the message share `err`, so the bar is cleared first to keep the message
            // from landing on its line.
            bar.clear();
            std::fprintf(err, "efx: gallery: code %d: %s\n", int(code), result.error.c_str());
            ++failures;
            continue;
        }
        const CodeRange *range = findRange(code);
        // findRange may return null, in which case the tile is shown with an empty family.
        shown.push_back(Shown{code, range ? range->family : "", file, result.frames});
    }
    // Clears the bar for good before the still and text stages, which report their own errors on
    // the same stream.
    bar.clear();
    const std::vector<DrawnStill> stills =
        drawGalleryStills(options.directory, options.width, options.height, err, failures);
    const std::string index = options.directory + "/index.html";
    std::string html =
        indexPage(options, shown, stillsSection(stills, options.width, options.height));
    // Draws the text pictures and places their section just before the last closing body tag. Its
    // failures are added to the same counter as those of the animations.
    html.insert(html.rfind("</body>"), textGallerySection(options.directory, err, failures));
    // Opened in binary mode so that the line ends are written as they stand in the string.
    std::FILE *page = std::fopen(index.c_str(), "wb");
    bool written = page && std::fwrite(html.data(), 1, html.size(), page) == html.size();
    // fclose comes first in the expression so that the file is closed even after a short write.
    // Its result counts as well, because buffered data may fail to reach the disk only at that
    // point.
    if (page)
        written = std::fclose(page) == 0 && written;
    if (!written) {
        std::fprintf(err, "efx: cannot write '%s'\n", index.c_str());
        return kExitFailure;
    }
    // The totals cover animations and stills that were made; the text pictures are not included.
    std::fprintf(out, "efx: gallery of %zu transitions and %zu stills in %s\n", shown.size(),
                 stills.size(), index.c_str());
    // Reached with the index already written, so a failure status here can go with a usable page
    // that lacks some tiles.
    return failures ? kExitFailure : kExitOk;
}

} // namespace efxcli
