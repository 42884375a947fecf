// The one place that says where the x86 vector code is compiled. Wherever GCC or Clang targets
// x86-64, COINCIDENZE_X86_VECTORS is set and that code is compiled for its targets
// (target_region.h), so that a portable build carries it; only code that has found the
// instructions on the processor (processor_features.h) may run it. Elsewhere the code under the
// guard is left out and its callers take their portable paths.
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

#endif
