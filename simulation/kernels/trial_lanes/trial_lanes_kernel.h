// Trials of up to 128 draws, any Z, with trials in vector lanes instead of draws: each 64-bit
// lane holds one trial's generator state, so one vector multiply gives a draw of several trials.
// The draws of a group of trials sit side by side in 16-bit lanes when |N| <= 65,536 (32-bit
// lanes otherwise); a network of min/max pairs sorts each lane's K draws, and a lane holds Z
// equal draws exactly when its sorted draws i and i+Z-1 are equal for some i. Up to 32 draws the
// network is unrolled over registers; beyond, its comparators are a list walked over the draws
// in L1. For pairs among up to 4 draws, the outputs are compared pair by pair instead, in 32-bit
// lanes, with neither remainder nor network.
//
// The kernel runs on the first compiled instruction target (lanes_targets.h) that the processor
// runs, the widest: AVX-512, AVX2 or SSE4 on x86-64; on aarch64 SVE at the processor's vector
// length (512, 256 or 128 bits) where GCC built it, else NEON; SIMD128 in WebAssembly. Every
// target counts the same hits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "simulation/arithmetic/divisibility.h"
#include "simulation/arithmetic/short_division.h"
#include "simulation/core/instruction_targets.h"
#include "simulation/core/processor_features.h"
#include "simulation/core/trial_plan.h"
#include "simulation/kernels/sorting_network.h"

namespace coincidenze {

struct LanesTarget;

// Everything a target's code needs to count a plan's trials: built once per plan and target.
struct LanesPlan {
  static constexpr std::uint32_t kMostDraws = 128;
  static constexpr std::uint32_t kMostRegisterDraws = 32;  // beyond, the draws live in memory
  // Up to this many draws, pairs are found without remainders: two draws are equal exactly when
  // |N| divides the difference of their outputs, and the K(K-1)/2 tests cost less than the
  // remainders and the network they spare.
  static constexpr std::uint32_t kMostPairDraws = 4;
  static constexpr std::size_t kMostComparators = comparator_count(kMostDraws);

  // A comparator of the network for more than kMostRegisterDraws draws: the wires it orders, as
  // offsets in bytes from the first wire, so that walking the list takes no arithmetic.
  struct WirePair {
    std::uint16_t low;
    std::uint16_t high;
  };

  // The affine maps the kernel applies, all on doubled states: a lane holds 2s mod 2^64 for the
  // generator state s, and the map s -> a s + c is then u -> a u + 2c.
  struct Maps {
    std::array<std::uint64_t, kMostDraws> draw_multipliers;  // draw d: d+1 steps from the start
    std::array<std::uint64_t, kMostDraws> draw_increments;
    // The draw multipliers' 32-bit halves, for targets that multiply by halves, each twice over
    // in a 64-bit word: a broadcast from memory then takes a load alone, on SSE4 too, which
    // broadcasts 64 bits by a load and 32 bits by a load and a shuffle.
    std::array<std::uint64_t, kMostDraws> draw_multiplier_lows;
    std::array<std::uint64_t, kMostDraws> draw_multiplier_highs;
    std::uint64_t divisor;    // |N|
    ShortDivision quotients;  // by |N|, for the remainder
    DivisibilityTest pairs;   // by |N|, for the outputs' differences
  };

  std::uint32_t k;
  std::uint32_t z;
  bool by_pairs;  // Z = 2 and K <= kMostPairDraws: outputs compared pair by pair
  bool narrow;    // |N| <= 65,536 and not by pairs: draws in 16-bit lanes
  Maps maps;
  std::array<WirePair, kMostComparators> network;  // K > kMostRegisterDraws only
  std::size_t comparators = 0;

  std::span<const WirePair> merges() const { return {network.data(), comparators}; }
};

class TrialLanesKernel {
 public:
  static constexpr std::uint32_t kMostDraws = LanesPlan::kMostDraws;
  static constexpr std::uint32_t kMostRegisterDraws = LanesPlan::kMostRegisterDraws;
  // Whether the kernel counts this plan's trials (the processor aside). Its remainders by 32-bit
  // halves need |N| >= 2; a run with N = 1 needs no draw anyway (every trial of K >= Z draws
  // holds Z equal ones, and no trial of fewer does).
  static bool fits(const TrialPlan& plan) { return plan.k <= kMostDraws && plan.values >= 2; }
  // Whether the processor runs one of the build's targets.
  static bool runs_on(const ProcessorFeatures& processor);

  // On the first target of lanes_targets() that the processor runs; the processor must run one.
  TrialLanesKernel(const TrialPlan& plan, const ProcessorFeatures& processor);
  // On a target of lanes_targets().
  TrialLanesKernel(const TrialPlan& plan, const LanesTarget& target);

  // Hits among `trials` consecutive trials, the first starting from `state`.
  std::int32_t count_trials(std::uint64_t state, std::uint64_t trials) const;

 private:
  const LanesTarget* target_;
  LanesPlan plan_;
};

}  // namespace coincidenze
