// Trials with Z = 2 over many values: one bit per value seen, so the whole table stays in the
// caches. Up to 2^21 values (256 KiB) the bit is the value's own and answers exactly; above, it
// is the bit of the value's low 17 bits (16 KiB, L1), and a set bit is confirmed against the
// trial's earlier draws, which are kept. A trial clears only the words it touched. Plain x86-64
// or any other processor.
#pragma once

#include <cstdint>

#include "simulation/engine_resources.h"
#include "simulation/trial_plan.h"

namespace coincidenze {

class SeenBitsKernel {
 public:
  static constexpr int kMostExactBits = 21;
  static constexpr int kFilterBits = 17;
  // Draws per trial beyond which a filter's false alarms, each a scan of the earlier draws,
  // would cost more than a hash tally.
  static constexpr std::uint32_t kMostFilteredDraws = 4096;

  static bool fits(const TrialPlan& plan);

  SeenBitsKernel(const TrialPlan& plan, EngineResources& resources);
  bool made() const { return words_ && draws_; }

  // Hits among `trials` consecutive trials, the first starting from `state`.
  std::int32_t count_trials(std::uint64_t state, std::uint64_t trials);

 private:
  bool trial_hits(std::uint64_t state);
  // Whether value was drawn before in this trial; if not, records it as draw number `drawn`.
  bool seen_again(std::uint32_t value, std::uint32_t& drawn);
  bool seen_before(std::uint32_t value, std::uint32_t drawn) const;

  TrialPlan plan_;
  bool exact_;
  std::uint32_t index_mask_;  // the bits of a value that pick its bit
  AffineMap two_steps_ = steps_map(2);
  BudgetedArray<std::uint64_t> words_;
  BudgetedArray<std::uint32_t> draws_;  // this trial's draws so far
};

}  // namespace coincidenze
