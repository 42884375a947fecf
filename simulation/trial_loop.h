// The trial loop: draw, sort and test, `trials` times over one sample buffer, counting hits.
#pragma once

#include <cstddef>
#include <cstdint>

namespace coincidenze {

// The four numbers the user typed.
struct RunShape {
  std::int32_t trials;
  std::int32_t n;
  std::int32_t k;
  std::int32_t z;
};

// The draws one trial stores: K, or none for a negative K.
constexpr std::int32_t draws_per_trial(std::int32_t k) { return k > 0 ? k : 0; }

// Entries of the sample buffer: the draws plus the sentinel. Fits std::size_t for every K.
constexpr std::size_t sample_entries(std::int32_t k) {
  return static_cast<std::size_t>(draws_per_trial(k)) + 1;
}

// N+1 in 32-bit wrap-around: differs from every draw for N >= 0 and closes the last run.
constexpr std::int32_t sentinel_for(std::int32_t n) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(n) + 1U);
}

// Runs the trials from the generator's current state and returns how many found a run of at
// least Z equal values. `sample` has sample_entries(K) entries with sentinel_for(N) last.
// A negative number of trials runs none.
std::int32_t count_hits_by_sorting(const RunShape& shape, std::int32_t* sample);

}  // namespace coincidenze
