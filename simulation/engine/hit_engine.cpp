// count_hits in its steps: settle the shape, plan its trials, seat its threads and choose how
// its replay counts, list the candidate paths, race them, run the rest; and the threads that
// count a run's chunks.
#include "simulation/engine/hit_engine.h"

#include <algorithm>
#include <optional>

#include "simulation/core/engine_resources.h"
#include "simulation/core/start_signal.h"
#include "simulation/engine/engine_hooks.h"
#include "simulation/engine/path_race.h"
#include "simulation/engine/path_registry.h"
#include "simulation/engine/path_table.h"
#include "simulation/engine/run_context.h"
#include "simulation/kernels/trial_lanes/lanes_targets.h"

namespace coincidenze {
namespace {

// Chunks per thread: enough that a thread on a busier core can fall behind without keeping the
// others waiting at the end.
constexpr std::uint64_t kChunksPerThread = 64;

// Adds `counted` trials to the run's progress, for whoever follows it.
void note_progress(RunProgress* progress, std::uint64_t counted, std::uint64_t trials) {
  if (progress == nullptr) {
    return;
  }
  const std::uint64_t done =
      progress->trials_done.fetch_add(counted, std::memory_order_relaxed) + counted;
  if (progress->reached != nullptr) {
    progress->reached(done, trials);
  }
}

// Runs the worker's first chunk, then chunks from the queue until none is left; their hits.
template <typename Worker>
std::int32_t run_chunks(Worker& worker, RunContext& run, std::uint64_t first_chunk) {
  ChunkQueue& queue = run.queue;
  std::int32_t hits = 0;
  for (std::uint64_t chunk = first_chunk; chunk < queue.chunks; chunk = queue.next++) {
    const std::uint64_t first = queue.first + queue.trials * chunk / queue.chunks;
    const std::uint64_t end = queue.first + queue.trials * (chunk + 1) / queue.chunks;
    hits += worker.count_trials(trial_start(run, first), end - first, run);
    note_progress(run.progress, end - first, queue.first + queue.trials);
  }
  return hits;
}

struct Counted {
  std::int32_t hits;
  unsigned threads;
};

// Seats live side by side; each on cache lines of its own, so that one thread's tally stores do
// not keep evicting another's.
template <typename Worker>
struct alignas(kCacheLineBytes) Seat {
  std::optional<Worker> worker;
  std::int32_t hits = 0;
};

// A thread other than the calling one, and what it runs: its seat's chunks, once `go` is given.
template <typename Worker>
struct Helper {
  RunContext* run;
  Seat<Worker>* seat;
  StartSignal* go;
  std::uint64_t first_chunk;
  HelperThread thread;

