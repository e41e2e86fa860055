// The 256 ROP3 span kernels over 32-bit words (every surface but 8-bit ones).
#include "rop_span.h"

namespace sg {

RopSpanFn<uint32_t> ropSpanKernel32(unsigned rop, bool solidPattern) {
    return pickKernel<uint32_t>(rop, solidPattern);
}

} // namespace sg
