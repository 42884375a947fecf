// One trial counted in a tally (tally.h): the portable way, for every shape and processor.
#pragma once

#include <cstdint>

#include "simulation/core/trial_plan.h"
#include "simulation/tallies/tally.h"

namespace coincidenze {

// Whether the tally stopped the trial that starts from `state`: a hit, or a full tally. The
// draws alternate between two generator chains that each take two steps at a time, so that
// consecutive draws do not wait on each other's multiplication.
template <Tally Counts>
bool tally_stops(std::uint64_t state, const TrialPlan& plan, AffineMap two_steps, Counts& tally) {
  std::uint64_t odd_draw = step_state(state);
  std::uint64_t even_draw = step_state(odd_draw);
  for (std::uint32_t drawn = 0; drawn < plan.k; drawn += 2) {
    if (tally.add(draw_of(odd_draw, plan.reduce))) {
      return true;
    }
    if (drawn + 1 < plan.k && tally.add(draw_of(even_draw, plan.reduce))) {
      return true;
    }
    odd_draw = apply_map(two_steps, odd_draw);
    even_draw = apply_map(two_steps, even_draw);
  }
  return false;
}

}  // namespace coincidenze
