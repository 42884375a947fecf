/*
 * Pins the hit counts of the sorting loop to known runs and degenerate shapes. Both tests size a
 * buffer with sample_entries, put sentinel_for(n) in its last entry, seed the generator and only
 * then count, since the hits depend on the seed and the sentinel closes the last run. The final
 * test checks the two helpers at the ends of the 32-bit range.
 */
#include "simulation/reference/sorting_loop.h"

#include <gtest/gtest.h>

#include <vector>

#include "simulation/reference/random_source.h"

namespace coincidenze {
namespace {

struct ReferenceRun {
  std::uint32_t seed;
  RunShape shape;
  std::int32_t hits;
};

// Hit counts of known runs, each from a freshly seeded generator.
const std::vector<ReferenceRun> kReferenceRuns = {
    {1, {10, 365, 23, 2}, 6},        {1, {7, 365, 23, 2}, 5}, {12345, {1000, 365, 23, 2}, 500},
    {12345, {1000, 365, 23, 3}, 11}, {0, {100, 6, 6, 3}, 42}, {42, {200, 10, 5, 2}, 144},
    {99, {9, 20, 6, 2}, 5},          {7, {5, 1, 3, 3}, 5},    {5, {3, 0, 4, 4}, 3},
};

TEST(CountHitsBySorting, ReproducesTheReferenceRuns) {
  for (const ReferenceRun& run : kReferenceRuns) {
    // One entry more than the draws: for K = 23 the buffer has 24 entries, and the last holds 366,
    // which no draw below 365 can equal.
    std::vector<std::int32_t> sample(sample_entries(run.shape.k));
    sample.back() = sentinel_for(run.shape.n);
    seed_generator(run.seed);
    EXPECT_EQ(count_hits_by_sorting(run.shape, sample.data()), run.hits)
        << "seed " << run.seed << " trials " << run.shape.trials << " N " << run.shape.n;
  }
}

TEST(CountHitsBySorting, DegenerateShapes) {
  struct Case {
    RunShape shape;
    std::int32_t hits;
  };
  const std::vector<Case> cases = {
      {{5, 365, 0, 2}, 0},                         // no draws: no trial succeeds
      {{5, 365, -4, 0}, 0},                        // a negative K draws nothing either
      {{5, 365, 23, 1}, 5},                        // z <= 1: every trial succeeds
      {{5, 365, 23, -3}, 5}, {{5, 365, 3, 4}, 0},  // z > k
      {{-5, 365, 23, 2}, 0},                       // negative trials run nothing
      {{5, -1, 4, 2}, 0},                          // N = -1: the sentinel equals every draw
      {{5, 2, 3, 2}, 5},                           // pigeonhole
  };
  for (const Case& c : cases) {
    std::vector<std::int32_t> sample(sample_entries(c.shape.k));
    sample.back() = sentinel_for(c.shape.n);
    seed_generator(1);
    EXPECT_EQ(count_hits_by_sorting(c.shape, sample.data()), c.hits)
        << "trials " << c.shape.trials << " N " << c.shape.n << " K " << c.shape.k << " Z "
        << c.shape.z;
    // The sentinel is written once per run, not per trial, so the loop must leave it in place for
    // the trials that follow.
    EXPECT_EQ(sample.back(), sentinel_for(c.shape.n));
  }
}

TEST(SampleBuffer, SizesAndSentinelsStayInRange) {
  EXPECT_EQ(sample_entries(0), 1U);
  EXPECT_EQ(sample_entries(-2147483647 - 1), 1U);
  // K + 1 is 2^31 here, one more than a signed 32-bit count can hold.
  EXPECT_EQ(sample_entries(2147483647), 2147483648U);
  EXPECT_EQ(sentinel_for(365), 366);
  EXPECT_EQ(sentinel_for(-1), 0);
  EXPECT_EQ(sentinel_for(2147483647), -2147483647 - 1);
}

}  // namespace
}  // namespace coincidenze
