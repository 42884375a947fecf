// Marks a stretch of a source file as compiled for one instruction set, so that one file of
// generic code can be compiled once per target, each copy in a namespace of its own. Every
// function defined between COINCIDENZE_BEGIN_TARGET("avx2,...") and COINCIDENZE_END_TARGET()
// carries the target's instructions; code outside keeps the build's baseline. Headers the
// stretch needs are included before it, so that nothing of theirs takes the target.
#pragma once

#define COINCIDENZE_PRAGMA(text) _Pragma(#text)

#if defined(__clang__)
#define COINCIDENZE_BEGIN_TARGET(features) \
  COINCIDENZE_PRAGMA(clang attribute push(__attribute__((target(features))), apply_to = function))
#define COINCIDENZE_END_TARGET() COINCIDENZE_PRAGMA(clang attribute pop)
#elif defined(__GNUC__)
#define COINCIDENZE_BEGIN_TARGET(features) \
  COINCIDENZE_PRAGMA(GCC push_options) COINCIDENZE_PRAGMA(GCC target(features))
#define COINCIDENZE_END_TARGET() COINCIDENZE_PRAGMA(GCC pop_options)
#endif

// For the kernels' hot helpers, which must fold into their caller: a sorting network left as a
// call of its own keeps its wires in memory and, on x86, clears the upper halves of the vector
// registers around the call (measured on Zen 5: 8 to 17% slower with AVX-512).
#define COINCIDENZE_FOLDED inline __attribute__((always_inline))
