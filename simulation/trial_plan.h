// What the engine settles before its first draw: the answer when the shape alone decides it,
// and the plan every trial follows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "simulation/fast_remainder.h"
#include "simulation/jump_ahead.h"
#include "simulation/run_shape.h"

namespace coincidenze {

// The ways the engine can count a run's trials. Each gives the sorting loop's hit count.
enum class EnginePath {
  automatic,        // chosen from the shape and the processor (choose_paths)
  conflict_vector,  // K <= 24, Z = 2 or 3, AVX-512: all draws of a trial in vector lanes
  bit_count,        // N = 2: a draw is one bit of the state
  packed_count,     // N <= 16, small Z and K: a trial's counts in 4-bit fields of one word
  seen_bits,        // Z = 2 over many values: a bit per value seen (SeenBitsTally)
  repeat_tally,     // Z = 2: the trial each value was last seen in, indexed by value
  direct_tally,     // a count per value, indexed by value
  hashed_tally,     // counts in a hash table that grows with the trial's distinct values
  replayed,         // each trial's draws replayed in passes, gathered by value range and counted
  prefix_sorting,   // each trial drawn into the sample buffer in growing prefixes, each sorted
};

// The hit count when it follows from the shape alone, with no draw: no trials or draws, N = -1,
// Z <= 1, Z > K, or K > (Z-1)*|N| (some value must repeat Z times, by pigeonhole).
std::optional<std::int32_t> settled_hits(const RunShape& shape);

// |N| as an unsigned value: 2^31 for N = -2147483648. Draws are 0 .. |N|-1.
constexpr std::uint32_t value_range(std::int32_t n) {
  return n < 0 ? 0U - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
}

// The mean number of draws among `values` equally likely values until one has come up z times:
// about Gamma(1 + 1/z) * (z!)^(1/z) * values^(1 - 1/z) (M. Klamkin, D. Newman, "Extensions of
// the birthday surprise", 1967). z >= 2, values >= 2.
double expected_draws_to_hit(std::uint32_t values, std::uint32_t z);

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
  std::uint32_t first_prefix;
};

TrialPlan make_plan(const RunShape& shape);

// Value ranges this small always get a tally indexed by value: 256 KiB, within a core's L2.
inline constexpr std::uint32_t kSmallValueRange = std::uint32_t{1} << 16;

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
