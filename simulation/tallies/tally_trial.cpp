#include "simulation/tallies/tally_trial.h"

#include <algorithm>

#include "simulation/arithmetic/elementary_functions.h"

namespace coincidenze {

std::uint32_t first_tally_block(const TrialPlan& plan) {
  constexpr std::uint32_t kLanes = DrawBlocks::kLanes;
  const auto vectors = static_cast<std::uint32_t>(round_up(expected_tally_draws(plan) / kLanes));
  return std::clamp(vectors * kLanes, kLanes, kDrawBlock);
}

}  // namespace coincidenze
