// Divisors for the tests of the arithmetic that divides by a constant fixed in advance: 1, odd
// and even ones, powers of two up to 2^31 (|N| for N = -2^31), both sides of the narrow lanes'
// 65,536, the largest 32-bit one, and random ones from `seed`.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace coincidenze {

inline std::vector<std::uint32_t> divisors_to_test(std::uint32_t seed) {
  std::vector<std::uint32_t> divisors = {
      1,     2,      3,        6,       7,         365,        1000,        65535,      65536,
      65537, 100000, 1U << 20, 1000000, 200000000, 2147483647, 2147483648U, 4294967295U};
  std::mt19937 numbers(seed);
  for (int count = 0; count < 50; ++count) {
    divisors.push_back(std::max<std::uint32_t>(1, static_cast<std::uint32_t>(numbers())));
  }
  return divisors;
}

}  // namespace coincidenze
