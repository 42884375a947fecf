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
// estimates above).
double expected_tally_draws(const TrialPlan& plan);

}  // namespace coincidenze
