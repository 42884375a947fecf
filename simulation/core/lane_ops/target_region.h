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
