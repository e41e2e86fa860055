// Probes of the system GDI for behaviour that a Windows test run cannot
// count on although Windows documents it, so that a shared test can leave
// out, where it is missing, only the checks that rest on it.
#pragma once

namespace efxtest {

// True when a blit that combines a pattern brush with a source (the pass
// brush's raster operation) aligns the pattern to the brush origin, as GDI
// documents and softgdi does, also when the source is read from another
// offset than the destination. Wine 8's GDI shifts the pattern by an amount
// that depends on both offsets.
bool sourceBlitAlignsPattern();

} // namespace efxtest
