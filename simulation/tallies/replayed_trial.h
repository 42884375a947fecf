// Counting a trial too long for a tally, with memory that need not hold the whole trial: its
// draws are replayed from the trial's start state in passes. A first pass counts how many fall
// in each of up to 2^16 narrow value ranges; each later pass gathers a group of neighbouring
// ranges into a scratch array, range by range (a counting sort), and counts each range, small
// enough to stay in cache, in a hash tally. Equal values always share a range, so the trial
// hits exactly when some range holds z equal values.
//
// A trial looks first at its plan's first_prefix draws, then at twice as many, up to K: a hit
// among the first draws is a hit of the trial, and most trials stop at the first look.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "simulation/core/engine_resources.h"
#include "simulation/core/trial_plan.h"
#include "simulation/tallies/hashed_tally.h"

namespace coincidenze {

// What a replayed trial works in: the range counts, the scratch array and the tally.
class ReplayScratch {
 public:
  // Scratch for `entries` draws at once (more passes when a trial has more).
  ReplayScratch(EngineResources& resources, const TrialPlan& plan, std::uint32_t entries);
  bool made() const { return counts_ && heads_ && gathered_ && tally_.made(); }

  // The draws a scratch can gather at once when it may take `bytes` in all: at most K, and at
  // least 2^16 whatever the bytes (the scratch may then be refused).
  static std::uint32_t entries_for(const TrialPlan& plan, std::size_t bytes);

  static constexpr std::uint32_t kMostRanges = std::uint32_t{1} << 16;
  // Draws per range the first pass aims at: the range's tally then stays in L2, and the
  // ranges of one pass few enough that their write heads stay in cache too.
  static constexpr std::uint32_t kDrawsPerRange = 8192;

 private:
  friend std::optional<bool> replayed_prefix_hits(std::uint64_t, const TrialPlan&, std::uint32_t,
                                                  ReplayScratch&);
  BudgetedArray<std::uint32_t> counts_;  // the draws in each range
  BudgetedArray<std::uint32_t> heads_;   // the next place to fill in each range
  BudgetedArray<std::uint32_t> gathered_;
  HashedTally<> tally_;
};

// Whether the first `length` draws of the trial that starts from `state` hold z equal values;
// nothing when one value range alone outgrows the scratch (the caller must then count the
// trial another way).
std::optional<bool> replayed_prefix_hits(std::uint64_t state, const TrialPlan& plan,
                                         std::uint32_t length, ReplayScratch& scratch);

// The same for the whole trial, looking at longer and longer prefixes.
std::optional<bool> replayed_trial_hits(std::uint64_t state, const TrialPlan& plan,
                                        ReplayScratch& scratch);

}  // namespace coincidenze
