// A trial's draws a block at a time, for the loops that walk a long trial once per pass: the
// generator's states are stepped many at once instead of one after another, since each step
// would otherwise wait on the last. Where a vector target runs, its vectors hold 16 or 32 of
// them (DrawStepping), and four scalar chains step the few draws left after its last whole
// round; where none runs, the chains step them all. Both write exactly the draws that
// for_each_draw visits, in the same order. A vector target's vectors also pick out the draws
// within a window (keep_within) and count small values (count_small_values).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "simulation/arithmetic/short_division.h"
#include "simulation/core/trial_plan.h"

namespace coincidenze {

// Draws per block: 4 KiB of them, well within L1, and a multiple of the 32 vector lanes.
inline constexpr std::uint32_t kDrawBlock = 1024;

// DrawBlocks::keep_within below, by a vector target (lanes_targets.h).
using BlockKeepWithin = std::uint32_t (*)(const std::uint32_t* draws, std::uint32_t count,
                                          std::uint32_t low, std::uint32_t width,
                                          std::uint32_t* kept);

// Writes the draws of the first steps after `state`, a multiple of the target's vector states
// and at most count, to out and returns how many; ahead[j] maps a state to the one j + 1 steps
// on, for j below DrawBlocks::kLanes. The draws are remainders by `divisor`, whose short
// division is `by`. A vector target's (lanes_targets.h).
using BlockFill = std::uint32_t (*)(const AffineMap* ahead, std::uint64_t state, ShortDivision by,
                                    std::uint32_t divisor, std::uint32_t count, std::uint32_t* out);

// DrawBlocks::count_small_values below, by a vector target (lanes_targets.h).
using BlockCountSmallValues = std::uint64_t (*)(const std::uint32_t* draws, std::uint32_t count);

// How draw blocks are stepped and sifted: where a vector target runs (lanes_targets.h), by its
// loops: its fill, its compaction and its counts; where none runs, by the scalar chains and
// loops, the default.
struct DrawStepping {
  BlockFill fill = nullptr;               // the target's vectors step the states
  BlockKeepWithin keep_within = nullptr;  // the target's compaction; none: the scalar one
  BlockCountSmallValues count_small_values = nullptr;  // the target's; none: the scalar one
};

class DrawBlocks {
 public:
  DrawBlocks(const TrialPlan& plan, DrawStepping stepping);

  // Writes the draws of the `count` steps after `state` to out[0 .. count-1], count <= kDrawBlock,
  // and returns the state after them.
  std::uint64_t fill(std::uint64_t state, std::uint32_t count, std::uint32_t* out) const;

  // Copies those of draws[0 .. count-1] that lie in low .. low + width - 1 to kept, in order, and
  // returns how many: a pass that wants a part of a trial's values passes over the rest with no
  // branch on them. kept holds count entries, which may all be written; it may not overlap
  // draws.
  std::uint32_t keep_within(const std::uint32_t* draws, std::uint32_t count, std::uint32_t low,
                            std::uint32_t width, std::uint32_t* kept) const;

  // The counts of the values 0 .. 3 among draws[0 .. count-1], count <= kDrawBlock, all of
  // which are below 4: value v's in bits 16v .. 16v + 15. A tally of a few values adds a whole
  // block at once, with no draw waiting on the count before it.
  std::uint64_t count_small_values(const std::uint32_t* draws, std::uint32_t count) const;

  static constexpr std::uint32_t kLanes = 32;
  static constexpr std::uint32_t kChains = 4;

 private:
  std::uint64_t fill_by_chains(std::uint64_t state, std::uint32_t count, std::uint32_t* out) const;

  FastRemainder reduce_;
  ShortDivision by_;  // for the vector targets' remainders
  std::uint32_t values_;
  std::array<AffineMap, kLanes> steps_ahead_;  // j + 1 steps: the first state of lane or chain j
  AffineMap chains_stride_;                    // kChains steps
  DrawStepping stepping_;
};

// DrawBlocks::keep_within and count_small_values by scalars: where no vector target runs, and for
// the draws after a target's last whole vector.
std::uint32_t keep_within_by_scalars(const std::uint32_t* draws, std::uint32_t count,
                                     std::uint32_t low, std::uint32_t width, std::uint32_t* kept);
std::uint64_t count_small_values_by_scalars(const std::uint32_t* draws, std::uint32_t count);

// Calls visit(begin, end) on each block of the first `length` draws of the trial from `state`,
// in order: together they are the draws for_each_draw visits.
template <typename Visit>
void for_each_draw_block(const DrawBlocks& blocks, std::uint64_t state, std::uint32_t length,
                         Visit visit) {
  alignas(64) std::array<std::uint32_t, kDrawBlock> block;
  for (std::uint32_t done = 0; done < length;) {
    const std::uint32_t count = std::min(kDrawBlock, length - done);
    state = blocks.fill(state, count, block.data());
    visit(block.data(), block.data() + count);
    done += count;
  }
}

}  // namespace coincidenze
