// The ways draw blocks can step on this processor, named for failure messages: the scalar chains
// alone, and for each vector target it runs, the target's three (draw_steppings).
#pragma once

#include <array>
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
      const std::array<DrawStepping, 3> ways = draw_steppings(*target);
      steppings.push_back({name + " vectors", ways[0]});
      steppings.push_back({name + " chains", ways[1]});
      steppings.push_back({"chains with " + name + "'s compaction and counts", ways[2]});
    }
  }
  return steppings;
}

}  // namespace coincidenze
