#include "../base/progress.h"
#include "effects.h"

namespace efx {

// One BitBlt of the whole rectangle, reported as a single step (0 then 100)
// and not paced.
int32_t effectPlainCopy(const EffectCall &call) {
    const EffectContext &c = call.context;
    ProgressStepper p;
    int32_t r = progressStart(p, 1u);
    if (r != EFX_OK)
        return r;
    BitBlt(c.DestDC, c.X, c.Y, c.Width, c.Height, c.SourceDC, c.SourceX, c.SourceY, c.RasterOp);
    return progressStep(p);
}

int32_t effectPending(const EffectCall &call) {
    return effectPlainCopy(call);
}

int32_t effectRejected(const EffectCall &) {
    return EFX_ERR_BAD_ARGUMENT;
}

int32_t effectNone(const EffectCall &) {
    return EFX_OK;
}

} // namespace efx
