// Choosing between paths by what they cost on the processor at hand: the candidates count the
// run's first trials in turns, each slice timed, and the one with the least time per trial
// counts the rest. Every raced trial counts, whoever counted it, so the total stays exact.
#pragma once

#include <cstdint>
#include <span>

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

// The paths worth racing on a run's first trials when nothing is forced: the kernels on the
// list and its first two tallies (a hash table only as the first; no tally when the list starts
// with the trial lanes, the plan's K fits their registers and the processor runs their AVX-512
// target), in the list's order; fewer than two means no race.
PathChoice race_candidates(const PathChoice& choice, const TrialPlan& plan,
                           const ProcessorFeatures& processor);

// The candidate with the least measured cost (seconds per trial, one per candidate); the
// earlier one on a tie. Costs below zero mark candidates that could not run.
EnginePath fastest(const PathChoice& candidates, std::span<const double> costs);

struct RaceResult {
  EnginePath winner;     // automatic when no candidate could run
  std::uint64_t trials;  // the trials counted in the race: the run's first
  std::int32_t hits;     // among them
};

// Races the candidates of `order` on the run's first trials when the run (`trials` in all) draws
// at least `race_from_draws` values (kRaceFromDraws, engine_hooks.h, unless a test lowers it) and
// the race would take a small share of its trials, and moves the winner to the front of `order`.
// Each candidate in turn makes one worker and counts a few slices of consecutive trials with it,
// each slice timed by `meter` (null: the steady clock), so that a tally's memory is taken once per
// candidate; its cost is its least time per trial, and a candidate whose worker cannot be made
// drops out. The fastest wins. Nothing raced (no trials) when nothing is to be won. run.queue is
// not used.
RaceResult race_first_trials(PathChoice& order, RunContext& run, std::uint64_t trials,
                             std::uint64_t race_from_draws, CostMeter* meter);

}  // namespace coincidenze
