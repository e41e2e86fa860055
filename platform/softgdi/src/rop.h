// Ternary raster operations. The ROP byte (bits 16..23 of a ROP DWORD) is its
// own truth table: result bit = (rop >> ((P << 2) | (S << 1) | D)) & 1, for
// every bit of the pattern P, source S and destination D at once.
#pragma once

#include <cstdint>

namespace sg {

inline uint8_t ropByte(uint32_t rop) {
    return uint8_t(rop >> 16);
}

// Whether the result depends on an operand: the halves of the truth table
// split by that operand's bit differ.
constexpr bool ropUsesPattern(unsigned r) {
    return (((r >> 4) ^ r) & 0x0F) != 0;
}
constexpr bool ropUsesSource(unsigned r) {
    return (((r >> 2) ^ r) & 0x33) != 0;
}
constexpr bool ropUsesDest(unsigned r) {
    return (((r >> 1) ^ r) & 0x55) != 0;
}

// The generic evaluator: the OR of the minterms set in the ROP byte, all bits
// of the words in one pass.
inline uint32_t ropGeneric(unsigned rop, uint32_t p, uint32_t s, uint32_t d) {
    uint32_t r = 0;
    for (unsigned i = 0; i < 8; ++i) {
        if ((rop >> i) & 1)
            r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return r;
}

// Compile-time evaluation by Shannon expansion on P, then S, then D: each
// level is a selection between the two halves of the table, which folds to a
// single AND/OR/XOR (or nothing) when a half is constant, equal to or the
// complement of the other. Every ROP becomes a handful of word operations.
namespace ropdetail {

// T is an unsigned integer or a GCC/Clang vector of them: constants are
// spelled T{} (all zeros) and T(~T{}) (all ones) so both work. Operands
// travel by reference so that wide vectors never cross a function boundary
// by value.
template <unsigned T2, class T> inline void eval1(T &o, const T &d) {
    if constexpr (T2 == 0)
        o = T{};
    else if constexpr (T2 == 1)
        o = T(~d);
    else if constexpr (T2 == 2)
        o = d;
    else
        o = T(~T{});
}

// Table over (S, D): bits 0..1 for S = 0, bits 2..3 for S = 1.
template <unsigned T4, class T> inline void eval2(T &o, const T &s, const T &d) {
    constexpr unsigned lo = T4 & 3, hi = T4 >> 2;
    T a;
    if constexpr (lo == hi) {
        eval1<lo>(o, d);
    } else if constexpr (lo == 0) {
        eval1<hi>(a, d);
        o = T(s & a);
    } else if constexpr (hi == 0) {
        eval1<lo>(a, d);
        o = T(~s & a);
    } else if constexpr (hi == 3) {
        eval1<lo>(a, d);
        o = T(s | a);
    } else if constexpr (lo == 3) {
        eval1<hi>(a, d);
        o = T(~s | a);
    } else { // lo and hi are D and ~D in some order
        eval1<lo>(a, d);
        o = T(s ^ a);
    }
}

template <unsigned R, class T> inline void eval3(T &o, const T &p, const T &s, const T &d) {
    constexpr unsigned lo = R & 15, hi = R >> 4;
    T a, b;
    if constexpr (lo == hi) {
        eval2<lo>(o, s, d);
    } else if constexpr (lo == 0) {
        eval2<hi>(a, s, d);
        o = T(p & a);
    } else if constexpr (hi == 0) {
        eval2<lo>(a, s, d);
        o = T(~p & a);
    } else if constexpr (hi == 15) {
        eval2<lo>(a, s, d);
        o = T(p | a);
    } else if constexpr (lo == 15) {
        eval2<hi>(a, s, d);
        o = T(~p | a);
    } else if constexpr (hi == (lo ^ 15)) {
        eval2<lo>(a, s, d);
        o = T(p ^ a);
    } else { // select: lo where P = 0, hi where P = 1
        eval2<lo>(a, s, d);
        eval2<lo ^ hi>(b, s, d);
        o = T(a ^ (p & b));
    }
}

} // namespace ropdetail

template <unsigned R, class T> inline void ropEvalTo(T &out, const T &p, const T &s, const T &d) {
    ropdetail::eval3<R>(out, p, s, d);
}
template <unsigned R, class T> inline T ropEval(T p, T s, T d) {
    T out;
    ropdetail::eval3<R>(out, p, s, d);
    return out;
}

// A span kernel: d[i] = rop(P, s[i], d[i]) for n pixels, where P is p[i]
// (pattern span) or pc (solid). Operands the ROP ignores are never read and
// may be null.
template <class T> using RopSpanFn = void (*)(T *d, const T *s, const T *p, T pc, int n);

// The 256 kernels per element type (uint8_t for 8-bit surfaces worked in
// place, uint32_t for the rest), with a pattern span or a solid pattern.
RopSpanFn<uint8_t> ropSpanKernel8(unsigned rop, bool solidPattern);
RopSpanFn<uint32_t> ropSpanKernel32(unsigned rop, bool solidPattern);
template <class T> RopSpanFn<T> ropSpanKernel(unsigned rop, bool solidPattern) {
    if constexpr (sizeof(T) == 1)
        return ropSpanKernel8(rop, solidPattern);
    else
        return ropSpanKernel32(rop, solidPattern);
}

} // namespace sg
