#include "simulation/tallies/replayed_trial.h"

#include <algorithm>
#include <bit>
#include <span>

namespace coincidenze {
namespace {

// Values first .. first + (count << shift) - 1 in `count` ranges of 2^shift values each: value v
// lies in range (v - first) >> shift.
struct RangeSplit {
  std::uint32_t first;
  std::uint32_t shift;
  std::uint32_t count;
};

// The coarse ranges of all |N| values for `length` draws: about kDrawsPerRange draws each, at
// most kMostRanges of them, and each split into at most kMostFineRanges fine ranges.
RangeSplit coarse_ranges(std::uint32_t values, std::uint32_t length) {
  const std::uint64_t span = std::bit_ceil(std::uint64_t{values});
  constexpr std::uint64_t kWidestCoarse =
      std::uint64_t{ReplayScratch::kWidestRange} * ReplayScratch::kMostFineRanges;
  const std::uint64_t wanted = std::clamp<std::uint64_t>(
      std::max<std::uint64_t>(std::bit_ceil(length / ReplayScratch::kDrawsPerRange),
                              span / kWidestCoarse),
      1, ReplayScratch::kMostRanges);
  const auto shift =
      static_cast<std::uint32_t>(std::countr_zero(std::max<std::uint64_t>(span / wanted, 1)));
  return {0, shift, ((values - 1) >> shift) + 1};
}

// The fine ranges of coarse range `range` of `coarse`.
RangeSplit fine_ranges(const RangeSplit& coarse, std::uint32_t range) {
  const std::uint32_t shift =
      std::min<std::uint32_t>(coarse.shift, std::countr_zero(ReplayScratch::kWidestRange));
  return {coarse.first + (range << coarse.shift), shift,
          std::uint32_t{1} << (coarse.shift - shift)};
}

// The ranges `from` .. `to`-1 of `split` that hold the values of `slice`.
struct RangeSpan {
  std::uint32_t from;
  std::uint32_t to;
};
RangeSpan ranges_of(const RangeSplit& split, const ValueSlice& slice) {
  return {(slice.first - split.first) >> split.shift,
          ((slice.end - 1 - split.first) >> split.shift) + 1};
}

// The widest a coarse range of `values` gets.
std::uint32_t coarse_width(std::uint32_t values) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(
      std::bit_ceil(std::uint64_t{values}),
      std::uint64_t{ReplayScratch::kWidestRange} * ReplayScratch::kMostFineRanges));
}

std::uint32_t range_width(std::uint32_t values) {
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(std::bit_ceil(std::uint64_t{values}), ReplayScratch::kWidestRange));
}

// Calls scatter(value) for each value of [begin, end) within [low, low + width), in order. The
// values are first packed into a small buffer without a branch on them: a pass that keeps a
// part of the values then costs little more per value passed over than one that keeps them all.
template <typename Scatter>
void scatter_within(const DrawBlocks& blocks, const std::uint32_t* begin, const std::uint32_t* end,
                    std::uint32_t low, std::uint32_t width, Scatter scatter) {
  alignas(64) std::uint32_t kept[kDrawBlock];
  while (begin != end) {
    const auto count =
        static_cast<std::uint32_t>(std::min<std::ptrdiff_t>(kDrawBlock, end - begin));
    std::for_each(kept, kept + blocks.keep_within(begin, count, low, width, kept), scatter);
    begin += count;
  }
}

