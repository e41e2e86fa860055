// Every effect routine, each the entry of one or more rows of the code map
// (include/efx/effect_map.inc), all of the one signature.
#pragma once

#include "../engine/context.h"

namespace efx {

int32_t effectPlainCopy(const EffectCall &call); // 1000 and every code outside the map
int32_t effectPending(const EffectCall &call);   // rows whose family is not built: the plain copy
int32_t effectRejected(const EffectCall &call);  // codes of a range that name no effect: -13
int32_t effectNone(const EffectCall &call);      // 1001

int32_t effectWipe(const EffectCall &call);            // wipes
int32_t effectQuadrantWipe(const EffectCall &call);    // quadrant wipes, straight and diagonal
int32_t effectInterlacedWipe(const EffectCall &call);  // interlaced, alternate-strip, comb
int32_t effectConvergingWipe(const EffectCall &call);  // converging and diverging strips
int32_t effectPairedWipe(const EffectCall &call);      // paired diagonal, split, cross
int32_t effectBoxWipe(const EffectCall &call);         // box wipes
int32_t effectRingBoxWipe(const EffectCall &call);     // alternate-ring box wipes
int32_t effectClockSweep(const EffectCall &call);      // clock and fan sweeps
int32_t effectPush(const EffectCall &call);            // pushes
int32_t effectQuadrantPush(const EffectCall &call);    // quadrant pushes
int32_t effectSlide(const EffectCall &call);           // slides
int32_t effectQuadrantSlide(const EffectCall &call);   // quadrant slides, edge and corner
int32_t effectUnroll(const EffectCall &call);          // unrolls
int32_t effectQuadrantUnroll(const EffectCall &call);  // quadrant unrolls
int32_t effectStretch(const EffectCall &call);         // stretches
int32_t effectQuadrantStretch(const EffectCall &call); // quadrant stretches
int32_t effectSqueeze(const EffectCall &call);         // squeeze and zoom
int32_t effectRepeatedStrip(const EffectCall &call);   // repeated-strip reveals
int32_t effectLineBlinds(const EffectCall &call);      // line blinds, interleaved and staircase
int32_t effectRandomOrder(const EffectCall &call);     // random streaks, bars, dissolves
int32_t effectCheckerboard(const EffectCall &call);    // checkerboards in two sweeps
int32_t effectSnake(const EffectCall &call);           // snakes and spirals
int32_t effectShapeSweep(const EffectCall &call);      // shape sweeps
int32_t effectSpiralDrift(const EffectCall &call);     // spiral drifts
int32_t effectExchange(const EffectCall &call);        // two-phase exchanges
int32_t effectPagePeel(const EffectCall &call);        // page peels, whole, split, quadrant
int32_t effectMirroredPeel(const EffectCall &call);    // page peels with a mirrored flap
int32_t effectStreakedBand(const EffectCall &call);    // streaked bands
int32_t effectWave(const EffectCall &call);            // row and column waves (the wave record)
int32_t effectCrossFade(const EffectCall &call);       // cross-fades, double and tinted

} // namespace efx
