/*
 * Compares divides, given the test prepared once for each divisor, with the built-in remainder
 * over fixed and random 32-bit values.
 */
#include "simulation/arithmetic/divisibility.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "support/divisors.h"

namespace coincidenze {
namespace {

// Every divisor of divisors_to_test; x at the multiples' edges and at random.
TEST(Divisibility, AgreesWithPlainRemainder) {
  std::mt19937 numbers(10);
  const std::vector<std::uint32_t> divisors = divisors_to_test(10);
  for (const std::uint32_t d : divisors) {
    const DivisibilityTest test = make_divisibility_test(d);
    std::vector<std::uint32_t> values = {0, 1, d - 1, d, d + 1, 2 * d, 2 * d + 1, UINT32_MAX};
    for (int count = 0; count < 300; ++count) {
      values.push_back(static_cast<std::uint32_t>(numbers()));
      // A random x is seldom a multiple of a large d, so products are added; one past 2^32 wraps
      // and is just another value, since both sides see the same x.
      values.push_back(d * static_cast<std::uint32_t>(numbers() % 64));
    }
    for (const std::uint32_t x : values) {
      ASSERT_EQ(divides(test, x), x % d == 0) << "x " << x << " d " << d;
    }
  }
}

}  // namespace
}  // namespace coincidenze
