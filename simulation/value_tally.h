// Tallies of the values drawn in one trial: each tells when some value reaches Z occurrences,
// and none needs clearing between trials.
//
// Every tally is made for draws 0 .. values-1, at most `draws` of them per trial, and a trial
// stops adding at the first value that reaches z. The counter type is unsigned and must hold 2z;
// the engine uses 32 bits (z < 2^31), the tests 8 bits, so that the wrap-around comes quickly.
// Memory comes from the engine's resources and may be refused: see `made()` and `full()`.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "simulation/engine_resources.h"

namespace coincidenze {

// Counts stored as base + count, where the base grows by z from one trial to the next: anything
// at or below the base counts as 0, so the counts of earlier trials read as 0 once the base has
// moved on. No stored value exceeds base + z, because adding stops when a count reaches z.
template <typename Counter>
class CountBase {
  static_assert(std::is_unsigned_v<Counter>);
  static constexpr std::uint64_t kLargest = std::numeric_limits<Counter>::max();

 public:
  // Whether counts up to z fit this counter with room for one more trial's base.
  static constexpr bool holds(std::uint32_t z) { return 2 * std::uint64_t{z} <= kLargest; }

  explicit CountBase(std::uint32_t z) : z_(static_cast<Counter>(z)) {}
  Counter base() const { return base_; }
  Counter z() const { return z_; }
  // Moves to the next trial; true when the base had to start again from 0, and the caller must
  // then reset every stored value to 0.
  bool advance() {
    if (base_ > kLargest - 2 * std::uint64_t{z_}) {
      base_ = 0;
      return true;
    }
    base_ = static_cast<Counter>(base_ + z_);
    return false;
  }

 private:
  Counter z_;
  Counter base_ = 0;
};

// For z = 2: the trial number in which each value was last seen. A repeat is found by one load,
// and a first sighting is a plain store that never waits for the load before it.
template <typename Stamp = std::uint32_t>
class RepeatTally {
  static_assert(std::is_unsigned_v<Stamp>);

 public:
  RepeatTally(EngineResources& resources, std::uint32_t values, std::uint32_t /*draws*/,
              std::uint32_t /*z*/)
      : seen_in_(resources, values) {}

  bool made() const { return static_cast<bool>(seen_in_); }
  static constexpr bool full() { return false; }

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
      std::fill_n(seen_in_.data(), seen_in_.size(), Stamp{0});
      trial_ = 1;
    }
  }

 private:
  BudgetedArray<Stamp> seen_in_;
  Stamp trial_ = 1;
};

// A count for each value 0 .. values-1.
template <typename Counter = std::uint32_t>
class DirectTally {
 public:
  DirectTally(EngineResources& resources, std::uint32_t values, std::uint32_t /*draws*/,
              std::uint32_t z)
      : counts_(resources, values), counting_(z) {}

  bool made() const { return static_cast<bool>(counts_); }
  static constexpr bool full() { return false; }

  // Adds one occurrence of value; true when its count in this trial reaches z.
  bool add(std::uint32_t value) {
    Counter& stored = counts_[value];
    stored = static_cast<Counter>(std::max(stored, counting_.base()) + 1);
    return static_cast<Counter>(stored - counting_.base()) >= counting_.z();
  }

  void next_trial() {
    if (counting_.advance()) {
      std::fill_n(counts_.data(), counts_.size(), Counter{0});
    }
  }

 private:
  BudgetedArray<Counter> counts_;
  CountBase<Counter> counting_;
};

// Counts in an open-addressing hash table with linear probing, at most half full. It starts
// small and doubles while the trial's distinct values need it and the budget allows, up to
// room for min(values, draws) of them; its memory follows what a trial actually holds.
template <typename Counter = std::uint32_t>
class HashedTally {
 public:
  // Room for `first_distinct` distinct values at once, growing up to the most a trial can hold.
  HashedTally(EngineResources& resources, std::uint32_t values, std::uint32_t draws,
              std::uint32_t z, std::uint32_t first_distinct = kFirstDistinct)
      : resources_(&resources), most_slots_(slots_for(std::min(values, draws))), counting_(z) {
    use_slots(BudgetedArray<Slot>(resources, std::min(slots_for(first_distinct), most_slots_)));
  }

  bool made() const { return static_cast<bool>(slots_); }
  // True once an add stopped the trial because the table could not grow: the trial's answer is
  // then unknown, and the caller must find it another way.
  bool full() const { return full_; }

  // Adds one occurrence of value; true when its count in this trial reaches z, or when the
  // table is full (see full()).
  bool add(std::uint32_t value) {
    std::size_t place = find(value);
    if (slots_[place].stored <= counting_.base()) {
      if (distinct_ == slots_.size() / 2) {
        if (!grow()) {
          full_ = true;
          return true;
        }
        place = find(value);
      }
      slots_[place] = {value, counting_.base()};
      ++distinct_;
    }
    Slot& slot = slots_[place];
    ++slot.stored;
    return static_cast<Counter>(slot.stored - counting_.base()) >= counting_.z();
  }

  void next_trial() {
    distinct_ = 0;
    full_ = false;
    if (counting_.advance()) {
      std::fill_n(slots_.data(), slots_.size(), Slot{});
    }
  }

  static constexpr std::uint32_t kFirstDistinct = std::uint32_t{1} << 12;

 private:
  struct Slot {
    std::uint32_t value = 0;
    Counter stored = 0;
  };

  static std::size_t slots_for(std::uint32_t distinct) {
    return std::bit_ceil(std::max<std::size_t>(2 * std::size_t{distinct}, 16));
  }

  void use_slots(BudgetedArray<Slot> slots) {
    slots_ = std::move(slots);
    shift_ = 64 - std::countr_zero(std::max<std::size_t>(slots_.size(), 2));
  }

  // The value's slot in this trial, or the empty slot where it would go.
  std::size_t find(std::uint32_t value) const {
    // Fibonacci hashing: the top bits of value * 2^64 / golden ratio.
    std::size_t place = static_cast<std::size_t>((value * 0x9E3779B97F4A7C15ULL) >> shift_);
    const std::size_t mask = slots_.size() - 1;
    while (slots_[place].stored > counting_.base() && slots_[place].value != value) {
      place = (place + 1) & mask;
    }
    return place;
  }

  // Doubles the table, keeping this trial's counts; false when it may not or cannot.
  bool grow() {
    if (slots_.size() >= most_slots_) {
      return false;
    }
    BudgetedArray<Slot> bigger(*resources_, 2 * slots_.size());
    if (!bigger) {
      return false;
    }
    const BudgetedArray<Slot> old = std::move(slots_);
    use_slots(std::move(bigger));
    for (std::size_t index = 0; index < old.size(); ++index) {
      if (old[index].stored > counting_.base()) {
        slots_[find(old[index].value)] = old[index];
      }
    }
    return true;
  }

  EngineResources* resources_;
  BudgetedArray<Slot> slots_;
  std::size_t most_slots_;
  int shift_ = 64;
  std::size_t distinct_ = 0;  // values first seen in this trial
  bool full_ = false;
  CountBase<Counter> counting_;
};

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
