// The ROP3 span kernels as templates: instantiated from ropEval for each
// ROP byte, element type and pattern kind, by one source file per element
// type (rop_kernels8.cpp, rop_kernels32.cpp) so that they compile in
// parallel. Each is a plain loop over vectors; operands a ROP does not use
// are not read.
#pragma once

#include "rop.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

namespace sg {
namespace {

// Blocks of VecBytes bytes as GCC/Clang vectors (whatever the compiler's
// auto-vectoriser would do at -O2), then the tail one element at a time.
// Instantiated twice per ROP: 16-byte vectors (SSE2, the x86-64 baseline)
// and 32-byte vectors in functions compiled for AVX2, chosen at run time.
template <class T, unsigned R, bool Solid, int VecBytes>
[[gnu::always_inline]] inline void spanBody(T *d, const T *s, const T *p, T pc, int n) {
    constexpr bool usesP = ropUsesPattern(R), usesS = ropUsesSource(R), usesD = ropUsesDest(R);
    typedef T Vec __attribute__((vector_size(VecBytes)));
    constexpr int kLanes = int(sizeof(Vec) / sizeof(T));
    T lanes[kLanes];
    for (int k = 0; k < kLanes; ++k)
        lanes[k] = pc;
    Vec solid;
    std::memcpy(&solid, lanes, sizeof solid);
    // Four vectors of every operand are loaded before any is stored: rows
    // whose addresses nearly coincide modulo 4 KiB then cost no more than
    // others (a load waits on a recent store it only seems to alias).
    constexpr int V = kLanes;
    int i = 0;
    for (; i + 4 * V <= n; i += 4 * V) {
        Vec p0{}, p1{}, p2{}, p3{}, s0{}, s1{}, s2{}, s3{}, d0{}, d1{}, d2{}, d3{};
        if constexpr (usesP) {
            if constexpr (Solid) {
                p0 = p1 = p2 = p3 = solid;
            } else {
                std::memcpy(&p0, p + i, sizeof p0);
                std::memcpy(&p1, p + i + V, sizeof p1);
                std::memcpy(&p2, p + i + 2 * V, sizeof p2);
                std::memcpy(&p3, p + i + 3 * V, sizeof p3);
            }
        }
        if constexpr (usesS) {
            std::memcpy(&s0, s + i, sizeof s0);
            std::memcpy(&s1, s + i + V, sizeof s1);
            std::memcpy(&s2, s + i + 2 * V, sizeof s2);
            std::memcpy(&s3, s + i + 3 * V, sizeof s3);
        }
        if constexpr (usesD) {
            std::memcpy(&d0, d + i, sizeof d0);
            std::memcpy(&d1, d + i + V, sizeof d1);
            std::memcpy(&d2, d + i + 2 * V, sizeof d2);
            std::memcpy(&d3, d + i + 3 * V, sizeof d3);
        }
        Vec r0, r1, r2, r3;
        ropEvalTo<R>(r0, p0, s0, d0);
        ropEvalTo<R>(r1, p1, s1, d1);
        ropEvalTo<R>(r2, p2, s2, d2);
        ropEvalTo<R>(r3, p3, s3, d3);
        std::memcpy(d + i, &r0, sizeof r0);
        std::memcpy(d + i + V, &r1, sizeof r1);
        std::memcpy(d + i + 2 * V, &r2, sizeof r2);
        std::memcpy(d + i + 3 * V, &r3, sizeof r3);
    }
    for (; i + V <= n; i += V) {
        Vec pv{}, sv{}, dv{};
        if constexpr (usesP) {
            if constexpr (Solid)
                pv = solid;
            else
                std::memcpy(&pv, p + i, sizeof pv);
        }
        if constexpr (usesS)
            std::memcpy(&sv, s + i, sizeof sv);
        if constexpr (usesD)
            std::memcpy(&dv, d + i, sizeof dv);
        Vec r;
        ropEvalTo<R>(r, pv, sv, dv);
        std::memcpy(d + i, &r, sizeof r);
    }
    for (; i < n; ++i) {
        T pv = 0, sv = 0, dv = 0;
        if constexpr (usesP) {
            if constexpr (Solid)
                pv = pc;
            else
                pv = p[i];
        }
        if constexpr (usesS)
            sv = s[i];
        if constexpr (usesD)
            dv = d[i];
        d[i] = ropEval<R>(pv, sv, dv);
    }
}

template <class T, unsigned R, bool Solid> void ropSpan(T *d, const T *s, const T *p, T pc, int n) {
    spanBody<T, R, Solid, 16>(d, s, p, pc, n);
}

#if defined(__x86_64__)
#define SG_HAVE_AVX2_KERNELS 1
template <class T, unsigned R, bool Solid>
__attribute__((target("avx2"))) void ropSpanAvx2(T *d, const T *s, const T *p, T pc, int n) {
    spanBody<T, R, Solid, 32>(d, s, p, pc, n);
}
#endif

template <class T, bool Solid, std::size_t... R>
constexpr std::array<RopSpanFn<T>, 256> makeTable(std::index_sequence<R...>) {
    return {&ropSpan<T, unsigned(R), Solid>...};
}

template <class T, bool Solid>
const std::array<RopSpanFn<T>, 256> kTable = makeTable<T, Solid>(std::make_index_sequence<256>());

#ifdef SG_HAVE_AVX2_KERNELS
template <class T, bool Solid, std::size_t... R>
constexpr std::array<RopSpanFn<T>, 256> makeAvx2Table(std::index_sequence<R...>) {
    return {&ropSpanAvx2<T, unsigned(R), Solid>...};
}

template <class T, bool Solid>
const std::array<RopSpanFn<T>, 256>
    kAvx2Table = makeAvx2Table<T, Solid>(std::make_index_sequence<256>());

const bool kUseAvx2 = __builtin_cpu_supports("avx2");

template <class T, bool Solid> const std::array<RopSpanFn<T>, 256> &table() {
    return kUseAvx2 ? kAvx2Table<T, Solid> : kTable<T, Solid>;
}
#else
template <class T, bool Solid> const std::array<RopSpanFn<T>, 256> &table() {
    return kTable<T, Solid>;
}
#endif

template <class T> RopSpanFn<T> pickKernel(unsigned rop, bool solidPattern) {
    return solidPattern ? table<T, true>()[rop & 0xFF] : table<T, false>()[rop & 0xFF];
}

} // namespace
} // namespace sg
