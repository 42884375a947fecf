// The sample buffer's layout: the K draws of the current trial, then the sentinel N+1 that closes
// the last run of equal values. The program allocates the buffer once per run; the engine and the
// reference trial share this layout.
#pragma once

#include <cstddef>
#include <cstdint>

namespace coincidenze {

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

}  // namespace coincidenze
