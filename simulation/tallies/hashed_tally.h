// The tally for any Z over a value range too large to index: a hash table sized by the trial's
// distinct values.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "simulation/core/engine_resources.h"
#include "simulation/tallies/count_base.h"

namespace coincidenze {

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

}  // namespace coincidenze
