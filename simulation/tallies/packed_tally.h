// The tally for a few values and a large Z: a trial's counts are fields of one 64-bit word, which
// stays in a register while the trial runs, so a draw waits on no store. A draw adds 1 to its
// value's field; with 2^(b-1) - z added to every b-bit field, a field's top bit is set exactly
// when its count has reached z. No count passes z, since the trial stops there, so no field
// carries into the next: b = 16 serves up to 4 values and z <= 2^15, b = 8 up to 8 values and
// z <= 2^7. With 16-bit fields a long trial may instead add a whole block's counts at once
// (tally_trial.h), passing z by less than a block, and stop as soon as no count can reach z in
// the draws left.
#pragma once

#include <cstdint>

#include "simulation/core/engine_resources.h"

namespace coincidenze {

class PackedTally {
 public:
  static constexpr bool serves(std::uint32_t values, std::uint32_t z) {
    return (values <= 4 && z <= (1U << 15)) || (values <= 8 && z <= (1U << 7));
  }

  PackedTally(EngineResources& /*resources*/, std::uint32_t values, std::uint32_t /*draws*/,
              std::uint32_t z)
      : field_shift_(values <= 4 ? 4 : 3), z_(z) {
    const std::uint32_t bits = 1U << field_shift_;
    for (std::uint32_t field = 0; field < 64 / bits; ++field) {
      bias_ |= ((std::uint64_t{1} << (bits - 1)) - z) << (field * bits);
      top_bits_ |= std::uint64_t{1} << (field * bits + bits - 1);
    }
  }

  static constexpr bool made() { return true; }  // needs no memory of its own
  static constexpr bool full() { return false; }

  // Adds one occurrence of value; true when its count in this trial reaches z.
  bool add(std::uint32_t value) {
    counts_ += std::uint64_t{1} << (value << field_shift_);
    return ((counts_ + bias_) & top_bits_) != 0;
  }

  // Whether add_counts serves: a block of up to kDrawBlock draws fits a 16-bit field. A field
  // then holds at most z - 1 + kDrawBlock, which stays below 2^16 with or without the bias.
  bool counts_blocks() const { return field_shift_ == 4; }

  // Adds a block's counts of values 0 .. 3, value v's in bits 16v .. 16v + 15; true when some
  // count in this trial has reached z. Only where counts_blocks().
  bool add_counts(std::uint64_t block_counts) {
    counts_ += block_counts;
    return ((counts_ + bias_) & top_bits_) != 0;
  }

  // Whether no count can reach z within `left` more draws (no count has reached it yet). With
  // left < z <= 2^15, each biased field plus left stays below 2^16.
  bool out_of_reach(std::uint32_t left) const {
    return left < z_ && ((counts_ + bias_ + left * kEachField16) & top_bits_) == 0;
  }

  void next_trial() { counts_ = 0; }

 private:
  static constexpr std::uint64_t kEachField16 = 0x0001'0001'0001'0001;

  std::uint32_t field_shift_;  // log2 of the field's bits
  std::uint32_t z_;
  std::uint64_t bias_ = 0;  // 2^(b-1) - z in every field
  std::uint64_t top_bits_ = 0;
  std::uint64_t counts_ = 0;
};

}  // namespace coincidenze
