#include "simulation/reference/random_source.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace coincidenze {
namespace {

std::vector<std::int32_t> next_outputs(std::size_t count) {
  std::vector<std::int32_t> outputs;
  for (std::size_t index = 0; index < count; ++index) {
    outputs.push_back(next_random());
  }
  return outputs;
}

std::vector<std::int32_t> draws_below(std::int32_t n, std::size_t count) {
  std::vector<std::int32_t> draws;
  for (std::size_t index = 0; index < count; ++index) {
    draws.push_back(random_below(n));
  }
  return draws;
}

struct KnownSequence {
  std::uint32_t seed;
  std::vector<std::int32_t> outputs;
};

TEST(RandomSource, SeedsGiveTheirKnownSequences) {
  const std::vector<KnownSequence> cases = {
      {1,
       {346, 13854878, 1621890440, 816282396, 1778554774, 821126358, 1407482132, 991758756,
        645372191, 865966906}},
      // Seed 0 outputs 0, then runs on as seed 1 does.
      {0,
       {0, 346, 13854878, 1621890440, 816282396, 1778554774, 821126358, 1407482132, 991758756,
        645372191}},
      {12345,
       {4271370, 1382990846, 2021515706, 1387358403, 189252802, 2074748309, 215783996, 1788323590,
        489560985, 877855106}},
      // A clock reading of -1; the high half must not pick up the seed's sign.
      {0xFFFFFFFF,
       {19674, 386986254, 633379648, 1472523813, 1500523719, 1565310464, 1980121236, 1634708965,
        577627454, 1903110238}},
      // The first step carries out of the low half into the high half.
      {0x9630EBE3, {2115960496, 235166320, 980736650, 892403598, 1007252792}},
  };
  for (const KnownSequence& known : cases) {
    seed_generator(known.seed);
    EXPECT_EQ(next_outputs(known.outputs.size()), known.outputs) << "seed " << known.seed;
  }
}

TEST(RandomSource, StateAfterOneStepFromSeedOneIsMultiplierPlusOne) {
  EXPECT_EQ(step_state(1), 0x0000015A00004E36U);
  EXPECT_EQ(output_of(0xFFFFFFFF'FFFFFFFFU), 0x7FFFFFFF);  // top bit cleared, never negative
}

TEST(RandomSource, RandomBelowReducesOneStep) {
  const std::vector<std::int32_t> seed1_below_365 = {346, 208, 165, 46, 294, 93,  157, 101,
                                                     361, 26,  347, 83, 144, 97,  345, 159,
                                                     189, 233, 77,  16, 277, 289, 360};
  seed_generator(1);
  EXPECT_EQ(draws_below(365, 23), seed1_below_365);
  seed_generator(1);
  EXPECT_EQ(draws_below(-365, 23), seed1_below_365);
  seed_generator(0);
  EXPECT_EQ(draws_below(6, 6), (std::vector<std::int32_t>{0, 4, 2, 2, 0, 4}));
}

TEST(RandomSource, RandomBelowZeroTakesNoStep) {
  seed_generator(5);
  EXPECT_EQ(draws_below(0, 3), (std::vector<std::int32_t>{0, 0, 0}));
  EXPECT_EQ(next_random(), 1730);  // still the first output of seed 5
}

TEST(RandomSource, RandomBelowOneAndMinusOneGiveZeroButStep) {
  for (const std::int32_t n : {1, -1}) {
    seed_generator(1);
    EXPECT_EQ(random_below(n), 0) << "n " << n;
    EXPECT_EQ(next_random(), 13854878) << "n " << n;  // the second output of seed 1
  }
}

TEST(RandomSource, RandomBelowMostNegativeReturnsTheOutputItself) {
  seed_generator(12345);
  const std::vector<std::int32_t> outputs = next_outputs(10);
  seed_generator(12345);
  EXPECT_EQ(draws_below(-2147483647 - 1, 10), outputs);
}

TEST(RandomSource, DrawsStayInRange) {
  seed_generator(0x9630EBE3);
  for (int index = 0; index < 10000; ++index) {
    const std::int32_t output = next_random();
    ASSERT_GE(output, 0);
    const std::int32_t draw = random_below(-1000);
    ASSERT_GE(draw, 0);
    ASSERT_LT(draw, 1000);
  }
}

}  // namespace
}  // namespace coincidenze

namespace coincidenze {
namespace {

// Runs in a fresh process (threadsafe style re-executes the test binary), so no other test has
// seeded the generator yet.
TEST(RandomSourceDeathTest, UnseededGeneratorRunsTheSeedOneSequence) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const bool seed_one_sequence =
            next_random() == 346 && next_random() == 13854878 && next_random() == 1621890440;
        std::exit(seed_one_sequence ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace coincidenze
