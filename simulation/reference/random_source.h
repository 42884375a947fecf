// The random source: a 64-bit linear congruential generator with one process-wide state.
//
//   state' = state * kMultiplier + kIncrement  (mod 2^64)
//   output = bits 32..62 of state'             (0 .. 2147483647)
//
// The state holds 1 until the first seeding. Not safe for concurrent use. The step and the output
// are also offered on an explicit state, for code that follows the same sequence on its own copy.
#pragma once

#include <cstdint>

namespace coincidenze {

// 0x0000015A'00004E35: 346 in the high 32-bit half, 20021 in the low half. Not the 32-bit
// multiplier 0x015A4E35: the two 16-bit groups sit in separate halves of the 64-bit number.
inline constexpr std::uint64_t kMultiplier = (std::uint64_t{346} << 32) | 20021;
inline constexpr std::uint64_t kIncrement = 1;
inline constexpr std::uint64_t kUnseededState = 1;

// One generator step applied to an explicit state.
constexpr std::uint64_t step_state(std::uint64_t state) { return state * kMultiplier + kIncrement; }

// The 31-bit output that belongs to a state just stepped to: its high half, top bit cleared.
constexpr std::int32_t output_of(std::uint64_t state) {
  return static_cast<std::int32_t>((state >> 32) & 0x7FFF'FFFF);
}

// Sets the state to the seed (high half 0). Takes no step.
void seed_generator(std::uint32_t seed);

// Steps the state once and returns its output, 0 .. 2147483647.
std::int32_t next_random();

// 0 for n = 0, with no step. Otherwise one step and the output's remainder of truncating
// division by n: 0 .. |n|-1, the same for n and -n; the output itself for n = -2147483648.
std::int32_t random_below(std::int32_t n);

}  // namespace coincidenze
