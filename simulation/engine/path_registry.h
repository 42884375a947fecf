// Every way of counting, one row each: the path's name, its kind, the instructions it needs, the
// shapes it counts exactly and those it suits, and the worker that runs it. The table of rows
// (path_table), the names and the dispatch to workers (with_worker_type) all come from this list.
//
// A new path is its own files, its enumerator in EnginePath and one row here; the checks at the
// bottom fail the build when the list and the enumeration fall out of step.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

#include "simulation/core/shape_estimates.h"
#include "simulation/engine/path_table.h"
#include "simulation/engine/workers.h"
#include "simulation/kernels/portable/bit_count_kernel.h"
#include "simulation/kernels/portable/packed_count_kernel.h"
#include "simulation/kernels/trial_lanes/trial_lanes_kernel.h"
#include "simulation/tallies/count_base.h"
#include "simulation/tallies/direct_tally.h"
#include "simulation/tallies/hashed_tally.h"
#include "simulation/tallies/narrow_tally.h"
#include "simulation/tallies/packed_tally.h"
#include "simulation/tallies/pair_buckets_tally.h"
#include "simulation/tallies/repeat_tally.h"
#include "simulation/tallies/seen_bits_tally.h"

namespace coincidenze {

// A path's row and the worker type that counts with it.
template <typename PathWorker>
struct Registered {
  using Worker = PathWorker;
  PathRow row;
};

namespace path_fit {

// Which shapes each path suits, when nothing is forced. Each predicate assumes the path counts
// the shape; the engine's order of decisions is at the top of path_table.h. Only the stamps'
// rule below asks how many threads count the run, and how many trials.

// A row's `suits` from a rule of the shape alone.
template <bool (*Suits)(const TrialPlan&)>
bool by_shape(const TrialPlan& plan, const RunReach& /*reach*/) {
  return Suits(plan);
}

inline bool always(const TrialPlan& /*plan*/) { return true; }
inline bool never(const TrialPlan& /*plan*/) { return false; }
inline bool pairs(const TrialPlan& plan) { return plan.z == 2; }
inline bool not_pairs(const TrialPlan& plan) { return plan.z != 2; }

// A trial holds at most K distinct values; a tally indexed by value pays off while |N| is O(K).
inline bool indexed_by_value(const TrialPlan& plan) {
  return plan.values <= kSmallValueRange || plan.values / 2 <= plan.k;
}

inline bool packed_tally_counts(const TrialPlan& plan) {
  return PackedTally::serves(plan.values, plan.z);
}

inline bool seen_bits_counts(const TrialPlan& plan) {
  return SeenBitsTally::serves(plan.values, plan.k, plan.z);
}

// A thread alone counts pairs among up to 2^21 values (8 MiB of stamps) faster with the repeat
// tally than with the seen bits, which must clear what each trial set: 6.8 against 11.0 ms at
// N = 2^18, 9.9 against 16.5 at 2^19, 14.7 against 20.4 at 10^6 and 28.2 against 32.3 at 2^21
// (8000 trials of K = 3 sqrt(N), Zen 5); with two threads the seen bits win at all four. The
// stamps pay off once the run draws several times as many values as they cover, which warms
// them; a race of a few dozen trials would judge them cold, so there the stamps suit and the
// seen bits do not, and the two never race.
inline constexpr std::uint32_t kMostLoneStampValues = std::uint32_t{1} << 21;
inline constexpr double kLeastDrawsPerStamp = 4;
inline bool lone_stamps_suit(const TrialPlan& plan, const RunReach& reach) {
  return reach.threads == 1 && plan.z == 2 && plan.values > kSmallValueRange &&
         plan.values <= kMostLoneStampValues &&
         double(reach.trials) * expected_tally_draws(plan) >= kLeastDrawsPerStamp * plan.values;
}

// Smaller ranges have the repeat tally, a word per value, which needs no clearing; so have the
// runs of a thread alone that warm its stamps.
inline bool seen_bits_suits(const TrialPlan& plan, const RunReach& reach) {
  return plan.values > kSmallValueRange && seen_bits_counts(plan) && !lone_stamps_suit(plan, reach);
}

// Above the seen bits' exact range, a set of the trial's values: the filter above needs a scan of
// the earlier draws at each false alarm, and the hash tally a slot of 8 bytes and a probe loop.
inline bool pair_buckets_suits(const TrialPlan& plan) {
  return pairs(plan) && plan.values > (std::uint32_t{1} << SeenBitsTally::kMostExactBits);
}

// A 16-bit count per value keeps 2^19 values within 1 MiB, in a core's L2 (Zen 5: 1 MiB,
// Sapphire Rapids: 2 MiB), where a hash table's probes cost more than the counts they save.
inline constexpr std::uint32_t kMostCompactValues = std::uint32_t{1} << 19;
inline bool compact_counts(const TrialPlan& plan) {
  return CountBase<std::uint16_t>::holds(plan.z) && plan.values <= kMostCompactValues;
}
inline bool compact_suits(const TrialPlan& plan) { return not_pairs(plan) && compact_counts(plan); }

// Above the compact tally's range, counts of 2, 4 or 8 bits a value, while each thread's table
// stays in a share of the L3 and the clearing of it after each trial, a stream of stores, stays
// small beside the trial's draws. Zen 1 (8 MiB of L3 shared by a core complex), two threads,
// whole runs: at 3.4 million values and Z = 4 (840 KiB) 4 times as fast as the hash tally; at
// 2^23 values (2 MiB), K = 300,000, Z = 4, 1.5 times as fast as the replay and 3.5 times the hash
// tally; at 12.1 million values and Z = 3 (3 MiB) 1.46 times as slow as the replay.
inline constexpr std::size_t kMostNarrowBytes = std::size_t{2} << 20;
inline constexpr double kMostNarrowBytesPerDraw = 64;
inline bool narrow_suits(const TrialPlan& plan) {
  const double bytes = 8.0 * double(NarrowTally::words_for(plan.values, plan.z));
  return not_pairs(plan) && NarrowTally::serves(plan.z) && plan.values > kMostCompactValues &&
         bytes <= double(kMostNarrowBytes) &&
         bytes <= kMostNarrowBytesPerDraw * expected_tally_draws(plan);
}
inline bool narrow_counts(const TrialPlan& plan) { return NarrowTally::serves(plan.z); }

// A stamp per value, while the stamps stay near a core's L2. Beyond, the seen bits win once
// several threads count, each with a table of its own; a thread alone keeps the stamps further
// (lone_stamps_suit above). Between the seen bits' row and this one no other row suits pairs
// over at most 2^21 values, so the stamps then come where the seen bits would have.
inline bool repeat_suits(const TrialPlan& plan, const RunReach& reach) {
  return pairs(plan) && (indexed_by_value(plan) || lone_stamps_suit(plan, reach));
}

// Where the compact tally does not count: Z too large for 16 bits, or too many values for it.
inline bool direct_suits(const TrialPlan& plan) {
  return not_pairs(plan) && indexed_by_value(plan) && !compact_counts(plan);
}

// Trials expected to draw more than this many values are replayed: a hash table for that many
// distinct values (at most half full, 8 bytes a slot) outgrows 1 MiB, and each draw would then
// wait on memory. Zen 1, two threads, whole runs at N = 2^31-1, Z = 3, replayed against hashed:
// 1.29 times the time at K = 8,000, 1.18 at 20,000, about 1.2 at 40,000, 0.82 at 60,000, 0.59
// at 70,000 and 0.33 at 250,000.
inline constexpr double kLongTrialDraws = 3 << 14;
inline bool hashed_suits(const TrialPlan& plan) {
  return std::min<double>(plan.k, expected_draws_to_hit(plan.values, plan.z)) <= kLongTrialDraws;
}

// Up to 32 draws the trial lanes sort in registers and beat every tally. Beyond, the runs of 32
// merge through memory, 0.3 to 0.4 ns a trial for each of the K draws (Zen 5, 16-bit lanes:
// 18 ns a trial at K = 64, 51 at K = 128), while a tally stops at the hit, about 1.5 ns a draw:
// at N = 365, K = 128, Z = 2, where a pair comes within about 24 draws, the repeat tally takes
// 39 ns a trial. The lanes suit while a tally would draw at least a quarter of K.
inline bool trial_lanes_suit(const TrialPlan& plan) {
  return TrialLanesKernel::fits(plan) && (plan.k <= TrialLanesKernel::kMostRegisterDraws ||
                                          4 * expected_tally_draws(plan) >= plan.k);
}

}  // namespace path_fit

// Every path but `automatic`, in the enumeration's order, which is also the order of preference
// among the paths that suit a shape.
inline constexpr std::tuple kRegisteredPaths = [] {
  using namespace path_fit;
  using enum EnginePath;
  using enum InstructionSet;
  using enum PathKind;
  return std::tuple{
      Registered<KernelWorker<TrialLanesKernel>>{{trial_lanes, "trial_lanes", kernel, vector_lanes,
                                                  TrialLanesKernel::fits,
                                                  by_shape<trial_lanes_suit>}},
      Registered<KernelWorker<BitCountKernel>>{{bit_count, "bit_count", kernel, portable,
                                                BitCountKernel::fits,
                                                by_shape<BitCountKernel::fits>}},
      Registered<KernelWorker<PackedCountKernel>>{{packed_count, "packed_count", kernel, portable,
                                                   PackedCountKernel::fits,
                                                   by_shape<PackedCountKernel::fits>}},
      Registered<TallyWorker<SeenBitsTally>>{
          {seen_bits, "seen_bits", tally, portable, seen_bits_counts, seen_bits_suits}},
      Registered<TallyWorker<PairBucketsTally>>{
          {pair_buckets, "pair_buckets", tally, portable, pairs, by_shape<pair_buckets_suits>}},
      Registered<TallyWorker<PackedTally>>{{packed_tally, "packed_tally", tally, portable,
                                            packed_tally_counts, by_shape<packed_tally_counts>}},
      Registered<TallyWorker<DirectTally<std::uint16_t>>>{{compact_tally, "compact_tally", tally,
                                                           portable, compact_counts,
                                                           by_shape<compact_suits>}},
      Registered<TallyWorker<NarrowTally>>{
          {narrow_tally, "narrow_tally", tally, portable, narrow_counts, by_shape<narrow_suits>}},
      Registered<TallyWorker<RepeatTally<>>>{
          {repeat_tally, "repeat_tally", tally, portable, pairs, repeat_suits}},
      Registered<TallyWorker<DirectTally<>>>{
          {direct_tally, "direct_tally", tally, portable, always, by_shape<direct_suits>}},
      Registered<TallyWorker<HashedTally<>>>{
          {hashed_tally, "hashed_tally", tally, portable, always, by_shape<hashed_suits>}},
      // Needs the least memory of the counting paths; prefix sorting needs none. The sorting
      // loop sorts every trial whole, so it serves only where a test forces it.
      Registered<ReplayWorker>{
          {replayed, "replayed", fallback, portable, always, by_shape<always>}},
      Registered<PrefixSortingWorker>{
          {prefix_sorting, "prefix_sorting", fallback, portable, always, by_shape<always>}},
      Registered<SortingWorker>{
          {sorting_loop, "sorting_loop", fallback, portable, always, by_shape<never>}},
  };
}();

// The rows alone, in the list's order.
inline constexpr std::array kPathRows = std::apply(
    [](const auto&... path) { return std::array<PathRow, sizeof...(path)>{path.row...}; },
    kRegisteredPaths);

static_assert(kPathRows.size() == kPathCount, "every path in EnginePath has one row");
static_assert(
    [] {
      for (std::size_t index = 0; index < kPathRows.size(); ++index) {
        if (kPathRows[index].path != static_cast<EnginePath>(index + 1)) {
          return false;
        }
      }
      return true;
    }(),
    "the rows follow the enumeration's order, one each");

// visit(std::type_identity<Worker>{}) for the path's worker; a default result for `automatic`,
// which names no way of counting.
template <typename Visit>
auto with_worker_type(EnginePath path, Visit visit)
    -> decltype(visit(std::type_identity<SortingWorker>{})) {
  decltype(visit(std::type_identity<SortingWorker>{})) result{};
  std::apply(
      [&](const auto&... registered) {
        const auto visit_if_path = [&]<typename Entry>(const Entry& entry) {
          if (entry.row.path != path) {
            return false;
          }
          result = visit(std::type_identity<typename Entry::Worker>{});
          return true;
        };
        (visit_if_path(registered) || ...);
      },
      kRegisteredPaths);
  return result;
}

}  // namespace coincidenze
