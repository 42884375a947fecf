/*
 * Tallies ones alone, since zeros are the draws taken minus the ones. The constructor prepares the
 * jump maps, trial_hits replays one trial from its start state, and count_trials adds up its
 * verdicts over consecutive trials.
 */
#include "simulation/kernels/portable/bit_count_kernel.h"

#include <algorithm>

namespace coincidenze {

BitCountKernel::BitCountKernel(const TrialPlan& plan)
    : plan_(plan), first_steps_(), lane_steps_(steps_map(kLanes)) {
  for (std::uint32_t lane = 0; lane < kLanes; ++lane) {
    first_steps_[lane] = steps_map(lane + 1);
  }
}

bool BitCountKernel::trial_hits(std::uint64_t state) const {
  std::array<std::uint64_t, kLanes> lanes;
  for (std::uint32_t lane = 0; lane < kLanes; ++lane) {
    lanes[lane] = apply_map(first_steps_[lane], state);
  }
  const std::uint32_t k = plan_.k;
  const std::uint32_t z = plan_.z;
  std::uint32_t ones = 0;
  for (std::uint32_t drawn = 0;;) {
    const std::uint32_t taken = std::min(kLanes, k - drawn);
    for (std::uint32_t lane = 0; lane < kLanes; ++lane) {
      const auto counts = static_cast<std::uint32_t>(lane < taken);
      // The mask is 1 or 0, so it keeps bit 32 alone and drops lanes past K: with K = 10, the
      // second round counts only lanes 0 and 1.
      ones += static_cast<std::uint32_t>(lanes[lane] >> 32) & counts;
      lanes[lane] = apply_map(lane_steps_, lanes[lane]);
    }
    drawn += taken;
    const std::uint32_t zeros = drawn - ones;
    if (ones >= z || zeros >= z) {
      return true;
    }
    const std::uint32_t left = k - drawn;
    // With K = 10, Z = 8 and 4 ones among the first 8 draws, neither side can pass 6.
    if (ones + left < z && zeros + left < z) {
      return false;  // also when no draw is left
    }
  }
}

std::int32_t BitCountKernel::count_trials(std::uint64_t state, std::uint64_t trials) const {
  return count_each_trial(state, trials, plan_.trial_map,
                          [this](std::uint64_t start) { return trial_hits(start); });
}

}  // namespace coincidenze
