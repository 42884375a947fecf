// Trials over at most 16 values with small Z: a trial's counts are sixteen 4-bit fields of one
// 64-bit word, a draw adds 1 << (4 * value), and "some count reached Z" is read at once from the
// fields' top bits after adding 8 - Z to each. All K draws are counted (K <= Z + 7 keeps every
// field below 16), and four trials run side by side so that their draws do not wait on each
// other. Plain x86-64 or any other processor.
#pragma once

#include <cstdint>

#include "simulation/core/trial_plan.h"

namespace coincidenze {

class PackedCountKernel {
 public:
  static constexpr std::uint32_t kMostValues = 16;
  static constexpr std::uint32_t kMostZ = 8;
  static bool fits(const TrialPlan& plan) {
    return plan.values <= kMostValues && plan.z <= kMostZ && plan.k <= plan.z + 7;
  }

  explicit PackedCountKernel(const TrialPlan& plan);

  // Hits among `trials` consecutive trials, the first starting from `state`.
  std::int32_t count_trials(std::uint64_t state, std::uint64_t trials) const;

 private:
  static constexpr int kSideBySide = 4;
  bool trial_hits(std::uint64_t state) const;

  TrialPlan plan_;
  std::uint64_t bias_;                  // 8 - Z in every field
  AffineMap group_map_;                 // kSideBySide trials
  AffineMap offset_maps_[kSideBySide];  // 0 .. kSideBySide-1 trials
};

}  // namespace coincidenze
