// The oracle every fast path is tested against: the sorting loop, from a freshly seeded
// generator, on a sample buffer of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "simulation/reference/random_source.h"
#include "simulation/reference/run_shape.h"
#include "simulation/reference/sorted_trial.h"
#include "simulation/reference/sorting_loop.h"

namespace coincidenze {

inline std::int32_t hits_by_sorting(std::uint32_t seed, const RunShape& shape) {
  std::vector<std::int32_t> sample(sample_entries(shape.k));
  sample.back() = sentinel_for(shape.n);
  seed_generator(seed);
  return count_hits_by_sorting(shape, sample.data());
}

inline std::string describe(std::uint32_t seed, const RunShape& shape) {
  return "seed " + std::to_string(seed) + " trials " + std::to_string(shape.trials) + " N " +
         std::to_string(shape.n) + " K " + std::to_string(shape.k) + " Z " +
         std::to_string(shape.z);
}

inline constexpr std::int32_t kMinInt = -2147483647 - 1;

}  // namespace coincidenze
