// The fast way to a run's hit count: the same number the sorting loop finds, for every input,
// without sorting and spread over threads.
//
// A trial succeeds exactly when some value is drawn at least Z times (the sentinel closes the
// last run for every N except -1), so each trial counts occurrences and stops at the first value
// that reaches Z. Trial t starts t*K generator steps after the seed, so blocks of trials can run
// on separate threads from start states computed by jump-ahead; their hits add up to the same
// total for any number of threads. Memory or threads that are refused make the run slower,
// never different.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "simulation/core/engine_resources.h"
#include "simulation/core/instruction_targets.h"
#include "simulation/core/processor_features.h"
#include "simulation/core/trial_plan.h"
#include "simulation/engine/path_race.h"
#include "simulation/engine/path_table.h"
#include "simulation/reference/run_shape.h"
#include "simulation/reference/sample_buffer.h"

namespace coincidenze {

// Upper bound on the memory the engine takes beyond the sample buffer, all threads together.
inline constexpr std::size_t kEngineMemoryBudget = std::size_t{64} << 20;
// Below this many draws per thread, a thread costs more than it saves.
inline constexpr std::uint64_t kDrawsPerThread = std::uint64_t{1} << 18;

// How far a run has got, for a caller that shows it: the trials counted so far, which grows at
// the end of every chunk of trials (and after the race on the first trials) and ends at the run's
// trials when the count has not settled at once. `reached`, when set, is called each time with the
// new total and the run's trials, on the thread that counted the chunk; with several threads
// those calls may come in another order than their totals.
struct RunProgress {
  std::atomic<std::uint64_t> trials_done{0};
  void (*reached)(std::uint64_t trials_done, std::uint64_t trials) = nullptr;
};

struct EngineOptions {
  unsigned threads = 1;                              // at most this many; 0 counts as 1
  std::uint64_t draws_per_thread = kDrawsPerThread;  // tests lower it to run tiny shapes on many
  std::size_t memory_budget = kEngineMemoryBudget;
  EnginePath path = EnginePath::automatic;             // tests force a path
  ProcessorFeatures processor = processor_features();  // tests take features away
  ResourceGate* gate = nullptr;                        // null grants every request
  std::uint64_t race_from_draws = kRaceFromDraws;      // tests lower it
  CostMeter* meter = nullptr;                          // null reads the steady clock
  RunProgress* progress = nullptr;                     // null when nobody follows the run
};

struct HitCount {
  std::int32_t hits;
  EnginePath path;  // the path that counted the trials; automatic when the shape settled it
  // The threads that took trials from the queue, the calling one included (a helper that draws
  // half of one replayed trial's draws is not among them); 0 when settled.
  unsigned threads;
  std::int32_t spilled;  // trials a thread could not finish with its own memory (see below)
  std::uint64_t raced;   // the first trials, counted while candidate paths raced
  // The instruction target the trial lanes counted with, where they counted the trials after
  // the race; nothing otherwise.
  std::optional<InstructionTarget> target = std::nullopt;
};

// What count_hits_by_sorting returns after seed_generator(seed). A trial that a thread cannot
// finish with the memory it holds (a tally that may not grow, a value range larger than its
// scratch) is counted again, one at a time, by replaying it or, failing that, by sorting it.
// `sample` is the caller's buffer of sample_entries(K) entries with the sentinel last; the engine
// may overwrite its other entries (prefix sorting, used when nothing else can run, and spilled
// trials draw into them), never the sentinel. The process-wide generator is left as it was.
HitCount count_hits(std::uint32_t seed, const RunShape& shape, std::int32_t* sample,
                    const EngineOptions& options);

}  // namespace coincidenze
