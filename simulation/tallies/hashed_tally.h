// The tally for any Z over a value range too large to index: a hash table sized by the trial's
// distinct values.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "simulation/core/engine_resources.h"
#include "simulation/tallies/count_base.h"
#include "simulation/tallies/growing_slots.h"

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
      : slots_(resources, Slots::slots_for(first_distinct, kLeastSlots),
               Slots::slots_for(std::min(values, draws), kLeastSlots)),
        counting_(z) {}

  bool made() const { return static_cast<bool>(slots_); }
  // True once an add stopped the trial because the table could not grow: the trial's answer is
  // then unknown, and the caller must find it another way.
  bool full() const { return full_; }

  // Adds one occurrence of value; true when its count in this trial reaches z, or when the
  // table is full (see full()).
  bool add(std::uint32_t value) {
    std::size_t place = find(value);
    if (slots_[place].stored <= counting_.base()) {
      if (slots_.half_full(distinct_)) {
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

  using Slots = GrowingSlots<Slot>;
  static constexpr std::size_t kLeastSlots = 16;

  // The value's slot in this trial, or the empty slot where it would go.
  std::size_t find(std::uint32_t value) const {
    std::size_t place = slots_.home(value);
    const std::size_t mask = slots_.size() - 1;
    while (slots_[place].stored > counting_.base() && slots_[place].value != value) {
      place = (place + 1) & mask;
    }
    return place;
  }

  // Doubles the table, keeping this trial's counts; false when it may not or cannot.
  bool grow() {
    return slots_.grow([&](const Slot* old, std::size_t size) {
      for (std::size_t index = 0; index < size; ++index) {
        if (old[index].stored > counting_.base()) {
          slots_[find(old[index].value)] = old[index];
        }
      }
    });
  }

  Slots slots_;
  std::size_t distinct_ = 0;  // values first seen in this trial
  bool full_ = false;
  CountBase<Counter> counting_;
};

}  // namespace coincidenze
