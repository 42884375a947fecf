// Trials over two values (N = 2 or -2): a draw is bit 32 of its state (the output's lowest
// bit), so a trial only counts ones. Eight chains, lane j starting j+1 steps after the trial's
// start and each advancing eight steps at a time, give eight draws a round without waiting on
// each other. A trial stops once ones or zeros reach Z, or once neither can any more. Plain
// x86-64 or any other processor: no special instructions.
#pragma once

#include <array>
#include <cstdint>

#include "simulation/core/trial_plan.h"

namespace coincidenze {

class BitCountKernel {
 public:
  static bool fits(const TrialPlan& plan) { return plan.values == 2; }

  explicit BitCountKernel(const TrialPlan& plan);

  // Hits among `trials` consecutive trials, the first starting from `state`.
  std::int32_t count_trials(std::uint64_t state, std::uint64_t trials) const;

  static constexpr std::uint32_t kLanes = 8;

 private:
  bool trial_hits(std::uint64_t state) const;

  TrialPlan plan_;
  std::array<AffineMap, kLanes> first_steps_;  // j+1 steps for lane j
  AffineMap lane_steps_;                       // kLanes steps
};

}  // namespace coincidenze
