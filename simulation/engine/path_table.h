// The ways the engine can count a run's trials, and how it chooses among them. Each path's row
// (its name, the instructions it needs, the shapes it counts and those it suits) is registered
// once, in path_registry.h; this header is what the rest of the engine, the tests and the
// benchmark see of them.
//
// The order of decisions for a run, in count_hits (hit_engine.cpp):
//  1. A shape that settled_hits decides needs no path at all.
//  2. choose_paths lists the candidates: a forced path first, where it counts the shape on this
//     processor; then, in the registry's order, every path that suits the shape and the run's
//     reach (its threads and trials) and runs on the processor. The list always ends with the
//     fallbacks, which count any shape.
//  3. When nothing is forced and the run draws at least EngineOptions::race_from_draws values,
//     the race (path_race.h) times the kernels on the list and its first tallies on the run's
//     first trials, and the fastest moves to the front of the list.
//  4. The first path on the list whose workers' memory can be had counts the rest; prefix
//     sorting, last, needs none.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "simulation/core/processor_features.h"
#include "simulation/core/trial_plan.h"

namespace coincidenze {

// Value ranges this small always get a tally indexed by value: 256 KiB, within a core's L2.
inline constexpr std::uint32_t kSmallValueRange = std::uint32_t{1} << 16;

// Each gives the sorting loop's hit count for every shape it counts. The order is the order of
// preference among the paths that suit a shape; path_registry.h has one row for each, in the
// same order.
enum class EnginePath {
  automatic,       // chosen from the shape and the processor (choose_paths)
  trial_lanes,     // K <= 128, vectors: trials side by side in vector lanes, sorted
  bit_count,       // N = 2: a draw is one bit of the state
  packed_count,    // N <= 16, small Z and K: a trial's counts in 4-bit fields of one word
  seen_bits,       // Z = 2 over many values: a bit per value seen (SeenBitsTally)
  pair_buckets,    // Z = 2 over more values: the trial's values in hashed buckets of seven
  packed_tally,    // up to 8 values: a trial's counts in fields of one word (PackedTally)
  compact_tally,   // a 16-bit count per value, up to 2^19 values (1 MiB) and Z < 2^15
  narrow_tally,    // 2 to 256 per value in 2, 4 or 8 bits: millions of values in a few MiB
  repeat_tally,    // Z = 2: the trial each value was last seen in, indexed by value
  direct_tally,    // a count per value, indexed by value
  hashed_tally,    // counts in a hash table that grows with the trial's distinct values
  replayed,        // each trial's draws replayed in passes, gathered by value range and counted
  prefix_sorting,  // each trial drawn into the sample buffer in growing prefixes, each sorted
  sorting_loop,    // the straightforward loop on the sample buffer, only when forced
};

// The paths that name a way of counting: every enumerator but `automatic`.
inline constexpr std::size_t kPathCount = static_cast<std::size_t>(EnginePath::sorting_loop);

// The name the benchmark and the tests print: the enumerator's own ("automatic" included).
std::string_view path_name(EnginePath path);

// What a path needs of the processor beyond plain x86-64 (or any other processor).
enum class InstructionSet {
  portable,
  vector_lanes,  // a target of the trial lanes (lanes_targets.h) that the processor runs
};

bool runs_on(InstructionSet needs, const ProcessorFeatures& processor);

// How a path counts: a kernel needs nothing but the plan; a tally needs memory of its own; a
// fallback is what is left when neither can be had.
enum class PathKind { kernel, tally, fallback };

// How many threads will count a run, and its trials: a thread alone keeps a larger table warm
// in the caches than each of several can.
struct RunReach {
  unsigned threads;
  std::uint64_t trials;
};

struct PathRow {
  EnginePath path;
  std::string_view name;
  PathKind kind;
  InstructionSet needs;
  bool (*counts)(const TrialPlan& plan);  // exact for this shape (memory permitting)
  // Worth choosing for this shape and run when not forced.
  bool (*suits)(const TrialPlan& plan, const RunReach& reach);
};

// Every path but `automatic`, once each, in the enumeration's order.
std::span<const PathRow> path_table();

// The row of a path; null for `automatic`.
const PathRow* row_of(EnginePath path);

// The paths to try in turn (step 2 above): the first whose memory can be had serves the run, and
// the last is always prefix sorting, which needs none.
struct PathChoice {
  std::array<EnginePath, kPathCount> paths;
  std::size_t count;
};
PathChoice choose_paths(const TrialPlan& plan, EnginePath forced,
                        const ProcessorFeatures& processor, RunReach reach = {2, 1});

}  // namespace coincidenze
