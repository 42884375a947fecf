// floor(r / d) for every 31-bit r by one 32 x 32 -> 64-bit multiplication and a shift, for the
// vector targets that multiply 32-bit halves but have no 64-bit multiply or rounding control
// (T. Granlund, P. Montgomery, "Division by Invariant Integers using Multiplication", 1994,
// Theorem 4.2 with N = 31): with l = ceil(log2 d) and m = ceil(2^(31+l) / d),
// 2^(31+l) <= m d <= 2^(31+l) + 2^l, so floor(r / d) = floor(m r / 2^(31+l)) for 0 <= r < 2^31.
// m < 2^32, and m r < 2^63.
#pragma once

#include <bit>
#include <cstdint>

namespace coincidenze {

struct ShortDivision {
  std::uint32_t multiplier;  // m
  std::uint32_t shift;       // 31 + l
};

// d is 1 .. 2^31.
constexpr ShortDivision make_short_division(std::uint32_t d) {
  const auto l = static_cast<std::uint32_t>(std::bit_width(d - 1));  // ceil(log2 d); 0 for d = 1
  const std::uint32_t shift = 31 + l;
  return {static_cast<std::uint32_t>(((std::uint64_t{1} << shift) + d - 1) / d), shift};
}

// floor(r / d) for r < 2^31.
constexpr std::uint32_t short_quotient(std::uint32_t r, ShortDivision by) {
  return static_cast<std::uint32_t>((std::uint64_t{r} * by.multiplier) >> by.shift);
}

}  // namespace coincidenze
