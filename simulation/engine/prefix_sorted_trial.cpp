#include "simulation/engine/prefix_sorted_trial.h"

#include <algorithm>

#include "simulation/arithmetic/elementary_functions.h"
#include "simulation/core/invariant_check.h"
#include "simulation/core/shape_estimates.h"

namespace coincidenze {

std::uint32_t first_sorted_prefix(const TrialPlan& plan) {
  const double expected = std::max(expected_draws_to_hit(plan.values, plan.z),
                                   crowded_draws_to_hit(plan.values, plan.z));
  // A trial whose Z is near K may be settled sooner, once no value can reach Z.
  return std::min(reach_prefix(plan), static_cast<std::uint32_t>(
                                          round_up(std::clamp<double>(expected, plan.z, plan.k))));
}

bool prefix_sorted_trial_hits(std::uint64_t state, const TrialPlan& plan,
                              std::uint32_t first_prefix, std::int32_t* sample) {
  std::uint32_t drawn = 0;
  for (std::uint32_t length = first_prefix;;) {
    COINCIDENZE_CHECK(length >= 1 && length <= plan.k, "a sorted prefix within the trial", plan.k,
                      plan.z, plan.values, length);
    // The prefix before `drawn` is already in the buffer, sorted: only the new draws are added.
    for (; drawn < length; ++drawn) {
      state = step_state(state);
      sample[drawn] = static_cast<std::int32_t>(draw_of(state, plan.reduce));
    }
    std::sort(sample, sample + length);
    // The entry after the prefix is another draw or a stale one, never a sentinel, so a run ends
    // with the prefix, not at a differing entry.
    const std::uint32_t longest = longest_run(sample, length, plan.z);
    if (longest >= plan.z) {
      return true;
    }
    if (length == plan.k || out_of_reach(longest, length, plan)) {
      return false;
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
