// The engine as the tests and the benchmark drive it: count_hits with every setting the program
// leaves at its default (a forced path, the processor's features, a gate on memory and threads,
// the race's threshold and clock, the draws that repay a thread, the memory budget), and a report
// of how the run was counted. The program itself needs only hit_engine.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "simulation/core/instruction_targets.h"
#include "simulation/core/processor_features.h"
#include "simulation/engine/hit_engine.h"
#include "simulation/engine/path_table.h"

namespace coincidenze {

class ResourceGate;  // engine_resources.h
class CostMeter;     // path_race.h

// Upper bound on the memory the engine takes beyond the sample buffer, all threads together.
inline constexpr std::size_t kEngineMemoryBudget = std::size_t{64} << 20;
// Below this many draws per thread, a thread costs more than it saves.
inline constexpr std::uint64_t kDrawsPerThread = std::uint64_t{1} << 18;
// From this many draws in a run on, candidate paths race on its first trials: about ten
// milliseconds of the sorting loop, a few of the engine's.
inline constexpr std::uint64_t kRaceFromDraws = std::uint64_t{1} << 23;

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

// count_hits (hit_engine.h) with these options, and how it counted. A trial that a thread cannot
// finish with the memory it holds (a tally that may not grow, a value range larger than its
// scratch) spills: it is counted again, one at a time, by replaying it or, failing that, by
// sorting it in prefixes on the sample buffer.
HitCount count_hits(std::uint32_t seed, const RunShape& shape, std::int32_t* sample,
                    const EngineOptions& options);

}  // namespace coincidenze
