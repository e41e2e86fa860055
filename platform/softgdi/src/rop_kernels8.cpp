// The 256 ROP3 span kernels over bytes (8-bit surfaces worked in place).
#include "rop_span.h"

namespace sg {

RopSpanFn<uint8_t> ropSpanKernel8(unsigned rop, bool solidPattern) {
    return pickKernel<uint8_t>(rop, solidPattern);
}

} // namespace sg
