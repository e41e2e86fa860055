#include "stdcall_probe.h"

#include <cstddef>

static_assert(sizeof(void *) == 4, "the probe is written for 32-bit x86");
static_assert(offsetof(efxtest::ProbedCall, result) == 0 &&
                  offsetof(efxtest::ProbedCall, stackDelta) == 4 &&
                  offsetof(efxtest::ProbedCall, ebx) == 8 &&
                  offsetof(efxtest::ProbedCall, esi) == 12 &&
                  offsetof(efxtest::ProbedCall, edi) == 16,
              "the probe stores the record at these offsets");

// cdecl: 8(%ebp) function, 12(%ebp) args, 16(%ebp) count, 20(%ebp) out. The
// stack pointer before the arguments are pushed is kept at -16(%ebp), in the
// probe's own frame, which the callee cannot reach; the callee must keep ebp,
// as every Windows calling convention requires.
#define EFXTEST_STR2(x) #x
#define EFXTEST_STR(x) EFXTEST_STR2(x)

__asm__(R"(
    .text
    .globl _efxtest_probe_call
    .def _efxtest_probe_call; .scl 2; .type 32; .endef
_efxtest_probe_call:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    subl $4, %esp
    movl %esp, -16(%ebp)
    movl 12(%ebp), %esi
    movl 16(%ebp), %ecx
1:  testl %ecx, %ecx
    jz 2f
    decl %ecx
    pushl (%esi,%ecx,4)
    jmp 1b
2:  movl 8(%ebp), %eax
    movl $)" EFXTEST_STR(EFXTEST_PROBE_EBX) R"(, %ebx
    movl $)" EFXTEST_STR(EFXTEST_PROBE_ESI) R"(, %esi
    movl $)" EFXTEST_STR(EFXTEST_PROBE_EDI) R"(, %edi
    call *%eax
    movl 20(%ebp), %ecx
    movl %eax, 0(%ecx)
    movl %esp, %edx
    subl -16(%ebp), %edx
    movl %edx, 4(%ecx)
    movl %ebx, 8(%ecx)
    movl %esi, 12(%ecx)
    movl %edi, 16(%ecx)
    movl -16(%ebp), %esp
    addl $4, %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
)");
