// Fibonacci hashing, for the tallies' hash tables and filters: a value times 2^64 divided by the
// golden ratio. Neighbouring values land far apart, and the product's top bits, the best mixed,
// pick a place in a table of a power of two places.
#pragma once

#include <cstdint>

namespace coincidenze {

// 2^64 / phi, rounded down: an odd number, so that multiplying by it permutes the 64-bit words.
inline constexpr std::uint64_t kFibonacciMultiplier = 0x9E37'79B9'7F4A'7C15;

// The whole 64-bit hash of `value`: take its top bits, not its bottom ones.
constexpr std::uint64_t fibonacci_hash(std::uint32_t value) { return value * kFibonacciMultiplier; }

// Value's place among 2^(64 - shift) places: the hash's top 64 - shift bits. 0 < shift < 64.
constexpr std::uint64_t fibonacci_place(std::uint32_t value, int shift) {
  return fibonacci_hash(value) >> shift;
}

}  // namespace coincidenze
