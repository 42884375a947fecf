#include "simulation/core/draw_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "simulation/kernels/trial_lanes/lanes_targets.h"
#include "support/draw_steppings.h"
#include "support/sorting_oracle.h"

namespace coincidenze {
namespace {

TEST(DrawBlocks, WriteTheDrawsOfOneStepAtATimeAndTheStateAfterThem) {
  struct Case {
    std::int32_t n;
    std::uint32_t count;
    std::uint64_t state;
  };
  // Counts on and off the multiples of the 4 chains, the 32 lanes and a target's vector of 4 to
  // 16 values; N at the edges of the short division (1, 2, 2^16, 2^31 - 1, and 2^31 as
  // N = -2^31), and on both sides of where the remainders take one, two or three subtractions
  // instead (2^30, 2^29, 2^28): a block of draws there gives every quotient up to 7.
  const std::vector<Case> cases = {
      {2, kDrawBlock, 1},
      {365, 0, 7},
      {365, 1, 0},
      {365, 3, 12345},
      {365, 33, ~std::uint64_t{0}},
      {-365, 63, 0x8000'0000'0000'0000},
      {65537, 31, 99},
      {2147483647, kDrawBlock, 0xDEAD'BEEF'0123'4567},
      {kMinInt, 1000, 42},
      {3, 5, 1ULL << 63},
      {1, 40, 3},
      {65536, 9, 5},
      {-2147483647, 17, 8},
      {(1 << 30) - 1, kDrawBlock, 11},
      {1 << 30, kDrawBlock, 12},
      {(1 << 29) - 1, kDrawBlock, 13},
      {1 << 29, kDrawBlock - 3, 14},
      {(1 << 28) - 1, kDrawBlock, 15},
      {-(1 << 28), kDrawBlock - 1, 16},
  };
  for (const auto& [name, stepping] : draw_steppings_here()) {
    for (const Case& c : cases) {
      const TrialPlan plan = make_plan({1, c.n, 2, 2});
      const DrawBlocks blocks(plan, stepping);
      std::vector<std::uint32_t> got(kDrawBlock + 1, 0xFFFF'FFFF);
      const std::uint64_t after = blocks.fill(c.state, c.count, got.data());
      std::vector<std::uint32_t> expected;
      for_each_draw(c.state, plan, c.count, [&](std::uint32_t draw) { expected.push_back(draw); });
      const std::string at =
          "N " + std::to_string(c.n) + " count " + std::to_string(c.count) + " " + name;
      EXPECT_EQ(std::vector<std::uint32_t>(got.begin(), got.begin() + c.count), expected) << at;
      EXPECT_EQ(got[c.count], 0xFFFF'FFFFU) << at << ": wrote past the block";
      EXPECT_EQ(after, apply_map(steps_map(c.count), c.state)) << at;
    }
  }
}

// The state from which the draw at `position` of a fill (position + 1 steps on) comes from the
// output r; `low` is that state's low half, which no output reads.
std::uint64_t state_drawing(std::uint32_t r, std::uint32_t low, std::uint32_t position) {
  const std::uint64_t drawn = std::uint64_t{r} << 32 | low;
  return apply_map(steps_map(0 - std::uint64_t{position + 1}), drawn);
}

// The draws each way writes against the plain remainder of their outputs, for divisors that the
// short division reduces and for those of 2^28 or more, which one to three subtractions reduce:
// a fill of one lane round from each output at both ends of the 31-bit range and around the
// divisor's first eight multiples (every quotient the subtractions leave), the output taking
// each lane of the round in turn; then 256 blocks of consecutive draws.
TEST(DrawBlocks, DrawThePlainRemaindersOfTheOutputs) {
  const std::vector<std::int32_t> divisors = {1,
                                              2,
                                              3,
                                              6,
                                              7,
                                              16,
                                              17,
                                              365,
                                              65535,
                                              65536,
                                              65537,
                                              100000,
                                              1000000,
                                              1000003,
                                              (1 << 28) - 1,
                                              1 << 28,
                                              (1 << 28) + 1,
                                              (1 << 29) - 1,
                                              1 << 29,
                                              (1 << 30) - 1,
                                              1 << 30,
                                              (1 << 30) + 1,
                                              2147483647,
                                              kMinInt};
  constexpr std::uint32_t kEnd = 1U << 11;
  constexpr std::uint32_t kTop = 2147483647U;
  for (const auto& [name, stepping] : draw_steppings_here()) {
    for (const std::int32_t n : divisors) {
      const TrialPlan plan = make_plan({1, n, 2, 2});
      const DrawBlocks blocks(plan, stepping);
      std::vector<std::uint32_t> outputs;
      for (std::uint32_t r = 0; r < kEnd; ++r) {
        outputs.push_back(r);
        outputs.push_back(kTop - r);
      }
      for (std::uint64_t multiple = plan.values; multiple <= 8ULL * plan.values;
           multiple += plan.values) {
        for (std::uint64_t r = multiple - 2; r <= multiple + 1 && r <= kTop; ++r) {
          outputs.push_back(static_cast<std::uint32_t>(r));
        }
      }
      // Each draw of a block, against the remainder of its state's output.
      const auto expect_plain_remainders = [&](std::uint64_t state, std::uint32_t count,
                                               const std::uint32_t* draws) {
        for (std::uint32_t index = 0; index < count; ++index) {
          state = step_state(state);
          const auto output = static_cast<std::uint32_t>(output_of(state));
          if (draws[index] != output % plan.values) {
            return "output " + std::to_string(output) + " at draw " + std::to_string(index) +
                   " gave " + std::to_string(draws[index]);
          }
        }
        return std::string();
      };
      const std::string at = "N " + std::to_string(n) + " " + name;
      std::vector<std::uint32_t> block(kDrawBlock);
      for (std::uint32_t index = 0; index < outputs.size(); ++index) {
        const std::uint32_t position = index % DrawBlocks::kLanes;
        const std::uint64_t state = state_drawing(outputs[index], index * 2654435761U, position);
        ASSERT_EQ(output_of(apply_map(steps_map(position + 1), state)),
                  static_cast<std::int32_t>(outputs[index]));
        blocks.fill(state, DrawBlocks::kLanes, block.data());
        const std::string differs =
            expect_plain_remainders(state, DrawBlocks::kLanes, block.data());
        ASSERT_EQ(differs, "") << at;
      }
      std::uint64_t state = 0x0123'4567'89AB'CDEF;
      for (int round = 0; round < 256; ++round) {
        const std::uint64_t after = blocks.fill(state, kDrawBlock, block.data());
        const std::string differs = expect_plain_remainders(state, kDrawBlock, block.data());
        ASSERT_EQ(differs, "") << at << " in a block of consecutive draws";
        state = after;
      }
    }
  }
}

TEST(DrawBlocks, WalkALongTrialBlockByBlock) {
  const TrialPlan plan = make_plan({1, 1000003, 3 * kDrawBlock + 17, 2});
  std::vector<std::uint32_t> expected;
  for_each_draw(5, plan, plan.k, [&](std::uint32_t draw) { expected.push_back(draw); });
  for (const auto& [name, stepping] : draw_steppings_here()) {
    std::vector<std::uint32_t> got;
    for_each_draw_block(DrawBlocks(plan, stepping), 5, plan.k,
                        [&](const std::uint32_t* begin, const std::uint32_t* end) {
                          got.insert(got.end(), begin, end);
                        });
    EXPECT_EQ(got, expected);
  }
}

TEST(DrawBlocks, KeepTheDrawsWithinAWindowInOrder) {
  struct Case {
    std::uint32_t low;
    std::uint32_t width;
    std::uint32_t count;
  };
  // Windows that take nothing, everything, one value and a middle part; counts on and off the
  // 16 lanes of a vector.
  const std::vector<Case> cases = {
      {0, 0, kDrawBlock},        {0, 0xFFFF'FFFF, kDrawBlock},
      {1000, 1, kDrawBlock},     {1U << 30, 1U << 29, 1000},
      {0, 1U << 28, 15},         {(1U << 31) - 2, 1, 17},
      {0xFFFF'FFF0, 0x20, 1000},
  };
  const TrialPlan plan = make_plan({1, 2147483647, 2, 2});
  std::vector<std::uint32_t> draws(kDrawBlock);
  for (const auto& [name, stepping] : draw_steppings_here()) {
    const DrawBlocks blocks(plan, stepping);
    blocks.fill(77, kDrawBlock, draws.data());
    // Values that sit on the windows' edges, among the drawn ones.
    draws[3] = 1000;
    draws[9] = 1001;
    draws[14] = (1U << 31) - 2;
    draws[16] = (1U << 30) + (1U << 29) - 1;
    draws[21] = (1U << 30) + (1U << 29);
    for (const Case& c : cases) {
      std::vector<std::uint32_t> expected;
      std::copy_if(draws.begin(), draws.begin() + c.count, std::back_inserter(expected),
                   [&](std::uint32_t draw) { return draw - c.low < c.width; });
      std::vector<std::uint32_t> kept(kDrawBlock + 1, 0xFFFF'FFFF);
      const std::uint32_t found =
          blocks.keep_within(draws.data(), c.count, c.low, c.width, kept.data());
      const std::string at = "low " + std::to_string(c.low) + " width " + std::to_string(c.width) +
                             " count " + std::to_string(c.count) + " " + name;
      ASSERT_EQ(found, expected.size()) << at;
      EXPECT_EQ(std::vector<std::uint32_t>(kept.begin(), kept.begin() + found), expected) << at;
      EXPECT_EQ(kept[c.count], 0xFFFF'FFFFU) << at << ": wrote past its room";
    }
  }
}

// Counts on and off the 16 lanes of a vector, up to a whole block of one value (64 in each
// lane's byte, the most it holds), and the draws of N = 2, 3 and 4 as they come.
TEST(DrawBlocks, CountFourValuesInSixteenBitFields) {
  struct Case {
    const char* draws;
    std::int32_t n;  // 0: every draw is 3
    std::uint32_t count;
  };
  const std::vector<Case> cases = {
      {"none", 2, 0},
      {"one", 3, 1},
      {"under a vector", 4, 15},
      {"one vector", 4, 16},
      {"past a vector", -3, 17},
      {"most of a block", 2, 1000},
      {"whole block", 4, kDrawBlock},
      {"whole block of 3s", 0, kDrawBlock},
  };
  for (const auto& [name, stepping] : draw_steppings_here()) {
    for (const Case& c : cases) {
      std::vector<std::uint32_t> draws(kDrawBlock, 3);
      if (c.n != 0) {
        DrawBlocks(make_plan({1, c.n, 2, 2}), stepping)
            .fill(c.count * 7919ULL, c.count, draws.data());
      }
      std::uint64_t expected = 0;
      for (std::uint32_t index = 0; index < c.count; ++index) {
        expected += std::uint64_t{1} << (16 * draws[index]);
      }
      const DrawBlocks blocks(make_plan({1, 4, 2, 2}), stepping);
      EXPECT_EQ(blocks.count_small_values(draws.data(), c.count), expected)
          << c.draws << " " + name;
    }
  }
}

}  // namespace
}  // namespace coincidenze
