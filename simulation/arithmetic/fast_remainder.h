// r mod d for a divisor fixed in advance, by one multiplication with a precomputed reciprocal and
// one high multiplication, exact for every 32-bit r and d (D. Lemire, O. Kaser, N. Kurz,
// "Faster Remainder by Direct Computation", 2019).
#pragma once

#include <cstdint>

#include "simulation/arithmetic/wide_multiply.h"

namespace coincidenze {

struct FastRemainder {
  std::uint64_t reciprocal;  // floor((2^64 - 1) / d) + 1: ceil(2^64 / d) for d > 1, 0 for d = 1
  std::uint64_t divisor;
};

// d is 1 .. 2^32 - 1. For d = 1 the reciprocal wraps to 0, which still gives the remainder 0.
constexpr FastRemainder make_fast_remainder(std::uint32_t d) { return {UINT64_MAX / d + 1, d}; }

// r mod d.
constexpr std::uint32_t remainder_of(std::uint32_t r, FastRemainder by) {
  const std::uint64_t fraction = by.reciprocal * r;  // the fractional part of r / d, times 2^64
  return static_cast<std::uint32_t>(
      high_product_narrow(fraction, static_cast<std::uint32_t>(by.divisor)));
}

}  // namespace coincidenze
