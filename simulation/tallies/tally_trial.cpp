#include "simulation/tallies/tally_trial.h"

#include <cmath>

namespace coincidenze {

double expected_tally_draws(const TrialPlan& plan) {
  return std::min<double>(plan.k, expected_draws_to_hit(plan.values, plan.z));
}

std::uint32_t first_tally_block(const TrialPlan& plan) {
  constexpr std::uint32_t kLanes = DrawBlocks::kLanes;
  const auto vectors = static_cast<std::uint32_t>(std::ceil(expected_tally_draws(plan) / kLanes));
  return std::clamp(vectors * kLanes, kLanes, kDrawBlock);
}

}  // namespace coincidenze
