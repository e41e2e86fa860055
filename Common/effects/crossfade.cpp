// Cross-fade transitions 24000-24002: the old picture blends into the new
// one by constant-alpha blending (AlphaBlend of MSIMG32, loaded at run time).
//
//   variant 0  cross-fade: 12 frames, alphas 0, 25, ..., 250 and 255;
//   variant 1  double cross-fade: first 13 frames towards the new picture
//              (alphas 0, 20, ..., 240), then the 12 frames of variant 0
//              from there;
//   variant 2  tinted cross-fade: the first stage fades towards a tinted
//              monochrome version of the new picture, a ramp from black to
//              the band colour that follows its grey levels.
//
// Each frame is composed in a work image (the stage's start picture with the
// frame's picture blended over it) and then shown whole; the delay is waited
// after every frame. No progress is reported. Every copy is a plain copy:
// the caller's raster operation was applied by the frame, and a pass of
// several is itself a whole cross-fade.
//
// Only the part of the rectangle the destination can show is composed, so
// the work images never exceed what can be seen. Everything is created
// before anything is painted (the intermediate picture first, then the work
// and start images): a creation failure leaves the destination as it was. A blend that fails
// mid-run ends with the plain copy, so the destination still shows the new picture, and the failure
// is reported.
#include "effects.h"
#include "paint.h"

#include <efx/imageutil.h>

namespace efx {
namespace {

using AlphaBlendFn = BOOL(WINAPI *)(HDC, int, int, int, int, HDC, int, int, int, int,
                                    BLENDFUNCTION);

// The platform's blending library, loaded for the length of a run.
class BlendLibrary {
  public:
    BlendLibrary() = default;
    ~BlendLibrary() {
        if (module_)
            FreeLibrary(module_);
    }
    BlendLibrary(const BlendLibrary &) = delete;
    BlendLibrary &operator=(const BlendLibrary &) = delete;

    // False when the library or its function cannot be found (the library
    // is released again at once then).
    bool load() {
        module_ = LoadLibraryW(EFX_WIDE("MSIMG32.DLL"));
        if (!module_)
            return false;
        FARPROC proc = GetProcAddress(module_, "AlphaBlend");
        if (!proc) {
            FreeLibrary(module_);
            module_ = nullptr;
            return false;
        }
        blend_ = reinterpret_cast<AlphaBlendFn>(reinterpret_cast<void (*)()>(proc));
        return true;
    }
    // Blends w x h of `src` at (sx, sy) onto `dest` at (0, y) with a
    // constant alpha.
    bool blend(HDC dest, int32_t y, int32_t w, int32_t h, HDC src, int32_t sx, int32_t sy,
               int32_t alpha) const {
        BLENDFUNCTION how{};
        how.BlendOp = AC_SRC_OVER;
        how.BlendFlags = 0;
        how.SourceConstantAlpha = BYTE(alpha);
        how.AlphaFormat = 0;
        return blend_(dest, 0, y, w, h, src, sx, sy, w, h, how) != FALSE;
    }

