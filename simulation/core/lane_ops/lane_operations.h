// What a target's LaneOps (simulation/core/lane_ops/) offers the generic lane kernels
// (generic_lanes.h, generic_blocks.h): every operation they call, with the types it takes and
// gives. Each target's source checks its LaneOps against it (static_assert in lanes_avx2.cpp and
// the others), so that a target missing an operation, or giving it another shape, fails there by
// name rather than deep in the generic code. What each operation computes is tested lane by lane
// on every target the processor runs (tests/simulation/kernels/lane_ops_test.cpp).
//
// Masks of lanes are of a type of the target's own: vectors of all ones or all zeros
// (composed_ops.h), or AVX-512's mask registers; those of 16-bit lanes may differ from those of
// 32-bit lanes.
#pragma once

#include <concepts>
#include <cstdint>

namespace coincidenze {

template <typename Ops>
using Mask16Of = decltype(Ops::every16());
template <typename Ops>
using Mask32Of = decltype(Ops::every32());

template <typename Ops>
concept LaneOperations = requires(typename Ops::Vector v, typename Ops::Vector& held,
                                  const typename Ops::Multiplier& multiplier,
                                  const typename Ops::ShiftCount& count, Mask16Of<Ops> mask16,
                                  Mask32Of<Ops> mask32, const void* from, void* to,
                                  std::uint64_t word, std::uint32_t value, std::uint16_t half,
                                  int bits) {
  // The vector: kLanes64 lanes of 64 bits, and whether the draws take the states' halves.
  requires std::same_as<decltype(Ops::kLanes64), const int>;
  requires sizeof(typename Ops::Vector) == 8 * Ops::kLanes64;
  requires std::same_as<decltype(Ops::kDrawsByHalves), const bool>;

  // Memory and broadcasts.
  { Ops::load(from) } -> std::same_as<typename Ops::Vector>;
  Ops::store(to, v);
  { Ops::broadcast64(word) } -> std::same_as<typename Ops::Vector>;
  { Ops::broadcast32(value) } -> std::same_as<typename Ops::Vector>;
  { Ops::broadcast32_held_twice(word) } -> std::same_as<typename Ops::Vector>;
  { Ops::broadcast16(half) } -> std::same_as<typename Ops::Vector>;
  { Ops::multiplier(word) } -> std::same_as<typename Ops::Multiplier>;
  { Ops::shift_count(value) } -> std::same_as<typename Ops::ShiftCount>;

  // 64-bit lanes: the generator's steps and the remainders of its outputs.
  { Ops::multiply_add64(v, multiplier, v) } -> std::same_as<typename Ops::Vector>;
  { Ops::multiply_low_halves(v, v) } -> std::same_as<typename Ops::Vector>;
  { Ops::add64(v, v) } -> std::same_as<typename Ops::Vector>;
  { Ops::subtract64(v, v) } -> std::same_as<typename Ops::Vector>;
  { Ops::template shift_right64<33>(v) } -> std::same_as<typename Ops::Vector>;
  { Ops::shift_right64(v, count) } -> std::same_as<typename Ops::Vector>;

  // From 64-bit lanes to 32- and 16-bit ones, and back.
  { Ops::pack32_to16(v, v) } -> std::same_as<typename Ops::Vector>;
  { Ops::low_halves(v, v) } -> std::same_as<typename Ops::Vector>;
  { Ops::high_halves(v, v) } -> std::same_as<typename Ops::Vector>;
  { Ops::interleave_low_halves(v, v) } -> std::same_as<typename Ops::Vector>;
  { Ops::interleave_high_halves(v, v) } -> std::same_as<typename Ops::Vector>;
  Ops::join_high_halves(held, held, v);

  // 32-bit lanes.
  { Ops::add32(v, v) } -> std::same_as<typename Ops::Vector>;
  { Ops::subtract32(v, v) } -> std::same_as<typename Ops::Vector>;
  { Ops::multiply32(v, v) } -> std::same_as<typename Ops::Vector>;
  { Ops::multiply_high32(v, v) } -> std::same_as<typename Ops::Vector>;
  { Ops::absolute32(v) } -> std::same_as<typename Ops::Vector>;
  { Ops::min32(v, v) } -> std::same_as<typename Ops::Vector>;
  { Ops::max32(v, v) } -> std::same_as<typename Ops::Vector>;
  { Ops::either(v, v) } -> std::same_as<typename Ops::Vector>;
  { Ops::template shift_right32<1>(v) } -> std::same_as<typename Ops::Vector>;
  { Ops::shift_right32(v, count) } -> std::same_as<typename Ops::Vector>;
  { Ops::shift_left32(v, count) } -> std::same_as<typename Ops::Vector>;
  { Ops::shift_left32_by(v, bits) } -> std::same_as<typename Ops::Vector>;
  { Ops::powers_of_two32(v) } -> std::same_as<typename Ops::Vector>;
  { Ops::rotate_right32(v, Ops::rotation(value)) } -> std::same_as<typename Ops::Vector>;

  // 16-bit lanes.
  { Ops::min16(v, v) } -> std::same_as<typename Ops::Vector>;
  { Ops::max16(v, v) } -> std::same_as<typename Ops::Vector>;

  // Masks: the compares that make them, their intersection, their count, and the compaction.
  { Ops::unequal16(mask16, v, v) } -> std::same_as<Mask16Of<Ops>>;
  { Ops::below16(v, half) } -> std::same_as<Mask16Of<Ops>>;
  { Ops::both(mask16, mask16) } -> std::same_as<Mask16Of<Ops>>;
  { Ops::template count_set<2>(mask16) } -> std::same_as<int>;
  { Ops::unequal32(mask32, v, v) } -> std::same_as<Mask32Of<Ops>>;
  { Ops::below32(v, value) } -> std::same_as<Mask32Of<Ops>>;
  { Ops::less32(v, v) } -> std::same_as<Mask32Of<Ops>>;
  { Ops::above32(mask32, v, v) } -> std::same_as<Mask32Of<Ops>>;
  { Ops::both(mask32, mask32) } -> std::same_as<Mask32Of<Ops>>;
  { Ops::template count_set<4>(mask32) } -> std::same_as<int>;
  { Ops::compress32(v, mask32) } -> std::same_as<typename Ops::Vector>;
};

}  // namespace coincidenze
