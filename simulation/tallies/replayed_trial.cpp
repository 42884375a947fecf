#include "simulation/tallies/replayed_trial.h"

#include <algorithm>
#include <bit>

namespace coincidenze {
namespace {

// Maps a value to its range: (value * scale) >> 32 with scale = floor(ranges * 2^32 / values)
// lies in 0 .. ranges-1, since value * scale < ranges * 2^32 <= 2^48, and keeps ranges even.
struct RangeOf {
  std::uint64_t scale;
  std::uint32_t operator()(std::uint32_t value) const {
    return static_cast<std::uint32_t>((value * scale) >> 32);
  }
};

std::uint32_t ranges_for(std::uint32_t length) {
  return std::clamp(std::bit_ceil(length / ReplayScratch::kDrawsPerRange), std::uint32_t{1},
                    ReplayScratch::kMostRanges);
}

// Whether some value among gathered[begin .. end-1] occurs z times.
bool range_hits(const std::uint32_t* begin, const std::uint32_t* end, HashedTally<>& tally) {
  tally.next_trial();
  return std::any_of(begin, end, [&tally](std::uint32_t value) { return tally.add(value); });
}

}  // namespace

ReplayScratch::ReplayScratch(EngineResources& resources, const TrialPlan& plan,
                             std::uint32_t entries)
    : counts_(resources, ranges_for(plan.k)),
      heads_(resources, ranges_for(plan.k)),
      gathered_(resources, entries, Initial::unset),
      tally_(resources, plan.values, plan.k, plan.z, 2 * kDrawsPerRange) {}

std::uint32_t ReplayScratch::entries_for(const TrialPlan& plan, std::size_t bytes) {
  constexpr std::size_t kLeastEntries = std::size_t{1} << 16;
  // The range counts and heads, and the tally at its first size, with room to grow.
  constexpr std::size_t kOtherBytes = 2 * kMostRanges * sizeof(std::uint32_t) + (1 << 16);
  const std::size_t fits = bytes > kOtherBytes ? (bytes - kOtherBytes) / sizeof(std::uint32_t) : 0;
  return static_cast<std::uint32_t>(std::min<std::size_t>(plan.k, std::max(fits, kLeastEntries)));
}

std::optional<bool> replayed_prefix_hits(std::uint64_t state, const TrialPlan& plan,
                                         std::uint32_t length, ReplayScratch& scratch) {
  const std::uint32_t ranges = ranges_for(length);
  const RangeOf range_of{(std::uint64_t{ranges} << 32) / plan.values};
  std::uint32_t* const counts = scratch.counts_.data();
  std::uint32_t* const heads = scratch.heads_.data();
  std::uint32_t* const gathered = scratch.gathered_.data();
  const std::size_t room = scratch.gathered_.size();
  std::fill_n(counts, ranges, 0U);
  for_each_draw(state, plan, length, [&](std::uint32_t value) { ++counts[range_of(value)]; });
  for (std::uint32_t first = 0; first < ranges;) {
    // The pass takes ranges first .. last-1, as many as the scratch holds.
    std::uint32_t last = first;
    std::size_t taken = 0;
    while (last < ranges && taken + counts[last] <= room) {
      heads[last] = static_cast<std::uint32_t>(taken);
      taken += counts[last];
      ++last;
    }
    if (last == first) {
      return std::nullopt;
    }
    for_each_draw(state, plan, length, [&](std::uint32_t value) {
      const std::uint32_t range = range_of(value);
      if (range - first < last - first) {
        gathered[heads[range]++] = value;
      }
    });
    for (std::uint32_t range = first, begin = 0; range < last; begin = heads[range++]) {
      if (range_hits(gathered + begin, gathered + heads[range], scratch.tally_)) {
        if (scratch.tally_.full()) {
          return std::nullopt;
        }
        return true;
      }
    }
    first = last;
  }
  return false;
}

std::optional<bool> replayed_trial_hits(std::uint64_t state, const TrialPlan& plan,
                                        ReplayScratch& scratch) {
  for (std::uint32_t length = plan.first_prefix;; length = std::min(plan.k, 2 * length)) {
    const std::optional<bool> hits = replayed_prefix_hits(state, plan, length, scratch);
    if (hits != false) {
      return hits;
    }
    if (length == plan.k) {
      return false;
    }
  }
}

}  // namespace coincidenze
