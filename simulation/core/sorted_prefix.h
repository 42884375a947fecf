// What a trial's first draws, sorted, settle: a hit when some value already occurs z times
// among them, no hit when no value can reach z in the draws left (out_of_reach), else nothing
// yet. The tallies' first block and prefix sorting judge their draws here, and the replay finds
// runs among its repeats here; a change to how a sorted prefix is read belongs here alone.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "simulation/core/trial_plan.h"

namespace coincidenze {

// Sorts values[0 .. length-1] in place and returns the longest run of equal values among them,
// counted up to z at most. Nothing past the prefix is read or written, so the entry after it
// may be any value.
template <typename Value>
std::uint32_t sorted_longest_run(Value* values, std::uint32_t length, std::uint32_t z) {
  std::sort(values, values + length);
  return longest_run(values, length, z);
}

// What the trial's first `drawn` draws settle when the most draws of any one value among them
// is `longest`: true for a hit, false when every value is out of reach, nothing when the trial
// must look further. A prefix of all K draws always settles the trial.
constexpr std::optional<bool> prefix_verdict(std::uint32_t longest, std::uint32_t drawn,
                                             const TrialPlan& plan) {
  if (longest >= plan.z) {
    return true;
  }
  if (out_of_reach(longest, drawn, plan)) {
    return false;
  }
  return std::nullopt;
}

}  // namespace coincidenze
