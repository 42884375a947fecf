// Tallies of the values drawn in one trial: each tells when some value reaches Z occurrences,
// and none needs clearing between trials.
//
// Every tally is made for draws 0 .. values-1, at most `draws` of them per trial, and a trial
// stops adding at the first value that reaches z (2 <= z < 2^31).
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace coincidenze {

// Counts stored as base + count, where the base grows by z from one trial to the next: anything
// at or below the base counts as 0, so the counts of earlier trials read as 0 once the base has
// moved on. No stored value exceeds base + z, because adding stops when a count reaches z.
class CountBase {
 public:
  explicit CountBase(std::uint32_t z) : z_(z) {}
  std::uint32_t base() const { return base_; }
  std::uint32_t z() const { return z_; }
  // Moves to the next trial; true when the base had to start again from 0, and the caller must
  // then reset every stored value to 0. 2z < 2^32, so the test cannot overflow.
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

// For z = 2: the trial number in which each value was last seen. A repeat is found by one load,
// and a first sighting is a plain store that never waits for the load before it.
class RepeatTally {
 public:
  RepeatTally(std::uint32_t values, std::uint32_t /*draws*/, std::uint32_t /*z*/)
      : seen_in_(values, 0) {}

  // True when value was already drawn in this trial.
  bool add(std::uint32_t value) {
    if (seen_in_[value] == trial_) {
      return true;
    }
    seen_in_[value] = trial_;
    return false;
  }

  void next_trial() {
    if (++trial_ == 0) {  // the trial numbers wrapped: forget them all
      std::fill(seen_in_.begin(), seen_in_.end(), 0);
      trial_ = 1;
    }
  }

  static std::size_t bytes_for(std::uint32_t values, std::uint32_t /*draws*/) {
    return std::size_t{values} * sizeof(std::uint32_t);
  }

 private:
  std::vector<std::uint32_t> seen_in_;
  std::uint32_t trial_ = 1;
};

// A count for each value 0 .. values-1: one 32-bit word per value.
class DirectTally {
 public:
  DirectTally(std::uint32_t values, std::uint32_t /*draws*/, std::uint32_t z)
      : counts_(values, 0), counting_(z) {}

  // Adds one occurrence of value; true when its count in this trial reaches z.
  bool add(std::uint32_t value) {
    std::uint32_t& stored = counts_[value];
    stored = std::max(stored, counting_.base()) + 1;
    return stored - counting_.base() >= counting_.z();
  }

  void next_trial() {
    if (counting_.advance()) {
      std::fill(counts_.begin(), counts_.end(), 0);
    }
  }

  static std::size_t bytes_for(std::uint32_t values, std::uint32_t /*draws*/) {
    return std::size_t{values} * sizeof(std::uint32_t);
  }

 private:
  std::vector<std::uint32_t> counts_;
  CountBase counting_;
};

// Counts in an open-addressing hash table with linear probing, at most half full: its memory
// grows with the distinct values a trial can hold, not with the range they come from.
class HashedTally {
 public:
  HashedTally(std::uint32_t values, std::uint32_t draws, std::uint32_t z)
      : slots_(capacity_for(std::min(values, draws))),
        mask_(slots_.size() - 1),
        shift_(64 - std::countr_zero(slots_.size())),
        counting_(z) {}

  bool add(std::uint32_t value) {
    const std::uint32_t base = counting_.base();
    // Fibonacci hashing: the top bits of value * 2^64 / golden ratio.
    std::size_t place = static_cast<std::size_t>((value * 0x9E3779B97F4A7C15ULL) >> shift_);
    while (slots_[place].stored > base && slots_[place].value != value) {
      place = (place + 1) & mask_;
    }
    Slot& slot = slots_[place];
    if (slot.stored <= base) {
      slot = {value, base};
    }
    ++slot.stored;
    return slot.stored - base >= counting_.z();
  }

  void next_trial() {
    if (counting_.advance()) {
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
  CountBase counting_;
};

}  // namespace coincidenze
