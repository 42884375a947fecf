// The one place that says where the x86 vector code is compiled and how the AVX-512 functions
// written with intrinsics (the draw blocks' vectors) are marked. Wherever GCC or Clang targets
// x86-64, COINCIDENZE_X86_VECTORS is set and that code is compiled with target attributes, so
// that a portable build carries it; only code that has found the instructions on the processor
// (processor_features.h) may run it. Elsewhere the code under the guard is left out and its
// callers take their portable paths.
#pragma once

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define COINCIDENZE_X86_VECTORS 1

#include <immintrin.h>

#if defined(__GNUC__) && !defined(__clang__)
// GCC 12's AVX-512 intrinsics start from self-initialised "undefined" vectors, which it then
// reports as (maybe) uninitialised wherever they are inlined (GCC bug 105593, fixed in GCC 13).
// The warnings stay off for the rest of a file that includes this header.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

// AVX-512 F and DQ: the draw blocks' vectors.
#define COINCIDENZE_AVX512_DQ __attribute__((target("avx512f,avx512dq")))
#define COINCIDENZE_AVX512_DQ_INLINE \
  __attribute__((target("avx512f,avx512dq"), always_inline)) inline
// AVX-512 F, DQ and BW: the trial lanes.
#define COINCIDENZE_AVX512_BW __attribute__((target("avx512f,avx512dq,avx512bw")))
#define COINCIDENZE_AVX512_BW_INLINE \
  __attribute__((target("avx512f,avx512dq,avx512bw"), always_inline)) inline
#endif
