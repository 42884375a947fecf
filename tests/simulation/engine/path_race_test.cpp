#include "simulation/engine/path_race.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simulation/core/trial_plan.h"
#include "support/processors.h"
#include "support/sorting_oracle.h"

namespace coincidenze {
namespace {

// The race's field: the kernels on the list and its first two tallies, a hash table only as the
// first, no tally against the trial lanes where they sort in registers (K <= 32), never a
// fallback.
TEST(RaceCandidates, AreTheKernelsAndTheFirstTwoTallies) {
  using enum EnginePath;
  struct Case {
    std::int32_t k;
    std::vector<EnginePath> list;
    std::vector<EnginePath> candidates;
  };
  const std::vector<Case> cases = {
      {23,
       {bit_count, packed_count, direct_tally, hashed_tally, replayed, sorting_loop},
       {bit_count, packed_count, direct_tally}},
      {23, {repeat_tally, hashed_tally, replayed, sorting_loop}, {repeat_tally}},
      {23, {bit_count, direct_tally, hashed_tally}, {bit_count, direct_tally}},
      {23, {replayed, sorting_loop}, {}},
      {23, {seen_bits, repeat_tally, hashed_tally, replayed}, {seen_bits, repeat_tally}},
      {23, {hashed_tally, replayed, prefix_sorting}, {hashed_tally}},
      {23, {trial_lanes, packed_count, repeat_tally, hashed_tally}, {trial_lanes, packed_count}},
      {32, {trial_lanes, packed_count, compact_tally, direct_tally}, {trial_lanes, packed_count}},
      {33,
       {trial_lanes, packed_count, compact_tally, direct_tally},
       {trial_lanes, packed_count, compact_tally, direct_tally}},
  };
  for (const Case& c : cases) {
    PathChoice list{{}, c.list.size()};
    std::copy(c.list.begin(), c.list.end(), list.paths.begin());
    const PathChoice candidates = race_candidates(list, make_plan({1, 365, c.k, 2}), kAvx512Bw);
    EXPECT_EQ(std::vector<EnginePath>(
                  candidates.paths.begin(),
                  candidates.paths.begin() + static_cast<std::ptrdiff_t>(candidates.count)),
              c.candidates)
        << path_name(c.list[0]);
  }
}

// What races on each kind of processor: the trial lanes wherever a target of theirs runs and
// the trials would not stop long before K; then the portable kernels and, where the lanes do not
// sort the shape in registers with AVX-512, the first tallies.
TEST(RaceCandidates, DependOnTheProcessor) {
  using enum EnginePath;
  struct Case {
    RunShape shape;
    ProcessorFeatures processor;
    std::vector<EnginePath> candidates;
  };
  const std::vector<Case> cases = {
      {{1, 365, 23, 2}, kAvx512Bw, {trial_lanes}},
      {{1, 365, 23, 2}, kAvx2, {trial_lanes, repeat_tally}},  // narrower lanes: tallies race
      {{1, 365, 23, 2}, kSse4, {trial_lanes, repeat_tally}},
      {{1, 365, 23, 2}, kPortable, {repeat_tally}},
      {{1, 6, 6, 3}, kAvx512Bw, {trial_lanes, packed_count}},
      {{1, 6, 6, 3}, kPortable, {packed_count, packed_tally, compact_tally}},
      {{1, 3, 807, 281}, kAvx512Bw, {packed_tally, compact_tally}},
      {{1, 9, 64, 11}, kAvx512Bw, {trial_lanes, compact_tally}},  // lanes in memory: tallies race
      {{1, 200000000, 3, 2}, kAvx512Bw, {trial_lanes}},
      {{1, 365, 40, 2}, kAvx512Bw, {trial_lanes, repeat_tally}},
      {{1, 365, 128, 2}, kAvx512Bw, {repeat_tally}},  // a pair long before 128 draws: no lanes
      {{1, 1000000, 2000, 2}, kAvx512Bw, {seen_bits}},
      {{1, 2147483647, 1000, 2}, kAvx512Bw, {seen_bits, pair_buckets}},  // a filter or buckets
      {{1, 365, 33, 3}, kAvx512Bw, {trial_lanes, compact_tally}},
      {{1, 2, 40, 30}, kAvx512Bw, {trial_lanes, bit_count, packed_tally, compact_tally}},
  };
  for (const Case& c : cases) {
    const TrialPlan plan = make_plan(c.shape);
    const PathChoice candidates =
        race_candidates(choose_paths(plan, EnginePath::automatic, c.processor), plan, c.processor);
    std::vector<std::string_view> names;
    std::vector<std::string_view> expected;
    for (std::size_t index = 0; index < candidates.count; ++index) {
      names.push_back(path_name(candidates.paths[index]));
    }
    for (const EnginePath path : c.candidates) {
      expected.push_back(path_name(path));
    }
    EXPECT_EQ(names, expected) << describe(0, c.shape);
  }
}

// The least cost wins, the earlier candidate on a tie, and a candidate that could not run
// (a negative cost) never does.
TEST(Fastest, PicksTheLeastCostAmongCandidatesThatRan) {
  using enum EnginePath;
  const PathChoice three{{trial_lanes, packed_count, direct_tally}, 3};
  struct Case {
    std::vector<double> costs;
    EnginePath winner;
  };
  const std::vector<Case> cases = {
      {{3e-9, 2e-9, 5e-9}, packed_count}, {{1e-9, 2e-9, 5e-9}, trial_lanes},
      {{3e-9, 3e-9, 1e-9}, direct_tally}, {{2e-9, 2e-9, 2e-9}, trial_lanes},
      {{-1, 9e-9, 8e-9}, direct_tally},   {{1e-9, -1, -1}, trial_lanes},
      {{-1, -1, -1}, automatic},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(path_name(fastest(three, c.costs)), path_name(c.winner))
        << c.costs[0] << " " << c.costs[1] << " " << c.costs[2];
  }
}

}  // namespace
}  // namespace coincidenze
