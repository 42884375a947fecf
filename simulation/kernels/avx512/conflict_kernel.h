// Trials of up to 24 draws with Z = 2 or 3, all draws of a trial at once in AVX-512 lanes: each
// lane j holds the state j steps after the trial's start, A_j * s + C_j for the jump map of j
// steps, so one vector multiply gives 8 draws. The remainder by N is taken in double precision
// (a truncated quotient and an exact fused multiply-subtract), and AVX-512 Conflict Detection
// marks, for every draw, the earlier draws equal to it: a pair is any mark, a triple a draw with
// two. Needs ProcessorFeatures::avx512_conflict.
#pragma once

#include <array>
#include <cstdint>

#include "simulation/core/trial_plan.h"

namespace coincidenze {

class ConflictKernel {
 public:
  static constexpr std::uint32_t kMostDraws = 24;
  // Whether the kernel counts this plan's trials (the processor aside).
  static bool fits(const TrialPlan& plan) {
    return plan.k <= kMostDraws && (plan.z == 2 || plan.z == 3);
  }

  explicit ConflictKernel(const TrialPlan& plan);

  // Hits among `trials` consecutive trials, the first starting from `state`.
  std::int32_t count_trials(std::uint64_t state, std::uint64_t trials) const;

  // r mod N for a 31-bit r as the kernel computes it, lane by lane: for testing it against %.
  void remainders(const std::uint32_t* outputs, std::uint32_t* draws, std::size_t count) const;

  struct Lanes {
    alignas(64) std::array<std::uint64_t, kMostDraws> multipliers;  // A_j, j = 1 .. 24
    alignas(64) std::array<std::uint64_t, kMostDraws> increments;   // C_j
    double divisor;                                                 // |N|
    double inverse;  // inverse_above(|N|): r * inverse, rounded, truncates to floor(r/|N|)
  };

 private:
  // plan_ is unused where the build has no AVX-512 code.
  [[maybe_unused]] TrialPlan plan_;
  Lanes lanes_;
};

}  // namespace coincidenze
