#include "simulation/tallies/tally_trial.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/sorting_oracle.h"

namespace coincidenze {
namespace {

// The first block of a trial drawn a block at a time: the draws a hit takes (about the mean,
// or K when that is less), rounded up to whole vectors of 32 lanes, at least one vector and at
// most a whole block of 1,024 draws (the block's buffer holds no more: a larger first block
// would write past it).
TEST(FirstTallyBlock, IsTheDrawsAHitTakesInWholeVectorsUpToABlock) {
  static_assert(DrawBlocks::kLanes == 32 && kDrawBlock == 1024);
  struct Case {
    RunShape shape;
    std::uint32_t block;
  };
  const std::vector<Case> cases = {
      {{1, 365, 1000, 2}, 32},            // a pair in about 24.6 draws: one vector
      {{1, 365, 10, 2}, 32},              // ten draws: still one vector
      {{1, 10'000, 100'000, 2}, 128},     // about 126 draws: four vectors
      {{1, 10'000, 100, 2}, 128},         // K = 100, rounded up to four vectors
      {{1, 10'000, 96, 2}, 96},           // K = 96, three vectors exactly
      {{1, 1'000'000, 20'000, 2}, 1024},  // about 1,254 draws: a whole block
      {{1, 2147483647, 10'000'000, 3}, 1024},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(first_tally_block(make_plan(c.shape)), c.block) << describe(0, c.shape);
  }
}

}  // namespace
}  // namespace coincidenze
