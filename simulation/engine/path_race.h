// Choosing between paths by what they cost on the processor at hand: the candidates count the
// run's first trials in turns, each slice timed, and the one with the least time per trial
// counts the rest. Every raced trial counts, whoever counted it, so the total stays exact.
#pragma once

#include <cstdint>

#include "simulation/engine/path_table.h"
#include "simulation/engine/run_context.h"

namespace coincidenze {

// Runs a slice of trials on one path and says what it took. The engine's own meter reads the
// steady clock; tests give fixed costs, so that the race's outcome is theirs to choose.
class CostMeter {
 public:
  // The slice to run, as a plain callback: counting must not allocate.
  struct Slice {
    void (*run)(void* context);
    void* context;
  };
  virtual ~CostMeter() = default;
  // Runs the slice, counted on `path`, and returns the seconds it took.
  virtual double seconds(EnginePath path, Slice slice);
};

struct RaceResult {
  EnginePath winner;     // automatic when no candidate could run
  std::uint64_t trials;  // trials 0 .. trials-1 were counted in the race
  std::int32_t hits;     // among them
};

// Races the candidates on slices of `slice_trials` consecutive trials from trial 0: each in turn
// makes one worker and counts `rounds` slices with it, keeping its least time per trial, so that
// a tally's memory is taken once per candidate. A candidate whose worker cannot be made drops
// out. run.queue is not used.
RaceResult race_paths(const PathChoice& candidates, RunContext& run, std::uint64_t slice_trials,
                      int rounds, CostMeter& meter);

}  // namespace coincidenze
