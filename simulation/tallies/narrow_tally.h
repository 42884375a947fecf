// The tally for small Z over millions of values: a count per value in a field of 2, 4 or 8 bits.
// A change here must keep add() exact: true exactly at the draw that brings a value's count in
// this trial to z, with no count ever carried into its neighbour's field.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "simulation/core/engine_resources.h"
#include "simulation/tallies/touched_list.h"

namespace coincidenze {

// Counts indexed by value, each in a field as narrow as z allows: a trial stops at the draw that
// brings a count to z, so a stored count never exceeds z - 1, and b bits hold any z <= 2^b. At
// 2 bits (z <= 4) the counts of 12 million values take 3 MiB, where a count of 16 or 32 bits
// per value, or a hash table of the trial's values, would spill from the caches and make each
// draw wait on memory.
//
// The fields are too narrow for a base that moves on from one trial to the next (count_base.h),
// so each trial clears what it counted: the words it touched, listed as it goes (one store a
// draw, in order), or the whole table, a stream of stores, once the list passes a quarter of
// its words. A short trial over a huge range then costs a few words, not the table.
class NarrowTally {
 public:
  static constexpr std::uint32_t kMostZ = 256;  // an 8-bit field holds counts up to 255

  static constexpr bool serves(std::uint32_t z) { return z >= 2 && z <= kMostZ; }

  // Bits per count: the narrowest of 2, 4 and 8 that holds z - 1.
  static constexpr unsigned field_bits(std::uint32_t z) { return z <= 4 ? 2 : z <= 16 ? 4 : 8; }

  // The table's 64-bit words for values 0 .. values-1.
  static constexpr std::size_t words_for(std::uint32_t values, std::uint32_t z) {
    const std::size_t fields_per_word = 64 / field_bits(z);
    return (std::size_t{values} + fields_per_word - 1) / fields_per_word;
  }

  NarrowTally(EngineResources& resources, std::uint32_t values, std::uint32_t draws,
              std::uint32_t z)
      : log_bits_(static_cast<unsigned>(std::countr_zero(field_bits(z)))),
        last_count_(z - 1),
        words_(resources, words_for(values, z)),
        list_{.most = std::min<std::size_t>(draws, words_.size() / 4)},
        touched_(resources, list_.most + 2, Initial::unset) {}

  bool made() const { return words_ && touched_; }
  static constexpr bool full() { return false; }

  // Adds one occurrence of value; true when its count in this trial reaches z.
  bool add(std::uint32_t value) { return add_all(&value, 1); }

  // The same for values[0 .. count-1] in order, true at the first whose count reaches z. The
  // table and the field's shape stay in registers: were they members read through `this`, each
  // store to the table might have changed them.
  bool add_all(const std::uint32_t* values, std::uint32_t count) {
    std::uint64_t* const words = words_.data();
    const unsigned log_bits = log_bits_;
    const unsigned log_fields = 6 - log_bits;  // 64 / 2^log_bits fields a word
    const std::uint32_t field_in_word = (std::uint32_t{1} << log_fields) - 1;
    const std::uint64_t field_mask = (std::uint64_t{1} << (1U << log_bits)) - 1;
    const std::uint64_t last_count = last_count_;
    std::uint32_t* const touched = touched_.data();
    TouchedList list = list_;
    bool reached = false;
    const auto add_each = [&](auto listing) {
      for (std::uint32_t index = 0; index < count; ++index) {
        const std::uint32_t value = values[index];
        const std::uint32_t at = value >> log_fields;
        const unsigned shift = (value & field_in_word) << log_bits;
        if (((words[at] >> shift) & field_mask) == last_count) {
          reached = true;
          break;
        }
        words[at] += std::uint64_t{1} << shift;
        if constexpr (decltype(listing)::value) {
          list.note(touched, at);
        }
      }
    };
    // Once the list is full the table will be cleared whole: the rest of the trial lists nothing.
    if (!list.overflowed()) {
      add_each(std::true_type{});
    } else {
      add_each(std::false_type{});
    }
    list_ = list;
    return reached;
  }

  void next_trial() {
    // Every count belongs to an add of this trial: clearing their words clears them all.
    clear_touched(words_.data(), words_.size(), 1, touched_.data(), list_,
                  [](std::uint32_t word) { return word; });
  }

 private:
  unsigned log_bits_;         // a field is 2^log_bits_ bits
  std::uint64_t last_count_;  // z - 1: a draw that finds it completes z
  BudgetedArray<std::uint64_t> words_;
  TouchedList list_;                      // how many of touched_ this trial listed
  BudgetedArray<std::uint32_t> touched_;  // the words this trial's adds touched, in order
};

}  // namespace coincidenze
