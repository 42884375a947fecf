// Which ways of counting may serve a run, best first: a table of (shape condition, processor
// feature, kernel) for the special kernels, then the tallies, the replay and prefix sorting.
#pragma once

#include <array>
#include <cstddef>

#include "simulation/processor_features.h"
#include "simulation/trial_plan.h"

namespace coincidenze {

// The paths to try in turn: the first whose memory can be had serves the run. A forced path
// comes first where the shape and the processor allow it (the repeat tally only for Z = 2).
struct PathChoice {
  std::array<EnginePath, 8> paths;
  std::size_t count;
};
PathChoice choose_paths(const TrialPlan& plan, EnginePath forced,
                        const ProcessorFeatures& processor);

}  // namespace coincidenze
