// Occurrence counts of the values drawn in one trial, kept so that a new trial needs no clearing.
//
// Each tally holds a base that grows by Z from one trial to the next. A count is stored as
// base + count, and anything at or below the base counts as 0, so the counts of every earlier
// trial read as 0 once the base has moved on. A trial stops adding as soon as some count reaches
// Z, so no stored value exceeds base + Z.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace coincidenze {

// The base of the current trial, and its move to the next one.
class TrialStamp {
 public:
  explicit TrialStamp(std::uint32_t z) : z_(z) {}
  std::uint32_t base() const { return base_; }
  // Moves to the next trial; returns true when the stamps had to start again from 0, which
  // requires the caller to reset its stored values to 0. z < 2^31, so 2z cannot overflow.
  bool advance() {
    if (base_ > UINT32_MAX - 2 * z_) {
      base_ = 0;
      return true;
    }
    base_ += z_;
    return false;
  }

 private:
  std::uint32_t z_;
  std::uint32_t base_ = 0;
};

// Both tallies are made for draws 0 .. values-1, at most `draws` of them per trial, stopping at
// a count of z.

// A count for each value 0 .. values-1: one 32-bit word per value.
class DirectTally {
 public:
  DirectTally(std::uint32_t values, std::uint32_t /*draws*/, std::uint32_t z)
      : counts_(values, 0), stamp_(z) {}

  // Adds one occurrence of value (< values) and returns its count in this trial.
  std::uint32_t add(std::uint32_t value) {
    std::uint32_t& stored = counts_[value];
    stored = std::max(stored, stamp_.base()) + 1;
    return stored - stamp_.base();
  }

  void next_trial() {
    if (stamp_.advance()) {
      std::fill(counts_.begin(), counts_.end(), 0);
    }
  }

  static std::size_t bytes_for(std::uint32_t values, std::uint32_t /*draws*/) {
    return std::size_t{values} * sizeof(std::uint32_t);
  }

 private:
  std::vector<std::uint32_t> counts_;
  TrialStamp stamp_;
};

// Counts in an open-addressing hash table with linear probing, at most half full: memory grows
// with the distinct values a trial can hold, not with the range they come from.
class HashedTally {
 public:
  HashedTally(std::uint32_t values, std::uint32_t draws, std::uint32_t z)
      : slots_(capacity_for(std::min(values, draws))),
        mask_(slots_.size() - 1),
        shift_(64 - std::countr_zero(slots_.size())),
        stamp_(z) {}

  std::uint32_t add(std::uint32_t value) {
    // Fibonacci hashing: the top bits of value * 2^64 / golden ratio.
    std::size_t place = static_cast<std::size_t>((value * 0x9E3779B97F4A7C15ULL) >> shift_);
    while (slots_[place].stored > stamp_.base() && slots_[place].value != value) {
      place = (place + 1) & mask_;
    }
    Slot& slot = slots_[place];
    if (slot.stored <= stamp_.base()) {
      slot = {value, stamp_.base()};
    }
    ++slot.stored;
    return slot.stored - stamp_.base();
  }

  void next_trial() {
    if (stamp_.advance()) {
      std::fill(slots_.begin(), slots_.end(), Slot{});
    }
  }

  static std::size_t bytes_for(std::uint32_t values, std::uint32_t draws) {
    return capacity_for(std::min(values, draws)) * sizeof(Slot);
  }

 private:
  struct Slot {
    std::uint32_t value = 0;
    std::uint32_t stored = 0;
  };
  static std::size_t capacity_for(std::uint32_t distinct) {
    return std::bit_ceil(std::max<std::size_t>(2 * std::size_t{distinct}, 16));
  }

  std::vector<Slot> slots_;
  std::size_t mask_;
  int shift_;
  TrialStamp stamp_;
};

}  // namespace coincidenze
