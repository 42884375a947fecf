// The tally for Z = 2 over a value range too large to index: the trial's values in hashed
// buckets of seven. A change here must keep add() exact: true exactly at a value's second
// draw in the trial, or when the table could not grow (full()).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "simulation/arithmetic/bit_cast.h"
#include "simulation/core/engine_resources.h"
#include "simulation/tallies/growing_slots.h"
#include "simulation/tallies/touched_list.h"

namespace coincidenze {

// For z = 2 over many values, with trials of thousands of draws: a set of the values drawn so
// far, exact, with no false alarm to confirm. A value's home is a bucket of eight 32-bit words
// (32 bytes, half a cache line) picked by a multiplicative hash: seven slots and a fill word
// that counts the values in them. The value is compared with all eight words at once, as two
// vectors of four, and the only branches are the rare ones (a repeat, a full bucket). A full
// bucket passes on to the next: a value is then in the first bucket from its home that was not
// full when it came, and, since nothing leaves a bucket during a trial, a search from home that
// meets a bucket with room without finding the value shows that it is new.
//
// The table holds at most half as many values as words, 4 a bucket on average, so that few
// buckets fill up (about 5% would hold more than 7, were the values spread at random), and
// doubles when a trial needs more, up to room for min(values, draws) of them. The next trial
// clears the buckets this one filled, listed as they fill, or, once the list passes a quarter
// of the first table's buckets or the table has grown, the table whole: a few bytes a draw,
// written in a stream. A trial of three draws clears three buckets, not 16 KiB.
class PairBucketsTally {
 public:
  static constexpr std::size_t kBucketSlots = 8;                    // 7 values and the fill word
  static constexpr std::size_t kFirstSlots = std::size_t{1} << 12;  // 16 KiB

  PairBucketsTally(EngineResources& resources, std::uint32_t values, std::uint32_t draws,
                   std::uint32_t /*z*/)
      : slots_(resources, kFirstSlots, Slots::slots_for(std::min(values, draws), kFirstSlots)) {}

  bool made() const { return static_cast<bool>(slots_); }
  // True once an add stopped the trial because the table could not grow: the trial's answer is
  // then unknown, and the caller must find it another way.
  bool full() const { return full_; }

  // True when value was already drawn in this trial, or when the table is full (see full()).
  bool add(std::uint32_t value) { return add_all(&value, 1); }

  // The same for values[0 .. count-1] in order, true at the first repeat. The count of values
  // and the list's length live in locals meanwhile: the list's entries are words of their type,
  // so the compiler would otherwise keep both in memory, and each insert would wait on the last
  // one's increments through it (about 5% of the time of trials of 8,000 draws here).
  bool add_all(const std::uint32_t* values, std::uint32_t count) {
    std::size_t held = held_;
    TouchedList list = list_;
    bool stop = false;
    for (std::uint32_t index = 0; index < count && !stop; ++index) {
      if (slots_.half_full(held)) {
        held_ = held;
        list_ = list;
        if (!grow()) {
          full_ = true;
          return true;
        }
        held = held_;
        list = list_;
      }
      stop = !insert(values[index], held, list);
    }
    held_ = held;
    list_ = list;
    return stop;
  }

  void next_trial() {
    clear_touched(slots_.data(), slots_.size(), kBucketSlots, filled_.data(), list_,
                  [](std::size_t bucket) { return bucket; });
    held_ = 0;
    full_ = false;
  }

 private:
  // Half a bucket, four words at once (one vector on every processor we run on), and the same
  // bytes as two 64-bit words.
  using HalfBucket = std::uint32_t __attribute__((vector_size(16)));
  using TwoWords = std::uint64_t __attribute__((vector_size(16)));
  // A slot holds value + 1, so that a cleared slot (0) holds no key; keys run from 1 to 2^31.
  // Word 7 of a bucket is its fill word: 2^31 plus its count of values, 1 to 7, once it has
  // any, and 0 before. It never equals a key either.
  static constexpr std::size_t kFillWord = 7;
  static constexpr std::uint32_t kFillMark = std::uint32_t{1} << 31;
  static constexpr std::uint32_t kFillMask = 7;
  // Buckets listed for clearing, a quarter of the first table's.
  static constexpr std::size_t kMostListed = kFirstSlots / kBucketSlots / 4;

  // The words in buckets, at most half full; the first table is whole buckets.
  using Slots = GrowingSlots<std::uint32_t, kBucketSlots>;

  // Puts the value in the table, counting it in `held` and listing its bucket in `list`; false
  // when it was there already.
  bool insert(std::uint32_t value, std::size_t& held, TouchedList& list) {
    const std::uint32_t key = value + 1;
    const std::size_t last_bucket = slots_.size() / kBucketSlots - 1;
    std::size_t bucket = slots_.home(value);
    for (;;) {
      std::uint32_t* const slots = slots_.data() + bucket * kBucketSlots;
      HalfBucket low;
      HalfBucket high;
      std::memcpy(&low, slots, sizeof low);
      std::memcpy(&high, slots + kBucketSlots / 2, sizeof high);
      const auto equal = bit_cast<TwoWords>((low == key) | (high == key));
      if ((equal[0] | equal[1]) != 0) {
        return false;
      }
      const std::uint32_t filled = slots[kFillWord] & kFillMask;
      if (filled < kFillWord) {
        slots[filled] = key;
        slots[kFillWord] = kFillMark | (filled + 1);
        ++held;
        list.note(filled_.data(), bucket);
        return true;
      }
      bucket = bucket == last_bucket ? 0 : bucket + 1;
    }
  }

  // Doubles the table, keeping this trial's values; false when it may not or cannot.
  bool grow() {
    return slots_.grow([&](const std::uint32_t* old, std::size_t size) {
      held_ = 0;
      for (std::size_t slot = 0; slot < size; ++slot) {
        if (slot % kBucketSlots != kFillWord && old[slot] != 0) {
          insert(old[slot] - 1, held_, list_);
        }
      }
      list_.overflow();  // the list names buckets of the old table
    });
  }

  Slots slots_;
  std::size_t held_ = 0;  // values in the table: this trial's distinct draws
  std::array<std::size_t, kMostListed + 2> filled_{};  // buckets this trial filled, in order
  TouchedList list_{.most = kMostListed};              // how many of filled_ it listed
  bool full_ = false;
};

}  // namespace coincidenze
