#include "simulation/hit_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "simulation/random_source.h"

namespace coincidenze {
namespace {

// The oracle: the sorting loop from a freshly seeded generator.
std::int32_t hits_by_sorting(std::uint32_t seed, const RunShape& shape) {
  std::vector<std::int32_t> sample(sample_entries(shape.k));
  sample.back() = sentinel_for(shape.n);
  seed_generator(seed);
  return count_hits_by_sorting(shape, sample.data());
}

std::int32_t hits_by_engine(std::uint32_t seed, const RunShape& shape, unsigned threads) {
  std::vector<std::int32_t> sample(sample_entries(shape.k));
  sample.back() = sentinel_for(shape.n);
  return count_hits(seed, shape, sample.data(), threads);
}

std::string describe(std::uint32_t seed, const RunShape& shape) {
  return "seed " + std::to_string(seed) + " trials " + std::to_string(shape.trials) + " N " +
         std::to_string(shape.n) + " K " + std::to_string(shape.k) + " Z " +
         std::to_string(shape.z);
}

void expect_engine_matches_sorting(std::uint32_t seed, const RunShape& shape) {
  const std::int32_t expected = hits_by_sorting(seed, shape);
  for (const unsigned threads : {1U, 2U, 3U, 8U}) {
    EXPECT_EQ(hits_by_engine(seed, shape, threads), expected)
        << describe(seed, shape) << " threads " << threads;
  }
}

constexpr std::int32_t kMinInt = -2147483647 - 1;

TEST(CountHits, MatchesTheSortingLoopOnEdgeShapes) {
  const std::vector<RunShape> shapes = {
      {50, -1, 5, 2},  // the sentinel equals every draw: never a hit
      {50, -1, 5, 1},
      {50, kMinInt, 40, 2},  // draws are the raw outputs
      {50, kMinInt + 1, 40, 2},
      {50, -365, 23, 2},  // draws as for 365
      {50, -2, 9, 3},
      {50, 0, 4, 4},  // no steps at all
      {50, 0, 4, 5},
      {50, 1, 3, 3},
      {50, 2, 3, 2},  // pigeonhole boundary: K = (Z-1)*N + 1
      {50, 2, 2, 2},  // just below it
      {50, 3, 6, 3},
      {50, 3, 7, 3},
      {50, 365, 23, 0},  // Z <= 1
      {50, 365, 23, -4},
      {50, 365, 23, 1},
      {50, 365, 0, 2},  // no draws
      {50, 365, -3, 2},
      {50, 365, 1, 2},  // one draw
      {50, 365, 1, 1},
      {50, 365, 23, 24},  // Z > K
      {50, 365, 23, 23},  // only K equal draws would do
      {50, 2, 30, 30},
      {-5, 365, 23, 2},  // no trials
      {0, 365, 23, 2},
      {1, 365, 23, 2},
      {301, 6, 6, 3},
      {300, 365, 200, 2},
      {40, 2, 1000, 600},
      {40, 1000000, 2000, 2},
      {40, 2147483647, 1000, 2},
      {5, 100000, 100000, 3},
      {200, 65536, 700, 2},  // the largest value range with a direct tally by size alone
      {200, 65537, 700, 2},
      {200, 131072, 65536, 2},  // a direct tally because |N| is at most 2K
  };
  for (const std::uint32_t seed : {0U, 1U, 0x9630EBE3U}) {
    for (const RunShape& shape : shapes) {
      expect_engine_matches_sorting(seed, shape);
    }
  }
}

TEST(CountHits, FallsBackToSortingWhenKIsTooLargeForATally) {
  // 4.2 million distinct values need a hash table beyond the memory budget.
  const RunShape shape{2, 2147483647, 4'200'000, 2};
  const std::int32_t expected = hits_by_sorting(77, shape);
  for (const unsigned threads : {1U, 2U}) {
    EXPECT_EQ(hits_by_engine(77, shape, threads), expected) << "threads " << threads;
  }
}

TEST(CountHits, MatchesTheSortingLoopOnRandomShapes) {
  std::mt19937 shapes(20261215);
  const auto pick = [&shapes](std::int32_t lo, std::int32_t hi) {
    return std::uniform_int_distribution<std::int32_t>(lo, hi)(shapes);
  };
  for (int round = 0; round < 300; ++round) {
    const std::int32_t k = pick(0, 120);
    const std::vector<std::int32_t> some_n = {pick(-3, 3),     pick(2, 40),
                                              pick(20, 400),   pick(1000, 1 << 20),
                                              pick(-1000, -2), pick(1 << 20, 2147483647)};
    const RunShape shape{pick(-2, 60), some_n[static_cast<std::size_t>(pick(0, 5))], k,
                         pick(-1, 6)};
    expect_engine_matches_sorting(static_cast<std::uint32_t>(pick(kMinInt, 2147483647)), shape);
  }
}

TEST(SettledHits, AnswersWithoutDrawingOnlyWhenTheShapeDecides) {
  struct Case {
    RunShape shape;
    std::optional<std::int32_t> hits;
  };
  const std::vector<Case> cases = {
      {{10, 365, 0, 2}, 0},
      {{10, 365, -1, 2}, 0},
      {{-3, 365, 23, 2}, 0},
      {{10, -1, 23, 0}, 0},
      {{10, 365, 23, 1}, 10},
      {{10, 365, 23, -7}, 10},
      {{10, 365, 23, 24}, 0},
      {{10, 0, 23, 23}, 10},
      {{10, -2, 3, 2}, 10},
      {{10, 365, 366, 2}, 10},
      {{10, 365, 365, 2}, std::nullopt},
      {{10, 365, 23, 2}, std::nullopt},
      {{10, kMinInt, 5, 2}, std::nullopt},
      {{10, 2147483647, 2147483647, 2}, std::nullopt},
      {{10, 365, 23, kMinInt}, 10},  // Z - 1 would overflow
  };
  for (const Case& c : cases) {
    EXPECT_EQ(settled_hits(c.shape), c.hits) << describe(0, c.shape);
  }
}

// The probability that K draws from N equally likely values hold some value at least Z times:
// 1 - q_N(K), where q_n(k), the chance that k draws among n values hold none Z times, obeys
// q_n(k) = sum over j = 0 .. min(k, Z-1) of Binomial(k, 1/n)(j) * q_(n-1)(k-j), q_0(0) = 1.
double exact_probability(int n, int k, int z) {
  std::vector<double> q(static_cast<std::size_t>(k) + 1, 0.0);
  q[0] = 1.0;
  for (int values = 1; values <= n; ++values) {
    const double p = 1.0 / values;
    std::vector<double> next(q.size(), 0.0);
    for (int draws = 0; draws <= k; ++draws) {
      for (int j = 0; j <= std::min(draws, z - 1); ++j) {
        const double log_binomial = std::lgamma(draws + 1.0) - std::lgamma(j + 1.0) -
                                    std::lgamma(draws - j + 1.0) + j * std::log(p) +
                                    (draws - j) * std::log1p(-p);
        next[static_cast<std::size_t>(draws)] +=
            (values == 1 ? (j == draws ? 1.0 : 0.0) : std::exp(log_binomial)) *
            q[static_cast<std::size_t>(draws - j)];
      }
    }
    q = std::move(next);
  }
  return 1.0 - q[static_cast<std::size_t>(k)];
}

TEST(ExactProbability, AgreesWithPublishedValues) {
  struct Case {
    int k;
    int z;
    double probability;
  };
  const std::vector<Case> cases = {{23, 2, 0.507297234324},
                                   {88, 3, 0.511065110625},
                                   {187, 4, 0.502685373189},
                                   {313, 5, 0.501070475849},
                                   {1181, 10, 0.500931161057}};
  for (const Case& c : cases) {
    EXPECT_NEAR(exact_probability(365, c.k, c.z), c.probability, 1e-10) << c.k << " " << c.z;
  }
}

TEST(CountHits, EstimatesLieWithinFourStandardErrorsOfTheExactProbability) {
  struct Case {
    int n;
    int k;
    int z;
  };
  const std::vector<Case> cases = {{365, 23, 2},   {365, 88, 3},  {365, 23, 3}, {6, 6, 3},
                                   {2, 1000, 520}, {1000, 40, 2}, {50, 120, 5}};
  constexpr std::int32_t kTrials = 200000;
  for (const Case& c : cases) {
    const double p = exact_probability(c.n, c.k, c.z);
    const double standard_error = std::sqrt(p * (1 - p) / kTrials);
    const std::int32_t hits = hits_by_engine(12345, {kTrials, c.n, c.k, c.z}, 2);
    EXPECT_NEAR(static_cast<double>(hits) / kTrials, p, 4 * standard_error)
        << c.n << " " << c.k << " " << c.z;
  }
}

}  // namespace
}  // namespace coincidenze
