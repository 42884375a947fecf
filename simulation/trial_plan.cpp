#include "simulation/trial_plan.h"

#include <algorithm>
#include <cmath>

namespace coincidenze {
namespace {

// Value ranges this small always get a tally indexed by value: 256 KiB, within a core's L2.
constexpr std::uint32_t kSmallValueRange = std::uint32_t{1} << 16;
// Trials expected to draw more than this many values are replayed: a hash table for that many
// distinct values outgrows the caches, and each draw would then wait on memory.
constexpr double kLongTrialDraws = double(1 << 18);
// The smallest first prefix worth replaying.
constexpr std::uint32_t kLeastPrefix = std::uint32_t{1} << 16;

}  // namespace

std::optional<std::int32_t> settled_hits(const RunShape& shape) {
  if (shape.trials <= 0 || shape.k <= 0 || shape.n == -1 || shape.z > shape.k) {
    return 0;
  }
  if (shape.z <= 1) {
    return shape.trials;
  }
  const std::uint64_t values = value_range(shape.n);
  const bool pigeonhole = std::uint64_t(shape.k) > std::uint64_t(shape.z - 1) * values;
  if (values <= 1 || pigeonhole) {
    return shape.trials;
  }
  return std::nullopt;
}

double expected_draws_to_hit(std::uint32_t values, std::uint32_t z) {
  const double inverse = 1.0 / z;
  return std::exp(std::lgamma(1.0 + inverse) + inverse * std::lgamma(z + 1.0) +
                  (1.0 - inverse) * std::log(double(values)));
}

TrialPlan make_plan(const RunShape& shape) {
  const auto k = static_cast<std::uint32_t>(shape.k);
  const auto z = static_cast<std::uint32_t>(shape.z);
  const std::uint32_t values = value_range(shape.n);
  const double expected = expected_draws_to_hit(values, z);
  const auto first_prefix =
      static_cast<std::uint32_t>(std::min<double>(k, std::max<double>(expected, kLeastPrefix)));
  return {k, z, values, make_fast_remainder(values), steps_map(k), first_prefix};
}

PathChoice choose_paths(const TrialPlan& plan, EnginePath forced) {
  using enum EnginePath;
  PathChoice choice{{}, 0};
  const auto offer = [&choice](EnginePath path) {
    const auto tried = choice.paths.begin() + static_cast<std::ptrdiff_t>(choice.count);
    if (std::find(choice.paths.begin(), tried, path) == tried) {
      choice.paths[choice.count++] = path;
    }
  };
  if (forced == repeat_tally && plan.z != 2) {
    forced = direct_tally;
  }
  // A trial holds at most K distinct values; a tally indexed by value pays off while |N| is O(K).
  const bool by_value = plan.values <= kSmallValueRange || plan.values / 2 <= plan.k;
  const bool long_trials =
      std::min<double>(plan.k, expected_draws_to_hit(plan.values, plan.z)) > kLongTrialDraws;
  if (forced != automatic) {
    offer(forced);
  } else if (by_value) {
    offer(plan.z == 2 ? repeat_tally : direct_tally);
  }
  offer(long_trials ? replayed : hashed_tally);
  // Needs the least memory of the counting paths; the sorting loop needs none.
  offer(replayed);
  offer(sorting_loop);
  return choice;
}

}  // namespace coincidenze
