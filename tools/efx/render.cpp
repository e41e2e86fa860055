/*
 * Renders one transition: the "from" picture is put on a destination surface, the library paints
 * the "to" picture over it, and a PaintRecorder turns the paints into frames for the sink. When a
 * rehearsal is due, the transition is painted twice: the first run learns which paints end a step,
 * the start picture is put back, and the second run copies only after those paints. Both runs
 * share one callback state, through which progress is reported and painting is stopped once the
 * sink has refused a frame.
 */
#include "render.h"

#include "pictures.h"
#include "recorder.h"
#include "surface.h"

#include <efx/efx.h>
#include <efx/kernel.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace efxcli {
namespace {

struct CallbackState {
    const ProgressFunction *progress;
    const PaintRecorder *recorder = nullptr;
    uint32_t pass = 0;        // zero-based
    uint32_t passes = 1;      // at least 1
    int base = 0, span = 100; // the share of the whole render this run makes
};

// The library's status callback: maps the pass's percent onto the whole
// render, and stops the transition once the frames can no longer be kept.
int WINAPI onStatus(int percent, LPARAM user) {
    auto *state = reinterpret_cast<CallbackState *>(user);
    // The recorder is null during a rehearsal, which has no sink that could fail.
    if (state->recorder && state->recorder->failed())
        return 0;
    if (*state->progress) {
        // With two passes, the second at 50 percent gives done = 150; in a recording after a
        // rehearsal (base 30, span 70) that reports 30 + 150 * 70 / 200 = 82.
        const int64_t done = int64_t(state->pass) * 100 + std::clamp(percent, 0, 100);
        (*state->progress)(state->base + int(done * state->span / (int64_t(state->passes) * 100)));
    }
    return 1;
}

// Clears the calling thread's status callback however the render ends.
struct CallbackRegistration {
    // The library is handed the address of `state`, so the state must outlive this object;
    // renderTransition declares it first, so it is destroyed later.
    CallbackRegistration(CallbackState &state) {
        SetStatusCallback(&onStatus, reinterpret_cast<LPARAM>(&state));
    }
    ~CallbackRegistration() { SetStatusCallback(nullptr, 0); }
};

// A 32-bpp top-down bitmap record holding a copy of a surface's pixels,
// freed when it goes.
class SurfaceRecord {
  public:
    explicit SurfaceRecord(const Surface &surface) {
        if (CreateImage(&rec_, EFX_IMAGE_RECORD_SIZE, EFX_IMAGE_MEMORY_CONVENTIONAL,
                        surface.width(), surface.height(), 32, EFX_IMAGE_ORDER_BGR,
                        EFX_IMAGE_TOP_DOWN) != EFXK_OK)
            return;
        // Both hold rows of blue, green, red and one unused byte per pixel.
        const size_t rowBytes = size_t(surface.width()) * 4;
        // Copied row by row because the record's rows are bytesPerRow apart, which need not be
        // width * 4, while the surface's rows follow each other without a gap.
        for (int y = 0; y < surface.height(); ++y)
            std::memcpy(rec_.pixels + size_t(y) * size_t(rec_.bytesPerRow),
                        surface.pixels() + size_t(y) * size_t(surface.width()), rowBytes);
        ok_ = true;
    }
    ~SurfaceRecord() { FreeImage(&rec_); }
    SurfaceRecord(const SurfaceRecord &) = delete;
    SurfaceRecord &operator=(const SurfaceRecord &) = delete;
    bool ok() const { return ok_; }
    const EfxImage *get() const { return &rec_; }

  private:
    EfxImage rec_{};
    bool ok_ = false;
};

} // namespace