// Gathers the values of ranges `wanted` of `split` among those that visit_blocks(visit) passes
// to visit(begin, end) a block at a time, all within the split, into `room` range by range, in as
// few passes as the room allows, and calls count_range(begin, end, range) on each range's values
// in turn until one answers other than false. Nothing when one range alone outgrows the room.
// counts and heads hold split.count entries each.
template <typename VisitBlocks, typename CountRange>
std::optional<bool> gather_by_range(VisitBlocks visit_blocks, const DrawBlocks& blocks,
                                    const RangeSplit& split, const RangeSpan& wanted,
                                    std::uint32_t* counts, std::uint32_t** heads,
                                    std::span<std::uint32_t> room, CountRange count_range) {
  const auto range_of = [first = split.first, shift = split.shift](std::uint32_t value) {
    return (value - first) >> shift;
  };
  std::fill_n(counts, split.count, 0U);
  visit_blocks([&](const std::uint32_t* begin, const std::uint32_t* end) {
    std::for_each(begin, end, [&](std::uint32_t value) { ++counts[range_of(value)]; });
  });
  for (std::uint32_t first = wanted.from; first < wanted.to;) {
    // The pass takes ranges first .. last-1, as many as the room holds.
    std::uint32_t last = first;
    std::size_t taken = 0;
    while (last < wanted.to && taken + counts[last] <= room.size()) {
      heads[last] = room.data() + taken;
      taken += counts[last];
      ++last;
    }
    if (last == first) {
      return std::nullopt;
    }
    const auto gather = [&](std::uint32_t value) { *heads[range_of(value)]++ = value; };
    if (first == 0 && last == split.count) {
      visit_blocks([&](const std::uint32_t* begin, const std::uint32_t* end) {
        std::for_each(begin, end, gather);
      });
    } else {
      const std::uint32_t low = split.first + (first << split.shift);
      // Some range lies outside the pass, so the pass is narrower than 2^32 values.
      const std::uint32_t width = (last - first) << split.shift;
      visit_blocks([&](const std::uint32_t* begin, const std::uint32_t* end) {
        scatter_within(blocks, begin, end, low, width, gather);
      });
    }
    for (std::uint32_t range = first; range < last; ++range) {
      std::uint32_t* const begin = range == first ? room.data() : heads[range - 1];
      const std::optional<bool> counted = count_range(begin, heads[range], range);
      if (counted != false) {
        return counted;
      }
    }
    first = last;
  }
  return false;
}

// Whether some value among [begin, end), all within one range from `first_value` on, occurs z
// times.
bool range_hits(const std::uint32_t* begin, const std::uint32_t* end, std::uint32_t first_value,
                DirectTally<std::uint32_t>& tally) {
  tally.next_trial();
  return std::any_of(begin, end,
                     [&](std::uint32_t value) { return tally.add(value - first_value); });
}

// Whether some value among [begin, end), all within one coarse range from `first_value` on,
// occurs z times, found from its repeats: z equal values make z-1 repeats of one value, each a
// value whose bit in `seen` (one per value of the range, all clear) was set before. The repeats
// are sorted and scanned; nothing when there are more than `most_repeats` of them (a crowded
// range, which the fine tallies count faster). `seen` is left clear, `repeats` holds
// most_repeats + 1 entries.
std::optional<bool> repeats_hit(const std::uint32_t* begin, const std::uint32_t* end,
                                std::uint32_t first_value, std::uint32_t z,
                                std::span<std::uint64_t> seen, std::uint32_t* repeats,
                                std::size_t most_repeats) {
  std::size_t found = 0;
  const std::uint32_t* value = begin;
  for (; value != end && found <= most_repeats; ++value) {
    const std::uint32_t offset = *value - first_value;
    const std::uint64_t bit = std::uint64_t{1} << (offset % 64);
    std::uint64_t& word = seen[offset / 64];
    repeats[found] = *value;
    found += (word & bit) != 0 ? 1 : 0;
    word |= bit;
  }
  // A word per value looked at, or the whole table when that is fewer stores than a quarter of
  // them: a plain fill runs about four times as fast as stores the values scatter.
  if (static_cast<std::size_t>(value - begin) >= seen.size() / 4) {
    std::fill(seen.begin(), seen.end(), std::uint64_t{0});
  } else {
    std::for_each(begin, value,
                  [&](std::uint32_t seen_value) { seen[(seen_value - first_value) / 64] = 0; });
  }
  if (found > most_repeats) {
    return std::nullopt;
  }
  std::sort(repeats, repeats + found);
  for (std::size_t run = 0; run + (z - 1) <= found; ++run) {
    if (repeats[run] == repeats[run + z - 2]) {
      return true;
    }
  }
  return false;
}

}  // namespace

ReplayScratch::ReplayScratch(EngineResources& resources, const TrialPlan& plan,
                             std::uint32_t entries, DrawStepping stepping)
    : ReplayScratch(resources, plan, std::span<std::uint32_t>{}, stepping) {
  gathered_ = BudgetedArray<std::uint32_t>(resources, entries, Initial::unset);
  room_ = {gathered_.data(), gathered_ ? gathered_.size() : 0};
}

ReplayScratch::ReplayScratch(EngineResources& resources, const TrialPlan& plan,
                             std::span<std::uint32_t> room, DrawStepping stepping)
    : counts_(resources, coarse_ranges(plan.values, plan.k).count),
      heads_(resources, coarse_ranges(plan.values, plan.k).count),
      room_(room.first(std::min<std::size_t>(room.size(), kMostEntries))),
      fine_(resources, kFineEntries, Initial::unset),
      seen_(resources, coarse_width(plan.values) / 64 + 1),
      tally_(resources, range_width(plan.values), plan.k, plan.z),
      blocks_(plan, stepping) {}

