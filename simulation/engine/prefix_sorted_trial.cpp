#include "simulation/engine/prefix_sorted_trial.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>

#include "simulation/arithmetic/elementary_functions.h"
#include "simulation/core/invariant_check.h"
#include "simulation/core/shape_estimates.h"
#include "simulation/core/sorted_prefix.h"

namespace coincidenze {

std::uint32_t first_sorted_prefix(const TrialPlan& plan) {
  // A trial whose Z is near K may be settled sooner, once no value can reach Z.
  return std::min(reach_prefix(plan), static_cast<std::uint32_t>(round_up(std::clamp<double>(
                                          expected_tally_draws(plan), plan.z, plan.k))));
}

namespace {

// A prefix of this many draws or more is sorted by value range (below), a shorter one whole.
constexpr std::uint32_t kLeastRangedPrefix = std::uint32_t{1} << 16;
// The value ranges of a ranged look: their counts and starts, 8 KiB on the stack.
constexpr std::uint32_t kMostRanges = 1024;

// The longest run of equal values among the trial's first `length` draws, counted up to z at
// most, found with the draws gathered in sample[0 .. length-1] by value range: ranges of
// 2^shift values, counted in one pass over the draws and written to their places in a second
// (a counting sort), each then sorted alone. Equal values share a range, so the longest run of
// any range is the prefix's, and a range of about length / 1,024 draws sorts within the caches
// where a prefix of millions would not.
std::uint32_t longest_run_by_range(std::uint64_t state, const TrialPlan& plan, std::uint32_t length,
                                   std::int32_t* sample) {
  const auto width = static_cast<std::uint32_t>(std::bit_width(plan.values - 1));
  const std::uint32_t shift = width > 10 ? width - 10 : 0;
  const std::uint32_t ranges = ((plan.values - 1) >> shift) + 1;
  std::array<std::uint32_t, kMostRanges> counts{};
  for_each_draw(state, plan, length, [&](std::uint32_t draw) { ++counts[draw >> shift]; });
  std::array<std::uint32_t, kMostRanges> heads;
  for (std::uint32_t range = 0, start = 0; range < ranges; ++range) {
    heads[range] = start;
    start += counts[range];
  }
  for_each_draw(state, plan, length, [&](std::uint32_t draw) {
    sample[heads[draw >> shift]++] = static_cast<std::int32_t>(draw);
  });
  std::uint32_t longest = 0;
  for (std::uint32_t range = 0, start = 0; range < ranges && longest < plan.z; ++range) {
    COINCIDENZE_CHECK(heads[range] == start + counts[range],
                      "a ranged prefix's draws gathered as counted", plan.k, plan.z, plan.values,
                      length);
    longest = std::max(longest, sorted_longest_run(sample + start, counts[range], plan.z));
    start = heads[range];
  }
  return longest;
}

}  // namespace

bool prefix_sorted_trial_hits(std::uint64_t state, const TrialPlan& plan,
                              std::uint32_t first_prefix, std::int32_t* sample) {
  const std::uint64_t start = state;
  std::uint32_t drawn = 0;
  for (std::uint32_t length = first_prefix;;) {
    COINCIDENZE_CHECK(length >= 1 && length <= plan.k, "a sorted prefix within the trial", plan.k,
                      plan.z, plan.values, length);
    std::uint32_t longest = 0;
    if (length >= kLeastRangedPrefix) {
      // Drawn again from the trial's start: two passes over the draws cost less than one sort.
      longest = longest_run_by_range(start, plan, length, sample);
    } else {
      // The prefix before `drawn` is already in the buffer, sorted: only the new draws are
      // added.
      for (; drawn < length; ++drawn) {
        state = step_state(state);
        sample[drawn] = static_cast<std::int32_t>(draw_of(state, plan.reduce));
      }
      // The entry after the prefix is another draw or a stale one, never a sentinel: the run
      // is looked for within the prefix alone.
      longest = sorted_longest_run(sample, length, plan.z);
    }
    // A prefix of all K draws always settles the trial.
    if (const std::optional<bool> settled = prefix_verdict(longest, length, plan)) {
      return *settled;
    }
    // K < 2^31, so twice a prefix still fits 32 bits.
    length = std::min(2 * length, plan.k);
  }
}

std::int32_t count_hits_by_prefix_sorting(std::uint64_t state, std::uint64_t trials,
                                          const TrialPlan& plan, std::int32_t* sample) {
  const std::uint32_t first_prefix = first_sorted_prefix(plan);
  return count_each_trial(state, trials, plan.trial_map, [&](std::uint64_t start) {
    return prefix_sorted_trial_hits(start, plan, first_prefix, sample);
  });
}

}  // namespace coincidenze
