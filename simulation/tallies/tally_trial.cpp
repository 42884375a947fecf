#include "simulation/tallies/tally_trial.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "simulation/arithmetic/elementary_functions.h"

namespace coincidenze {

namespace {

// With few values and a large z every count climbs at once, and the birthday estimate falls
// far short (174 draws for N = 3, z = 156, where about 440 are drawn). There the largest of N
// counts after d draws is about d/N + c sqrt(d/N), c = sqrt(2 ln N) (the largest of N normal
// deviations, a little over), which reaches z at d = N x^2, x = (sqrt(c^2 + 4z) - c) / 2. The
// approximation holds only while each value is drawn a few times: below that, nothing.
double crowded_draws_to_hit(std::uint32_t values, std::uint32_t z) {
  constexpr double kLeastDrawsPerValue = 4;
  const double c = std::sqrt(2 * natural_log(double(values)));
  const double x = (std::sqrt(c * c + 4.0 * z) - c) / 2;
  return x * x >= kLeastDrawsPerValue ? values * x * x : 0;
}

}  // namespace

std::optional<bool> settled_by_reach_block(std::uint64_t state, const TrialPlan& plan,
                                           const DrawBlocks& blocks) {
  alignas(64) std::array<std::uint32_t, kDrawBlock> block;
  const std::uint32_t length = reach_prefix(plan);
  blocks.fill(state, length, block.data());
  std::sort(block.begin(), block.begin() + length);
  const std::uint32_t longest = longest_run(block.data(), length, plan.z);
  if (longest >= plan.z) {
    return true;
  }
  return out_of_reach(longest, length, plan) ? std::optional<bool>(false) : std::nullopt;
}

double expected_tally_draws(const TrialPlan& plan) {
  return std::min<double>(plan.k, std::max(expected_draws_to_hit(plan.values, plan.z),
                                           crowded_draws_to_hit(plan.values, plan.z)));
}

std::uint32_t first_tally_block(const TrialPlan& plan) {
  constexpr std::uint32_t kLanes = DrawBlocks::kLanes;
  const auto vectors = static_cast<std::uint32_t>(round_up(expected_tally_draws(plan) / kLanes));
  return std::clamp(vectors * kLanes, kLanes, kDrawBlock);
}

}  // namespace coincidenze
