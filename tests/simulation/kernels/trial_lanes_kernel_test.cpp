#include "simulation/kernels/avx512/trial_lanes_kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "simulation/core/processor_features.h"
#include "support/sorting_oracle.h"
#include "support/vector_remainder.h"

namespace coincidenze {
namespace {

TEST(TrialLanesKernel, VectorRemainderAgreesWithPlainRemainder) {
  if (!processor_features().avx512_bw) {
    GTEST_SKIP() << "this processor has no AVX-512 BW";
  }
  expect_remainders_agree_with_plain_remainder<TrialLanesKernel>();
}

// The first seed whose trial of K draws among kValues holds both kValues - 2 and kValues - 1, one
// of them first, and no value twice: the two neighbours alone would make it a hit if they looked
// alike. Only seeds whose first draw is one of them are drawn on, so most seeds cost one step.
constexpr std::int32_t kValues = 65'537;
std::uint32_t seed_of_lone_top_neighbours(std::int32_t k) {
  constexpr std::int32_t kLow = kValues - 2;
  std::vector<std::int32_t> draws(static_cast<std::size_t>(k));
  for (std::uint32_t seed = 0;; ++seed) {
    if (output_of(step_state(seed)) % kValues < kLow) {
      continue;
    }
    seed_generator(seed);
    std::generate(draws.begin(), draws.end(), [] { return random_below(kValues); });
    std::sort(draws.begin(), draws.end());
    if (draws[static_cast<std::size_t>(k) - 2] == kLow &&
        std::adjacent_find(draws.begin(), draws.end()) == draws.end()) {
      return seed;
    }
  }
}

// Among 65,537 values the draw 65,536 does not fit a 16-bit lane: were such a shape given
// narrow lanes, it would be cut to 65,535 and a trial holding both would show a pair it does not
// have. Such trials come up about once in 4 million at K = 32, too rarely for random tables, so
// the seeds are searched for: K = 32 (the network in registers) and 128 (in memory).
TEST(TrialLanesKernel, KeepsTheTopDrawApartFromItsNeighbourAt65537Values) {
  if (!processor_features().avx512_bw) {
    GTEST_SKIP() << "this processor has no AVX-512 BW";
  }
  for (const std::int32_t k : {32, 128}) {
    const RunShape shape{1, kValues, k, 2};
    const std::uint32_t seed = seed_of_lone_top_neighbours(k);
    const TrialLanesKernel kernel(make_plan(shape));
    EXPECT_EQ(kernel.count_trials(seed, 1), hits_by_sorting(seed, shape)) << describe(seed, shape);
  }
}

}  // namespace
}  // namespace coincidenze
