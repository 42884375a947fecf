// The straightforward trial loop: draw, sort and test, `trials` times over one sample buffer,
// counting hits. It is the reference the hit engine is tested against.
#pragma once

#include <cstdint>

#include "simulation/reference/run_shape.h"
#include "simulation/reference/sorted_trial.h"

namespace coincidenze {

// Runs the trials from the generator's current state and returns how many found a run of at
// least Z equal values. `sample` has sample_entries(K) entries with sentinel_for(N) last.
// A negative number of trials runs none.
std::int32_t count_hits_by_sorting(const RunShape& shape, std::int32_t* sample);

}  // namespace coincidenze
