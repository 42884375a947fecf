// The tally for Z = 2 over many values: a bit per value seen, or a filter on the low bits.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "simulation/core/engine_resources.h"

namespace coincidenze {

// For z = 2 over many values: one bit per value seen, so that the table stays in the caches.
// Up to 2^21 values (256 KiB) the bit is the value's own and answers exactly; above, it is the
// bit of the value's low 17 bits (16 KiB, L1), and a set bit is confirmed against the trial's
// earlier draws, which are kept. A trial clears only the words it touched, or the whole table
// when that is cheaper.
class SeenBitsTally {
 public:
  static constexpr int kMostExactBits = 21;
  static constexpr int kFilterBits = 17;
  // Draws per trial beyond which a filter's false alarms, each a scan of the earlier draws,
  // would cost more than a hash tally.
  static constexpr std::uint32_t kMostFilteredDraws = 4096;

  // Whether the tally serves: z = 2, and a bit for each value or few enough draws.
  static constexpr bool serves(std::uint32_t values, std::uint32_t draws, std::uint32_t z) {
    return z == 2 &&
           (values <= (std::uint32_t{1} << kMostExactBits) || draws <= kMostFilteredDraws);
  }

  SeenBitsTally(EngineResources& resources, std::uint32_t values, std::uint32_t draws,
                std::uint32_t /*z*/)
      : exact_(values <= (std::uint32_t{1} << kMostExactBits)),
        index_mask_(exact_ ? std::bit_ceil(values) - 1 : (std::uint32_t{1} << kFilterBits) - 1),
        words_(resources, std::size_t{index_mask_} / 64 + 1),
        draws_(resources, std::min(draws, values), Initial::unset) {}

  bool made() const { return words_ && draws_; }
  static constexpr bool full() { return false; }

  // True when value was already drawn in this trial.
  bool add(std::uint32_t value) {
    std::uint64_t& word = words_[(value & index_mask_) / 64];
    const std::uint64_t bit = std::uint64_t{1} << ((value & index_mask_) % 64);
    if ((word & bit) != 0 && (exact_ || seen_before(value))) {
      return true;
    }
    word |= bit;
    draws_[drawn_++] = value;
    return false;
  }

  void next_trial() {
    // Every set bit belongs to a draw of this trial: clearing their words clears them all.
    if (drawn_ >= words_.size() / 4) {
      std::fill_n(words_.data(), words_.size(), std::uint64_t{0});
    } else {
      for (std::size_t index = 0; index < drawn_; ++index) {
        words_[(draws_[index] & index_mask_) / 64] = 0;
      }
    }
    drawn_ = 0;
  }

 private:
  bool seen_before(std::uint32_t value) const {
    // Counted without an early exit, so that the compiler can compare many draws at once.
    const std::uint32_t* const draws = draws_.data();
    std::uint32_t matches = 0;
    for (std::size_t index = 0; index < drawn_; ++index) {
      matches += draws[index] == value ? 1 : 0;
    }
    return matches != 0;
  }

  bool exact_;
  std::uint32_t index_mask_;  // the bits of a value that pick its bit
  BudgetedArray<std::uint64_t> words_;
  BudgetedArray<std::uint32_t> draws_;  // this trial's draws so far
  std::size_t drawn_ = 0;
};

}  // namespace coincidenze
