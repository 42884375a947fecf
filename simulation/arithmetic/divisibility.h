// Whether a 32-bit x is a multiple of a divisor fixed in advance, by one multiplication and one
// rotation, with no remainder (H. S. Warren, "Hacker's Delight", 2nd ed., 10-17): with
// d = 2^s * m, m odd, and m' the inverse of m modulo 2^32, d divides x exactly when
// rotr(x * m' mod 2^32, s) <= floor((2^32 - 1) / d). The vector kernels take it lane by lane.
#pragma once

#include <bit>
#include <cstdint>

namespace coincidenze {

struct DivisibilityTest {
  std::uint32_t inverse;  // of the divisor's odd part, modulo 2^32
  std::uint32_t shift;    // the divisor's trailing zero bits
  std::uint32_t limit;    // floor((2^32 - 1) / d)
};

// d is 1 .. 2^32 - 1.
constexpr DivisibilityTest make_divisibility_test(std::uint32_t d) {
  const auto shift = static_cast<std::uint32_t>(std::countr_zero(d));
  const std::uint32_t odd = d >> shift;
  // Newton's iteration doubles the correct low bits of an inverse; odd * odd = 1 mod 8 starts
  // it at 3 bits, and four steps give 48 >= 32.
  std::uint32_t inverse = odd;
  for (int step = 0; step < 4; ++step) {
    inverse *= 2 - odd * inverse;
  }
  return {inverse, shift, UINT32_MAX / d};
}

constexpr bool divides(DivisibilityTest test, std::uint32_t x) {
  return std::rotr(x * test.inverse, static_cast<int>(test.shift)) <= test.limit;
}

}  // namespace coincidenze
