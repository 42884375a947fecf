#include "simulation/engine/path_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "simulation/core/trial_plan.h"
#include "simulation/engine/path_race.h"
#include "support/processors.h"
#include "support/sorting_oracle.h"

namespace coincidenze {
namespace {

// Every enumerator from the first to the last (sorting_loop), automatic included.
std::vector<EnginePath> every_path() {
  std::vector<EnginePath> paths;
  for (int path = 0; path <= static_cast<int>(EnginePath::sorting_loop); ++path) {
    paths.push_back(static_cast<EnginePath>(path));
  }
  return paths;
}

// A path missing from the table would never be chosen nor forced: its kernel would lose its
// coverage without a test noticing. Names must be unique, since the benchmark labels by them.
TEST(PathTable, HoldsEveryPathOnceUnderItsOwnName) {
  std::set<EnginePath> in_table;
  for (const PathRow& row : path_table()) {
    EXPECT_TRUE(in_table.insert(row.path).second) << path_name(row.path) << " twice";
  }
  std::set<std::string_view> names;
  for (const EnginePath path : every_path()) {
    EXPECT_TRUE(names.insert(path_name(path)).second) << path_name(path);
    EXPECT_EQ(in_table.count(path), path == EnginePath::automatic ? 0U : 1U) << path_name(path);
  }
}

// The first path each shape gets, on a processor with AVX-512 BW and on one without: the
// benchmark's rows and the edges between paths. A reordered table or a kernel bound that moved
// changes a row here.
TEST(ChoosePaths, GivesEachShapeItsPath) {
  using enum EnginePath;
  struct Case {
    RunShape shape;
    EnginePath with_avx512;
    EnginePath portable;
  };
  const std::vector<Case> cases = {
      {{1, 365, 23, 2}, trial_lanes, repeat_tally},
      {{1, 365, 23, 3}, trial_lanes, compact_tally},
      {{1, 365, 200, 2}, repeat_tally, repeat_tally},
      {{1, 2, 1000, 600}, bit_count, bit_count},
      {{1, -2, 9, 3}, trial_lanes, bit_count},
      {{1, 1000000, 2000, 2}, seen_bits, seen_bits},
      {{1, 2147483647, 1000, 2}, seen_bits, seen_bits},
      {{1, 100000, 100000, 3}, compact_tally, compact_tally},
      {{1, 6, 6, 3}, trial_lanes, packed_count},
      {{1, 2147483647, 5000000, 2}, pair_buckets, pair_buckets},
      {{1, 2147483647, 8000000, 3}, replayed, replayed},
      {{1, 1000000000, 20000000, 2}, pair_buckets, pair_buckets},
      {{1, 2147483647, 20000000, 5}, replayed, replayed},
      // The trial lanes: up to 128 draws, beyond 32 only while a tally would draw at least a
      // quarter of K (a pair among 365 values takes about 23.9 draws, a triple about 82.9).
      {{1, 365, 95, 2}, trial_lanes, repeat_tally},
      {{1, 365, 96, 2}, repeat_tally, repeat_tally},
      {{1, 365, 128, 3}, trial_lanes, compact_tally},
      {{1, 365, 129, 3}, compact_tally, compact_tally},
      // The packed kernel's fields: up to 16 values, Z <= 8, K <= Z + 7.
      {{1, 16, 10, 3}, trial_lanes, packed_count},
      {{1, 16, 11, 3}, trial_lanes, compact_tally},
      {{1, 17, 10, 3}, trial_lanes, compact_tally},
      {{1, 16, 15, 8}, trial_lanes, packed_count},
      {{1, 16, 16, 9}, trial_lanes, compact_tally},
      // Counts in one word: 16-bit fields for up to 4 values and Z <= 2^15, 8-bit ones for up
      // to 8 values and Z <= 2^7.
      {{1, 3, 807, 281}, packed_tally, packed_tally},
      {{1, 4, 40000, 32768}, packed_tally, packed_tally},
      {{1, 4, 40000, 32769}, direct_tally, direct_tally},
      {{1, 8, 600, 128}, packed_tally, packed_tally},
      {{1, 8, 600, 129}, compact_tally, compact_tally},
      {{1, 9, 600, 99}, compact_tally, compact_tally},
      // A 16-bit count per value up to 2^19 values and Z < 2^15; above, counts of 2 to 8 bits
      // for Z <= 256 while their table is at most 2 MiB and 64 bytes a draw, else a 32-bit
      // count up to 2^16 values or while |N| is at most 2K, else a hash table.
      {{1, 524288, 700, 3}, compact_tally, compact_tally},
      {{1, 524289, 700, 3}, hashed_tally, hashed_tally},
      {{1, 1048576, 600000, 3}, narrow_tally, narrow_tally},
      {{1, 1048576, 600000, 257}, direct_tally, direct_tally},
      {{1, -3358442, 197189, 4}, narrow_tally, narrow_tally},
      {{1, 8388608, 1000000, 4}, narrow_tally, narrow_tally},
      {{1, 8388609, 1000000, 4}, replayed, replayed},
      {{1, 8388608, 20000, 4}, hashed_tally, hashed_tally},
      // The hash table while it stays within 1 MiB: up to 49,152 draws, else the replay.
      {{1, 2147483647, 49152, 3}, hashed_tally, hashed_tally},
      {{1, 2147483647, 49153, 3}, replayed, replayed},
      {{1, 12111072, 131972, 3}, replayed, replayed},
      {{1, 65536, 70000, 32767}, compact_tally, compact_tally},
      {{1, 65536, 70000, 32768}, direct_tally, direct_tally},
      {{1, 78000, 511, 3}, compact_tally, compact_tally},
      {{1, 65536, 700, 2}, repeat_tally, repeat_tally},
      // Seen bits above 2^16 values: exact up to 2^21, filtered for at most 4096 draws; above
      // 2^21 values, the buckets of the trial's values where there is no filter.
      {{1, 65537, 700, 2}, seen_bits, seen_bits},
      {{1, 2097152, 5000, 2}, seen_bits, seen_bits},
      {{1, 2097153, 5000, 2}, pair_buckets, pair_buckets},
      {{1, 4194304, 4096, 2}, seen_bits, seen_bits},
      {{1, 4194304, 4097, 2}, pair_buckets, pair_buckets},
  };
  for (const Case& c : cases) {
    const TrialPlan plan = make_plan(c.shape);
    EXPECT_EQ(path_name(choose_paths(plan, EnginePath::automatic, kAvx512Bw).paths[0]),
              path_name(c.with_avx512))
        << describe(0, c.shape);
    EXPECT_EQ(path_name(choose_paths(plan, EnginePath::automatic, kPortable).paths[0]),
              path_name(c.portable))
        << describe(0, c.shape);
  }
}

// A forced path comes first when it counts the shape on the processor; otherwise the shape gets
// its own list. Every list holds prefix sorting, which needs no memory at all.
TEST(ChoosePaths, PutsAForcedPathFirstOnlyWhereItCountsAndAlwaysOffersPrefixSorting) {
  using enum EnginePath;
  struct Case {
    RunShape shape;
    EnginePath forced;
    ProcessorFeatures processor;
    EnginePath first;
  };
  const std::vector<Case> cases = {
      {{1, 365, 23, 2}, hashed_tally, kAvx512Bw, hashed_tally},
      {{1, 365, 23, 2}, sorting_loop, kAvx512Bw, sorting_loop},
      {{1, 365, 23, 2}, trial_lanes, kPortable, repeat_tally},         // no instructions for it
      {{1, 365, 23, 3}, repeat_tally, kPortable, compact_tally},       // pairs only
      {{1, 365, 200, 2}, trial_lanes, kAvx512Bw, repeat_tally},        // too many draws
      {{1, 365, 30, 2}, bit_count, kPortable, repeat_tally},           // more than two values
      {{1, 2147483647, 5000, 2}, seen_bits, kPortable, pair_buckets},  // too many for a filter
      {{1, 2, 10, 3}, packed_count, kPortable, packed_count},          // ahead of bit_count
  };
  for (const Case& c : cases) {
    const PathChoice choice = choose_paths(make_plan(c.shape), c.forced, c.processor);
    EXPECT_EQ(path_name(choice.paths[0]), path_name(c.first)) << describe(0, c.shape);
    ASSERT_GT(choice.count, 0U);
    const auto* const end = choice.paths.begin() + static_cast<std::ptrdiff_t>(choice.count);
    EXPECT_NE(std::find(choice.paths.begin(), end, EnginePath::prefix_sorting), end)
        << describe(0, c.shape);
  }
}

// A thread alone takes the repeat tally's stamps over the seen bits, for pairs among up to 2^21
// values, once the run draws enough to warm them; several threads, or a short run, keep the
// seen bits. The stamps then do not race the seen bits, which a race of cold stamps would pick,
// and a kernel that counts the shape still comes first.
TEST(ChoosePaths, GivesALoneThreadTheStampsWhereItsRunWarmsThem) {
  using enum EnginePath;
  struct Case {
    RunShape shape;
    RunReach reach;
    EnginePath first;
    std::vector<EnginePath> raced;
  };
  const std::vector<Case> cases = {
      {{8000, 1000000, 2000, 2}, {1, 8000}, repeat_tally, {repeat_tally}},
      {{8000, 1000000, 2000, 2}, {2, 8000}, seen_bits, {seen_bits}},
      {{100, 1000000, 2000, 2}, {1, 100}, seen_bits, {seen_bits}},  // too few draws to warm
      {{8000, 2097152, 4400, 2}, {1, 8000}, repeat_tally, {repeat_tally}},
      {{8000, 2097153, 4096, 2}, {1, 8000}, seen_bits, {seen_bits, pair_buckets}},  // 8 MiB at most
      {{8000, 1000000, 2000, 3}, {1, 8000}, hashed_tally, {hashed_tally}},          // pairs only
      {{8000, 65536, 700, 2}, {1, 8000}, repeat_tally, {repeat_tally}},        // as for several
      {{10000000, 100000, 20, 2}, {1, 10000000}, trial_lanes, {trial_lanes}},  // a kernel first
  };
  for (const Case& c : cases) {
    const TrialPlan plan = make_plan(c.shape);
    const PathChoice choice = choose_paths(plan, EnginePath::automatic, kAvx512Bw, c.reach);
    const std::string at = describe(0, c.shape) + ", threads " + std::to_string(c.reach.threads);
    EXPECT_EQ(path_name(choice.paths[0]), path_name(c.first)) << at;
    const PathChoice raced = race_candidates(choice, plan, kAvx512Bw);
    EXPECT_EQ(
        std::vector<EnginePath>(raced.paths.begin(),
                                raced.paths.begin() + static_cast<std::ptrdiff_t>(raced.count)),
        c.raced)
        << at;
  }
}

}  // namespace
}  // namespace coincidenze