std::uint32_t ReplayScratch::entries_for(const TrialPlan& plan, std::size_t bytes) {
  constexpr std::size_t kLeastEntries = std::size_t{1} << 16;
  // The range counts and heads, the fine ranges' room, the tally of one fine range and the bits
  // of one coarse range.
  constexpr std::size_t kOtherBytes =
      kMostRanges * (sizeof(std::uint32_t) + sizeof(std::uint32_t*)) +
      (kFineEntries + kWidestRange) * sizeof(std::uint32_t) +
      std::size_t{kWidestRange} * kMostFineRanges / 8;
  const std::size_t fits = bytes > kOtherBytes ? (bytes - kOtherBytes) / sizeof(std::uint32_t) : 0;
  return static_cast<std::uint32_t>(
      std::min<std::size_t>({plan.k, kMostEntries, std::max(fits, kLeastEntries)}));
}

ValueSlice value_slice(const TrialPlan& plan, std::uint32_t index, std::uint32_t slices) {
  const auto bound = [&](std::uint32_t at) {
    return static_cast<std::uint32_t>(std::uint64_t{plan.values} * at / slices);
  };
  return {bound(index), bound(index + 1)};
}

std::optional<bool> replayed_prefix_hits(std::uint64_t state, const TrialPlan& plan,
                                         std::uint32_t length, const ValueSlice& slice,
                                         ReplayScratch& scratch) {
  const RangeSplit coarse = coarse_ranges(plan.values, length);
  const auto draws = [&](auto visit) {
    for_each_draw_block(scratch.blocks_, state, length, visit);
  };
  const auto count_coarse = [&](const std::uint32_t* begin, const std::uint32_t* end,
                                std::uint32_t range) -> std::optional<bool> {
    const RangeSplit fine = fine_ranges(coarse, range);
    const std::size_t most_repeats = std::min<std::size_t>(
        ReplayScratch::kFineEntries - 1, static_cast<std::size_t>(end - begin) / 16 + 64);
    if (const std::optional<bool> hit = repeats_hit(begin, end, fine.first, plan.z,
                                                    {scratch.seen_.data(), scratch.seen_.size()},
                                                    scratch.fine_.data(), most_repeats)) {
      return hit;
    }
    const auto values = [&](auto visit) { visit(begin, end); };
    const auto count_fine = [&](const std::uint32_t* fine_begin, const std::uint32_t* fine_end,
                                std::uint32_t fine_range) -> std::optional<bool> {
      return range_hits(fine_begin, fine_end, fine.first + (fine_range << fine.shift),
                        scratch.tally_);
    };
    const std::optional<bool> counted = gather_by_range(
        values, scratch.blocks_, fine, {0, fine.count}, scratch.fine_counts_, scratch.fine_heads_,
        {scratch.fine_.data(), ReplayScratch::kFineEntries}, count_fine);
    if (counted) {
      return counted;
    }
    // One fine range alone outgrows the fine room: count each straight from the coarse range.
    for (std::uint32_t fine_range = 0; fine_range < fine.count; ++fine_range) {
      const std::uint32_t first_value = fine.first + (fine_range << fine.shift);
      scratch.tally_.next_trial();
      for (const std::uint32_t* value = begin; value != end; ++value) {
        if ((*value - fine.first) >> fine.shift == fine_range &&
            scratch.tally_.add(*value - first_value)) {
          return true;
        }
      }
    }
    return false;
  };
  return gather_by_range(draws, scratch.blocks_, coarse, ranges_of(coarse, slice),
                         scratch.counts_.data(), scratch.heads_.data(), scratch.room_,
                         count_coarse);
}

std::optional<bool> replayed_trial_hits(std::uint64_t state, const TrialPlan& plan,
                                        ReplayScratch& scratch) {
  return replayed_trial_hits(state, plan, {0, plan.values}, scratch);
}

std::optional<bool> replayed_trial_hits(std::uint64_t state, const TrialPlan& plan,
                                        const ValueSlice& slice, ReplayScratch& scratch) {
  for (std::uint32_t length = plan.first_prefix;; length = std::min(plan.k, 2 * length)) {
    const std::optional<bool> hits = replayed_prefix_hits(state, plan, length, slice, scratch);
    if (hits != false) {
      return hits;
    }
    if (length == plan.k) {
      return false;
    }
  }
}

}  // namespace coincidenze
