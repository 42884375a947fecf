#include "simulation/engine/path_table.h"

#include <algorithm>

#include "simulation/kernels/avx512/conflict_kernel.h"
#include "simulation/kernels/avx512/trial_lanes_kernel.h"
#include "simulation/kernels/portable/bit_count_kernel.h"
#include "simulation/kernels/portable/packed_count_kernel.h"
#include "simulation/tallies/count_base.h"
#include "simulation/tallies/packed_tally.h"
#include "simulation/tallies/seen_bits_tally.h"
#include "simulation/tallies/tally_trial.h"

namespace coincidenze {
namespace {

// Trials expected to draw more than this many values are replayed: a hash table for that many
// distinct values outgrows the caches, and each draw would then wait on memory.
constexpr double kLongTrialDraws = double(1 << 18);

bool always(const TrialPlan& /*plan*/) { return true; }
bool never(const TrialPlan& /*plan*/) { return false; }
bool pairs(const TrialPlan& plan) { return plan.z == 2; }
bool not_pairs(const TrialPlan& plan) { return plan.z != 2; }

// A trial holds at most K distinct values; a tally indexed by value pays off while |N| is O(K).
bool indexed_by_value(const TrialPlan& plan) {
  return plan.values <= kSmallValueRange || plan.values / 2 <= plan.k;
}
bool long_trials(const TrialPlan& plan) {
  return std::min<double>(plan.k, expected_draws_to_hit(plan.values, plan.z)) > kLongTrialDraws;
}

bool packed_tally_counts(const TrialPlan& plan) { return PackedTally::serves(plan.values, plan.z); }

bool seen_bits_counts(const TrialPlan& plan) {
  return SeenBitsTally::serves(plan.values, plan.k, plan.z);
}
// Smaller ranges have the repeat tally, a word per value, which needs no clearing.
bool seen_bits_suits(const TrialPlan& plan) {
  return plan.values > kSmallValueRange && seen_bits_counts(plan);
}
// A 16-bit count per value keeps 2^19 values within 1 MiB, in a core's L2 (Zen 5: 1 MiB,
// Sapphire Rapids: 2 MiB), where a hash table's probes cost more than the counts they save.
constexpr std::uint32_t kMostCompactValues = std::uint32_t{1} << 19;
bool compact_counts(const TrialPlan& plan) {
  return CountBase<std::uint16_t>::holds(plan.z) && plan.values <= kMostCompactValues;
}
bool compact_suits(const TrialPlan& plan) { return not_pairs(plan) && compact_counts(plan); }
// A stamp per value, while the stamps stay near a core's L2. Beyond, the seen bits win once
// several threads count, each with a table of its own (a thread alone: lone_stamps_suit).
bool repeat_suits(const TrialPlan& plan) { return pairs(plan) && indexed_by_value(plan); }
// A thread alone counts pairs among up to 2^21 values (8 MiB of stamps) faster with the repeat
// tally than with the seen bits, which must clear what each trial set: 6.8 against 11.0 ms at
// N = 2^18, 9.9 against 16.5 at 2^19, 14.7 against 20.4 at 10^6 and 28.2 against 32.3 at 2^21
// (8000 trials of K = 3 sqrt(N), Zen 5); with two threads the seen bits win at all four. The
// stamps pay off once the run draws several times as many values as they cover, which warms
// them; a race of a few dozen trials would judge them cold, so the stamps then take the seen
// bits' place, behind any kernel that counts the shape.
constexpr std::uint32_t kMostLoneStampValues = std::uint32_t{1} << 21;
constexpr double kLeastDrawsPerStamp = 4;
bool lone_stamps_suit(const TrialPlan& plan, const RunReach& reach) {
  return reach.threads == 1 && pairs(plan) && plan.values > kSmallValueRange &&
         plan.values <= kMostLoneStampValues &&
         double(reach.trials) * expected_tally_draws(plan) >= kLeastDrawsPerStamp * plan.values;
}
// Where the compact tally does not count: Z too large for 16 bits, or too many values for it.
bool direct_suits(const TrialPlan& plan) {
  return not_pairs(plan) && indexed_by_value(plan) && !compact_counts(plan);
}
bool hashed_suits(const TrialPlan& plan) { return !long_trials(plan); }

// Up to 32 draws the trial lanes sort in registers and beat every tally. Beyond, the runs of 32
// merge through memory, 0.3 to 0.4 ns a trial for each of the K draws (Zen 5, 16-bit lanes:
// 18 ns a trial at K = 64, 51 at K = 128), while a tally stops at the hit, about 1.5 ns a draw:
// at N = 365, K = 128, Z = 2, where a pair comes within about 24 draws, the repeat tally takes
// 39 ns a trial. The lanes suit while a tally would draw at least a quarter of K.
bool trial_lanes_suit(const TrialPlan& plan) {
  return TrialLanesKernel::fits(plan) && (plan.k <= TrialLanesKernel::kMostRegisterDraws ||
                                          4 * expected_tally_draws(plan) >= plan.k);
}

bool nowhere(const ProcessorFeatures& /*processor*/) { return false; }
// vpconflictd on a zmm register is a microcoded sequence on Intel's cores, about 17 cycles of
// throughput on Sapphire Rapids, Ice Lake and Skylake-X against 1 on AMD's Zen 4 (llvm-mca-16's
// models): there the conflict kernel costs about four times the trial lanes.
bool intel(const ProcessorFeatures& processor) {
  return processor.vendor == ProcessorVendor::intel;
}

using enum EnginePath;
using enum InstructionSet;

using enum PathKind;

constexpr std::array kPathTable = {
    PathRow{trial_lanes, kernel, avx512_bw, TrialLanesKernel::fits, trial_lanes_suit, nowhere},
    PathRow{conflict_vector, kernel, avx512_conflict, ConflictKernel::fits, ConflictKernel::fits,
            intel},
    PathRow{bit_count, kernel, portable, BitCountKernel::fits, BitCountKernel::fits, nowhere},
    PathRow{packed_count, kernel, portable, PackedCountKernel::fits, PackedCountKernel::fits,
            nowhere},
    PathRow{seen_bits, tally, portable, seen_bits_counts, seen_bits_suits, nowhere},
    PathRow{packed_tally, tally, portable, packed_tally_counts, packed_tally_counts, nowhere},
    PathRow{compact_tally, tally, portable, compact_counts, compact_suits, nowhere},
    PathRow{repeat_tally, tally, portable, pairs, repeat_suits, nowhere},
    PathRow{direct_tally, tally, portable, always, direct_suits, nowhere},
    PathRow{hashed_tally, tally, portable, always, hashed_suits, nowhere},
    // Needs the least memory of the counting paths; prefix sorting needs none. The sorting loop
    // sorts every trial whole, so it serves only where a test forces it.
    PathRow{replayed, fallback, portable, always, always, nowhere},
    PathRow{prefix_sorting, fallback, portable, always, always, nowhere},
    PathRow{sorting_loop, fallback, portable, always, never, nowhere},
};

const PathRow* row_of(EnginePath path) {
  const auto row = std::find_if(kPathTable.begin(), kPathTable.end(),
                                [path](const PathRow& each) { return each.path == path; });
  return row == kPathTable.end() ? nullptr : &*row;
}

}  // namespace

std::string_view path_name(EnginePath path) {
  switch (path) {
    case automatic:
      return "automatic";
    case trial_lanes:
      return "trial_lanes";
    case conflict_vector:
      return "conflict_vector";
    case bit_count:
      return "bit_count";
    case packed_count:
      return "packed_count";
    case seen_bits:
      return "seen_bits";
    case packed_tally:
      return "packed_tally";
    case compact_tally:
      return "compact_tally";
    case repeat_tally:
      return "repeat_tally";
    case direct_tally:
      return "direct_tally";
    case hashed_tally:
      return "hashed_tally";
    case replayed:
      return "replayed";
    case prefix_sorting:
      return "prefix_sorting";
    case sorting_loop:
      return "sorting_loop";
  }
  return "?";  // not a named path: only a cast can make one
}

bool runs_on(InstructionSet needs, const ProcessorFeatures& processor) {
  switch (needs) {
    case portable:
      return true;
    case avx512_conflict:
      return processor.avx512_conflict;
    case avx512_bw:
      return processor.avx512_bw;
  }
  return false;
}

std::span<const PathRow> path_table() { return kPathTable; }

PathChoice choose_paths(const TrialPlan& plan, EnginePath forced,
                        const ProcessorFeatures& processor, RunReach reach) {
  PathChoice choice{{}, 0};
  const auto offer = [&choice](EnginePath path) {
    const auto tried = choice.paths.begin() + static_cast<std::ptrdiff_t>(choice.count);
    if (std::find(choice.paths.begin(), tried, path) == tried) {
      choice.paths[choice.count++] = path;
    }
  };
  if (const PathRow* row = row_of(forced);
      row != nullptr && row->counts(plan) && runs_on(row->needs, processor)) {
    offer(forced);
  }
  const bool lone_stamps = lone_stamps_suit(plan, reach);
  for (const PathRow& row : kPathTable) {
    if (row.suits(plan) && runs_on(row.needs, processor) && !row.dear_on(processor)) {
      offer(lone_stamps && row.path == seen_bits ? repeat_tally : row.path);
    }
  }
  return choice;
}

PathChoice race_candidates(const PathChoice& choice, const TrialPlan& plan) {
  PathChoice candidates{{}, 0};
  // Where the trial lanes sort a shape in registers, they take an eighth of the best tally's
  // time or less (Zen 5, measured; Sapphire Rapids, by llvm-mca's model): no tally races them.
  const bool lanes_first = choice.count > 0 && choice.paths[0] == trial_lanes &&
                           plan.k <= TrialLanesKernel::kMostRegisterDraws;
  const int most_tallies = lanes_first ? 0 : 2;
  int tallies = 0;
  for (std::size_t index = 0; index < choice.count; ++index) {
    const EnginePath path = choice.paths[index];
    const PathKind kind = row_of(path)->kind;
    // A hash table serves where nothing indexed by value fits; after one that fits, it loses.
    if (kind == fallback || (kind == tally && tallies == most_tallies) ||
        (tallies == 1 && path == hashed_tally)) {
      continue;
    }
    candidates.paths[candidates.count++] = path;
    tallies += kind == tally ? 1 : 0;
  }
  return candidates;
}

EnginePath fastest(const PathChoice& candidates, std::span<const double> costs) {
  EnginePath best = automatic;
  double least = 0;
  for (std::size_t index = 0; index < candidates.count; ++index) {
    if (costs[index] >= 0 && (best == automatic || costs[index] < least)) {
      best = candidates.paths[index];
      least = costs[index];
    }
  }
  return best;
}

}  // namespace coincidenze
