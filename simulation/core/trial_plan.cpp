/*
 * Settles a run from its shape alone where it can, and otherwise derives the plan its trials
 * share; make_plan checks no ranges itself, so settled_hits must have returned nothing first.
 */
#include "simulation/core/trial_plan.h"

#include <algorithm>

#include "simulation/core/shape_estimates.h"

namespace coincidenze {
namespace {

// The smallest first look worth replaying.
constexpr std::uint32_t kLeastLook = std::uint32_t{1} << 16;

}  // namespace

std::optional<std::int32_t> settled_hits(const RunShape& shape) {
  // N = -1 has to leave here: its range is 1, as for N = 1, so the test further down would count
  // every trial as a hit.
  if (shape.trials <= 0 || shape.k <= 0 || shape.n == -1 || shape.z > shape.k) {
    return 0;
  }
  if (shape.z <= 1) {
    return shape.trials;
  }
  const std::uint64_t values = value_range(shape.n);
  // With Z = 3 and |N| = 5, ten draws can still be two of each value, but an eleventh makes a
  // third. The product can pass 2^32, hence 64 bits.
  const bool pigeonhole = std::uint64_t(shape.k) > std::uint64_t(shape.z - 1) * values;
  if (values <= 1 || pigeonhole) {
    return shape.trials;
  }
  return std::nullopt;
}

TrialPlan make_plan(const RunShape& shape) {
  const auto k = static_cast<std::uint32_t>(shape.k);
  const auto z = static_cast<std::uint32_t>(shape.z);
  const std::uint32_t values = value_range(shape.n);
  const double expected = expected_draws_to_hit(values, z);
  // K bounds the look last, so it wins over kLeastLook: K = 1000 gives 1000, not 65536, and the
  // cast always fits.
  const auto first_look =
      static_cast<std::uint32_t>(std::min<double>(k, std::max<double>(expected, kLeastLook)));
  return {k, z, values, make_fast_remainder(values), steps_map(k), first_look};
}

}  // namespace coincidenze
