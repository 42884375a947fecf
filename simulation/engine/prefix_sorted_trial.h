// The last way of counting a trial: on the sample buffer alone, with no other memory and no
// thread. The trial's draws go into the buffer in growing prefixes: first about as many as a hit
// takes on average, then twice as many each time, up to K. Each prefix is sorted in place (a long
// one by value range first, with 8 KiB of counters on the stack) and judged (sorted_prefix.h):
// z equal neighbours are a hit, and a prefix that leaves every value too far from z to reach it
// in the draws left is no hit. Whether some value occurs z times does not depend on the order of
// the draws, so any sort will do, and a hit within a prefix is a hit of the whole trial: only a
// trial that neither finds a hit nor falls out of reach is drawn and sorted in full.
#pragma once

#include <cstdint>

#include "simulation/core/trial_plan.h"

namespace coincidenze {

// The draws the first prefix holds: about the mean number of draws to a hit, at least z, at most
// K: the larger of the birthday estimate and the crowded one (shape_estimates.h), which holds
// where a hit comes only after each value has been drawn many times (few values, a large z).
// At most reach_prefix, where a trial with Z near K may be found out of reach.
std::uint32_t first_sorted_prefix(const TrialPlan& plan);

// Whether the trial that starts from `state` holds z equal draws, looking first at `first_prefix`
// draws (first_sorted_prefix). Writes entries 0 .. K-1 of `sample` at most (in any order), never
// entry K, and reads nothing it did not write.
bool prefix_sorted_trial_hits(std::uint64_t state, const TrialPlan& plan,
                              std::uint32_t first_prefix, std::int32_t* sample);

// Hits among `trials` consecutive trials, the first starting from `state`, each counted as above.
std::int32_t count_hits_by_prefix_sorting(std::uint64_t state, std::uint64_t trials,
                                          const TrialPlan& plan, std::int32_t* sample);

}  // namespace coincidenze
