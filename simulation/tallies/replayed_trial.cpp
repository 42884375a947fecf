#include "simulation/tallies/replayed_trial.h"

#include <algorithm>
#include <bit>
#include <span>

#include "simulation/core/invariant_check.h"
#include "simulation/core/sorted_prefix.h"

namespace coincidenze {
namespace {

// The steps at which the two sides of a pair meet.
enum PairStage : std::uint32_t {
  kCounted,   // each side's draws of a prefix counted by range
  kGathered,  // a pass's ranges gathered
  kLooked,    // each side's verdict on its ranges of the pass written
};

// Values first .. first + (count << shift) - 1 in `count` ranges of 2^shift values each: value v
// lies in range (v - first) >> shift.
struct RangeSplit {
  std::uint32_t first;
  std::uint32_t shift;
  std::uint32_t count;
};

// The widest a coarse range gets: kMostFineRanges fine ranges of the widest.
constexpr std::uint64_t kWidestCoarse =
    std::uint64_t{ReplayScratch::kWidestRange} * ReplayScratch::kMostFineRanges;

// The coarse ranges of all |N| values for `length` draws: about kDrawsPerRange draws each, at
// most kMostRanges of them, and each split into at most kMostFineRanges fine ranges.
RangeSplit coarse_ranges(std::uint32_t values, std::uint32_t length) {
  const std::uint64_t span = std::bit_ceil(std::uint64_t{values});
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

// The widest a coarse range of `values` gets.
std::uint32_t coarse_width(std::uint32_t values) {
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(std::bit_ceil(std::uint64_t{values}), kWidestCoarse));
}

std::uint32_t range_width(std::uint32_t values) {
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(std::bit_ceil(std::uint64_t{values}), ReplayScratch::kWidestRange));
}

// Adds each value of [begin, end) to its range's count. The split is read into locals first:
// a store to a count could otherwise change it, as far as the compiler knows, and every value
// would load it again.
void count_by_range(const std::uint32_t* begin, const std::uint32_t* end, const RangeSplit& split,
                    std::uint32_t* counts) {
  const std::uint32_t first = split.first;
  const std::uint32_t shift = split.shift;
  for (; begin != end; ++begin) {
    ++counts[(*begin - first) >> shift];
  }
}

// Writes each value of [begin, end) at its range's head and moves the head on; the split is read
// into locals for the same reason as in count_by_range.
void scatter_by_range(const std::uint32_t* begin, const std::uint32_t* end, const RangeSplit& split,
                      std::uint32_t** heads) {
  const std::uint32_t first = split.first;
  const std::uint32_t shift = split.shift;
  for (; begin != end; ++begin) {
    *heads[(*begin - first) >> shift]++ = *begin;
  }
}

// Calls scatter(kept_begin, kept_end) on the values of [begin, end) within [low, low + width),
// in order, a buffer at a time. The values are first packed into that small buffer without a
// branch on them: a pass that keeps a part of the values then costs little more per value
// passed over than one that keeps them all.
template <typename Scatter>
void scatter_within(const DrawBlocks& blocks, const std::uint32_t* begin, const std::uint32_t* end,
                    std::uint32_t low, std::uint32_t width, Scatter scatter) {
  alignas(64) std::uint32_t kept[kDrawBlock];
  while (begin != end) {
    const auto count =
        static_cast<std::uint32_t>(std::min<std::ptrdiff_t>(kDrawBlock, end - begin));
    scatter(kept, kept + blocks.keep_within(begin, count, low, width, kept));
    begin += count;
  }
}

// The values gathered of one range: one stretch of a room, or one in each of two rooms when
// two threads gathered their halves of the draws.
struct RangeValues {
  std::span<const std::uint32_t> parts[2];
};

template <typename Visit>
void visit_parts(const RangeValues& values, Visit visit) {
  for (const std::span<const std::uint32_t> part : values.parts) {
    visit(part.data(), part.data() + part.size());
  }
}

// Where a pass of `room_entries` entries that starts at range `first` ends: as many ranges, up
// to `to` and kMostPassRanges, as the room holds, counts[r] being the draws of range r.
std::uint32_t pass_end(std::uint32_t first, std::uint32_t to, const std::uint32_t* counts,
                       std::size_t room_entries) {
  std::uint32_t last = first;
  for (std::size_t taken = 0; last < to && last - first < ReplayScratch::kMostPassRanges &&
                              taken + counts[last] <= room_entries;
       ++last) {
    taken += counts[last];
  }
  return last;
}

// Gathers the values of ranges first .. last-1 of `split`, among those that
// visit_blocks(visit) passes to visit(begin, end) a block at a time, into `room` range by range:
// range r then lies between heads[r-1] (the room's start for `first`) and heads[r].
template <typename VisitBlocks>
void gather_pass(VisitBlocks visit_blocks, const DrawBlocks& blocks, const RangeSplit& split,
                 std::uint32_t first, std::uint32_t last, const std::uint32_t* counts,
                 std::uint32_t** heads, std::uint32_t* room) {
  std::uint32_t* const start = room;
  for (std::uint32_t range = first; range < last; ++range) {
    heads[range] = room;
    room += counts[range];
  }
  // Each range's head ends where the next range starts: the pass gathered each draw it counted.
  const auto filled = [&] {
    std::uint32_t* end = start;
    for (std::uint32_t range = first; range < last; ++range) {
      end += counts[range];
      if (heads[range] != end) {
        return false;
      }
    }
    return true;
  };
  const auto gather = [&](const std::uint32_t* begin, const std::uint32_t* end) {
    scatter_by_range(begin, end, split, heads);
  };
  if (first == 0 && last == split.count) {
    visit_blocks(gather);
    COINCIDENZE_CHECK(filled(), "a pass's ranges gathered as counted", split.count, first, last);
    return;
  }
  const std::uint32_t low = split.first + (first << split.shift);
  // Some range lies outside the pass, so the pass is narrower than 2^32 values.
  const std::uint32_t width = (last - first) << split.shift;
  visit_blocks([&](const std::uint32_t* begin, const std::uint32_t* end) {
    scatter_within(blocks, begin, end, low, width, gather);
  });
  COINCIDENZE_CHECK(filled(), "a pass's ranges gathered as counted", split.count, first, last);
}

// Range `range` of a pass that started at `first` in `room`, once gathered.
std::span<const std::uint32_t> gathered_range(std::uint32_t first, std::uint32_t range,
                                              const std::uint32_t* room,
                                              std::uint32_t* const* heads) {
  const std::uint32_t* const begin = range == first ? room : heads[range - 1];
  return {begin, heads[range]};
}

// Gathers the values of all ranges of `split` that visit_blocks passes on, as gather_pass does,
// in as few passes as the room allows, and calls count_range(values, range) on each range's
// values in turn until one answers other than false. Nothing when one range alone outgrows the
// room. counts and heads hold split.count entries each.
template <typename VisitBlocks, typename CountRange>
std::optional<bool> gather_by_range(VisitBlocks visit_blocks, const DrawBlocks& blocks,
                                    const RangeSplit& split, std::uint32_t* counts,
                                    std::uint32_t** heads, std::span<std::uint32_t> room,
                                    CountRange count_range) {
  std::fill_n(counts, split.count, 0U);
  visit_blocks([&](const std::uint32_t* begin, const std::uint32_t* end) {
    count_by_range(begin, end, split, counts);
  });
  for (std::uint32_t first = 0; first < split.count;) {
    const std::uint32_t last = pass_end(first, split.count, counts, room.size());
    if (last == first) {
      return std::nullopt;
    }
    gather_pass(visit_blocks, blocks, split, first, last, counts, heads, room.data());
    for (std::uint32_t range = first; range < last; ++range) {
      const RangeValues values{gathered_range(first, range, room.data(), heads), {}};
      if (const std::optional<bool> counted = count_range(values, range); counted != false) {
        return counted;
      }
    }
    first = last;
  }
  return false;
}

// Whether some value among `values`, all within one range from `first_value` on, occurs z
// times.
bool range_hits(const RangeValues& values, std::uint32_t first_value,
                DirectTally<std::uint32_t>& tally) {
  tally.next_trial();
  bool hit = false;
  visit_parts(values, [&](const std::uint32_t* begin, const std::uint32_t* end) {
    hit = hit || std::any_of(begin, end,
                             [&](std::uint32_t value) { return tally.add(value - first_value); });
  });
  return hit;
}

// Sets the bit in `seen` of each value of [begin, end) from `first_value` on, and appends each
// value whose bit was set before to repeats[found ..], stopping once found passes most_repeats.
// Returns where it stopped.
const std::uint32_t* mark_seen(const std::uint32_t* begin, const std::uint32_t* end,
                               std::uint32_t first_value, std::span<std::uint64_t> seen,
                               std::uint32_t* repeats, std::size_t& found,
                               std::size_t most_repeats) {
  for (; begin != end && found <= most_repeats; ++begin) {
    const std::uint32_t offset = *begin - first_value;
    const std::uint64_t bit = std::uint64_t{1} << (offset % 64);
    std::uint64_t& word = seen[offset / 64];
    repeats[found] = *begin;
    found += (word & bit) != 0 ? 1 : 0;
    word |= bit;
  }
  return begin;
}

// Whether some value among `values`, all within one coarse range from `first_value` on, occurs
// z times, found from its repeats: z equal values make z-1 repeats of one value, each a value
// whose bit in `seen` (one per value of the range, all clear) was set before. The repeats are
// sorted and scanned; nothing when there are more than `most_repeats` of them (a crowded range,
// which the fine tallies count faster). `seen` is left clear, `repeats` holds most_repeats + 1
// entries.
std::optional<bool> repeats_hit(const RangeValues& values, std::uint32_t first_value,
                                std::uint32_t z, std::span<std::uint64_t> seen,
                                std::uint32_t* repeats, std::size_t most_repeats) {
  std::size_t found = 0;
  const std::uint32_t* stops[2];
  std::size_t looked = 0;
  for (int part = 0; part < 2; ++part) {
    const std::uint32_t* const begin = values.parts[part].data();
    stops[part] = mark_seen(begin, begin + values.parts[part].size(), first_value, seen, repeats,
                            found, most_repeats);
    looked += static_cast<std::size_t>(stops[part] - begin);
  }
  // A word per value looked at, or the whole table when that is fewer stores than a quarter of
  // them: a plain fill runs about four times as fast as stores the values scatter.
  if (looked >= seen.size() / 4) {
    std::fill(seen.begin(), seen.end(), std::uint64_t{0});
  } else {
    for (int part = 0; part < 2; ++part) {
      std::for_each(values.parts[part].data(), stops[part],
                    [&](std::uint32_t seen_value) { seen[(seen_value - first_value) / 64] = 0; });
    }
  }
  if (found > most_repeats) {
    return std::nullopt;
  }
  // A hit is z-1 equal repeats; found is at most most_repeats, fewer than the fine room's entries.
  return sorted_longest_run(repeats, static_cast<std::uint32_t>(found), z - 1) >= z - 1;
}

}  // namespace

