// Counting a trial too long for a tally, with memory that need not hold the whole trial: its
// draws are replayed from the trial's start state in passes. A first pass counts how many fall
// in each of up to 2^16 coarse value ranges; each later pass gathers a group of neighbouring
// coarse ranges into a scratch array, range by range (a counting sort), after packing the block's
// draws that fall in the group together without a branch on them. Writing to a few thousand
// ranges at once keeps the write heads' cache lines in L2, where writing straight to tens of
// thousands would miss on nearly every draw. Each coarse range, small enough to stay in cache, is
// then looked at whole: z equal values make z-1 repeats of one value, found with a bit per value of
// the range, and the few repeats are sorted. A crowded range, with many repeats, is gathered
// again by fine ranges of at most 2^16 values instead, each counted with a counter per value.
// Equal values always share a range, so the trial hits exactly when some range holds z equal
// values.
//
// A trial looks first at its plan's first_look draws, then at twice as many, up to K: a hit
// among the first draws is a hit of the trial, and most trials stop at the first look. A trial
// whose Z is near K first makes its reach look (shape_estimates.h), the same passes over about
// K - Z draws for fewer equal values, which settles it when no value has that many: every value
// is then out of reach.
//
// A pass draws the whole prefix, so a trial's cost grows with its passes. A room lent for the
// trial (the sample buffer, which holds K draws) is used up to what cuts a prefix into about
// kPassesPerPrefix passes; more only where the prefix has more coarse ranges than that many
// passes gather (beyond 2^29 draws: up to 16 passes). The passes per prefix, and so the cost
// per draw, then stay bounded however long the trial.
//
// One trial may be counted by two threads as a pair (ReplayPair): each draws half of every
// pass's draws into a room of its own, and each looks at half of the pass's ranges in both rooms.
// Every choice that ends or changes a side's work is taken from what both sides share (the plan
// and its reach look, both rooms' sizes, both sides' counts) or from verdicts the sides hand each
// other at a meeting, so both take the same steps; a side that answers leaves the pair, and a
// meeting the other then comes to returns at once (the pair answers nothing) instead of waiting for
// ever.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "simulation/core/draw_blocks.h"
#include "simulation/core/engine_resources.h"
#include "simulation/core/pair_barrier.h"
#include "simulation/core/shape_estimates.h"
#include "simulation/core/trial_plan.h"
#include "simulation/tallies/direct_tally.h"

namespace coincidenze {

struct ReplayPasses;

// What a replayed trial works in: the coarse ranges' counts and write heads, the room its draws
// are gathered in, one coarse range's seen bits and repeats (or its fine ranges), and the tally of
// one fine range.
class ReplayScratch {
 public:
  // Scratch for `entries` draws at once (more passes when a trial has more), drawing them as
  // `stepping` says.
  ReplayScratch(EngineResources& resources, const TrialPlan& plan, std::uint32_t entries,
                DrawStepping stepping);
  // The same, gathering draws in `room` instead, which the caller lends for as long as the
  // scratch lives: a pass over d draws takes room_for(d) of it, at least least_pass_entries,
  // at most all of it.
  ReplayScratch(EngineResources& resources, const TrialPlan& plan, std::span<std::uint32_t> room,
                DrawStepping stepping, std::uint32_t least_pass_entries = kMostEntries);
  bool made() const {
    return counts_ && heads_ && !room_.empty() && fine_ && seen_ && tally_.made();
  }

  // The look that may settle a trial of the scratch's plan early (shape_estimates.h).
  const ReachLook& reach() const { return reach_; }

  // The draws a scratch can gather at once when it may take `bytes` in all: at most K and
  // kMostEntries, and at least 2^16 whatever the bytes (the scratch may then be refused).
  static std::uint32_t entries_for(const TrialPlan& plan, std::size_t bytes);

