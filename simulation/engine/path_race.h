// Choosing between paths by what they cost on the processor at hand: the candidates count the
// run's first trials in turns, each slice timed, and the one with the least time per trial
// counts the rest. Every raced trial counts, whoever counted it, so the total stays exact.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "simulation/core/invariant_check.h"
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

// How the instruction targets' and the draw steppings' races pick among candidates timed in
// slices: each candidate runs one slice in turn; those whose slice cost at most
// kRaceDropFactor times the cheapest's then run rounds - 1 more, one candidate after another
// (the others would spend most of a race that one thread runs while the rest wait); a
// candidate's cost is the least among its slices, and the earlier candidate wins a tie.
// time(index, slices) runs that many slices of candidate `index` and returns their least
// cost. Returns the winner's index; count is 1 .. kMostSliceRacers.
inline constexpr double kRaceDropFactor = 2;
inline constexpr std::size_t kMostSliceRacers = 32;
template <typename Time>
std::size_t least_costly(std::size_t count, int rounds, Time time) {
  COINCIDENZE_CHECK(count >= 1 && count <= kMostSliceRacers, "the race rule's candidate count",
                    count, rounds);
  std::array<double, kMostSliceRacers> least{};
  for (std::size_t index = 0; index < count; ++index) {
    least[index] = time(index, 1);
  }
  const double cheapest = *std::min_element(least.begin(), least.begin() + count);
  for (std::size_t index = 0; index < count; ++index) {
    if (rounds > 1 && least[index] <= kRaceDropFactor * cheapest) {
      least[index] = std::min(least[index], time(index, rounds - 1));
    }
  }
  return static_cast<std::size_t>(std::min_element(least.begin(), least.begin() + count) -
                                  least.begin());
}

// From this many draws in a run on, candidate paths race on its first trials: about ten
// milliseconds of the sorting loop, a few of the engine's.
inline constexpr std::uint64_t kRaceFromDraws = std::uint64_t{1} << 23;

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
  std::uint64_t trials;  // the trials counted in the race, from the first one raced on
  std::int32_t hits;     // among them
};

// Races the candidates on slices of `slice_trials` consecutive trials from trial `first` of the
// run on: each in turn makes one worker and counts `rounds` slices with it, keeping its least
// time per trial, so that a tally's memory is taken once per candidate. A candidate whose worker
// cannot be made drops out. run.queue is not used.
RaceResult race_paths(const PathChoice& candidates, RunContext& run, std::uint64_t first,
                      std::uint64_t slice_trials, int rounds, CostMeter& meter);

// Races the candidates of `order` on the run's first trials not yet counted, from trial `first`
// on, when the run (`trials` in all) draws at least `race_from_draws` values and the race would
// take a small share of its trials, and moves the winner to the front of `order`. Nothing raced
// (no trials) when nothing is to be won. `meter` null reads the steady clock.
RaceResult race_first_trials(PathChoice& order, RunContext& run, std::uint64_t first,
                             std::uint64_t trials, std::uint64_t race_from_draws, CostMeter* meter);

}  // namespace coincidenze