// The passes of a replayed trial, alone or shared by a pair; a friend of the scratch and the pair.
struct ReplayPasses {
  // Whether some value among `values`, all of coarse range `range` of `coarse`, occurs z times:
  // from its repeats, or, when the range is crowded, by gathering it again by fine range;
  // nothing when one fine range alone outgrows the fine room.
  static std::optional<bool> coarse_range_hits(const RangeValues& values, const RangeSplit& coarse,
                                               std::uint32_t range, std::uint32_t z,
                                               ReplayScratch& scratch) {
    const RangeSplit fine = fine_ranges(coarse, range);
    const std::size_t size = values.parts[0].size() + values.parts[1].size();
    const std::size_t most_repeats =
        std::min<std::size_t>(ReplayScratch::kFineEntries - 1, size / 16 + 64);
    // d draws among w values repeat about d^2 / 2w times: from d = w / 8 on, that is more than
    // the d / 16 repeats looked for, and the range is crowded before it is looked at.
    const bool crowded = size >= (std::size_t{1} << coarse.shift) / 8;
    if (!crowded) {
      if (const std::optional<bool> hit =
              repeats_hit(values, fine.first, z, {scratch.seen_.data(), scratch.seen_.size()},
                          scratch.fine_.data(), most_repeats)) {
        return hit;
      }
    }
    if (fine.count == 1) {  // the coarse range fits the tally whole
      return range_hits(values, fine.first, scratch.tally_);
    }
    const auto each_part = [&](auto visit) { visit_parts(values, visit); };
    const auto count_fine = [&](const RangeValues& fine_values,
                                std::uint32_t fine_range) -> std::optional<bool> {
      return range_hits(fine_values, fine.first + (fine_range << fine.shift), scratch.tally_);
    };
    const std::optional<bool> counted =
        gather_by_range(each_part, scratch.blocks_, fine, scratch.fine_counts_, scratch.fine_heads_,
                        {scratch.fine_.data(), ReplayScratch::kFineEntries}, count_fine);
    // Nothing when one fine range alone outgrows the fine room, which no trial's draws make
    // happen: coarse ranges are wider than the 2^16 values of a fine one only where the prefix
    // has fewer than bit_ceil(|N|)/4 + 2^15 draws (coarse_ranges). With |N| up to 2^17 that is
    // fewer than the room's 65,536 draws in all; beyond, a fine range expects at most 49,152 of
    // them, 74 standard deviations short of the room.
    return counted;
  }

