// The tally for Z = 2 over many values: a bit per value seen, or a filter of two bits a value.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "simulation/arithmetic/fibonacci_hash.h"
#include "simulation/core/engine_resources.h"
#include "simulation/tallies/touched_list.h"

namespace coincidenze {

// For z = 2 over many values: one bit per value seen, so that the table stays in the caches.
// Up to 2^21 values (256 KiB) the bit is the value's own and answers exactly. Above, the table
// is a filter of 2^17 bits (16 KiB, L1): a value marks two bits of one word, both picked by a
// multiplicative hash of the value, and a value whose two bits are both set is confirmed
// against the trial's earlier draws, which are kept. Two bits in one word cost one load, as one
// bit would, but after d draws a value finds both of its bits set about (d/2048)(1 + d/2048)/1024
// of the time instead of d/2^17: at 1,000 draws 0.07% instead of 0.76%, so that few draws pay
// for a scan. A trial clears only the words it touched, or the whole table when that is cheaper.
class SeenBitsTally {
 public:
  static constexpr int kMostExactBits = 21;
  static constexpr int kFilterWordBits = 11;  // 2^11 words of 64 bits: 2^17 bits
  // Draws per trial beyond which a filter's false alarms, each a scan of the earlier draws,
  // would cost more than a hash tally.
  static constexpr std::uint32_t kMostFilteredDraws = 4096;

  // Whether the tally serves: z = 2, and a bit for each value or few enough draws.
  static constexpr bool serves(std::uint32_t values, std::uint32_t draws, std::uint32_t z) {
    return z == 2 &&
           (values <= (std::uint32_t{1} << kMostExactBits) || draws <= kMostFilteredDraws);
  }

  // Where a value leaves its mark: a word of the table and the bits it sets there.
  struct Mark {
    std::size_t word;
    std::uint64_t bits;
  };

  // A filtered value's mark: the top 11 bits of value * 2^64/phi pick the word, the next two
  // groups of 6 bits its two bits (which may coincide).
  static constexpr Mark filter_mark(std::uint32_t value) {
    const std::uint64_t hash = fibonacci_hash(value);
    return {static_cast<std::size_t>(hash >> (64 - kFilterWordBits)),
            (std::uint64_t{1} << ((hash >> 47) & 63)) | (std::uint64_t{1} << ((hash >> 41) & 63))};
  }

  SeenBitsTally(EngineResources& resources, std::uint32_t values, std::uint32_t draws,
                std::uint32_t /*z*/)
      : exact_(values <= (std::uint32_t{1} << kMostExactBits)),
        words_(resources, exact_ ? (std::size_t{std::bit_ceil(values)} + 63) / 64
                                 : std::size_t{1} << kFilterWordBits),
        draws_(resources, std::min(draws, values), Initial::unset) {}

  bool made() const { return words_ && draws_; }
  static constexpr bool full() { return false; }

  // True when value was already drawn in this trial.
  bool add(std::uint32_t value) { return add_all(&value, 1); }

  // The same for values[0 .. count-1] in order, true at the first that was already drawn in
  // this trial. The table and the count of draws stay in registers: were they members read
  // through `this`, each store to the words or the draws might have changed them, and every
  // draw would load them again.
  bool add_all(const std::uint32_t* values, std::uint32_t count) {
    std::uint64_t* const words = words_.data();
    std::uint32_t* const draws = draws_.data();
    std::size_t drawn = drawn_;
    bool repeat = false;
    const auto add_each = [&](auto mark_of, bool confirm) {
      for (std::uint32_t index = 0; index < count; ++index) {
        const std::uint32_t value = values[index];
        const Mark mark = mark_of(value);
        std::uint64_t& word = words[mark.word];
        if ((word & mark.bits) == mark.bits && (!confirm || seen_among(draws, drawn, value))) {
          repeat = true;
          break;
        }
        word |= mark.bits;
        draws[drawn++] = value;
      }
    };
    // A closure each, so that each loop is compiled with its own mark inlined.
    if (exact_) {
      add_each([](std::uint32_t value) { return exact_mark(value); }, false);
    } else {
      add_each([](std::uint32_t value) { return filter_mark(value); }, true);
    }
    drawn_ = drawn;
    return repeat;
  }

  void next_trial() {
    // Every set bit belongs to a draw of this trial: clearing their words clears them all. The
    // draws are all kept, for the filter's confirmations, and listed as the words they touched.
    TouchedList list{.most = words_.size() / 4, .listed = drawn_};
    clear_touched(words_.data(), words_.size(), 1, draws_.data(), list,
                  [exact = exact_](std::uint32_t value) {
                    return exact ? exact_mark(value).word : filter_mark(value).word;
                  });
    drawn_ = 0;
  }

 private:
  static constexpr Mark exact_mark(std::uint32_t value) {
    return {value / 64, std::uint64_t{1} << (value % 64)};
  }

  static bool seen_among(const std::uint32_t* draws, std::size_t drawn, std::uint32_t value) {
    // Counted without an early exit, so that the compiler can compare many draws at once.
    std::uint32_t matches = 0;
    for (std::size_t index = 0; index < drawn; ++index) {
      matches += draws[index] == value ? 1 : 0;
    }
    return matches != 0;
  }

  bool exact_;
  BudgetedArray<std::uint64_t> words_;
  BudgetedArray<std::uint32_t> draws_;  // this trial's draws so far
  std::size_t drawn_ = 0;
};

}  // namespace coincidenze
