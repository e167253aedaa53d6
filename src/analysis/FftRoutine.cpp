#include "analysis/FftRoutine.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

// The passes also built for AVX2, picked at load time where the processor
// has it; the baseline build runs everywhere else. Same operations, no
// fused multiply-add: the same results either way.
#if defined(__x86_64__)
// The eight-lane helpers are always inlined into the AVX2 code: no
// vector ever crosses a call, so the compilers' note on the calling
// convention of 32-byte vectors does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"
#define QUELVAR_FFT_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QUELVAR_FFT_CLONES
#endif

namespace quelvar {

namespace {

// Four floats (or two doubles) handled side by side. The compiler's vector
// types lower to SSE on x86-64 and to the matching unit elsewhere; no
// instruction set beyond the baseline is assumed.
typedef float V4 __attribute__((vector_size(16)));
typedef int I4 __attribute__((vector_size(16)));
typedef double D2 __attribute__((vector_size(16)));
typedef float V2 __attribute__((vector_size(8)));

// Every intermediate is stored as float, so results match the single-precision
// routine the curves were always computed with. 2 pi and 1/sqrt(2) rounded
// to float: the same floats as 8 atan(1) and 1/sqrt(2) evaluated in double
// and rounded, written out so every butterfly can use them as constants.
constexpr float kTwoPi = static_cast<float>(6.283185307179586476925286766559);
constexpr float kP7 = static_cast<float>(0.70710678118654752440084436210485);

template <typename V = V4>
[[gnu::always_inline]] inline V Load(const float* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename V>
[[gnu::always_inline]] inline void Store(float* p, const V& v) {
  std::memcpy(p, &v, sizeof v);
}

// Lanes of a where the mask is set, of b elsewhere.
template <typename V, typename I>
[[gnu::always_inline]] inline V Select(const I& mask, const V& a, const V& b) {
  I ia;
  I ib;
  std::memcpy(&ia, &a, sizeof ia);
  std::memcpy(&ib, &b, sizeof ib);
  const I bits = (ia & mask) | (ib & ~mask);
  V out;
  std::memcpy(&out, &bits, sizeof out);
  return out;
}

// Rows r0..r3 become columns.
[[gnu::always_inline]] inline void Transpose(V4& r0, V4& r1, V4& r2, V4& r3) {
  const V4 t0 = __builtin_shufflevector(r0, r1, 0, 4, 1, 5);
  const V4 t1 = __builtin_shufflevector(r0, r1, 2, 6, 3, 7);
  const V4 t2 = __builtin_shufflevector(r2, r3, 0, 4, 1, 5);
  const V4 t3 = __builtin_shufflevector(r2, r3, 2, 6, 3, 7);
  r0 = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
  r1 = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
  r2 = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
  r3 = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

// cos and sin in double on [0, pi/4) (the radix-8 angles never reach pi/4):
// Taylor series to x^16 and x^17, whose truncation error there is below
// 1e-18, far under the half float step the results are rounded to. Works on
// a double or on two side by side.
template <typename D>
[[gnu::always_inline]] inline D CosNear0(D x) {
  const D x2 = x * x;
  D p = -1.0 / 87178291200.0 + x2 * (1.0 / 20922789888000.0);  // 1/14!, 1/16!
  p = 1.0 / 479001600.0 + x2 * p;
  p = -1.0 / 3628800.0 + x2 * p;
  p = 1.0 / 40320.0 + x2 * p;
  p = -1.0 / 720.0 + x2 * p;
  p = 1.0 / 24.0 + x2 * p;
  p = -0.5 + x2 * p;
  return 1.0 + x2 * p;
}

template <typename D>
[[gnu::always_inline]] inline D SinNear0(D x) {
  const D x2 = x * x;
  D p = -1.0 / 1307674368000.0 + x2 * (1.0 / 355687428096000.0);  // 1/15!, 1/17!
  p = 1.0 / 6227020800.0 + x2 * p;
  p = -1.0 / 39916800.0 + x2 * p;
  p = 1.0 / 362880.0 + x2 * p;
  p = -1.0 / 5040.0 + x2 * p;
  p = 1.0 / 120.0 + x2 * p;
  p = -1.0 / 6.0 + x2 * p;
  return x + x * (x2 * p);
}

// The seven twiddles of one j (or of four j side by side) from c1, s1 by the
// recurrences, stored by the output they turn: output 1 takes twiddle 4,
// then 2, 6, 1, 5, 3, 7.
template <typename T>
[[gnu::always_inline]] inline void Twiddles(const T& c1, const T& s1, T (&c)[8], T (&s)[8]) {
  const T c2 = c1 * c1 - s1 * s1;
  const T s2 = 2.0F * c1 * s1;
  const T c3 = c1 * c2 - s1 * s2;
  const T s3 = c2 * s1 + s2 * c1;
  const T c4 = c2 * c2 - s2 * s2;
  const T s4 = 2.0F * c2 * s2;
  const T c5 = c2 * c3 - s2 * s3;
  const T s5 = c3 * s2 + s3 * c2;
  const T c6 = c3 * c3 - s3 * s3;
  const T s6 = 2.0F * c3 * s3;
  const T c7 = c3 * c4 - s3 * s4;
  const T s7 = c4 * s3 + s4 * c3;
  c[1] = c4, s[1] = s4;
  c[2] = c2, s[2] = s2;
  c[3] = c6, s[3] = s6;
  c[4] = c1, s[4] = s1;
  c[5] = c5, s[5] = s5;
  c[6] = c3, s[6] = s3;
  c[7] = c7, s[7] = s7;
}

// The radix-8 butterfly on one set of eight points (or four sets side by
// side): output 0 in r[0], i[0]; outputs 1..7 as the (u, v) pairs still to
// be turned by their twiddles.
template <typename T>
[[gnu::always_inline]] inline void Butterfly8(T (&r)[8], T (&i)[8]) {
  const T ar0 = r[0] + r[4];
  const T ar1 = r[1] + r[5];
  const T ar2 = r[2] + r[6];
  const T ar3 = r[3] + r[7];
  const T ar4 = r[0] - r[4];
  const T ar5 = r[1] - r[5];
  const T ar6 = r[2] - r[6];
  const T ar7 = r[3] - r[7];
  const T ai0 = i[0] + i[4];
  const T ai1 = i[1] + i[5];
  const T ai2 = i[2] + i[6];
  const T ai3 = i[3] + i[7];
  const T ai4 = i[0] - i[4];
  const T ai5 = i[1] - i[5];
  const T ai6 = i[2] - i[6];
  const T ai7 = i[3] - i[7];
  const T br0 = ar0 + ar2;
  const T br1 = ar1 + ar3;
  const T br2 = ar0 - ar2;
  const T br3 = ar1 - ar3;
  const T br4 = ar4 - ai6;
  const T br5 = ar5 - ai7;
  const T br6 = ar4 + ai6;
  const T br7 = ar5 + ai7;
  const T bi0 = ai0 + ai2;
  const T bi1 = ai1 + ai3;
  const T bi2 = ai0 - ai2;
  const T bi3 = ai1 - ai3;
  const T bi4 = ai4 + ar6;
  const T bi5 = ai5 + ar7;
  const T bi6 = ai4 - ar6;
  const T bi7 = ai5 - ar7;
  const T tr = kP7 * (br5 - bi5);
  const T ti = kP7 * (br5 + bi5);
  const T tr2 = -kP7 * (br7 + bi7);
  const T ti2 = kP7 * (br7 - bi7);
  r[0] = br0 + br1;
  i[0] = bi0 + bi1;
  r[1] = br0 - br1;
  i[1] = bi0 - bi1;
  r[2] = br2 - bi3;
  i[2] = bi2 + br3;
  r[3] = br2 + bi3;
  i[3] = bi2 - br3;
  r[4] = br4 + tr;
  i[4] = bi4 + ti;
  r[5] = br4 - tr;
  i[5] = bi4 - ti;
  r[6] = br6 + tr2;
  i[6] = bi6 + ti2;
  r[7] = br6 - tr2;
  i[7] = bi6 - ti2;
}

// (u, v) turned by (c, s): (c u - s v, c v + s u).
template <typename T>
[[gnu::always_inline]] inline void Rotate(const T& c, const T& s, T& re, T& im) {
  const T u = re;
  const T v = im;
  re = c * u - s * v;
  im = c * v + s * u;
}

// Outputs 1..7 turned by their twiddles, except in the lanes where keep is
// set (j = 0 is not turned at all).
template <typename V, typename I>
[[gnu::always_inline]] inline void RotateExcept(const I& keep, const V (&c)[8], const V (&s)[8], V (&r)[8], V (&i)[8]) {
#pragma GCC unroll 7
  for (int o = 1; o < 8; ++o) {
    V re = r[o];
    V im = i[o];
    Rotate(c[o], s[o], re, im);
    r[o] = Select(keep, r[o], re);
    i[o] = Select(keep, i[o], im);
  }
}

// The sub-arrays as FFT842 lays them out, consecutive, span after span, with
// whole groups of 8 x span: the layout the vector forms below rely on.
bool EvenlySpread(int span, int n, const float* const (&p)[8]) {
  if (span < 1 || n % (8 * span) != 0) {
    return false;
  }
  for (int t = 1; t < 8; ++t) {
    if (p[t] != p[0] + static_cast<std::ptrdiff_t>(t) * span) {
      return false;
    }
  }
  return true;
}

// The butterflies of consecutive j (as many as V has lanes) starting at pr
// and pi, the eight points of each one stride after another; twiddles c, s
// (j = 0 in lane 0 when first).
// kConjugate: the imaginary parts are negated as they are loaded (the
// forward transform's first conjugation, riding along the first pass).
template <typename V, typename I, bool kConjugate = false>
[[gnu::always_inline]] inline void Butterflies(float* pr, float* pi, int stride, bool first, const V (&c)[8],
                                               const V (&s)[8]) {
  V r[8];
  V i[8];
#pragma GCC unroll 8
  for (int t = 0; t < 8; ++t) {
    r[t] = Load<V>(pr + t * stride);
    i[t] = Load<V>(pi + t * stride);
    if constexpr (kConjugate) {
      i[t] = i[t] * -1.0F;
    }
  }
  Butterfly8(r, i);
  if (first) {
    I keep{};
    keep[0] = -1;
    RotateExcept(keep, c, s, r, i);
  } else {
#pragma GCC unroll 7
    for (int o = 1; o < 8; ++o) {
      Rotate(c[o], s[o], r[o], i[o]);
    }
  }
#pragma GCC unroll 8
  for (int t = 0; t < 8; ++t) {
    Store(pr + t * stride, r[t]);
    Store(pi + t * stride, i[t]);
  }
}

// The seven twiddles of every j of one radix-8 length (span = length / 8
// values of j), row by row: cos of output o at [(o - 1) * span + j], sin at
// [(o + 6) * span + j]. Made once per length by the same cos/sin and the
// same recurrence as always (so the very same floats), then only read: the
// transforms on several threads share them.
const float* TwiddleTable(int length) {
  constexpr int kLengths = 16;
  static std::once_flag made[kLengths];
  static std::vector<float> tables[kLengths];
  int e = 0;
  while ((1 << e) < length) {
    ++e;
  }
  std::call_once(made[e], [length, e] {
    const int span = length / 8;
    std::vector<float> c1(static_cast<size_t>(span));
    std::vector<float> s1(static_cast<size_t>(span));
    FftAngleCosSin(0, span, kTwoPi / static_cast<float>(length), c1.data(), s1.data());
    std::vector<float>& table = tables[e];
    table.resize(static_cast<size_t>(14 * span));
    for (int j = 0; j < span; ++j) {
      float c[8];
      float s[8];
      Twiddles(c1[static_cast<size_t>(j)], s1[static_cast<size_t>(j)], c, s);
      for (int o = 1; o < 8; ++o) {
        table[static_cast<size_t>((o - 1) * span + j)] = c[o];
        table[static_cast<size_t>((o + 6) * span + j)] = s[o];
      }
    }
  });
  return tables[e].data();
}

// Span of 4 or more (8 or more for eight lanes): consecutive j side by side,
// which sit side by side in every sub-array. The twiddles of a block of j
// are loaded first, then that block is taken through every group.
// fromRe, fromIm: where the distant passes (span 1024 and more) read their
// values, re and im where they write them (the same arrays or others of the
// same layout); the nearer passes work in place on re and im.
template <typename V, typename I, bool kConjugate = false>
[[gnu::always_inline]] inline void Radix8Wide(int span, int n, int length, const float* fromRe, const float* fromIm,
                                              float* re, float* im) {
  constexpr int kLanes = static_cast<int>(sizeof(V) / sizeof(float));
  constexpr int kBlock = 16;
  const int block = span < kBlock ? span : kBlock;
  const float* const table = TwiddleTable(length);
  V c[kBlock / kLanes][8];
  V s[kBlock / kLanes][8];
  // Sub-arrays 4 KiB (a power of two) or more from each other share cache
  // sets: the sixteen pieces of a block then keep evicting one another
  // between its butterflies. Such blocks are copied, a piece at a time, to a
  // small buffer (1 KiB on the stack), worked there and copied back.
  const bool distant = span >= 1024;
  alignas(32) float bufR[8][kBlock];
  alignas(32) float bufI[8][kBlock];
  for (int jb = 0; jb < span; jb += block) {
    for (int q = 0; q < block / kLanes; ++q) {
#pragma GCC unroll 7
      for (int o = 1; o < 8; ++o) {
        c[q][o] = Load<V>(table + (o - 1) * span + jb + kLanes * q);
        s[q][o] = Load<V>(table + (o + 6) * span + jb + kLanes * q);
      }
    }
    for (int k0 = jb; k0 < n; k0 += length) {
      if (distant) {
        for (int t = 0; t < 8; ++t) {
#pragma GCC unroll 4
          for (int q = 0; q < kBlock / kLanes; ++q) {
            Store(&bufR[t][kLanes * q], Load<V>(fromRe + k0 + t * span + kLanes * q));
            Store(&bufI[t][kLanes * q], Load<V>(fromIm + k0 + t * span + kLanes * q));
          }
        }
        for (int q = 0; q < kBlock / kLanes; ++q) {
          Butterflies<V, I, kConjugate>(&bufR[0][kLanes * q], &bufI[0][kLanes * q], kBlock, jb == 0 && q == 0, c[q],
                                        s[q]);
        }
        for (int t = 0; t < 8; ++t) {
#pragma GCC unroll 4
          for (int q = 0; q < kBlock / kLanes; ++q) {
            Store(re + k0 + t * span + kLanes * q, Load<V>(&bufR[t][kLanes * q]));
            Store(im + k0 + t * span + kLanes * q, Load<V>(&bufI[t][kLanes * q]));
          }
        }
      } else {
        for (int q = 0; q < block / kLanes; ++q) {
          Butterflies<V, I, kConjugate>(re + k0 + kLanes * q, im + k0 + kLanes * q, span, jb == 0 && q == 0, c[q],
                                        s[q]);
        }
      }
    }
  }
}

#if defined(__x86_64__)
// Eight lanes where the processor has AVX2 (checked at each call), for
// every span.
typedef float V8 __attribute__((vector_size(32)));
typedef int I8 __attribute__((vector_size(32)));

template <bool kConjugate>
__attribute__((target("avx2"))) void Radix8WideAvx2(int span, int n, int length, const float* fromRe,
                                                    const float* fromIm, float* re, float* im) {
  Radix8Wide<V8, I8, kConjugate>(span, n, length, fromRe, fromIm, re, im);
}

bool HasAvx2() { return __builtin_cpu_supports("avx2") != 0; }

[[gnu::always_inline]] __attribute__((target("avx2"))) inline V8 Join(const V4& lo, const V4& hi) {
  return __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7);
}

[[gnu::always_inline]] __attribute__((target("avx2"))) inline V4 LowHalf(const V8& v) {
  return __builtin_shufflevector(v, v, 0, 1, 2, 3);
}

[[gnu::always_inline]] __attribute__((target("avx2"))) inline V4 HighHalf(const V8& v) {
  return __builtin_shufflevector(v, v, 4, 5, 6, 7);
}

// Span 4 with eight lanes: each group is 32 consecutive values, j 0..3
// repeating; two groups give the lanes (j 0..3 of the one, j 0..3 of the
// other), each row two loads of four. n a multiple of 64.
__attribute__((target("avx2"))) void Radix8QuadsAvx2(int n, int length, float* re, float* im) {
  const float* const table = TwiddleTable(length);
  V8 c[8];
  V8 s[8];
#pragma GCC unroll 7
  for (int o = 1; o < 8; ++o) {
    const V4 cj = Load(table + (o - 1) * 4);
    const V4 sj = Load(table + (o + 6) * 4);
    c[o] = Join(cj, cj);
    s[o] = Join(sj, sj);
  }
  for (int k0 = 0; k0 < n; k0 += 64) {
    V8 r[8];
    V8 i[8];
#pragma GCC unroll 8
    for (int t = 0; t < 8; ++t) {
      r[t] = Join(Load(re + k0 + 4 * t), Load(re + k0 + 32 + 4 * t));
      i[t] = Join(Load(im + k0 + 4 * t), Load(im + k0 + 32 + 4 * t));
    }
    Butterfly8(r, i);
    RotateExcept(I8{-1, 0, 0, 0, -1, 0, 0, 0}, c, s, r, i);
#pragma GCC unroll 8
    for (int t = 0; t < 8; ++t) {
      Store(re + k0 + 4 * t, LowHalf(r[t]));
      Store(re + k0 + 32 + 4 * t, HighHalf(r[t]));
      Store(im + k0 + 4 * t, LowHalf(i[t]));
      Store(im + k0 + 32 + 4 * t, HighHalf(i[t]));
    }
  }
}

// Span 2 with eight lanes: four groups of 16 consecutive values (j
// alternating) give the lanes (j 0, j 1) of each; every 128-bit half comes
// from one load of four, and the pairs are sorted within the halves, which
// is cheap (moving values between the halves is not). n a multiple of 64.
__attribute__((target("avx2"))) void Radix8PairsAvx2(int n, int length, float* re, float* im) {
  const float* const table = TwiddleTable(length);
  V8 c[8];
  V8 s[8];
#pragma GCC unroll 7
  for (int o = 1; o < 8; ++o) {
    const float cj = table[(o - 1) * 2 + 1];
    const float sj = table[(o + 6) * 2 + 1];
    c[o] = V8{cj, cj, cj, cj, cj, cj, cj, cj};
    s[o] = V8{sj, sj, sj, sj, sj, sj, sj, sj};
  }
  for (int k0 = 0; k0 < n; k0 += 64) {
    V8 r[8];
    V8 i[8];
    // Groups a, b, c, d at k0, k0 + 16, k0 + 32, k0 + 48: lanes (a, b | c, d).
#pragma GCC unroll 4
    for (int h = 0; h < 4; ++h) {
      const V8 rac = Join(Load(re + k0 + 4 * h), Load(re + k0 + 32 + 4 * h));
      const V8 rbd = Join(Load(re + k0 + 16 + 4 * h), Load(re + k0 + 48 + 4 * h));
      const V8 iac = Join(Load(im + k0 + 4 * h), Load(im + k0 + 32 + 4 * h));
      const V8 ibd = Join(Load(im + k0 + 16 + 4 * h), Load(im + k0 + 48 + 4 * h));
      r[2 * h] = __builtin_shufflevector(rac, rbd, 0, 1, 8, 9, 4, 5, 12, 13);
      r[2 * h + 1] = __builtin_shufflevector(rac, rbd, 2, 3, 10, 11, 6, 7, 14, 15);
      i[2 * h] = __builtin_shufflevector(iac, ibd, 0, 1, 8, 9, 4, 5, 12, 13);
      i[2 * h + 1] = __builtin_shufflevector(iac, ibd, 2, 3, 10, 11, 6, 7, 14, 15);
    }
    Butterfly8(r, i);
    RotateExcept(I8{-1, 0, -1, 0, -1, 0, -1, 0}, c, s, r, i);
#pragma GCC unroll 4
    for (int h = 0; h < 4; ++h) {
      const V8 rac = __builtin_shufflevector(r[2 * h], r[2 * h + 1], 0, 1, 8, 9, 4, 5, 12, 13);
      const V8 rbd = __builtin_shufflevector(r[2 * h], r[2 * h + 1], 2, 3, 10, 11, 6, 7, 14, 15);
      const V8 iac = __builtin_shufflevector(i[2 * h], i[2 * h + 1], 0, 1, 8, 9, 4, 5, 12, 13);
      const V8 ibd = __builtin_shufflevector(i[2 * h], i[2 * h + 1], 2, 3, 10, 11, 6, 7, 14, 15);
      Store(re + k0 + 4 * h, LowHalf(rac));
      Store(re + k0 + 32 + 4 * h, HighHalf(rac));
      Store(re + k0 + 16 + 4 * h, LowHalf(rbd));
      Store(re + k0 + 48 + 4 * h, HighHalf(rbd));
      Store(im + k0 + 4 * h, LowHalf(iac));
      Store(im + k0 + 32 + 4 * h, HighHalf(iac));
      Store(im + k0 + 16 + 4 * h, LowHalf(ibd));
      Store(im + k0 + 48 + 4 * h, HighHalf(ibd));
    }
  }
}
#endif

// Span 2: each group is 16 consecutive values, j alternating; two groups
// side by side give the lanes (j 0, j 1, j 0, j 1).
[[gnu::always_inline]] inline void Radix8Pairs(int n, int length, float* re, float* im) {
  // Twiddles of j = 1 (j = 0 is not turned).
  const float* const table = TwiddleTable(length);
  V4 c[8];
  V4 s[8];
#pragma GCC unroll 7
  for (int o = 1; o < 8; ++o) {
    const float cj = table[(o - 1) * 2 + 1];
    const float sj = table[(o + 6) * 2 + 1];
    c[o] = V4{cj, cj, cj, cj};
    s[o] = V4{sj, sj, sj, sj};
  }
  for (int k0 = 0; k0 < n; k0 += 32) {
    V4 r[8];
    V4 i[8];
#pragma GCC unroll 4
    for (int h = 0; h < 4; ++h) {
      const V4 ra = Load(re + k0 + 4 * h);
      const V4 rb = Load(re + k0 + 16 + 4 * h);
      const V4 ia = Load(im + k0 + 4 * h);
      const V4 ib = Load(im + k0 + 16 + 4 * h);
      r[2 * h] = __builtin_shufflevector(ra, rb, 0, 1, 4, 5);
      r[2 * h + 1] = __builtin_shufflevector(ra, rb, 2, 3, 6, 7);
      i[2 * h] = __builtin_shufflevector(ia, ib, 0, 1, 4, 5);
      i[2 * h + 1] = __builtin_shufflevector(ia, ib, 2, 3, 6, 7);
    }
    Butterfly8(r, i);
    RotateExcept(I4{-1, 0, -1, 0}, c, s, r, i);
#pragma GCC unroll 4
    for (int h = 0; h < 4; ++h) {
      Store(re + k0 + 4 * h, __builtin_shufflevector(r[2 * h], r[2 * h + 1], 0, 1, 4, 5));
      Store(re + k0 + 16 + 4 * h, __builtin_shufflevector(r[2 * h], r[2 * h + 1], 2, 3, 6, 7));
      Store(im + k0 + 4 * h, __builtin_shufflevector(i[2 * h], i[2 * h + 1], 0, 1, 4, 5));
      Store(im + k0 + 16 + 4 * h, __builtin_shufflevector(i[2 * h], i[2 * h + 1], 2, 3, 6, 7));
    }
  }
}

// Span 1: each group is 8 consecutive values, j = 0 only (nothing turned);
// four groups transposed side by side.
[[gnu::always_inline]] inline void Radix8Singles(int n, float* re, float* im) {
  for (int k0 = 0; k0 < n; k0 += 32) {
    V4 r[8];
    V4 i[8];
#pragma GCC unroll 4
    for (int w = 0; w < 4; ++w) {
      r[w] = Load(re + k0 + 8 * w);
      r[w + 4] = Load(re + k0 + 8 * w + 4);
      i[w] = Load(im + k0 + 8 * w);
      i[w + 4] = Load(im + k0 + 8 * w + 4);
    }
    Transpose(r[0], r[1], r[2], r[3]);
    Transpose(r[4], r[5], r[6], r[7]);
    Transpose(i[0], i[1], i[2], i[3]);
    Transpose(i[4], i[5], i[6], i[7]);
    Butterfly8(r, i);
    Transpose(r[0], r[1], r[2], r[3]);
    Transpose(r[4], r[5], r[6], r[7]);
    Transpose(i[0], i[1], i[2], i[3]);
    Transpose(i[4], i[5], i[6], i[7]);
#pragma GCC unroll 4
    for (int w = 0; w < 4; ++w) {
      Store(re + k0 + 8 * w, r[w]);
      Store(re + k0 + 8 * w + 4, r[w + 4]);
      Store(im + k0 + 8 * w, i[w]);
      Store(im + k0 + 8 * w + 4, i[w + 4]);
    }
  }
}

// Any other layout: one butterfly at a time.
void Radix8Plain(int span, int n, int length, float* const (&cr)[8], float* const (&ci)[8]) {
  const float scale = kTwoPi / static_cast<float>(length);
  for (int jb = 0; jb < span; jb += 4) {
    float c1[4];
    float s1[4];
    FftAngleCosSin(jb, 4, scale, c1, s1);
    for (int j = jb; j < jb + 4 && j < span; ++j) {
      float c[8];
      float s[8];
      Twiddles(c1[j - jb], s1[j - jb], c, s);
      for (int k = j; k < n; k += length) {
        float r[8];
        float i[8];
        for (int t = 0; t < 8; ++t) {
          r[t] = cr[t][k];
          i[t] = ci[t][k];
        }
        Butterfly8(r, i);
        if (j != 0) {
          for (int o = 1; o < 8; ++o) {
            Rotate(c[o], s[o], r[o], i[o]);
          }
        }
        for (int t = 0; t < 8; ++t) {
          cr[t][k] = r[t];
          ci[t][k] = i[t];
        }
      }
    }
  }
}

template <typename T>
[[gnu::always_inline]] inline void Butterfly4(T& a0, T& a1, T& a2, T& a3, T& b0, T& b1, T& b2, T& b3) {
  const T r1 = a0 + a2;
  const T r2 = a0 - a2;
  const T r3 = a1 + a3;
  const T r4 = a1 - a3;
  const T f1 = b0 + b2;
  const T f2 = b0 - b2;
  const T f3 = b1 + b3;
  const T f4 = b1 - b3;
  a0 = r1 + r3;
  b0 = f1 + f3;
  a1 = r1 - r3;
  b1 = f1 - f3;
  a2 = r2 - f4;
  b2 = f2 + r4;
  a3 = r2 + f4;
  b3 = f2 - r4;
}

// r with its bits low bits reversed.
unsigned ReverseBits(unsigned r, int bits) {
  unsigned out = 0;
  for (int b = 0; b < bits; ++b) {
    out = (out << 1) | (r & 1U);
    r >>= 1;
  }
  return out;
}

// The rows of an 8 x 8 block of floats, row x as lo[x] (columns 0..3) and
// hi[x] (4..7), become its columns.
[[gnu::always_inline]] inline void Transpose8(V4 (&lo)[8], V4 (&hi)[8]) {
  Transpose(lo[0], lo[1], lo[2], lo[3]);
  Transpose(lo[4], lo[5], lo[6], lo[7]);
  Transpose(hi[0], hi[1], hi[2], hi[3]);
  Transpose(hi[4], hi[5], hi[6], hi[7]);
#pragma GCC unroll 4
  for (int y = 0; y < 4; ++y) {
    const V4 upperRight = lo[y + 4];
    lo[y + 4] = hi[y];
    hi[y] = upperRight;
  }
}

// Exchanges x[i] and x[j] for j = i with its m low bits reversed, then
// multiplies every value by factor. From 64 values on, blocks at a time:
// with i = (h, mid, l), h and l 3 bits each, j = (rev l, rev mid, rev h),
// so the block of 8 rows h by 8 columns l at mid goes, transposed and with
// rows and columns bit-reversed, to the block at rev mid; one element at a
// time, the reversed index strides through the array and keeps missing the
// cache.
QUELVAR_FFT_CLONES void Unscramble(float* x, int n, int m, float factor) {
  if (m < 6) {
    for (int i = 0; i < n; ++i) {
      const int j = static_cast<int>(ReverseBits(static_cast<unsigned>(i), m));
      if (i < j) {
        std::swap(x[i], x[j]);
      }
    }
    for (int i = 0; i < n; ++i) {
      x[i] *= factor;
    }
    return;
  }
  constexpr int kReverse3[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  const int stride = n / 8;
  const int mids = n / 64;
  for (int mid = 0; mid < mids; ++mid) {
    const int other = static_cast<int>(ReverseBits(static_cast<unsigned>(mid), m - 6));
    if (other < mid) {
      continue;
    }
    float* a = x + 8 * mid;
    float* b = x + 8 * other;
    // Rows loaded in bit-reversed order, then transposed: row y of the
    // result belongs in row rev y of the other block.
    V4 aLo[8];
    V4 aHi[8];
    V4 bLo[8];
    V4 bHi[8];
#pragma GCC unroll 8
    for (int y = 0; y < 8; ++y) {
      aLo[y] = Load(a + kReverse3[y] * stride);
      aHi[y] = Load(a + kReverse3[y] * stride + 4);
      bLo[y] = Load(b + kReverse3[y] * stride);
      bHi[y] = Load(b + kReverse3[y] * stride + 4);
    }
    Transpose8(aLo, aHi);
    Transpose8(bLo, bHi);
#pragma GCC unroll 8
    for (int y = 0; y < 8; ++y) {
      Store(b + kReverse3[y] * stride, aLo[y] * factor);
      Store(b + kReverse3[y] * stride + 4, aHi[y] * factor);
    }
    if (other != mid) {
#pragma GCC unroll 8
      for (int y = 0; y < 8; ++y) {
        Store(a + kReverse3[y] * stride, bLo[y] * factor);
        Store(a + kReverse3[y] * stride + 4, bHi[y] * factor);
      }
    }
  }
}

// The last pass's butterflies (radix 8, 4 or 2, on groups of that many
// consecutive values, none turned) on an 8 x 8 block already transposed:
// column x of the rows as lo[x] (rows 0..3) and hi[x] (rows 4..7), so the
// values of a group sit in consecutive columns, lane by lane.
template <int kRadix>
[[gnu::always_inline]] inline void LastButterflies(V4 (&r)[8], V4 (&i)[8]) {
  if constexpr (kRadix == 8) {
    Butterfly8(r, i);
  } else if constexpr (kRadix == 4) {
#pragma GCC unroll 2
    for (int g = 0; g < 8; g += 4) {
      Butterfly4(r[g], r[g + 1], r[g + 2], r[g + 3], i[g], i[g + 1], i[g + 2], i[g + 3]);
    }
  } else {
#pragma GCC unroll 4
    for (int g = 0; g < 8; g += 2) {
      const V4 r0 = r[g];
      const V4 r1 = r[g + 1];
      r[g] = r0 + r1;
      r[g + 1] = r0 - r1;
      const V4 i0 = i[g];
      const V4 i1 = i[g + 1];
      i[g] = i0 + i1;
      i[g + 1] = i0 - i1;
    }
  }
}

// One 8 x 8 block of both arrays at a (rows stride apart), loaded with its
// rows in bit-reversed order, transposed and taken through the last pass:
// row y of the result belongs in row rev y of the other block.
template <int kRadix>
[[gnu::always_inline]] inline void LoadLastPassBlock(const float* aRe, const float* aIm, int stride, V4 (&rLo)[8],
                                                     V4 (&rHi)[8], V4 (&iLo)[8], V4 (&iHi)[8]) {
  constexpr int kReverse3[8] = {0, 4, 2, 6, 1, 5, 3, 7};
#pragma GCC unroll 8
  for (int y = 0; y < 8; ++y) {
    rLo[y] = Load(aRe + kReverse3[y] * stride);
    rHi[y] = Load(aRe + kReverse3[y] * stride + 4);
    iLo[y] = Load(aIm + kReverse3[y] * stride);
    iHi[y] = Load(aIm + kReverse3[y] * stride + 4);
  }
  Transpose8(rLo, rHi);
  Transpose8(iLo, iHi);
  LastButterflies<kRadix>(rLo, iLo);
  LastButterflies<kRadix>(rHi, iHi);
}

template <int kRadix>
[[gnu::always_inline]] inline void StoreBlock(float* bRe, float* bIm, int stride, const V4 (&rLo)[8],
                                              const V4 (&rHi)[8], const V4 (&iLo)[8], const V4 (&iHi)[8],
                                              float factorRe, float factorIm) {
  constexpr int kReverse3[8] = {0, 4, 2, 6, 1, 5, 3, 7};
#pragma GCC unroll 8
  for (int y = 0; y < 8; ++y) {
    Store(bRe + kReverse3[y] * stride, rLo[y] * factorRe);
    Store(bRe + kReverse3[y] * stride + 4, rHi[y] * factorRe);
    Store(bIm + kReverse3[y] * stride, iLo[y] * factorIm);
    Store(bIm + kReverse3[y] * stride + 4, iHi[y] * factorIm);
  }
}

// The last pass (groups of kRadix consecutive values) done on the way
// through the bit-reversal unscramble of both arrays, as Unscramble does it
// (from 64 values on): the values are in registers there anyway, so the
// pass costs no trip of its own through memory. Then the scaling.
template <int kRadix>
[[gnu::always_inline]] inline void LastPassAndUnscramble(float* re, float* im, int n, int m, float factorRe,
                                                         float factorIm) {
  const int stride = n / 8;
  const int mids = n / 64;
  for (int mid = 0; mid < mids; ++mid) {
    const int other = static_cast<int>(ReverseBits(static_cast<unsigned>(mid), m - 6));
    if (other < mid) {
      continue;
    }
    V4 arLo[8];
    V4 arHi[8];
    V4 aiLo[8];
    V4 aiHi[8];
    LoadLastPassBlock<kRadix>(re + 8 * mid, im + 8 * mid, stride, arLo, arHi, aiLo, aiHi);
    if (other != mid) {
      V4 brLo[8];
      V4 brHi[8];
      V4 biLo[8];
      V4 biHi[8];
      LoadLastPassBlock<kRadix>(re + 8 * other, im + 8 * other, stride, brLo, brHi, biLo, biHi);
      StoreBlock<kRadix>(re + 8 * mid, im + 8 * mid, stride, brLo, brHi, biLo, biHi, factorRe, factorIm);
    }
    StoreBlock<kRadix>(re + 8 * other, im + 8 * other, stride, arLo, arHi, aiLo, aiHi, factorRe, factorIm);
  }
}

// From 64 values on (m >= 6).
QUELVAR_FFT_CLONES void LastPassAndUnscrambleOf(int radix, float* re, float* im, int n, int m, float factorRe,
                                                float factorIm) {
  if (radix == 8) {
    LastPassAndUnscramble<8>(re, im, n, m, factorRe, factorIm);
  } else if (radix == 4) {
    LastPassAndUnscramble<4>(re, im, n, m, factorRe, factorIm);
  } else {
    LastPassAndUnscramble<2>(re, im, n, m, factorRe, factorIm);
  }
}

// The last pass and the unscramble as above, but reading the values from
// one pair of arrays and writing them to another: nothing to swap, each
// block goes straight to its place. Blocks mid and mid + mids / 2 go to the
// two halves of the same cache lines, so they are taken one after the other.
template <int kRadix>
[[gnu::always_inline]] inline void LastPassFrom(const float* fromRe, const float* fromIm, float* re, float* im, int n,
                                                int m, float factorRe, float factorIm) {
  const int stride = n / 8;
  const int mids = n / 64;
  const int top = mids / 2;
  for (int mid = 0; mid < top; ++mid) {
    const int to = static_cast<int>(ReverseBits(static_cast<unsigned>(mid), m - 6));
    V4 rLo[2][8];
    V4 rHi[2][8];
    V4 iLo[2][8];
    V4 iHi[2][8];
#pragma GCC unroll 2
    for (int h = 0; h < 2; ++h) {
      const int from = mid + h * top;
      LoadLastPassBlock<kRadix>(fromRe + 8 * from, fromIm + 8 * from, stride, rLo[h], rHi[h], iLo[h], iHi[h]);
    }
    // Line by line: the caller's rows may share a cache set, and a line
    // left half written could be evicted before its other half arrives.
    constexpr int kReverse3[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    float* const toRe = re + 8 * to;
    float* const toIm = im + 8 * to;
#pragma GCC unroll 8
    for (int y = 0; y < 8; ++y) {
      float* const rowRe = toRe + kReverse3[y] * stride;
      float* const rowIm = toIm + kReverse3[y] * stride;
#pragma GCC unroll 2
      for (int h = 0; h < 2; ++h) {
        Store(rowRe + 8 * h, rLo[h][y] * factorRe);
        Store(rowRe + 8 * h + 4, rHi[h][y] * factorRe);
      }
#pragma GCC unroll 2
      for (int h = 0; h < 2; ++h) {
        Store(rowIm + 8 * h, iLo[h][y] * factorIm);
        Store(rowIm + 8 * h + 4, iHi[h][y] * factorIm);
      }
    }
  }
}

QUELVAR_FFT_CLONES void LastPassFromOf(int radix, const float* fromRe, const float* fromIm, float* re, float* im, int n,
                                       int m, float factorRe, float factorIm) {
  if (radix == 8) {
    LastPassFrom<8>(fromRe, fromIm, re, im, n, m, factorRe, factorIm);
  } else if (radix == 4) {
    LastPassFrom<4>(fromRe, fromIm, re, im, n, m, factorRe, factorIm);
  } else {
    LastPassFrom<2>(fromRe, fromIm, re, im, n, m, factorRe, factorIm);
  }
}

// The first pass of 2^13 points and more (span 1024 and more), read from
// fromRe, fromIm and written to re, im.
QUELVAR_FFT_CLONES void Radix8FirstInto(int span, int n, const float* fromRe, const float* fromIm, float* re, float* im,
                                        bool conjugate) {
  const int length = 8 * span;
#if defined(__x86_64__)
  if (HasAvx2()) {
    if (conjugate) {
      Radix8WideAvx2<true>(span, n, length, fromRe, fromIm, re, im);
    } else {
      Radix8WideAvx2<false>(span, n, length, fromRe, fromIm, re, im);
    }
    return;
  }
#endif
  if (conjugate) {
    Radix8Wide<V4, I4, true>(span, n, length, fromRe, fromIm, re, im);
  } else {
    Radix8Wide<V4, I4>(span, n, length, fromRe, fromIm, re, im);
  }
}

// A radix-8 pass on the sub-arrays as FFT842 lays them out (length 8 x span,
// n a multiple of 32). conjugate (only for span 4 or more): the imaginary
// parts negated first.
QUELVAR_FFT_CLONES void Radix8Laid(int span, int n, float* re, float* im, bool conjugate) {
  const int length = 8 * span;
#if defined(__x86_64__)
  if (span >= 8 && HasAvx2()) {
    if (conjugate) {
      Radix8WideAvx2<true>(span, n, length, re, im, re, im);
    } else {
      Radix8WideAvx2<false>(span, n, length, re, im, re, im);
    }
    return;
  }
  if ((span == 2 || (span == 4 && !conjugate)) && n % 64 == 0 && HasAvx2()) {
    if (span == 2) {
      Radix8PairsAvx2(n, length, re, im);
    } else {
      Radix8QuadsAvx2(n, length, re, im);
    }
    return;
  }
#endif
  if (span >= 4) {
    if (conjugate) {
      Radix8Wide<V4, I4, true>(span, n, length, re, im, re, im);
    } else {
      Radix8Wide<V4, I4>(span, n, length, re, im, re, im);
    }
  } else if (span == 2) {
    Radix8Pairs(n, length, re, im);
  } else {
    Radix8Singles(n, re, im);
  }
}

// Every value times factor (a negation or the inverse's 1/n, both exact).
void MultiplyAll(float* x, int n, float factor) {
  int k = 0;
  for (; k + 4 <= n; k += 4) {
    Store(x + k, Load(x + k) * factor);
  }
  for (; k < n; ++k) {
    x[k] *= factor;
  }
}

}  // namespace

QUELVAR_FFT_CLONES void FftAngleCosSin(int first, int count, float scale, float* cosOut, float* sinOut) {
  for (int q = 0; q < count; q += 4) {
    const int j = first + q;
    const V4 angle =
        V4{static_cast<float>(j), static_cast<float>(j + 1), static_cast<float>(j + 2), static_cast<float>(j + 3)} *
        scale;
    const D2 lo = __builtin_convertvector(__builtin_shufflevector(angle, angle, 0, 1), D2);
    const D2 hi = __builtin_convertvector(__builtin_shufflevector(angle, angle, 2, 3), D2);
    const V2 cosLo = __builtin_convertvector(CosNear0(lo), V2);
    const V2 cosHi = __builtin_convertvector(CosNear0(hi), V2);
    const V2 sinLo = __builtin_convertvector(SinNear0(lo), V2);
    const V2 sinHi = __builtin_convertvector(SinNear0(hi), V2);
    const V4 c = __builtin_shufflevector(cosLo, cosHi, 0, 1, 2, 3);
    const V4 s = __builtin_shufflevector(sinLo, sinHi, 0, 1, 2, 3);
    if (q + 4 <= count) {
      Store(cosOut + q, c);
      Store(sinOut + q, s);
    } else {
      for (int l = 0; l < count - q; ++l) {
        cosOut[q + l] = c[l];
        sinOut[q + l] = s[l];
      }
    }
  }
}

QUELVAR_FFT_CLONES void Radix8Pass(int span, int n, int length, float* cr0, float* cr1, float* cr2, float* cr3,
                                   float* cr4, float* cr5, float* cr6, float* cr7, float* ci0, float* ci1, float* ci2,
                                   float* ci3, float* ci4, float* ci5, float* ci6, float* ci7) {
  float* const cr[8] = {cr0, cr1, cr2, cr3, cr4, cr5, cr6, cr7};
  float* const ci[8] = {ci0, ci1, ci2, ci3, ci4, ci5, ci6, ci7};
  const bool vectors = length == 8 * span && EvenlySpread(span, n, cr) && EvenlySpread(span, n, ci);
  if (vectors && (span >= 4 || n % 32 == 0)) {
    Radix8Laid(span, n, cr0, ci0, false);
  } else {
    Radix8Plain(span, n, length, cr, ci);
  }
}

QUELVAR_FFT_CLONES void Radix4Pass(int n, float* cr0, float* cr1, float* cr2, float* cr3, float* ci0, float* ci1,
                                   float* ci2, float* ci3) {
  int k = 0;
  if (cr1 == cr0 + 1 && cr2 == cr0 + 2 && cr3 == cr0 + 3 && ci1 == ci0 + 1 && ci2 == ci0 + 2 && ci3 == ci0 + 3) {
    // Four groups of four consecutive values, transposed side by side.
    for (; k + 16 <= n; k += 16) {
      V4 a[4];
      V4 b[4];
#pragma GCC unroll 4
      for (int w = 0; w < 4; ++w) {
        a[w] = Load(cr0 + k + 4 * w);
        b[w] = Load(ci0 + k + 4 * w);
      }
      Transpose(a[0], a[1], a[2], a[3]);
      Transpose(b[0], b[1], b[2], b[3]);
      Butterfly4(a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3]);
      Transpose(a[0], a[1], a[2], a[3]);
      Transpose(b[0], b[1], b[2], b[3]);
#pragma GCC unroll 4
      for (int w = 0; w < 4; ++w) {
        Store(cr0 + k + 4 * w, a[w]);
        Store(ci0 + k + 4 * w, b[w]);
      }
    }
  }
  for (; k < n; k += 4) {
    Butterfly4(cr0[k], cr1[k], cr2[k], cr3[k], ci0[k], ci1[k], ci2[k], ci3[k]);
  }
}

QUELVAR_FFT_CLONES void Radix2Pass(int n, float* cr0, float* cr1, float* ci0, float* ci1) {
  int k = 0;
  if (cr1 == cr0 + 1 && ci1 == ci0 + 1) {
    // Four pairs at a time, split into firsts and seconds.
    for (; k + 8 <= n; k += 8) {
      float* const both[2] = {cr0 + k, ci0 + k};
#pragma GCC unroll 2
      for (float* x : both) {
        const V4 lo = Load(x);
        const V4 hi = Load(x + 4);
        const V4 first = __builtin_shufflevector(lo, hi, 0, 2, 4, 6);
        const V4 second = __builtin_shufflevector(lo, hi, 1, 3, 5, 7);
        const V4 sum = first + second;
        const V4 diff = first - second;
        Store(x, __builtin_shufflevector(sum, diff, 0, 4, 1, 5));
        Store(x + 4, __builtin_shufflevector(sum, diff, 2, 6, 3, 7));
      }
    }
  }
  for (; k < n; k += 2) {
    const float r0 = cr0[k];
    const float r1 = cr1[k];
    cr0[k] = r0 + r1;
    cr1[k] = r0 - r1;
    const float i0 = ci0[k];
    const float i1 = ci1[k];
    ci0[k] = i0 + i1;
    ci1[k] = i0 - i1;
  }
}

int FFT842(float* real, float* imag, int n, int inverse) {
  int m = 0;
  for (int e = 1; e <= 15; ++e) {
    if (n == (1 << e)) {
      m = e;
      break;
    }
  }
  if (m == 0) {
    return 0;
  }
  // The passes turn with e^(+j...); conjugating before and after gives the
  // forward transform. The unscramble's scaling does the second conjugation
  // (or the inverse's 1/n; n is a power of two, so times 1/n is exactly
  // divided by n).
  const bool forward = inverse != 1;
  const float factorRe = forward ? 1.0F : 1.0F / static_cast<float>(n);
  const float factorIm = forward ? -1.0F : 1.0F / static_cast<float>(n);
  const int passes = m / 3;
  const int remainder = m - 3 * passes;
  if (m < 6) {
    if (forward) {
      MultiplyAll(imag, n, -1.0F);
    }
    for (int p = 1; p <= passes; ++p) {
      const int span = 1 << (m - 3 * p);
      const int length = 8 * span;
      Radix8Pass(span, n, length, real, real + span, real + 2 * span, real + 3 * span, real + 4 * span, real + 5 * span,
                 real + 6 * span, real + 7 * span, imag, imag + span, imag + 2 * span, imag + 3 * span, imag + 4 * span,
                 imag + 5 * span, imag + 6 * span, imag + 7 * span);
    }
    if (remainder == 1) {
      Radix2Pass(n, real, real + 1, imag, imag + 1);
    } else if (remainder == 2) {
      Radix4Pass(n, real, real + 1, real + 2, real + 3, imag, imag + 1, imag + 2, imag + 3);
    }
    Unscramble(real, n, m, factorRe);
    Unscramble(imag, n, m, factorIm);
    return 0;
  }
  // The first conjugation rides along the first pass (span 8 or more here);
  // the last pass (the radix-8 of span 1, or the radix-4 or radix-2) along
  // the unscramble.
  const int separate = remainder == 0 ? passes - 1 : passes;
  const int lastRadix = remainder == 0 ? 8 : 2 * remainder;
  if (n < (1 << 13)) {
    Radix8Laid(1 << (m - 3), n, real, imag, forward);
    for (int p = 2; p <= separate; ++p) {
      Radix8Laid(1 << (m - 3 * p), n, real, imag, false);
    }
    LastPassAndUnscrambleOf(lastRadix, real, imag, n, m, factorRe, factorIm);
    return 0;
  }
  // From 2^13 points on the arrays no longer fit the first-level cache, and
  // their rows (n / 8 values apart, 4 KiB or more) share its sets: when the
  // caller's two arrays also sit the same distance from such a boundary, as
  // two equal vectors do, the sixteen rows a butterfly needs no longer fit
  // one set and are fetched twice. So the first pass writes to this thread's
  // own pair of arrays, the two placed apart so that they do not collide, the
  // middle passes work there, and the unscramble brings the values back.
  // After the first pass the eighths are transformed apart, each through all
  // its passes while it stays in the first-level cache: the same butterflies,
  // only in another order.
  thread_local std::vector<float> scratch;
  constexpr int kApart = 64;  // floats between the two arrays, besides n
  constexpr int kLine = 16;   // floats to a 64-byte line
  scratch.resize(static_cast<size_t>(2 * n + kApart + kLine));
  float* const workRe =
      scratch.data() + (kLine - reinterpret_cast<std::uintptr_t>(scratch.data()) / sizeof(float) % kLine);
  float* const workIm = workRe + n + kApart;
  Radix8FirstInto(1 << (m - 3), n, real, imag, workRe, workIm, forward);
  const int eighth = n / 8;
  for (int start = 0; start < n; start += eighth) {
    for (int p = 2; p <= separate; ++p) {
      Radix8Laid(1 << (m - 3 * p), eighth, workRe + start, workIm + start, false);
    }
  }
  LastPassFromOf(lastRadix, workRe, workIm, real, imag, n, m, factorRe, factorIm);
  return 0;
}

}  // namespace quelvar
