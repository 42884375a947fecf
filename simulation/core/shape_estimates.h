// How many draws a trial of a given shape takes before it finds its hit: the estimates that size
// first looks, first blocks and prefixes, and that the engine weighs when it chooses a path.
// None of them changes a count; a poor one costs time only.
#pragma once

#include <cstdint>

#include "simulation/core/trial_plan.h"

namespace coincidenze {

// The mean number of draws among `values` equally likely values until one has come up z times:
// about Gamma(1 + 1/z) * (z!)^(1/z) * values^(1 - 1/z) (M. Klamkin, D. Newman, "Extensions of
// the birthday surprise", 1967). z >= 2, values >= 2.
double expected_draws_to_hit(std::uint32_t values, std::uint32_t z);

// The draws a hit takes when few values meet a large z and every count climbs at once, where
// the birthday estimate falls far short; 0 where fewer than a few draws per value are needed.
// z >= 2, values >= 2.
double crowded_draws_to_hit(std::uint32_t values, std::uint32_t z);

// The draws a trial takes before a tally stops it, about: min(K, the larger of the two
// estimates above). Prefix sorting's first prefix and the tallies' first block start from it.
double expected_tally_draws(const TrialPlan& plan);

// A look at a trial's first `length` draws for `z` equal values, z = Z - (K - length) >= 2: where
// no value reaches z there, no value can reach Z in the draws left, and the trial has no hit.
// The shortest such look at which some value reaching z is unlikely (below one trial in 64, by
// the Chernoff bound on each value's count): about K - Z + 10 draws among 2^31-1 values. Its
// length is 0 where that look would come no sooner than the plan's first look, and so cost more
// than it saves.
struct ReachLook {
  std::uint32_t length;
  std::uint32_t z;
};
ReachLook reach_look(const TrialPlan& plan);

}  // namespace coincidenze
