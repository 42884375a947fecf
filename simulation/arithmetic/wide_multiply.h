// The high 64 bits of a 64 x 64-bit product. Compilers that offer a 128-bit integer (GCC, Clang)
// give it in one instruction; elsewhere it is put together from four 32 x 32-bit products. So it
// is in WebAssembly too, which has no such instruction: there clang's 128-bit product is a call
// to the runtime's __multi3, through memory.
#pragma once

#include <cstdint>

namespace coincidenze {

// floor(a * b / 2^64), from 32-bit halves: a*b = hh*2^64 + (hl + lh)*2^32 + ll.
constexpr std::uint64_t high_product_portable(std::uint64_t a, std::uint64_t b) {
  constexpr std::uint64_t kLowHalf = 0xFFFF'FFFF;
  const std::uint64_t ll = (a & kLowHalf) * (b & kLowHalf);
  const std::uint64_t hl = (a >> 32) * (b & kLowHalf);
  const std::uint64_t lh = (a & kLowHalf) * (b >> 32);
  const std::uint64_t hh = (a >> 32) * (b >> 32);
  // The middle column: at most 3 * (2^32 - 1), so it cannot overflow.
  const std::uint64_t middle = (ll >> 32) + (hl & kLowHalf) + (lh & kLowHalf);
  return hh + (hl >> 32) + (lh >> 32) + (middle >> 32);
}

constexpr std::uint64_t high_product(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__) && !defined(__wasm__)
  __extension__ using UInt128 = unsigned __int128;
  return static_cast<std::uint64_t>((UInt128{a} * b) >> 64);
#else
  return high_product_portable(a, b);
#endif
}

// floor(a * b / 2^64) for a b below 2^32, from two 32 x 32-bit products:
// a*b = ah*b*2^32 + al*b, and ah*b + floor(al*b / 2^32) < 2^64, so nothing overflows.
constexpr std::uint64_t high_product_narrow_portable(std::uint64_t a, std::uint32_t b) {
  constexpr std::uint64_t kLowHalf = 0xFFFF'FFFF;
  return ((a >> 32) * b + (((a & kLowHalf) * b) >> 32)) >> 32;
}

// The same where the compiler's 128-bit product is one instruction, and in WebAssembly half of
// the four products that high_product_portable takes.
constexpr std::uint64_t high_product_narrow(std::uint64_t a, std::uint32_t b) {
#if defined(__SIZEOF_INT128__) && !defined(__wasm__)
  return high_product(a, b);
#else
  return high_product_narrow_portable(a, b);
#endif
}

}  // namespace coincidenze
