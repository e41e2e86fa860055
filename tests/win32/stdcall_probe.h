// Calls a function through a pointer and records what the call did to the
// stack pointer and to the registers a callee must preserve (i686 only).
#pragma once

#include <cstdint>

namespace efxtest {

struct ProbedCall {
    uint32_t result;    // eax after the call
    int32_t stackDelta; // esp after the return minus esp before the arguments went on
    uint32_t ebx, esi, edi;
};

// The values ebx, esi and edi hold when the callee is entered.
#define EFXTEST_PROBE_EBX 0x5EB0B0B0
#define EFXTEST_PROBE_ESI 0x51515151
#define EFXTEST_PROBE_EDI 0x5D1D1D1D
constexpr uint32_t kProbeEbx = EFXTEST_PROBE_EBX;
constexpr uint32_t kProbeEsi = EFXTEST_PROBE_ESI;
constexpr uint32_t kProbeEdi = EFXTEST_PROBE_EDI;

// Pushes args[count - 1] .. args[0] (so args[0] is the first argument), calls
// `function` and records the outcome. A __stdcall callee that takes exactly
// `count` 32-bit arguments leaves stackDelta 0; a __cdecl one leaves
// -4 * count. The probe restores its own stack either way.
extern "C" void efxtest_probe_call(const void *function, const uint32_t *args, uint32_t count,
                                   ProbedCall *out);

} // namespace efxtest
