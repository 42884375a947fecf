// The probability of a coincidence against whole-number counts of sequences, the published
// values for N = 365, and the pigeonhole shapes; the method picked for each kind of shape; the
// curve against its points.
#include "simulation/probability/coincidence_probability.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "support/counted_probability.h"

namespace coincidenze {
namespace {

// A trial of `k` draws among `n` equally likely values, which counts as a coincidence when some
// value comes up at least `z` times.
struct Shape {
  std::int64_t n;
  int k;
  int z;
};

// Every method's shapes, the tiny probabilities (one chance in N^2 and less) among them, where
// 1 - P would have lost every digit.
const std::vector<Shape> kCountedShapes = {
    {365, 14, 2},       {365, 14, 3},       {365, 14, 4}, {1000, 12, 3}, {2147483647, 4, 3},
    {2147483647, 3, 2}, {2147483647, 4, 4}, {6, 6, 3},    {6, 7, 3},     {12, 13, 3},
    {12, 14, 3},        {10, 30, 4},        {20, 25, 3},  {3, 30, 11},   {2, 40, 21},
    {2, 40, 30},        {5, 20, 5},         {30, 24, 3},  {10, 20, 15},  {100, 18, 5},
    {4, 40, 16},        {7, 40, 9},         {40, 22, 2},  {9, 10, 2},
};

TEST(CoincidenceProbability, IsTheCountedShareOfSequencesTo1e12Relative) {
  for (const Shape& s : kCountedShapes) {
    const Probability p = coincidence_probability(s.n, s.k, s.z);
    const long double counted = counted_probability(s.n, s.k, s.z);
    // The ratio below divides by the count, so a shape without any coincidence cannot be in the
    // table; the assertion stops the test before that division.
    ASSERT_GT(counted, 0) << s.n << " " << s.k << " " << s.z;
    EXPECT_TRUE(is_exact(p.method)) << s.n << " " << s.k << " " << s.z;
    // Dividing first makes the tolerance relative. For N = 2147483647, K = 4, Z = 4 the
    // probability is 1 / N^3, about 1e-28, and an absolute tolerance of 1e-12 would accept even a
    // result of 0.
    EXPECT_NEAR(static_cast<double>(p.value / counted), 1.0, 1e-12)
        << s.n << " " << s.k << " " << s.z;
  }
}

TEST(CoincidenceProbability, MatchesThePublishedBirthdayValues) {
  struct Row {
    int k;
    int z;
    double probability;
  };
  // Levin (1981) and the tables of the birthday problem with more than two equal birthdays.
  const std::vector<Row> rows = {{23, 2, 0.507297234324},
                                 {88, 3, 0.511065110625},
                                 {187, 4, 0.502685373189},
                                 {313, 5, 0.501070475849},
                                 {1181, 10, 0.500931161057}};
  for (const Row& row : rows) {
    const Probability p = coincidence_probability(365, row.k, row.z);
    EXPECT_TRUE(is_exact(p.method));
    // The tolerance is absolute here: the expected values carry twelve decimals, so their own
    // rounding stays well below 1e-11.
    EXPECT_NEAR(p.value, row.probability, 1e-11) << row.k << " " << row.z;
  }
}

TEST(CoincidenceProbability, FirstPassesOneHalfWhereTheTablesSay) {
  struct Row {
    int z;
    int k;
  };
  // P does not fall as K grows, so two neighbouring points fix the crossing: for Z = 2, at most
  // 0.5 at 22 draws and above it at 23.
  for (const Row row : {Row{2, 23}, Row{3, 88}, Row{4, 187}, Row{5, 313}, Row{10, 1181}}) {
    EXPECT_LE(coincidence_probability(365, row.k - 1, row.z).value, 0.5) << row.z;
    EXPECT_GT(coincidence_probability(365, row.k, row.z).value, 0.5) << row.z;
  }
}

TEST(CoincidenceProbability, PicksItsMethodByTheShape) {
  struct Row {
    std::int64_t n;
    std::int64_t k;
    std::int64_t z;
    ProbabilityMethod method;
    double value;  // NaN where only the method is checked
  };
  const double any = std::nan("");
  // Pigeonhole rows are settled without computation: K < Z gives 0, and K > N (Z - 1) gives 1, as
  // 7 draws among 3 values with Z = 3 exceed 3 * 2 = 6. Several other rows sit beside a switch of
  // method: with N = 2147483647 and Z = 3, a million draws still take the recurrence and three
  // million take Poisson.
  const std::vector<Row> rows = {
      {365, 23, 24, ProbabilityMethod::pigeonhole, 0},
      {5, 0, 1, ProbabilityMethod::pigeonhole, 0},
      {5, 3, 1, ProbabilityMethod::pigeonhole, 1},
      {3, 7, 3, ProbabilityMethod::pigeonhole, 1},
      {1, 2147483647, 2147483647, ProbabilityMethod::pigeonhole, 1},
      {2147483647, 2147483647, 2147483647, ProbabilityMethod::none, 0},
      {2147483647, 2147483647, 2, ProbabilityMethod::birthday_product, 1},
      {365, 366, 2, ProbabilityMethod::pigeonhole, 1},
      {6000, 10000, 3, ProbabilityMethod::negligible_miss, 1},
      {2147483647, 10000, 3, ProbabilityMethod::recurrence, any},
      {2147483647, 1000000, 3, ProbabilityMethod::recurrence, any},
      {50, 300, 25, ProbabilityMethod::recurrence, any},
      {2147483647, 3000000, 3, ProbabilityMethod::poisson, any},
      {9000, 10000, 9, ProbabilityMethod::levin, any},
      {365, 1181, 10, ProbabilityMethod::levin, any},
      {5000, 10000, 12, ProbabilityMethod::none, 0},
  };
  for (const Row& row : rows) {
    const Probability p = coincidence_probability(row.n, row.k, row.z);
    EXPECT_EQ(p.method, row.method) << row.n << " " << row.k << " " << row.z;
    if (!std::isnan(row.value)) {
      // Equality is exact because the table lists only 0 and 1 as values. A result of 1 need not
      // mean certainty: K = N with Z = 2 can still miss, but by too little for a double to show.
      EXPECT_EQ(p.value, row.value) << row.n << " " << row.k << " " << row.z;
    }
  }
}

TEST(CoincidenceCurve, IsItsPointsWhateverTheMethod) {
  struct Row {
    std::int64_t n;
    std::int64_t z;
    std::vector<std::int64_t> draws;
  };
  // The draws straddle the point of certainty, K = N (Z - 1) + 1: 365 and 366 for Z = 2, 730 and
  // 731 for Z = 3, and 18 and 19 for six values with Z = 4.
  const std::vector<Row> rows = {
      {365, 2, {0, 1, 2, 23, 50, 365, 366, 400}},
      {365, 3, {0, 2, 3, 88, 366, 400, 730, 731}},
      {2147483647, 3, {1, 1000, 10000, 1000000, 3000000}},
      {6, 4, {0, 3, 4, 7, 18, 19}},
  };
  for (const Row& row : rows) {
    const std::vector<Probability> curve = coincidence_curve(row.n, row.draws, row.z);
    // Fatal, since the loop below indexes both vectors by the same position.
    ASSERT_EQ(curve.size(), row.draws.size());
    for (std::size_t i = 0; i < curve.size(); ++i) {
      const Probability alone = coincidence_probability(row.n, row.draws[i], row.z);
      // Only the use of Poisson has to agree; otherwise the curve may reach a point by a different
      // method than the single call, provided the values match.
      EXPECT_EQ(curve[i].method == ProbabilityMethod::poisson,
                alone.method == ProbabilityMethod::poisson);
      // Where the single value is 0, as for 0 draws, the tolerance is 0 too and the curve must
      // give exactly 0.
      EXPECT_NEAR(curve[i].value, alone.value, 1e-13 * alone.value)
          << row.n << " " << row.draws[i] << " " << row.z;
    }
  }
}

}  // namespace
}  // namespace coincidenze
