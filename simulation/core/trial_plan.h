// What every way of counting settles before its first draw: the answer when the shape alone
// decides it, the plan every trial follows, and the loops that walk a trial's draws and a run's
// trials. Kernels and tallies build on this and on nothing else of the engine.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "simulation/arithmetic/fast_remainder.h"
#include "simulation/arithmetic/jump_ahead.h"
#include "simulation/reference/run_shape.h"

namespace coincidenze {

// The hit count when it follows from the shape alone, with no draw: no trials or draws, N = -1,
// Z <= 1, Z > K, or K > (Z-1)*|N| (some value must repeat Z times, by pigeonhole).
std::optional<std::int32_t> settled_hits(const RunShape& shape);

// |N| as an unsigned value: 2^31 for N = -2147483648. Draws are 0 .. |N|-1.
constexpr std::uint32_t value_range(std::int32_t n) {
  return n < 0 ? 0U - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
}

// Everything a trial needs, fixed for the run. Only shapes that settled_hits leaves open get
// one: trials >= 1, 2 <= Z <= K, |N| >= 2.
struct TrialPlan {
  std::uint32_t k;
  std::uint32_t z;
  std::uint32_t values;  // |N|
  FastRemainder reduce;
  AffineMap trial_map;  // the K steps of one trial
  // The draws a replayed trial looks at first, before it doubles them: about those a trial
  // needs to find its hit, so that most trials never write out all K.
  std::uint32_t first_look;
};

TrialPlan make_plan(const RunShape& shape);

// Whether no value can reach z any more once `drawn` draws are made: the most draws of any one
// value among them, `largest`, plus every draw left falls short of z. A trial that no value can
// reach z in has no hit, so it may stop there with the same answer.
constexpr bool out_of_reach(std::uint32_t largest, std::uint32_t drawn, const TrialPlan& plan) {
  return std::uint64_t{largest} + (plan.k - drawn) < plan.z;
}

// The draws after which a trial whose values are spread out (few of each) is out of reach:
// K - Z + 1 draws away from any one value are too many, so with each value drawn at most about
// kReachSpread times among the first 2(K - Z) + 2 kReachSpread, every value is out of reach.
// K when Z is at most about K / 2, where no draw short of K settles a trial.
inline constexpr std::uint32_t kReachSpread = 32;
constexpr std::uint32_t reach_prefix(const TrialPlan& plan) {
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(plan.k, 2 * std::uint64_t{plan.k - plan.z} + 2 * kReachSpread));
}

// The longest run of equal neighbours in sorted[0 .. length-1], counted up to z at most (the
// walk stops there); 0 for an empty prefix.
template <typename Value>
std::uint32_t longest_run(const Value* sorted, std::uint32_t length, std::uint32_t z) {
  std::uint32_t longest = length == 0 ? 0 : 1;
  for (std::uint32_t index = 1, run = 1; index < length && longest < z; ++index) {
    run = sorted[index] == sorted[index - 1] ? run + 1 : 1;
    longest = std::max(longest, run);
  }
  return longest;
}

// The draw that belongs to a state just stepped to: random_below(N) of that step.
inline std::uint32_t draw_of(std::uint64_t state, FastRemainder reduce) {
  return remainder_of(static_cast<std::uint32_t>(output_of(state)), reduce);
}

// Calls visit(draw) for each of the first `length` draws of the trial from `state`, in order.
template <typename Visit>
void for_each_draw(std::uint64_t state, const TrialPlan& plan, std::uint32_t length, Visit visit) {
  for (std::uint32_t index = 0; index < length; ++index) {
    state = step_state(state);
    visit(draw_of(state, plan.reduce));
  }
}

// Hits among `trials` consecutive trials, the first starting from `state`, each found by
// trial_hits(start state).
template <typename TrialHits>
std::int32_t count_each_trial(std::uint64_t state, std::uint64_t trials, AffineMap trial_map,
                              TrialHits trial_hits) {
  std::int32_t hits = 0;
  for (std::uint64_t trial = 0; trial < trials; ++trial) {
    hits += trial_hits(state) ? 1 : 0;
    state = apply_map(trial_map, state);
  }
  return hits;
}

}  // namespace coincidenze