  void operator()() {
    go->wait();
    seat->hits = run_chunks(*seat->worker, *run, first_chunk);
  }
};

// Makes up to `wanted` workers, all before any thread starts, and runs the queued trials on as
// many threads as could be started, the calling one among them. The calling thread's seat needs
// no memory from the budget, so that a worker that needs none (a kernel, the sorting loop) runs
// whatever was refused. Nothing when not even one worker could be made.
template <typename Worker>
std::optional<Counted> run_workers(RunContext& run, std::uint64_t wanted) {
  Seat<Worker> own;
  own.worker.emplace(run, 0);
  if (!own.worker->made()) {
    return std::nullopt;
  }
  BudgetedArray<Seat<Worker>> others(run.resources, wanted - 1);
  std::size_t made = 0;
  for (; made < others.size(); ++made) {
    others[made].worker.emplace(run, made + 1);
    if (!others[made].worker->made()) {
      others[made].worker.reset();
      break;
    }
  }
  std::size_t started = 0;
  {
    StartSignal go;
    BudgetedArray<Helper<Worker>> helpers(run.resources, made);
    for (; helpers && started < made; ++started) {
      Helper<Worker>& helper = helpers[started];
      helper.run = &run;
      helper.seat = &others[started];
      helper.go = &go;
      helper.first_chunk = started + 1;
      if (!start_thread(run.resources, helper.thread, &helper)) {
        break;
      }
    }
    run.queue.next = started + 1;
    go.give();
    own.hits = run_chunks(*own.worker, run, 0);
  }  // joins the helpers
  Counted counted{own.hits, static_cast<unsigned>(started + 1)};
  for (std::size_t seat = 0; seat < started; ++seat) {
    counted.hits += others[seat].hits;
  }
  return counted;
}

std::optional<Counted> run_path(EnginePath path, RunContext& run, std::uint64_t wanted) {
  return with_worker_type(path, [&]<typename Worker>(std::type_identity<Worker>) {
    return run_workers<Worker>(run, wanted);
  });
}

// How many threads a run wants, and how its replay counts.
struct Seating {
  std::uint64_t threads;         // 1 .. trials
  std::uint32_t replay_entries;  // the draws each replaying thread gathers at once
  bool one_trial;                // replayed trials are counted one at a time (RunContext)
  bool share_one_trial;          // by a pair of threads
};

Seating seat_run(const TrialPlan& plan, std::uint64_t trials, const EngineOptions& options) {
  const std::uint64_t threads = std::clamp<std::uint64_t>(
      std::min<std::uint64_t>(
          options.threads, trials * plan.k / std::max<std::uint64_t>(options.draws_per_thread, 1)),
      1, trials);
  // Each replaying thread's share of the budget, less a sixteenth left for the scratches'
  // smaller arrays.
  const std::uint32_t replay_entries =
      ReplayScratch::entries_for(plan, options.memory_budget / threads / 16 * 15);
  // One trial alone, or trials so long that a share of the budget would take more than
  // kPassesPerPrefix passes over each prefix, are replayed one at a time in the sample buffer,
  // which holds a whole trial; a trial long enough for a thread of its own is shared between two.
  const bool one_trial =
      trials == 1 || plan.k / ReplayScratch::kPassesPerPrefix > std::uint64_t{replay_entries};
  const bool share_one_trial =
      one_trial && options.threads >= 2 && plan.k >= options.draws_per_thread;
  return {threads, replay_entries, one_trial, share_one_trial};
}

// What the run's threads share, its queue still empty. The trial lanes count with the widest
// target the processor runs, and the draw blocks, which serve long trials, step with its fill.
RunContext open_run(const TrialPlan& plan, std::uint32_t seed, EngineResources& resources,
                    std::int32_t* sample, const Seating& seating, const EngineOptions& options) {
  const LanesTarget* const widest = preferred_lanes_target(options.processor);
  const DrawStepping stepping = draw_stepping(widest);
  return {.plan = plan,
          .seed = seed,
          .resources = resources,
          .sample = sample,
          .replay_entries = seating.replay_entries,
          .stepping = stepping,
          .processor = options.processor,
          .one_trial = seating.one_trial,
          .share_one_trial = seating.share_one_trial,
          .queue = {0, 0, 0},
          // Trials rarely spill, so their scratch is modest: a quarter of the budget.
          .spill = SpillRoom(resources, plan, sample, options.memory_budget / 4, stepping),
          .lanes_target = widest,
          .progress = options.progress};
}

// The race on the run's first trials, when nothing is forced.
RaceResult race(PathChoice& order, RunContext& run, std::uint64_t trials,
                const EngineOptions& options) {
  if (options.path != EnginePath::automatic) {
    return {EnginePath::automatic, 0, 0};
  }
  return race_first_trials(order, run, trials, options.race_from_draws, options.meter);
}

// Counts the trials after the first `raced` on the first path of `order` whose workers can be
// made, on up to `threads` threads; the hits of those trials.
HitCount run_rest(const PathChoice& order, RunContext& run, std::uint64_t raced,
                  std::uint64_t trials, std::uint64_t threads) {
  const std::uint64_t left = trials - raced;
  run.queue.first = raced;
  run.queue.trials = left;
  run.queue.chunks = std::min(left, threads * kChunksPerThread);
  if (raced > 0) {
    note_progress(run.progress, raced, trials);
  }
  for (std::size_t index = 0; index < order.count; ++index) {
    // Trials replayed one at a time take one seat: it alone may use the sample buffer.
    const EnginePath path = order.paths[index];
    const bool one_seat = path == EnginePath::replayed && run.one_trial;
    if (const auto counted = run_path(path, run, one_seat ? 1 : threads)) {
      const bool by_lanes = path == EnginePath::trial_lanes && run.lanes_target != nullptr;
      return {counted->hits,
              path,
              counted->threads,
              run.spill.spilled(),
              raced,
              by_lanes ? std::optional(run.lanes_target->target) : std::nullopt};
    }
  }
  COINCIDENZE_CHECK(false, "prefix sorting, last on every list, counts every run", run.plan.k,
                    run.plan.z, run.plan.values);
  return {0, EnginePath::automatic, 0, 0, raced};
}

}  // namespace

HitCount count_hits(std::uint32_t seed, const RunShape& shape, std::int32_t* sample,
                    const EngineOptions& options) {
  if (const auto settled = settled_hits(shape)) {
    return {*settled, EnginePath::automatic, 0, 0, 0};
  }
  const TrialPlan plan = make_plan(shape);
  const auto trials = static_cast<std::uint64_t>(shape.trials);
  const Seating seating = seat_run(plan, trials, options);
  EngineResources resources{MemoryBudget(options.memory_budget),
                            options.gate != nullptr ? options.gate : &grant_everything};
  RunContext run = open_run(plan, seed, resources, sample, seating, options);
  PathChoice order = choose_paths(plan, options.path, options.processor,
                                  {static_cast<unsigned>(seating.threads), trials});
  const RaceResult raced = race(order, run, trials, options);
  HitCount count = run_rest(order, run, raced.trials, trials, seating.threads);
  count.hits += raced.hits;
  return count;
}

std::int32_t count_hits(std::uint32_t seed, const RunShape& shape, std::int32_t* sample,
                        unsigned threads, RunProgress* progress) {
  return count_hits(seed, shape, sample, EngineOptions{.threads = threads, .progress = progress})
      .hits;
}

}  // namespace coincidenze
