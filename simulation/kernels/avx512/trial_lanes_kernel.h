// Trials of up to 128 draws, any Z, with trials in AVX-512 lanes instead of draws: each 64-bit
// lane holds one trial's generator state, so one vector multiply gives a draw of eight trials.
// The draws of 32 trials sit side by side in 16-bit lanes when |N| <= 65,536 (16 trials in 32-bit
// lanes otherwise); a network of min/max pairs sorts each lane's K draws, and a lane holds Z equal
// draws exactly when its sorted draws i and i+Z-1 are equal for some i. Up to 32 draws the
// network is unrolled over registers; beyond, its comparators are a list walked over the draws
// in L1. For pairs among up to 4 draws, the outputs are compared pair by pair instead, in 32-bit
// lanes, with neither remainder nor network. No conflict detection, gather or other microcoded
// instruction, so it runs at about the same cost per trial on Intel and AMD cores. Needs
// ProcessorFeatures::avx512_bw.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "simulation/arithmetic/divisibility.h"
#include "simulation/core/trial_plan.h"
#include "simulation/kernels/sorting_network.h"

namespace coincidenze {

class TrialLanesKernel {
 public:
  static constexpr std::uint32_t kMostDraws = 128;
  static constexpr std::uint32_t kMostRegisterDraws = 32;  // beyond, the draws live in memory
  // Up to this many draws, pairs are found without remainders: two draws are equal exactly when
  // |N| divides the difference of their outputs, and the K(K-1)/2 tests cost less than the
  // remainders and the network they spare.
  static constexpr std::uint32_t kMostPairDraws = 4;
  // Whether the kernel counts this plan's trials (the processor aside).
  static bool fits(const TrialPlan& plan) { return plan.k <= kMostDraws; }

  explicit TrialLanesKernel(const TrialPlan& plan);

  // Hits among `trials` consecutive trials, the first starting from `state`.
  std::int32_t count_trials(std::uint64_t state, std::uint64_t trials) const;

  // r mod N for a 31-bit r as the kernel computes it, lane by lane: for testing it against %.
  void remainders(const std::uint32_t* outputs, std::uint32_t* draws, std::size_t count) const;

  static constexpr std::uint32_t kMostLanes = 32;
  // The affine maps the kernel applies, all on doubled states: a lane holds 2s mod 2^64 for the
  // generator state s, and the map s -> a s + c is then u -> a u + 2c.
  struct Maps {
    alignas(64) std::array<std::uint64_t, kMostLanes> lane_multipliers;  // lane's first trial
    alignas(64) std::array<std::uint64_t, kMostLanes> lane_increments;
    std::array<std::uint64_t, kMostDraws> draw_multipliers;  // draw d: d+1 steps from the start
    std::array<std::uint64_t, kMostDraws> draw_increments;
    std::uint64_t group_multiplier;  // one group of trials, all lanes
    std::uint64_t group_increment;
    std::uint64_t divisor;   // |N|
    double inverse;          // inverse_above(|N|)
    DivisibilityTest pairs;  // by |N|, for the outputs' differences
  };

  // A comparator of the network for more than kMostRegisterDraws draws: the wires it orders, as
  // offsets in 64-bit words from the first wire (8 to a wire).
  struct WirePair {
    std::uint16_t low;
    std::uint16_t high;
  };
  static constexpr std::size_t kMostComparators = comparator_count(kMostDraws);

 private:
  // plan_ is unused where the build has no AVX-512 code.
  [[maybe_unused]] TrialPlan plan_;
  bool by_pairs_;  // Z = 2 and K <= kMostPairDraws: outputs compared pair by pair
  bool narrow_;    // |N| <= 65,536 and not by pairs: draws in 16-bit lanes
  Maps maps_;
  std::array<WirePair, kMostComparators> network_;  // K > kMostRegisterDraws only
  std::size_t comparators_ = 0;
};

}  // namespace coincidenze
