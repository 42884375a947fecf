// Counters that need no clearing between trials: a trial's counts sit above a base that moves
// on by z from one trial to the next.
#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>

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

}  // namespace coincidenze