  // Whether some value occurs z times among the trial's first `length` draws.
  static std::optional<bool> prefix_hits(std::uint64_t state, const TrialPlan& plan,
                                         std::uint32_t length, std::uint32_t z,
                                         ReplayScratch& scratch) {
    scratch.tally_.count_to(z);
    const RangeSplit coarse = coarse_ranges(plan.values, length);
    const auto draws = [&](auto visit) {
      for_each_draw_block(scratch.blocks_, state, length, visit);
    };
    return gather_by_range(draws, scratch.blocks_, coarse, scratch.counts_.data(),
                           scratch.heads_.data(), scratch.room_for(length),
                           [&](const RangeValues& values, std::uint32_t range) {
                             return coarse_range_hits(values, coarse, range, z, scratch);
                           });
  }

  // Side `side`'s part of a pair's look at the first `length` draws: it draws the first half of
  // them (side 0) or the rest (side 1). Every step that one side takes the other takes too, and
  // both meet at the same barriers, so both end together with the same answer.
  static std::optional<bool> pair_prefix_hits(ReplayPair& pair, std::uint32_t side,
                                              std::uint64_t state, const TrialPlan& plan,
                                              std::uint32_t length, std::uint32_t z) {
    ReplayScratch& own = *pair.scratches_[side];
    own.tally_.count_to(z);
    const ReplayScratch& other = *pair.scratches_[1 - side];
    const RangeSplit coarse = coarse_ranges(plan.values, length);
    const std::uint32_t half = length / 2;
    const std::uint64_t start = side == 0 ? state : apply_map(steps_map(half), state);
    const std::uint32_t drawn = side == 0 ? half : length - half;
    const auto draws = [&](auto visit) { for_each_draw_block(own.blocks_, start, drawn, visit); };
    const std::span<std::uint32_t> own_room = own.room_for(drawn);
    const std::size_t other_room = other.room_for(length - drawn).size();
    std::uint32_t* const counts = own.counts_.data();
    std::fill_n(counts, coarse.count, 0U);
    draws([&](const std::uint32_t* begin, const std::uint32_t* end) {
      count_by_range(begin, end, coarse, counts);
    });
    if (!pair.meet(side, kCounted, plan)) {
      return std::nullopt;
    }
    for (std::uint32_t first = 0; first < coarse.count;) {
      // Both sides find the same end: as many ranges as both rooms hold.
      const std::uint32_t last =
          std::min(pass_end(first, coarse.count, counts, own_room.size()),
                   pass_end(first, coarse.count, other.counts_.data(), other_room));
      if (last == first) {
        return std::nullopt;
      }
      gather_pass(draws, own.blocks_, coarse, first, last, counts, own.heads_.data(),
                  own_room.data());
      if (!pair.meet(side, kGathered, plan)) {
        return std::nullopt;
      }
      const std::uint32_t middle = first + (last - first) / 2;
      std::optional<bool> verdict = false;
      for (std::uint32_t range = side == 0 ? first : middle;
           range < (side == 0 ? middle : last) && verdict == false; ++range) {
        const RangeValues values{
            gathered_range(first, range, own_room.data(), own.heads_.data()),
            gathered_range(first, range, other.room_.data(), other.heads_.data())};
        verdict = coarse_range_hits(values, coarse, range, z, own);
      }
      pair.verdicts_[side] = verdict;
      if (!pair.meet(side, kLooked, plan)) {
        return std::nullopt;
      }
      const std::optional<bool> other_verdict = pair.verdicts_[1 - side];
      if (verdict == true || other_verdict == true) {
        return true;
      }
      if (!verdict || !other_verdict) {
        return std::nullopt;
      }
      first = last;
    }
    return false;
  }
};

