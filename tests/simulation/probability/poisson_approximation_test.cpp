// The Poisson approximation lies within its Chen-Stein bound of the exact value, and the bound
// narrows where the sets of Z draws rarely overlap.
#include "simulation/probability/poisson_approximation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "simulation/probability/coincidence_probability.h"

namespace coincidenze {
namespace {

TEST(PoissonApproximation, LiesWithinItsBoundOfTheExactValue) {
  struct Shape {
    std::int64_t n;
    std::int64_t k;
    std::int64_t z;
  };
  const std::vector<Shape> shapes = {{365, 23, 2},  {365, 23, 3},           {365, 88, 3},
                                     {365, 187, 4}, {100000, 500, 3},       {1000000, 20000, 3},
                                     {1000, 40, 2}, {2147483647, 10000, 3}, {6, 6, 3}};
  for (const Shape& s : shapes) {
    const PoissonApproximation approximation = poisson_approximation(s.n, s.k, s.z);
    const Probability exact = coincidence_probability(s.n, s.k, s.z);
    ASSERT_TRUE(is_exact(exact.method));
    EXPECT_LE(std::fabs(approximation.probability - exact.value), approximation.error_bound)
        << s.n << " " << s.k << " " << s.z;
  }
}

TEST(PoissonApproximation, BoundNarrowsAsTheValuesOutgrowTheDraws) {
  const double wide = poisson_approximation(365, 88, 3).error_bound;
  const double narrow = poisson_approximation(2147483647, 10000, 3).error_bound;
  EXPECT_GT(wide, 0.01);
  EXPECT_LT(narrow, 1e-4);
  EXPECT_GT(narrow, 0);
}

}  // namespace
}  // namespace coincidenze