  private:
    HMODULE module_ = nullptr;
    AlphaBlendFn blend_ = nullptr;
};

// A record of the kernel library, freed on every path.
struct ImageRecord {
    EfxImage rec{};
    ~ImageRecord() { FreeImage(&rec); }
};

// Copies w x h between a DC and a record's image through an image DC:
// into the image from `dc` at (x, y), or out of it to `dc` at (0, 0).
int32_t copyThroughImage(EfxImage &rec, HDC dc, int32_t x, int32_t y, int32_t w, int32_t h,
                         bool intoImage) {
    HDC image = CreateImageDC(&rec);
    if (!image)
        return EFX_ERR_RESOURCE;
    if (intoImage)
        BitBlt(image, 0, 0, w, h, dc, x, y, SRCCOPY);
    else
        BitBlt(dc, 0, 0, w, h, image, 0, 0, SRCCOPY);
    return DeleteImageDC(image);
}

// The tinted intermediate picture of variant 2, made in `into`: the new
// picture in grey levels, each channel then mapped linearly from 0 at level
// 0 to the band colour's value at level 255, then widened to 24 bits.
int32_t makeTinted(HDC into, HDC src, int32_t sx, int32_t sy, int32_t w, int32_t h, COLORREF tint) {
    ImageRecord image;
    int32_t r = CreateImage(&image.rec, EFX_IMAGE_RECORD_SIZE, EFX_IMAGE_MEMORY_CONVENTIONAL, w, h,
                            24, EFX_IMAGE_ORDER_BGR, EFX_IMAGE_TOP_DOWN);
    if (r == EFX_OK)
        r = copyThroughImage(image.rec, src, sx, sy, w, h, true);
    if (r == EFX_OK)
        r = ConvertImageToGray(&image.rec, 8);
    // The grey image's pixels index its palette of levels, so remapping
    // the channels of its 256 palette entries remaps every pixel; the 24-bit
    // copy then reads each pixel through the remapped palette.
    const int32_t ends[3] = {GetRValue(tint), GetGValue(tint), GetBValue(tint)};
    const int channels[3] = {EFX_CHANNEL_RED, EFX_CHANNEL_GREEN, EFX_CHANNEL_BLUE};
    for (int k = 0; r == EFX_OK && k < 3; ++k) {
        int32_t table[256] = {};
        table[255] = ends[k];
        r = FillLinearTable(table, 256, 0, 255);
        if (r == EFX_OK)
            r = RemapImageChannel(&image.rec, table, 256, channels[k]);
    }
    if (r == EFX_OK)
        r = ChangeImageColorDepth(&image.rec, &image.rec, EFX_IMAGE_RECORD_SIZE, 24);
    if (r == EFX_OK)
        r = copyThroughImage(image.rec, into, 0, 0, w, h, false);
    return r;
}

// Where a run composes and shows its frames.
struct FadeArea {
    HDC dest;
    int32_t x, y, w, h; // the visible part of the rectangle
};

// The two images of a stage: `start`, the picture the stage starts from,
// and `work`, where each frame is composed.
struct StageImages {
    const WorkSurface *start, *work;
};

// Rows of the bands a frame is composed in: about 256 KiB of a 32-bit work
// image, so that a band copied from the start image is still in the
// processor's cache when the blend reads it back.
int32_t bandRows(int32_t width) {
    const int32_t rows = int32_t((int64_t(256) << 10) / (int64_t(width) * 4));
    return rows < 1 ? 1 : rows;
}

// One frame composed in `work`: the start image (unless `reset` is false)
// with w x h of `picture` at (px, py) blended over it, band by band of rows.
// The blend is per pixel, so the bands compose exactly the whole frame.
// False when a blend fails.
bool composeFrame(const BlendLibrary &lib, const FadeArea &area, const WorkSurface &start,
                  const WorkSurface &work, bool reset, HDC picture, int32_t px, int32_t py,
                  int32_t alpha) {
    const int64_t rows = bandRows(area.w);
    for (int64_t top = 0; top < area.h; top += rows) {
        const int32_t y = int32_t(top), h = int32_t(rows < area.h - top ? rows : area.h - top);
        if (reset)
            BitBlt(work.dc(), 0, y, area.w, h, start.dc(), 0, y, SRCCOPY);
        if (!lib.blend(work.dc(), y, area.w, h, picture, px, addClamped(py, y), alpha))
            return false;
    }
    return true;
}

// One stage: `count` frames with alphas 0, `stepAlpha`, ... (capped at 255),
// each the stage's start picture with w x h of `picture` at (px, py) blended
// over it. `startShown` says the start image already holds what the
// destination shows (the last frame of the stage before); otherwise it is
// copied from the destination first. False when a blend fails.
//
// Alpha 255 replaces every pixel under it, so that frame blends over
// whatever the work image holds. Alpha 0 is blended like any other: Wine's
// AlphaBlend onto an 8-bit surface moves pixels to other palette entries even
// then, so the start image itself is not the same frame there.
bool fadeStage(const BlendLibrary &lib, const FadeArea &area, StageImages images, bool startShown,
               HDC picture, int32_t px, int32_t py, int count, int32_t stepAlpha, uint32_t delay) {
    const WorkSurface &start = *images.start, &work = *images.work;
    if (!startShown)
        BitBlt(start.dc(), 0, 0, area.w, area.h, area.dest, area.x, area.y, SRCCOPY);
    for (int i = 0; i < count; ++i) {
        const int32_t alpha = minInt(i * stepAlpha, 255);
        if (!composeFrame(lib, area, start, work, alpha < 255, picture, px, py, alpha))
            return false;
        BitBlt(area.dest, area.x, area.y, area.w, area.h, work.dc(), 0, 0, SRCCOPY);
        busyWait(delay);
    }
    return true;
}

} // namespace

int32_t effectCrossFade(const EffectCall &call) {
    const EffectContext &c = call.context;
    if (c.Width < 1 || c.Height < 1)
        return EFX_OK; // an empty rectangle: nothing to do

    // The visible part of the rectangle; nothing to do when none of it is.
    const Visible vis = visibleArea(c);
    const int64_t x0 = vis.x0 > 0 ? vis.x0 : 0, y0 = vis.y0 > 0 ? vis.y0 : 0;
    const int64_t x1 = vis.x1 < c.Width ? vis.x1 : c.Width;
    const int64_t y1 = vis.y1 < c.Height ? vis.y1 : c.Height;
    if (x0 >= x1 || y0 >= y1)
        return EFX_OK;
    const FadeArea area{c.DestDC, addClamped(c.X, x0), addClamped(c.Y, y0), int32_t(x1 - x0),
                        int32_t(y1 - y0)};
    const int32_t sx = addClamped(c.SourceX, x0), sy = addClamped(c.SourceY, y0);
    const bool twoStages = call.variant != 0;

    // The intermediate picture is made before the work images exist, so the
    // tinting's temporary images never live alongside them.
    WorkSurface intermediate, work, start;
    if (twoStages && intermediate.createCompatible(c.DestDC, area.w, area.h) != EFX_OK)
        return EFX_ERR_RESOURCE;
    if (call.variant == 1) {
        BitBlt(intermediate.dc(), 0, 0, area.w, area.h, c.SourceDC, sx, sy, SRCCOPY);
    } else if (call.variant == 2) {
        const int32_t r =
            makeTinted(intermediate.dc(), c.SourceDC, sx, sy, area.w, area.h, c.BandColor);
        if (r != EFX_OK)
            return r;
    }
    if (work.createCompatible(c.DestDC, area.w, area.h) != EFX_OK ||
        start.createCompatible(c.DestDC, area.w, area.h) != EFX_OK)
        return EFX_ERR_RESOURCE;
    BlendLibrary lib;
    if (!lib.load())
        return EFX_ERR_NO_BLEND;

    // Stage two starts from stage one's last frame, which its work image
    // still holds: the two images trade roles instead of reading the
    // destination back.
    bool blended = !twoStages || fadeStage(lib, area, {&start, &work}, false, intermediate.dc(), 0,
                                           0, 13, 20, c.Delay);
    const StageImages last = twoStages ? StageImages{&work, &start} : StageImages{&start, &work};
    blended = blended && fadeStage(lib, area, last, twoStages, c.SourceDC, sx, sy, 12, 25, c.Delay);
    if (!blended) {
        // The new picture is not fully shown yet: finish with the plain copy.
        BitBlt(area.dest, area.x, area.y, area.w, area.h, c.SourceDC, sx, sy, SRCCOPY);
        return EFX_ERR_RESOURCE;
    }
    return EFX_OK;
}

} // namespace efx
