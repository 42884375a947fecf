// The tally for Z = 2 over a value range small enough to index: one stamp per value.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "simulation/core/engine_resources.h"

namespace coincidenze {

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

}  // namespace coincidenze
