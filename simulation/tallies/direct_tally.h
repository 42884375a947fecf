// The tally for any Z over a value range small enough to index: one counter per value.
#pragma once

#include <algorithm>
#include <cstdint>

#include "simulation/core/engine_resources.h"
#include "simulation/tallies/count_base.h"

namespace coincidenze {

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

  // Counts to z from now on, the counters cleared where z changes; then next_trial as usual.
  void count_to(std::uint32_t z) {
    if (z != counting_.z()) {
      counting_ = CountBase<Counter>(z);
      std::fill_n(counts_.data(), counts_.size(), Counter{0});
    }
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

}  // namespace coincidenze
