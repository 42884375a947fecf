// The instruction targets the trial lanes are compiled for: one entry each, defined in the
// target's own file (lanes_avx512.cpp, lanes_avx2.cpp, ...) and listed once, in order of
// preference, in lanes_targets.cpp. A new target is its file and one line there.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "simulation/core/draw_blocks.h"
#include "simulation/core/instruction_targets.h"
#include "simulation/kernels/trial_lanes/trial_lanes_kernel.h"

namespace coincidenze {

struct LanesTarget {
  InstructionTarget target;
  std::uint32_t vector_bytes;  // one vector of draws
  std::int32_t (*count_trials)(const LanesPlan& plan, std::uint64_t state, std::uint64_t trials);
  // The draw blocks' fill in the target's vectors.
  BlockFill block_fill;
  // The draw blocks' compaction.
  BlockKeepWithin block_keep_within;
  // The draw blocks' counts of the values 0 .. 3.
  BlockCountSmallValues block_count_small_values;
};

// Each target's entry, defined where the build compiles it.
extern const LanesTarget kAvx512Lanes;
extern const LanesTarget kAvx2Lanes;
extern const LanesTarget kSse4Lanes;
extern const LanesTarget kSve512Lanes;
extern const LanesTarget kSve256Lanes;
extern const LanesTarget kSve128Lanes;
extern const LanesTarget kNeonLanes;
extern const LanesTarget kSimd128Lanes;

// The targets this build carries, the preferred first: wider vectors before narrower. The trial
// lanes count, and the draw blocks step, with the first the processor runs
// (preferred_lanes_target).
std::span<const LanesTarget* const> lanes_targets();

// The targets of lanes_targets() that the processor runs, in that order.
struct RunnableTargets {
  std::array<const LanesTarget*, 8> at;
  std::size_t count;
};
RunnableTargets runnable_lanes_targets(const ProcessorFeatures& processor);

// The first of lanes_targets() that the processor runs; null when it runs none.
const LanesTarget* preferred_lanes_target(const ProcessorFeatures& processor);

// How draw blocks step with `target`'s vectors: its fill, compaction and counts; null: the
// scalar chains and loops.
DrawStepping draw_stepping(const LanesTarget* target);

}  // namespace coincidenze
