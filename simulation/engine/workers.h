// A thread's means of counting trials, one kind per way of counting: each is made for a seat (one
// per thread) before any thread starts, says whether its memory could be had, and counts runs of
// consecutive trials. path_registry.h names the worker of each path.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>

#include "simulation/core/invariant_check.h"
#include "simulation/engine/prefix_sorted_trial.h"
#include "simulation/engine/run_context.h"
#include "simulation/kernels/counting_kernel.h"
#include "simulation/tallies/replayed_trial.h"
#include "simulation/tallies/tally.h"
#include "simulation/tallies/tally_trial.h"

namespace coincidenze {

// Counts with a tally of its own; a trial the tally cannot hold goes to the spill room.
template <Tally Counts>
class TallyWorker {
 public:
  TallyWorker(RunContext& run, std::size_t /*seat*/)
      : plan_(run.plan),
        blocks_(plan_, run.stepping),
        first_block_(expected_tally_draws(plan_) >= kLeastBlockDraws ? first_tally_block(plan_)
                                                                     : 0),
        tally_(run.resources, plan_.values, plan_.k, plan_.z) {}
  bool made() const { return tally_.made(); }

  std::int32_t count_trials(std::uint64_t state, std::uint64_t trials, RunContext& run) {
    // Locals, which the tally's stores cannot alias.
    const TrialPlan plan = plan_;
    const AffineMap two_steps = two_steps_;
    const std::uint32_t first_block = first_block_;
    const bool reach_first = reach_first_block(plan);
    const auto count = [&](auto stops) {
      return count_each_trial(state, trials, plan.trial_map, [&](std::uint64_t start) {
        if (reach_first) {
          if (const std::optional<bool> settled = settled_by_reach_block(start, plan, blocks_)) {
            return *settled;
          }
        }
        bool hit = stops(start);
        if (hit && tally_.full()) {
          hit = run.spill.trial_hits(start);
        }
        tally_.next_trial();
        return hit;
      });
    };
    if (first_block != 0) {
      return count([&](std::uint64_t start) {
        return tally_stops_by_blocks(start, plan, blocks_, first_block, tally_);
      });
    }
    return count([&](std::uint64_t start) { return tally_stops(start, plan, two_steps, tally_); });
  }

 private:
  TrialPlan plan_;
  AffineMap two_steps_ = steps_map(2);
  DrawBlocks blocks_;
  std::uint32_t first_block_;  // 0: trials too short for blocks
  Counts tally_;
};

// Counts by replaying each trial, with a scratch of its own sized by its share of the budget.
// A run whose trials are counted one at a time (run.one_trial) has no other trial for a second
// thread to take, so there this thread counts each trial with a helper thread as a pair
// (replayed_trial.h), each with a scratch of its own, and the two gather their draws in the
// sample buffer, half each: however long the trial, a prefix then takes a bounded number of
// passes.
class ReplayWorker {
 public:
  ReplayWorker(RunContext& run, std::size_t /*seat*/)
      : plan_(run.plan),
        scratch_(run.one_trial
                     ? ReplayScratch(run.resources, plan_, sample_rooms(run)[0], run.stepping)
                     : ReplayScratch(run.resources, plan_, run.replay_entries, run.stepping)) {
    if (run.share_one_trial) {
      helper_scratch_.emplace(run.resources, plan_, sample_rooms(run)[1], run.stepping);
      if (!helper_scratch_->made()) {
        helper_scratch_.reset();
      }
    }
  }
  bool made() const { return scratch_.made(); }

  std::int32_t count_trials(std::uint64_t state, std::uint64_t trials, RunContext& run) {
    return count_each_trial(state, trials, plan_.trial_map, [&](std::uint64_t start) {
      const std::optional<bool> hits = helper_scratch_
                                           ? shared_trial_hits(start, run.resources)
                                           : replayed_trial_hits(start, plan_, scratch_);
      return hits ? *hits : run.spill.trial_hits(start);
    });
  }

