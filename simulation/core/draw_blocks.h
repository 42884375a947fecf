// A trial's draws a block at a time, for the loops that walk a long trial once per pass: the
// generator's states are stepped many at once instead of one after another, since each step
// would otherwise wait on the last. Where the processor has AVX-512 F and DQ, four vectors hold
// 32 consecutive states; elsewhere four scalar chains hold 4, and where a vector target runs,
// the chains write the generator's outputs and the target's vectors take their remainders. All
// write exactly the draws that for_each_draw visits, in the same order. Where a vector target
// runs, its vectors also pick out the draws within a window (keep_within), either way.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "simulation/arithmetic/short_division.h"
#include "simulation/core/processor_features.h"
#include "simulation/core/trial_plan.h"

namespace coincidenze {

// Draws per block: 4 KiB of them, well within L1, and a multiple of the 32 vector lanes.
inline constexpr std::uint32_t kDrawBlock = 1024;

// Replaces each of values[0 .. count-1], all below 2^31, by its remainder of division by
// `divisor` (1 .. 2^31), whose short division is `by`: a vector target's (lanes_targets.h).
using BlockRemainders = void (*)(ShortDivision by, std::uint32_t divisor, std::uint32_t* values,
                                 std::size_t count);

// DrawBlocks::keep_within below, by a vector target (lanes_targets.h).
using BlockKeepWithin = std::uint32_t (*)(const std::uint32_t* draws, std::uint32_t count,
                                          std::uint32_t low, std::uint32_t width,
                                          std::uint32_t* kept);

struct DrawStepping {
  enum Way {
    chains,   // four scalar chains, on any processor
    vectors,  // 32 states in four AVX-512 vectors; needs AVX-512 F and DQ
  };
  constexpr DrawStepping(Way way_taken, BlockRemainders vector_remainders = nullptr,
                         BlockKeepWithin vector_keep_within = nullptr)
      : way(way_taken), remainders(vector_remainders), keep_within(vector_keep_within) {}
  friend constexpr bool operator==(const DrawStepping& stepping, Way way) {
    return stepping.way == way;
  }

  Way way;
  // With chains: where a vector target runs, its remainders of the chains' outputs (on Zen 1
  // with AVX2, 1.23 ns a draw in all against the chains' own 1.56); none, the chains' own.
  BlockRemainders remainders;
  // Either way: where a vector target runs, its compaction; none, the scalar one.
  BlockKeepWithin keep_within;
};

// The stepping a processor runs fastest: vectors wherever it has AVX-512 F and DQ (either
// feature set the engine asks for includes them), chains elsewhere. The caller adds a vector
// target's compaction where one runs, and its remainders to the chains.
DrawStepping fastest_stepping(const ProcessorFeatures& processor);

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
  template <typename Finish>
  std::uint64_t fill_by_chains(std::uint64_t state, std::uint32_t count, std::uint32_t* out,
                               Finish finish) const;
  std::uint64_t fill_by_vectors(std::uint64_t state, std::uint32_t count, std::uint32_t* out) const;

  FastRemainder reduce_;
  ShortDivision by_;  // for the vector targets' remainders
  std::uint32_t values_;
  double inverse_;                             // for the vectors' remainder
  std::array<AffineMap, kLanes> steps_ahead_;  // j + 1 steps: the first state of lane or chain j
  AffineMap lanes_stride_;                     // kLanes steps
  AffineMap chains_stride_;                    // kChains steps
  DrawStepping stepping_;
};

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
