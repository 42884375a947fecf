/*
 * Checks remainder_of, given what make_fast_remainder prepares for a divisor, against the built-in
 * % over fixed edge values and 200 random ones per divisor.
 */
#include "simulation/arithmetic/fast_remainder.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "support/divisors.h"

namespace coincidenze {
namespace {

TEST(FastRemainder, AgreesWithPlainRemainder) {
  std::mt19937 numbers(7);
  const std::vector<std::uint32_t> divisors = divisors_to_test(7);
  // Values on both sides of 2^31 and at the top of the range; under a divisor of 365, 364 to 366
  // leave 364, 0 and 1.
  const std::vector<std::uint32_t> edges = {0,   1,          2,           364,         365,
                                            366, 2147483647, 2147483648U, 4294967294U, 4294967295U};
  for (const std::uint32_t d : divisors) {
    const FastRemainder by = make_fast_remainder(d);
    std::vector<std::uint32_t> values = edges;
    for (int count = 0; count < 200; ++count) {
      values.push_back(static_cast<std::uint32_t>(numbers()));
    }
    for (const std::uint32_t r : values) {
      ASSERT_EQ(remainder_of(r, by), r % d) << "r " << r << " d " << d;
    }
  }
}

}  // namespace
}  // namespace coincidenze