RenderResult renderTransition(const RenderOptions &options, FrameSink &sink,
                              const ProgressFunction &progress) {
    RenderResult result;
    // A sink can carry an error before its first frame; nothing is painted then.
    if (!sink.error().empty()) {
        result.error = sink.error();
        return result;
    }
    Surface destination(options.width, options.height);
    Surface source(options.width, options.height);
    if (!destination.ok() || !source.ok()) {
        result.error = "cannot make pictures of " + std::to_string(options.width) + "x" +
                       std::to_string(options.height) + " (out of memory?)";
        return result;
    }
    const struct {
        Surface &surface;
        const std::string &path;
        BuiltinPicture builtin;
    } pictures[] = {{destination, options.fromPath, BuiltinPicture::Sunset},
                    {source, options.toPath, BuiltinPicture::Night}};
    for (const auto &p : pictures) {
        int w = 0, h = 0;
        if (!paintPlaced(p.surface, p.path, p.builtin, options.placement, w, h, result.error))
            return result;
        if (w != options.width || h != options.height)
            result.notes.push_back(
                "'" + p.path + "' is " + std::to_string(w) + "x" + std::to_string(h) +
                ", brought to " + std::to_string(options.width) + "x" +
                std::to_string(options.height) + " by --fit " + fitName(options.placement.fit));
    }

    std::optional<SurfaceRecord> record;
    if (options.viaBitmap) {
        record.emplace(source);
        if (!record->ok()) {
            result.error = "cannot make a bitmap record of " + std::to_string(options.width) + "x" +
                           std::to_string(options.height) + " (out of memory?)";
            return result;
        }
    }

    const int hold = options.holdMs >= 0 ? options.holdMs : int(options.delayMs);
    CallbackState state{&progress};
    // Zero passes count as one, which also keeps onStatus from dividing by zero.
    state.passes = std::max<uint32_t>(options.passes, 1);
    CallbackRegistration registration(state);
    // Every pass into the same destination; the library's status of the
    // last pass run.
    auto paintPasses = [&]() {
        int32_t status = EFX_OK;
        // state.pass counts from 0 for the progress sum, while the library is given pass + 1. A
        // status other than EFX_OK ends the loop, so the later passes are not painted.
        for (uint32_t pass = 0; pass < state.passes && status == EFX_OK; ++pass) {
            state.pass = pass;
            const BOOL useKey = options.useKey ? TRUE : FALSE;
            if (record) {
                const RECT whole{0, 0, options.width, options.height};
                status = K_EfxPaintBitmap(destination.dc(), record->get(), nullptr, nullptr, &whole,
                                          nullptr, options.code, options.grain, options.delayMs,
                                          options.amplitude, options.cycles, pass + 1, state.passes,
                                          useKey, options.key, options.bandWidth, options.bandColor,
                                          options.rop);
            } else {
                status = K_EfxEffectBlt(destination.dc(), 0, 0, options.width, options.height,
                                        source.dc(), 0, 0, options.code, options.grain,
                                        options.delayMs, options.amplitude, options.cycles,
                                        pass + 1, state.passes, useKey, options.key,
                                        options.bandWidth, options.bandColor, options.rop);
            }
        }
        return status;
    };
    auto refused = [&](int32_t status) {
        result.status = status;
        result.error = "the library refused to paint code " + std::to_string(options.code) +
                       " with these arguments (status " + std::to_string(status) + ")";
        return result;
    };

    // Auto rehearses above 131072 pixels: 320x200 has 64000 and is recorded directly, 640x480 has
    // 307200 and is rehearsed first.
    const bool rehearse = options.rehearsal == RenderOptions::Rehearsal::Always ||
                          (options.rehearsal == RenderOptions::Rehearsal::Auto &&
                           int64_t(options.width) * options.height > kRehearseAbove);
    StepPlan plan;
    if (rehearse) {
        std::vector<uint32_t> first;
        // The rehearsal paints on the real destination, so the start picture is saved beforehand.
        destination.copyPixels(first);
        state.span = 30;
        {
            PaintRecorder rehearsal(destination, options.delayMs, plan);
            // Without a sink neither begin() nor end() can fail here, so their results are not
            // checked.
            rehearsal.begin(hold);
            result.status = paintPasses();
            rehearsal.end(hold);
        }
        if (result.status != EFX_OK)
            return refused(result.status);
        // Without this the recording would start from the picture the rehearsal left behind.
        std::copy(first.begin(), first.end(), destination.pixels());
        state.base = 30;
        state.span = 70;
    }

    PaintRecorder recorder(destination, options.delayMs, sink, rehearse ? &plan : nullptr);
    state.recorder = &recorder;
    if (!recorder.begin(hold)) {
        result.error = sink.error();
        return result;
    }
    result.status = paintPasses();
    // end() hands the last frames to the sink and can itself fail, so failed() is read after it.
    recorder.end(hold);
    // Checked before the status: a refused frame also makes onStatus return 0, and the sink's own
    // message names the real cause.
    if (recorder.failed()) {
        result.error = sink.error();
        return result;
    }
    if (result.status != EFX_OK)
        return refused(result.status);
    if (recorder.diverged()) {
        result.error = "code " + std::to_string(options.code) +
                       " painted differently when repeated, so some frames were lost";
        return result;
    }
    if (progress)
        progress(100);
    // A RetimeSink passes its frames on, and takes over their final count, only in finish(), so
    // frames() is read afterwards.
    if (!sink.finish()) {
        result.error = sink.error();
        return result;
    }
    result.frames = sink.frames();
    result.ok = true;
    return result;
}

} // namespace efxcli
