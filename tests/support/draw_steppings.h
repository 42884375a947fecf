// The ways draw blocks can step on this processor, named for failure messages: the scalar chains
// alone, and for each vector target it runs, the target's fill and the chains with the target's
// remainders, each with the target's compaction and counts.
#pragma once

#include <string>
#include <vector>

#include "simulation/core/draw_blocks.h"
#include "simulation/core/instruction_targets.h"
#include "simulation/kernels/trial_lanes/lanes_targets.h"

namespace coincidenze {

struct NamedStepping {
  std::string name;
  DrawStepping stepping;
};

inline std::vector<NamedStepping> draw_steppings_here() {
  std::vector<NamedStepping> steppings = {{"chains", {}}};
  for (const LanesTarget* target : lanes_targets()) {
    if (runs_target(target->target, processor_features())) {
      const std::string name(target_name(target->target));
      const DrawStepping chosen = draw_stepping(target);
      DrawStepping by_fill = chosen;
      by_fill.fill = target->block_fill;
      by_fill.remainders = nullptr;
      DrawStepping by_chains = chosen;
      by_chains.fill = nullptr;
      by_chains.remainders = target->block_remainders;
      steppings.push_back({name + " vectors", by_fill});
      steppings.push_back({name + " chains", by_chains});
    }
  }
  return steppings;
}

}  // namespace coincidenze