ReplayScratch::ReplayScratch(EngineResources& resources, const TrialPlan& plan,
                             std::uint32_t entries, DrawStepping stepping)
    : ReplayScratch(resources, plan, std::span<std::uint32_t>{}, stepping, entries) {
  gathered_ = BudgetedArray<std::uint32_t>(resources, entries, Initial::unset);
  room_ = {gathered_.data(), gathered_ ? gathered_.size() : 0};
}

ReplayScratch::ReplayScratch(EngineResources& resources, const TrialPlan& plan,
                             std::span<std::uint32_t> room, DrawStepping stepping,
                             std::uint32_t least_pass_entries)
    : counts_(resources, coarse_ranges(plan.values, plan.k).count),
      heads_(resources, coarse_ranges(plan.values, plan.k).count),
      room_(room),
      least_pass_entries_(least_pass_entries),
      fine_(resources, kFineEntries, Initial::unset),
      seen_(resources, coarse_width(plan.values) / 64 + 1),
      tally_(resources, range_width(plan.values), plan.k, plan.z),
      blocks_(plan, stepping),
      reach_(reach_look(plan)) {}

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

// The looks of one trial, each prefix_hits(length, z): first the reach look, where the plan has
// one, whose no hit leaves every value out of reach; then the plan's first_look draws, twice as
// many, and so on up to K, until one answers other than false.
template <typename PrefixHits>
std::optional<bool> look_at_prefixes(const TrialPlan& plan, const ReachLook& reach,
                                     PrefixHits prefix_hits) {
  if (reach.length != 0 && prefix_hits(reach.length, reach.z) == false) {
    return false;
  }
  for (std::uint32_t length = plan.first_look;; length = std::min(plan.k, 2 * length)) {
    const std::optional<bool> hits = prefix_hits(length, plan.z);
    if (hits != false || length == plan.k) {
      return hits;
    }
  }
}

