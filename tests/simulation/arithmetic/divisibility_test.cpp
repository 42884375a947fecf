#include "simulation/arithmetic/divisibility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace coincidenze {
namespace {

// Divisors odd and even, powers of two up to 2^31 (|N| for N = -2^31), and random ones; x at
// the multiples' edges and at random.
TEST(Divisibility, AgreesWithPlainRemainder) {
  std::mt19937 numbers(10);
  std::vector<std::uint32_t> divisors = {1,      2,       3,          6,           7,
                                         365,    1000,    65536,      65537,       200000000,
                                         100000, 1 << 20, 2147483647, 2147483648U, 4294967295U};
  for (int count = 0; count < 50; ++count) {
    divisors.push_back(std::max<std::uint32_t>(1, static_cast<std::uint32_t>(numbers())));
  }
  for (const std::uint32_t d : divisors) {
    const DivisibilityTest test = make_divisibility_test(d);
    std::vector<std::uint32_t> values = {0, 1, d - 1, d, d + 1, 2 * d, 2 * d + 1, UINT32_MAX};
    for (int count = 0; count < 300; ++count) {
      values.push_back(static_cast<std::uint32_t>(numbers()));
      values.push_back(d * static_cast<std::uint32_t>(numbers() % 64));
    }
    for (const std::uint32_t x : values) {
      ASSERT_EQ(divides(test, x), x % d == 0) << "x " << x << " d " << d;
    }
  }
}

}  // namespace
}  // namespace coincidenze
