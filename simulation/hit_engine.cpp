#include "simulation/hit_engine.h"

#include <algorithm>
#include <atomic>
#include <latch>
#include <mutex>
#include <optional>

#include "simulation/bit_count_kernel.h"
#include "simulation/conflict_kernel.h"
#include "simulation/packed_count_kernel.h"
#include "simulation/path_choice.h"
#include "simulation/prefix_sorted_trial.h"
#include "simulation/processor_features.h"
#include "simulation/replayed_trial.h"
#include "simulation/tally_trial.h"
#include "simulation/value_tally.h"

namespace coincidenze {
namespace {

// Chunks per thread: enough that a thread on a busier core can fall behind without keeping the
// others waiting at the end.
constexpr std::uint64_t kChunksPerThread = 64;

// The trials cut into chunks that the threads take in turn, so a slower core takes fewer. Chunk
// i < (threads that started) is the first of thread i, so each of them counts some trials.
struct ChunkQueue {
  std::uint64_t trials;
  std::uint64_t chunks;
  std::atomic<std::uint64_t> next{0};
};

// Where trials go that a thread could not finish with what it has: one at a time, replayed
// when the memory for that can be had, else sorted in prefixes on the sample buffer.
class SpillRoom {
 public:
  SpillRoom(EngineResources& resources, const TrialPlan& plan, std::int32_t* sample,
            std::size_t scratch_bytes)
      : resources_(resources), plan_(plan), sample_(sample), scratch_bytes_(scratch_bytes) {}

  std::int32_t spilled() const { return spilled_; }

  bool trial_hits(std::uint64_t state) {
    const std::lock_guard lock(mutex_);
    ++spilled_;
    if (!scratch_tried_) {
      scratch_tried_ = true;
      scratch_.emplace(resources_, plan_, ReplayScratch::entries_for(plan_, scratch_bytes_));
      if (!scratch_->made()) {
        scratch_.reset();
      }
    }
    if (scratch_) {
      if (const std::optional<bool> hits = replayed_trial_hits(state, plan_, *scratch_)) {
        return *hits;
      }
    }
    if (first_sorted_prefix_ == 0) {
      first_sorted_prefix_ = first_sorted_prefix(plan_);
    }
    return prefix_sorted_trial_hits(state, plan_, first_sorted_prefix_, sample_);
  }

 private:
  std::mutex mutex_;
  EngineResources& resources_;
  const TrialPlan& plan_;
  std::int32_t* sample_;
  std::size_t scratch_bytes_;
  std::int32_t spilled_ = 0;
  bool scratch_tried_ = false;
  std::optional<ReplayScratch> scratch_;
  std::uint32_t first_sorted_prefix_ = 0;  // found with the first trial that needs it
};

// What every thread of a run shares.
struct RunContext {
  TrialPlan plan;
  std::uint32_t seed;
  EngineResources& resources;
  std::int32_t* sample;
  std::uint32_t replay_entries;  // the draws each replaying thread gathers at once
  ChunkQueue queue;
  SpillRoom spill;
};

// A thread's means of counting trials with a tally of its own.
template <typename Tally>
class TallyWorker {
 public:
  TallyWorker(RunContext& run, std::size_t /*seat*/)
      : plan_(run.plan), tally_(run.resources, plan_.values, plan_.k, plan_.z) {}
  bool made() const { return tally_.made(); }

  std::int32_t count_trials(std::uint64_t state, std::uint64_t trials, RunContext& run) {
    // Locals, which the tally's stores cannot alias.
    const TrialPlan plan = plan_;
    const AffineMap two_steps = two_steps_;
    return count_each_trial(state, trials, plan.trial_map, [&](std::uint64_t start) {
      bool hit = tally_stops(start, plan, two_steps, tally_);
      if (hit && tally_.full()) {
        hit = run.spill.trial_hits(start);
      }
      tally_.next_trial();
      return hit;
    });
  }

 private:
  TrialPlan plan_;
  AffineMap two_steps_ = steps_map(2);
  Tally tally_;
};

// A thread's means of counting trials by replaying them, with a scratch of its own sized by
// its share of the budget.
class ReplayWorker {
 public:
  ReplayWorker(RunContext& run, std::size_t /*seat*/)
      : plan_(run.plan), scratch_(run.resources, plan_, run.replay_entries) {}
  bool made() const { return scratch_.made(); }

  std::int32_t count_trials(std::uint64_t state, std::uint64_t trials, RunContext& run) {
    return count_each_trial(state, trials, plan_.trial_map, [&](std::uint64_t start) {
      const std::optional<bool> hits = replayed_trial_hits(start, plan_, scratch_);
      return hits ? *hits : run.spill.trial_hits(start);
    });
  }

 private:
  TrialPlan plan_;
  ReplayScratch scratch_;
};

// A thread's means of counting trials with a kernel of its own, which needs no memory.
template <typename Kernel>
class KernelWorker {
 public:
  KernelWorker(RunContext& run, std::size_t /*seat*/) : kernel_(run.plan) {}
  static bool made() { return true; }

  std::int32_t count_trials(std::uint64_t state, std::uint64_t trials, RunContext& /*run*/) {
    return kernel_.count_trials(state, trials);
  }

