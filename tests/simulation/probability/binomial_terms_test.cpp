// Loader's binomial terms against exact fractions, and a whole row of a long trial summing to 1.
#include "simulation/probability/binomial_terms.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace coincidenze {
namespace {

__extension__ using Count = unsigned __int128;

TEST(BinomialTerm, IsTheExactFraction) {
  // C(d, j) (m - 1)^(d - j) / m^d, with m^d < 2^127: both the Stirling series (d > 15) and the
  // log gamma remainders (d <= 15) are used.
  for (const std::int64_t m : {2, 3, 7, 365}) {
    for (const int d : {1, 5, 14, 15, 16, 40}) {
      Count all = 1;
      for (int i = 0; i < d && all < (Count{1} << 118); ++i) {
        all *= static_cast<Count>(m);
      }
      Count check = 1;
      for (int i = 0; i < d; ++i) {
        check *= static_cast<Count>(m);
      }
      if (all != check) {
        continue;  // m^d does not fit
      }
      Count binomial = 1;
      for (int j = 0; j <= d; ++j) {
        Count others = 1;
        for (int i = 0; i < d - j; ++i) {
          others *= static_cast<Count>(m - 1);
        }
        const long double exact =
            static_cast<long double>(binomial * others) / static_cast<long double>(all);
        EXPECT_NEAR(binomial_term(d, j, m), static_cast<double>(exact),
                    1e-13 * static_cast<double>(exact))
            << m << " " << d << " " << j;
        binomial = binomial * static_cast<Count>(d - j) / static_cast<Count>(j + 1);
      }
    }
  }
}

TEST(BinomialTerm, ALongRowSumsToOne) {
  for (const std::int64_t m : {2, 3, 1000}) {
    long double sum = 0;
    for (std::int64_t j = 0; j <= 10000; ++j) {
      sum += binomial_term(10000, j, m);
    }
    EXPECT_NEAR(static_cast<double>(sum), 1.0, 1e-13) << m;
  }
}

}  // namespace
}  // namespace coincidenze
