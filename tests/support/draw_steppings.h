// The ways draw blocks can step on this processor, named for failure messages: the scalar chains
// alone, and each vector target it runs (draw_stepping).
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
      steppings.push_back({std::string(target_name(target->target)), draw_stepping(target)});
    }
  }
  return steppings;
}

}  // namespace coincidenze