 private:
  Kernel kernel_;
};

// Runs the worker's first chunk, then chunks from the queue until none is left; their hits.
template <typename Worker>
std::int32_t run_chunks(Worker& worker, RunContext& run, std::uint64_t first_chunk) {
  ChunkQueue& queue = run.queue;
  const std::uint64_t trial_steps = run.plan.k;
  const std::uint32_t seed = run.seed;
  std::int32_t hits = 0;
  for (std::uint64_t chunk = first_chunk; chunk < queue.chunks; chunk = queue.next++) {
    const std::uint64_t first = queue.trials * chunk / queue.chunks;
    const std::uint64_t end = queue.trials * (chunk + 1) / queue.chunks;
    // Trial t starts t*K steps after the seed.
    hits += worker.count_trials(apply_map(steps_map(first * trial_steps), seed), end - first, run);
  }
  return hits;
}

struct Counted {
  std::int32_t hits;
  unsigned threads;
};

// Seats live side by side; each on cache lines of its own, so that one thread's tally stores do
// not keep evicting another's.
constexpr std::size_t kCacheLine = 64;

template <typename Worker>
struct alignas(kCacheLine) Seat {
  std::optional<Worker> worker;
  std::int32_t hits = 0;
};

// A thread other than the calling one, and what it runs: its seat's chunks, once `go` opens.
template <typename Worker>
struct Helper {
  RunContext* run;
  Seat<Worker>* seat;
  std::latch* go;
  std::uint64_t first_chunk;
  HelperThread thread;

  void operator()() {
    go->wait();
    seat->hits = run_chunks(*seat->worker, *run, first_chunk);
  }
};

// Makes up to `wanted` workers, all before any thread starts, and runs the trials on as many
// threads as could be started, the calling one among them. Nothing when not even one worker
// could be made.
template <typename Worker>
std::optional<Counted> run_workers(RunContext& run, std::uint64_t wanted) {
  BudgetedArray<Seat<Worker>> seats(run.resources, wanted);
  if (!seats) {
    return std::nullopt;
  }
  std::size_t made = 0;
  for (; made < wanted; ++made) {
    seats[made].worker.emplace(run, made);
    if (!seats[made].worker->made()) {
      seats[made].worker.reset();
      break;
    }
  }
  if (made == 0) {
    return std::nullopt;
  }
  unsigned started = 1;
  {
    std::latch go(1);
    BudgetedArray<Helper<Worker>> helpers(run.resources, made - 1);
    for (; helpers && started < made; ++started) {
      Helper<Worker>& helper = helpers[started - 1];
      helper.run = &run;
      helper.seat = &seats[started];
      helper.go = &go;
      helper.first_chunk = started;
      if (!start_thread(run.resources, helper.thread, &helper)) {
        break;
      }
    }
    run.queue.next = started;
    go.count_down();
    seats[0].hits = run_chunks(*seats[0].worker, run, 0);
  }  // joins the helpers
  Counted counted{0, started};
  for (std::size_t seat = 0; seat < started; ++seat) {
    counted.hits += seats[seat].hits;
  }
  return counted;
}

std::optional<Counted> run_path(EnginePath path, RunContext& run, std::uint64_t wanted) {
  switch (path) {
    case EnginePath::conflict_vector:
      return run_workers<KernelWorker<ConflictKernel>>(run, wanted);
    case EnginePath::bit_count:
      return run_workers<KernelWorker<BitCountKernel>>(run, wanted);
    case EnginePath::packed_count:
      return run_workers<KernelWorker<PackedCountKernel>>(run, wanted);
    case EnginePath::seen_bits:
      return run_workers<TallyWorker<SeenBitsTally>>(run, wanted);
    case EnginePath::repeat_tally:
      return run_workers<TallyWorker<RepeatTally<>>>(run, wanted);
    case EnginePath::direct_tally:
      return run_workers<TallyWorker<DirectTally<>>>(run, wanted);
    case EnginePath::hashed_tally:
      return run_workers<TallyWorker<HashedTally<>>>(run, wanted);
    case EnginePath::replayed:
      return run_workers<ReplayWorker>(run, wanted);
    default:  // prefix_sorting: no memory beyond the sample buffer and no thread
      return Counted{count_hits_by_prefix_sorting(run.seed, run.queue.trials, run.plan, run.sample),
                     1};
  }
}

}  // namespace

HitCount count_hits(std::uint32_t seed, const RunShape& shape, std::int32_t* sample,
                    const EngineOptions& options) {
  if (const auto settled = settled_hits(shape)) {
    return {*settled, EnginePath::automatic, 0, 0};
  }
  EngineResources resources{MemoryBudget(options.memory_budget),
                            options.gate != nullptr ? options.gate : &grant_everything};
  const TrialPlan plan = make_plan(shape);
  const auto trials = static_cast<std::uint64_t>(shape.trials);
  const std::uint64_t wanted = std::clamp<std::uint64_t>(
      std::min<std::uint64_t>(
          options.threads, trials * plan.k / std::max<std::uint64_t>(options.draws_per_thread, 1)),
      1, trials);
  RunContext run{plan,
                 seed,
                 resources,
                 sample,
                 ReplayScratch::entries_for(plan, options.memory_budget / wanted),
                 {trials, std::min(trials, wanted * kChunksPerThread)},
                 // Trials rarely spill, so their scratch is modest: a quarter of the budget.
                 SpillRoom(resources, run.plan, sample, options.memory_budget / 4)};
  const PathChoice choice = choose_paths(plan, options.path, options.processor);
  for (std::size_t index = 0; index < choice.count; ++index) {
    if (const auto counted = run_path(choice.paths[index], run, wanted)) {
      return {counted->hits, choice.paths[index], counted->threads, run.spill.spilled()};
    }
  }
  return {0, EnginePath::automatic, 0, 0};  // not reached: prefix sorting always counts
}

}  // namespace coincidenze
