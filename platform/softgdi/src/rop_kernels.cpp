// The 256 ROP3 span kernels, instantiated from ropEval for each ROP byte,
// element type and pattern kind. Each is a plain loop the compiler
// vectorises; operands a ROP does not use are not read.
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
    auto load = [&](Vec &pv, Vec &sv, Vec &dv, int at) {
        if constexpr (usesP) {
            if constexpr (Solid)
                pv = solid;
            else
                std::memcpy(&pv, p + at, sizeof pv);
        }
        if constexpr (usesS)
            std::memcpy(&sv, s + at, sizeof sv);
        if constexpr (usesD)
            std::memcpy(&dv, d + at, sizeof dv);
    };
    int i = 0;
    for (; i + 4 * kLanes <= n; i += 4 * kLanes) {
        Vec pv[4]{}, sv[4]{}, dv[4]{}, r[4];
        for (int k = 0; k < 4; ++k)
            load(pv[k], sv[k], dv[k], i + k * kLanes);
        for (int k = 0; k < 4; ++k)
            ropEvalTo<R>(r[k], pv[k], sv[k], dv[k]);
        std::memcpy(d + i, r, sizeof r);
    }
    for (; i + kLanes <= n; i += kLanes) {
        Vec pv{}, sv{}, dv{}, r;
        load(pv, sv, dv, i);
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

} // namespace

template <class T> RopSpanFn<T> ropSpanKernel(unsigned rop, bool solidPattern) {
    return solidPattern ? table<T, true>()[rop & 0xFF] : table<T, false>()[rop & 0xFF];
}

template RopSpanFn<uint8_t> ropSpanKernel<uint8_t>(unsigned, bool);
template RopSpanFn<uint32_t> ropSpanKernel<uint32_t>(unsigned, bool);

} // namespace sg
