// Rendering one transition into frames.
#pragma once

#include "image_io.h"
#include "pictures.h"

#include <platform/win32.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace efxcli {

struct RenderOptions {
    uint32_t code = 2000;
    int width = 320, height = 200;
    uint32_t grain = 8;
    uint32_t delayMs = 30;
    uint32_t passes = 1;
    bool useKey = false;
    COLORREF key = 0;
    uint32_t bandWidth = 0;
    COLORREF bandColor = RGB(255, 255, 255);
    DWORD rop = SRCCOPY;
    int amplitude = 8;
    int cycles = 2;
    int holdMs = -1;              // how long the first and last pictures show; -1: the delay
    std::string fromPath, toPath; // empty: the built-in pictures
    // How pictures of another size than the render's are brought to it, and
    // the colour under their transparency.
    Placement placement;
    // Paint the "to" picture as a bitmap record of the kernel library through
    // K_EfxPaintBitmap rather than from a DC through K_EfxEffectBlt.
    bool viaBitmap = false;
    // Whether the transition is first rehearsed to learn where its steps end
    // (see recorder.h); by default only for pictures above kRehearseAbove.
    enum class Rehearsal { Auto, Always, Never } rehearsal = Rehearsal::Auto;
};

// Pictures of more pixels than this are rehearsed first: a copy of them
// after every paint would cost more than painting twice.
constexpr int64_t kRehearseAbove = int64_t(1) << 17;

// Called with the progress of the whole render in percent (0 to 100), fed
// by the library's status callback.
using ProgressFunction = std::function<void(int percent)>;

struct RenderResult {
    bool ok = false;
    int32_t status = 0; // the library's status of the last pass
    int frames = 0;
    std::string error; // one line, when !ok
    // Lines to show the user (a picture brought to the render size).
    std::vector<std::string> notes;
};

// Paints the transition from the "from" picture to the "to" picture, pass by
// pass, into `sink`, then finishes the sink.
RenderResult renderTransition(const RenderOptions &options, FrameSink &sink,
                              const ProgressFunction &progress);

} // namespace efxcli
