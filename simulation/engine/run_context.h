// What every thread of a run shares: the plan, the seed, the engine's resources, the queue of
// trials still to count and the room where trials go that a thread could not finish.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>

#include "simulation/core/engine_resources.h"
#include "simulation/core/processor_features.h"
#include "simulation/core/trial_plan.h"
#include "simulation/kernels/trial_lanes/lanes_targets.h"
#include "simulation/tallies/replayed_trial.h"

namespace coincidenze {

struct RunProgress;

// Trials first .. first+trials-1 cut into chunks that the threads take in turn, so a slower core
// takes fewer. Chunk i < (threads that started) is the first of thread i, so each of them counts
// some trials.
struct ChunkQueue {
  std::uint64_t first;
  std::uint64_t trials;
  std::uint64_t chunks;
  std::atomic<std::uint64_t> next{0};
};

// One trial from an explicit start state drawn into the sample buffer, sorted and tested for a
// run, as the sorting loop does it.
bool sorted_trial_hits(std::uint64_t state, const TrialPlan& plan, std::int32_t* sample);

// Where trials go that a thread could not finish with what it has: one at a time, replayed
// when the memory for that can be had, else sorted in prefixes on the sample buffer.
class SpillRoom {
 public:
  SpillRoom(EngineResources& resources, const TrialPlan& plan, std::int32_t* sample,
            std::size_t scratch_bytes, DrawStepping stepping)
      : resources_(resources),
        plan_(plan),
        sample_(sample),
        scratch_bytes_(scratch_bytes),
        stepping_(stepping) {}

  std::int32_t spilled() const { return spilled_; }
  bool trial_hits(std::uint64_t state);

 private:
  std::mutex mutex_;
  EngineResources& resources_;
  TrialPlan plan_;
  std::int32_t* sample_;
  std::size_t scratch_bytes_;
  DrawStepping stepping_;
  std::int32_t spilled_ = 0;
  bool scratch_tried_ = false;
  std::optional<ReplayScratch> scratch_;
  std::uint32_t first_sorted_prefix_ = 0;  // found with the first trial that needs it
};

struct RunContext {
  TrialPlan plan;
  std::uint32_t seed;
  EngineResources& resources;
  std::int32_t* sample;
  std::uint32_t replay_entries;  // the draws each replaying thread gathers at once
  DrawStepping stepping;         // how long trials step the generator (draw_blocks.h)
  ProcessorFeatures processor;   // what the kernels' vector code may use
  // Replayed trials are counted one at a time: one trial alone, or trials too long for a share
  // of the budget. The replay then has one seat, and it alone uses the sample buffer (the spill
  // room too runs on that thread), so it replays each trial in the sample buffer; it shares each
  // trial's draws with a helper thread when share_one_trial is set.
  bool one_trial;
  bool share_one_trial;
  ChunkQueue queue;
  SpillRoom spill;
  // The target the trial lanes count with, the widest the processor runs; null when it runs
  // none.
  const LanesTarget* lanes_target = nullptr;
  RunProgress* progress = nullptr;  // told of every chunk counted; null when nobody follows
};

// The start state of trial t: t*K steps after the seed.
inline std::uint64_t trial_start(const RunContext& run, std::uint64_t trial) {
  return apply_map(steps_map(trial * run.plan.k), run.seed);
}

}  // namespace coincidenze
