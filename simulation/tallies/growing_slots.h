// The slots of a tally's hash table: how many a trial's values need, the home a value hashes to,
// and the doubling while a trial needs more and the budget allows. The hashed tally and the pair
// buckets keep their own probing and their own slots' layout; here is only what both share.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "simulation/arithmetic/fibonacci_hash.h"
#include "simulation/core/engine_resources.h"

namespace coincidenze {

// A table of Slot in homes of kHomeSlots slots each (a power of two), a power of two homes in
// all. The table is at most half full: it doubles once it holds half as many values as slots,
// up to a most fixed at the start.
template <typename Slot, std::size_t kHomeSlots = 1>
class GrowingSlots {
  static_assert(std::has_single_bit(kHomeSlots));

 public:
  // Room for `distinct` values at most half full, and at least `least` slots (a power of two).
  static constexpr std::size_t slots_for(std::uint32_t distinct, std::size_t least) {
    return std::bit_ceil(std::max<std::size_t>(2 * std::size_t{distinct}, least));
  }

  // A table of `first` slots, or `most` when fewer, that grows up to `most` (powers of two).
  GrowingSlots(EngineResources& resources, std::size_t first, std::size_t most)
      : resources_(&resources), most_(most) {
    use(BudgetedArray<Slot>(resources, std::min(first, most)));
  }

  explicit operator bool() const { return static_cast<bool>(slots_); }
  Slot* data() const { return slots_.data(); }
  Slot& operator[](std::size_t index) const { return slots_[index]; }
  std::size_t size() const { return slots_.size(); }

  // Whether a table that holds `held` values must grow before it takes one more.
  bool half_full(std::size_t held) const { return held == slots_.size() / 2; }

  // The home of `value`, the first slot of which is home * kHomeSlots: the top bits of its
  // Fibonacci hash.
  std::size_t home(std::uint32_t value) const {
    return static_cast<std::size_t>(fibonacci_place(value, shift_));
  }

  // Doubles the table and hands the old one to keep(old slots, their count), which puts back what
  // the trial holds; false, changing nothing, when the table is at its most or the memory is
  // refused.
  template <typename Keep>
  bool grow(Keep keep) {
    if (slots_.size() >= most_) {
      return false;
    }
    BudgetedArray<Slot> bigger(*resources_, 2 * slots_.size());
    if (!bigger) {
      return false;
    }
    const BudgetedArray<Slot> old = std::move(slots_);
    use(std::move(bigger));
    keep(old.data(), old.size());
    return true;
  }

 private:
  void use(BudgetedArray<Slot> slots) {
    slots_ = std::move(slots);
    shift_ = 64 - std::countr_zero(std::max<std::size_t>(slots_.size() / kHomeSlots, 2));
  }

  EngineResources* resources_;
  BudgetedArray<Slot> slots_;
  std::size_t most_;
  int shift_ = 64;
};

}  // namespace coincidenze