  // The most draws a scratch of its own gathers at once, and the least a pass takes of a lent
  // room: 8 MiB of them. A pass that gathers a part of a trial's values passes over the rest at
  // little more than the cost of drawing them, while memory costs most when first touched; here
  // two threads sharing a trial of 20,000,000 draws were done soonest with rooms of 2^21
  // entries, against 2^22 and 2^23 (and as soon with 2^20 once they shared it as a pair).
  static constexpr std::uint32_t kMostEntries = std::uint32_t{1} << 21;
  // The passes a prefix is cut into where a lent room is large enough: a pass takes an even
  // share of the prefix's draws, and a little more (room_for), of the room. Each pass draws the
  // whole prefix again, about 0.5 ns a draw here, while a room's memory costs about 1.3 ms a MiB
  // when first touched, so rooms stay as small as a few passes allow. Without room_for's slack,
  // a trial of 20,000,000 draws over 2^31-1 values took five: the fifth drew all the draws again
  // for 3 of its 1,024 ranges, and the trial took 8% longer (AVX2) to 10% (SSE4).
  static constexpr std::uint32_t kPassesPerPrefix = 4;
  // Coarse ranges a pass gathers at most: the cache lines of their write heads, 256 KiB, stay
  // within L2 beside the rest. With 16,384 of them, as many lines as Zen 5's whole L2, a trial
  // of 2^31-1 draws spent 70% of its time writing draws to their ranges. A prefix of more than
  // kPassesPerPrefix times this many ranges (beyond 2^29 draws) takes more passes, at most
  // kMostRanges / kMostPassRanges = 16.
  static constexpr std::uint32_t kMostPassRanges = 4096;
  static constexpr std::uint32_t kMostRanges = std::uint32_t{1} << 16;
  // Draws per coarse range the first pass aims at: 128 KiB of them, gathered again in L2.
  static constexpr std::uint32_t kDrawsPerRange = std::uint32_t{1} << 15;
  // Fine ranges per coarse range, at most: few enough that their write heads stay in L1.
  static constexpr std::uint32_t kMostFineRanges = 32;
  // A fine range's counters, 4 bytes a value, take 256 KiB at most: within L2 on Zen 5 (1 MiB)
  // and Sapphire Rapids (2 MiB).
  static constexpr std::uint32_t kWidestRange = std::uint32_t{1} << 16;
  // Room for the fine ranges of one coarse range at a time: the size coarse ranges aim at, twice.
  static constexpr std::uint32_t kFineEntries = 2 * kDrawsPerRange;

 private:
  friend struct ReplayPasses;
  BudgetedArray<std::uint32_t> counts_;  // the draws in each range
  BudgetedArray<std::uint32_t*> heads_;  // the next place to fill in each range
  // The entries of the room a pass over `draws` draws takes: an even share of kPassesPerPrefix
  // passes, and a sixteenth of it more, at least least_pass_entries_. A pass ends at a whole
  // range, so passes of an even share each leave up to a range behind, and one more pass would
  // then draw every value again for the few ranges left over.
  std::span<std::uint32_t> room_for(std::uint32_t draws) const {
    const std::uint32_t share = (draws - 1) / kPassesPerPrefix + 1;
    const std::uint32_t wanted = std::max(least_pass_entries_, share + share / 16);
    return room_.first(std::min<std::size_t>(room_.size(), wanted));
  }

  BudgetedArray<std::uint32_t> gathered_;  // the room, unless the caller lends one
  std::span<std::uint32_t> room_;
  std::uint32_t least_pass_entries_;
  BudgetedArray<std::uint32_t> fine_;  // one coarse range, gathered by fine range, or its repeats
  BudgetedArray<std::uint64_t> seen_;  // a bit per value of one coarse range
  std::uint32_t fine_counts_[kMostFineRanges] = {};
  std::uint32_t* fine_heads_[kMostFineRanges] = {};
  DirectTally<std::uint32_t> tally_;  // indexed by a value's offset within its range
  DrawBlocks blocks_;
  ReachLook reach_;  // the plan's reach look
};

// Whether some value occurs z times among all K draws of the trial that starts from `state`,
// looking at longer and longer prefixes; nothing when one value range alone outgrows the
// scratch's room (the caller must then count the trial another way).
std::optional<bool> replayed_trial_hits(std::uint64_t state, const TrialPlan& plan,
                                        ReplayScratch& scratch);

// Two threads that replay one trial together. Each draws one half of the trial's draws and
// gathers them by value range in a room of its own; the two meet after each pass, and each then
// looks at half of the pass's ranges, reading both rooms. A pass thus costs either thread half
// the draws, where sharing out the trial's values would have each draw them all.
class ReplayPair {
 public:
  // The scratches of side 0 and side 1 (made for the same plan, with rooms of any size) stay the
  // pair's while it lives. A pair counts one trial.
  ReplayPair(ReplayScratch& side0, ReplayScratch& side1) : scratches_{&side0, &side1} {}

  // Side 0's or side 1's part in counting the trial that starts from `state`: the two sides run
  // at the same time on two threads, each calling this once with the same state, and both
  // return the same answer: whether the trial hits, or nothing when one value range outgrows
  // what the two rooms hold of it.
  std::optional<bool> trial_hits(std::uint32_t side, std::uint64_t state, const TrialPlan& plan);

 private:
  friend struct ReplayPasses;
  // Side `side` meets the other at `stage` of its next meeting: false when the pair is broken,
  // and the side must then answer nothing.
  bool meet(std::uint32_t side, std::uint32_t stage, const TrialPlan& plan);

  ReplayScratch* scratches_[2];
  PairBarrier barrier_;
  std::uint32_t meetings_[2] = {0, 0};  // each side's meetings so far
  std::optional<bool> verdicts_[2];  // each side's answer on its ranges of the pass just looked at
};

}  // namespace coincidenze
