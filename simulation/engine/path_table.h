// The ways the engine can count a run's trials, in one table: each path's name, what it needs of
// the processor, which shapes it counts exactly and which it suits, best first. The engine runs
// the first path on the list that can be had; the tests and the benchmark take names from here.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "simulation/core/processor_features.h"
#include "simulation/core/trial_plan.h"

namespace coincidenze {

// Each gives the sorting loop's hit count for every shape it counts.
enum class EnginePath {
  automatic,        // chosen from the shape and the processor (choose_paths)
  trial_lanes,      // K <= 32, AVX-512 with BW: trials side by side in vector lanes, sorted
  conflict_vector,  // K <= 24, Z = 2 or 3, AVX-512: all draws of a trial in vector lanes
  bit_count,        // N = 2: a draw is one bit of the state
  packed_count,     // N <= 16, small Z and K: a trial's counts in 4-bit fields of one word
  seen_bits,        // Z = 2 over many values: a bit per value seen (SeenBitsTally)
  packed_tally,     // up to 8 values: a trial's counts in fields of one word (PackedTally)
  compact_tally,    // a 16-bit count per value, up to 2^19 values (1 MiB) and Z < 2^15
  repeat_tally,     // Z = 2: the trial each value was last seen in, indexed by value
  direct_tally,     // a count per value, indexed by value
  hashed_tally,     // counts in a hash table that grows with the trial's distinct values
  replayed,         // each trial's draws replayed in passes, gathered by value range and counted
  prefix_sorting,   // each trial drawn into the sample buffer in growing prefixes, each sorted
  sorting_loop,     // the straightforward loop on the sample buffer, only when forced
};

// The paths that name a way of counting: every enumerator but `automatic`.
inline constexpr std::size_t kPathCount = static_cast<std::size_t>(EnginePath::sorting_loop);

// The name the benchmark and the tests print: the enumerator's own.
std::string_view path_name(EnginePath path);

// What a path needs of the processor beyond plain x86-64 (or any other processor).
enum class InstructionSet {
  portable,
  avx512_conflict,  // AVX-512 F, DQ and CD
  avx512_bw,        // AVX-512 F, DQ and BW
};

bool runs_on(InstructionSet needs, const ProcessorFeatures& processor);

// How a path counts: a kernel needs nothing but the plan; a tally needs memory of its own; a
// fallback is what is left when neither can be had.
enum class PathKind { kernel, tally, fallback };

struct PathRow {
  EnginePath path;
  PathKind kind;
  InstructionSet needs;
  bool (*counts)(const TrialPlan& plan);  // exact for this shape (memory permitting)
  bool (*suits)(const TrialPlan& plan);   // worth choosing for this shape when not forced
  // Cores on which the path's instructions cost several times what they cost elsewhere: it is
  // never chosen there unless forced.
  bool (*dear_on)(const ProcessorFeatures& processor);
};

// Every path but `automatic`, once each, best first among those that suit a shape.
std::span<const PathRow> path_table();

// The paths to try in turn: the first whose memory can be had serves the run, and the last is
// always prefix sorting, which needs none. A forced path comes first where it counts the
// shape on this processor; the paths that suit the shape follow.
struct PathChoice {
  std::array<EnginePath, kPathCount> paths;
  std::size_t count;
};
// How many threads will count a run, and its trials: a thread alone keeps a larger table warm
// in the caches than each of several can.
struct RunReach {
  unsigned threads;
  std::uint64_t trials;
};
PathChoice choose_paths(const TrialPlan& plan, EnginePath forced,
                        const ProcessorFeatures& processor, RunReach reach = {2, 1});

// The paths worth racing on a run's first trials when nothing is forced: the kernels on the
// list and its first two tallies (a hash table only as the first; no tally when the list starts
// with the trial lanes and the plan's K fits their registers), in the list's order; fewer than
// two means no race.
PathChoice race_candidates(const PathChoice& choice, const TrialPlan& plan);

// The candidate with the least measured cost (seconds per trial, one per candidate); the
// earlier one on a tie. Costs below zero mark candidates that could not run.
EnginePath fastest(const PathChoice& candidates, std::span<const double> costs);

}  // namespace coincidenze