 private:
  // The trial counted by this thread and the helper as a pair, each drawing half of every pass's
  // draws; or here alone when the helper cannot start.
  std::optional<bool> shared_trial_hits(std::uint64_t start, EngineResources& resources) {
    ReplayPair pair(scratch_, *helper_scratch_);
    auto second_side = [&] { pair.trial_hits(1, start, plan_); };
    HelperThread helper;
    if (!start_thread(resources, helper, &second_side)) {
      return replayed_trial_hits(start, plan_, scratch_);
    }
    return pair.trial_hits(0, start, plan_);
  }

  // The sample buffer's entries but the sentinel, as rooms for draws: all of it for this thread,
  // or, when it shares its trials, a half each for this thread and the helper, split at a large
  // page. Where the buffer holds a whole room beyond its first large-page boundary, the rooms
  // start there: before it the system backs the buffer with small pages, up to 512 faults that
  // the helper waited for in a pair (a trial of 20,000,000 draws).
  static std::array<std::span<std::uint32_t>, 2> sample_rooms(const RunContext& run) {
    std::span<std::uint32_t> room{reinterpret_cast<std::uint32_t*>(run.sample), run.plan.k};
    advise_large_pages_within(room.data(), room.size_bytes());
    const std::size_t before = bytes_before_large_page(room.data()) / sizeof(std::uint32_t);
    if (room.size() >= before + ReplayScratch::kMostEntries) {
      room = room.subspan(before);
    }
    if (!run.share_one_trial) {
      return {room, {}};
    }
    constexpr std::size_t kPageEntries = kLargePageBytes / sizeof(std::uint32_t);
    const std::size_t half = room.size() / 2;
    const std::size_t split = half >= kPageEntries ? half / kPageEntries * kPageEntries : half;
    return {room.first(split), room.subspan(split)};
  }

  TrialPlan plan_;
  ReplayScratch scratch_;
  std::optional<ReplayScratch> helper_scratch_;
};

// Counts with a kernel of its own, which needs no memory; a kernel with vector code is made for
// the run's lanes target.
template <CountingKernel Kernel>
class KernelWorker {
 public:
  KernelWorker(RunContext& run, std::size_t /*seat*/) : kernel_(made_for(run)) {}
  static bool made() { return true; }

  std::int32_t count_trials(std::uint64_t state, std::uint64_t trials, RunContext& /*run*/) {
    return kernel_.count_trials(state, trials);
  }

 private:
  static Kernel made_for(const RunContext& run) {
    if constexpr (std::is_constructible_v<Kernel, const TrialPlan&, const LanesTarget&>) {
      // Its row needs vector lanes, so it is chosen only where the processor runs a target.
      COINCIDENZE_CHECK(run.lanes_target != nullptr, "a lanes target for a vector kernel",
                        run.plan.k, run.plan.z, run.plan.values);
      return Kernel(run.plan, *run.lanes_target);
    } else {
      return Kernel(run.plan);
    }
  }

  Kernel kernel_;
};

// Counts by sorting each trial on the caller's sample buffer, which needs no memory and no
// thread but exists once: only the first seat has it.
class SortingWorker {
 public:
  SortingWorker(RunContext& run, std::size_t seat) : plan_(run.plan), seated_(seat == 0) {}
  bool made() const { return seated_; }

  std::int32_t count_trials(std::uint64_t state, std::uint64_t trials, RunContext& run) {
    return count_each_trial(state, trials, plan_.trial_map, [&](std::uint64_t start) {
      return sorted_trial_hits(start, plan_, run.sample);
    });
  }

 private:
  TrialPlan plan_;
  bool seated_;
};

// Counts by sorting each trial in growing prefixes on the caller's sample buffer, stopping at
// the first prefix that settles it: the last resort, which needs no memory and no thread and,
// like the sorting worker, exists once.
class PrefixSortingWorker {
 public:
  PrefixSortingWorker(RunContext& run, std::size_t seat) : plan_(run.plan), seated_(seat == 0) {}
  bool made() const { return seated_; }

  std::int32_t count_trials(std::uint64_t state, std::uint64_t trials, RunContext& run) const {
    return count_hits_by_prefix_sorting(state, trials, plan_, run.sample);
  }

 private:
  TrialPlan plan_;
  bool seated_;
};

}  // namespace coincidenze
