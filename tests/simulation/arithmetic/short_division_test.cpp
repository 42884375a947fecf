#include "simulation/arithmetic/short_division.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "support/divisors.h"

namespace coincidenze {
namespace {

// Every 31-bit r the generator's outputs can take, against /: the ends of the range, random
// ones, and each divisor's multiples and their neighbours near the top, where the multiplier's
// excess over 2^(31+l) / d is the most magnified.
TEST(ShortDivision, AgreesWithPlainDivisionOverEvery31BitOutput) {
  std::mt19937 numbers(31);
  for (const std::uint32_t d : divisors_to_test(31)) {
    if (d > 2147483648U) {
      continue;  // |N| is at most 2^31
    }
    const ShortDivision by = make_short_division(d);
    std::vector<std::uint32_t> outputs = {0, 1, 2, 364, 365, 65535, 65536, 2147483646, 2147483647};
    for (int count = 0; count < 200; ++count) {
      outputs.push_back(static_cast<std::uint32_t>(numbers()) >> 1);
    }
    const std::uint32_t top_multiple = 2147483647U / d * d;
    for (std::uint32_t step = 0; step < 4 && step * d <= top_multiple; ++step) {
      const std::uint32_t multiple = top_multiple - step * d;
      outputs.insert(outputs.end(), {multiple, multiple - 1, multiple + 1});
    }
    for (const std::uint32_t r : outputs) {
      if (r > 2147483647U) {
        continue;
      }
      ASSERT_EQ(short_quotient(r, by), r / d) << "r " << r << " d " << d;
    }
  }
}

}  // namespace
}  // namespace coincidenze
