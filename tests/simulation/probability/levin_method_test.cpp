// Levin's method against the recurrence in the values on shapes both can do, and where it must
// decline: K = N (Z - 1), where the cut Poisson cannot have mean K / N, and P below 0.01.
#include "simulation/probability/levin_method.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "simulation/probability/bounded_counts.h"

namespace coincidenze {
namespace {

struct Shape {
  std::int64_t n;
  std::int64_t k;
  std::int64_t z;
};

TEST(LevinMethod, AgreesWithTheRecurrenceInTheValues) {
  const std::vector<Shape> shapes = {{365, 1181, 10}, {50, 300, 12}, {100, 3000, 40},
                                     {20, 25, 3},     {365, 800, 6}, {1000, 5000, 12},
                                     {7, 40, 9},      {12, 14, 3},   {365, 1000, 8}};
  for (const Shape& s : shapes) {
    const double levin = probability_by_levin(s.n, s.k, s.z, 1e9);
    const double recurrence = probabilities_by_values(s.n, s.k, s.z).back();
    ASSERT_GE(recurrence, 0.01) << s.n << " " << s.k << " " << s.z;
    EXPECT_NEAR(levin, recurrence, 1e-12 * recurrence) << s.n << " " << s.k << " " << s.z;
  }
}

TEST(LevinMethod, DeclinesWhereItCannotKeepItsDigits) {
  for (const Shape& s :
       {Shape{10, 30, 4}, Shape{2, 40, 21}, Shape{50, 300, 25}, Shape{365, 1000, 13}}) {
    const double recurrence = probabilities_by_values(s.n, s.k, s.z).back();
    const bool at_the_pigeonhole = s.k == s.n * (s.z - 1);
    ASSERT_TRUE(at_the_pigeonhole || recurrence < 0.01) << s.n << " " << s.k << " " << s.z;
    EXPECT_TRUE(std::isnan(probability_by_levin(s.n, s.k, s.z, 1e9)))
        << s.n << " " << s.k << " " << s.z;
  }
  // And where its convolutions would take longer than it may.
  EXPECT_TRUE(std::isnan(probability_by_levin(9000, 10000, 9, 1000)));
  EXPECT_FALSE(std::isnan(probability_by_levin(9000, 10000, 9, 1e8)));
}

}  // namespace
}  // namespace coincidenze
