// Every effect routine, in the shapes of the dispatch table.
#pragma once

#include "../engine/context.h"

namespace efx {

int32_t effectPlainCopy(EffectContext &c); // 1000 and every code without a routine
int32_t effectNone(EffectContext &c);      // 1001

int32_t effectWipe(EffectContext &c); // 2000-2007
int32_t effectQuadrantWipe(EffectContext &c, int32_t d0, int32_t d1, int32_t d2,
                           int32_t d3);         // 2043-2554
int32_t effectInterlacedWipe(EffectContext &c); // 2008-2021
int32_t effectConvergingWipe(EffectContext &c); // 2022-2029
int32_t effectPairedWipe(EffectContext &c);     // 2030-2042
int32_t effectBoxWipe(EffectContext &c);        // 3000-3001
int32_t effectRingBoxWipe(EffectContext &c);    // 3002-3005
int32_t effectPush(EffectContext &c);           // 5000-5007
int32_t effectQuadrantPush(EffectContext &c, int32_t d0, int32_t d1, int32_t d2,
                           int32_t d3); // 5008-5263
int32_t effectSlide(EffectContext &c);  // 6000-6013
int32_t effectQuadrantSlide(EffectContext &c, int32_t d0, int32_t d1, int32_t d2,
                            int32_t d3); // 6014-6525
int32_t effectUnroll(EffectContext &c);  // 7000-7007
int32_t effectQuadrantUnroll(EffectContext &c, int32_t d0, int32_t d1, int32_t d2,
                             int32_t d3); // 7008-7263
int32_t effectStretch(EffectContext &c);  // 8000-8003
int32_t effectQuadrantStretch(EffectContext &c, int32_t d0, int32_t d1, int32_t d2,
                              int32_t d3); // 8004-8259

} // namespace efx