std::optional<bool> replayed_trial_hits(std::uint64_t state, const TrialPlan& plan,
                                        ReplayScratch& scratch) {
  return look_at_prefixes(plan, scratch.reach(), [&](std::uint32_t length, std::uint32_t z) {
    return ReplayPasses::prefix_hits(state, plan, length, z, scratch);
  });
}

bool ReplayPair::meet(std::uint32_t side, std::uint32_t stage, const TrialPlan& plan) {
  const std::uint32_t step = meetings_[side]++ * 8 + stage;
  const bool met = barrier_.arrive_and_wait(step);
  COINCIDENZE_CHECK(met, "both sides of a pair at the same step of the same pass at every barrier",
                    plan.k, plan.z, plan.values, side, step);
  return met;
}

std::optional<bool> ReplayPair::trial_hits(std::uint32_t side, std::uint64_t state,
                                           const TrialPlan& plan) {
  // However this side ends, the other must not wait for it any more.
  struct Leaving {
    PairBarrier& barrier;
    ~Leaving() { barrier.leave(); }
  } leaving{barrier_};
  // The reach look, the same on both sides: the plan's, which both scratches were made for.
  return look_at_prefixes(plan, scratches_[0]->reach(), [&](std::uint32_t length, std::uint32_t z) {
    return ReplayPasses::pair_prefix_hits(*this, side, state, plan, length, z);
  });
}

}  // namespace coincidenze
