#include "simulation/engine/stepping_race.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "simulation/core/instruction_targets.h"
#include "tests/support/costs_in_turn.h"

namespace coincidenze {
namespace {

bool same_stepping(const DrawStepping& a, const DrawStepping& b) {
  return a.fill == b.fill && a.keep_within == b.keep_within &&
         a.count_small_values == b.count_small_values;
}

// Every way of every target the processor runs takes a turn, then the chains alone; then each
// way within twice the cheapest takes the rounds left. Whichever took the least time in its best
// round wins (here the winner is the dearest in every round but its last), with the compaction
// and counts of its target, the widest's for the chains alone.
TEST(FastestDrawStepping, TakesTheWayWithTheLeastTime) {
  const TrialPlan plan = make_plan({1, 1'000'000'000, 50'000, 2});
  std::vector<DrawStepping> expected;
  std::vector<std::string> names;
  const LanesTarget* widest = nullptr;
  for (const LanesTarget* target : lanes_targets()) {
    if (!runs_target(target->target, processor_features())) {
      continue;
    }
    widest = widest != nullptr ? widest : target;
    const std::string name(target_name(target->target));
    expected.push_back(
        {target->block_fill, target->block_keep_within, target->block_count_small_values});
    names.push_back(name + " fill");
  }
  ASSERT_NE(widest, nullptr) << "this processor runs no vector target";
  expected.push_back({nullptr, widest->block_keep_within, widest->block_count_small_values});
  names.push_back("the chains alone");
  const SteppingWays ways = stepping_ways(processor_features());
  ASSERT_EQ(ways.count, expected.size());
  for (std::size_t winner = 0; winner < expected.size(); ++winner) {
    std::vector<double> costs;
    for (std::size_t way = 0; way < expected.size(); ++way) {
      costs.push_back(way == winner ? 1.5e-6 : 1e-6);
    }
    for (std::size_t way = 0; way < expected.size(); ++way) {
      for (int round = 1; round < kSteppingRounds; ++round) {
        const bool last = round == kSteppingRounds - 1;
        costs.push_back(way != winner ? 1e-6 : last ? 0.5e-6 : 1.5e-6);
      }
    }
    CostsInTurn meter(costs);
    const DrawStepping won = fastest_draw_stepping(processor_features(), plan, meter);
    EXPECT_EQ(meter.calls(), costs.size()) << names[winner];
    EXPECT_TRUE(same_stepping(won, expected[winner])) << names[winner];
  }
  // No target: the chains alone, and nothing timed.
  CostsInTurn meter({1e-6});
  EXPECT_TRUE(
      same_stepping(fastest_draw_stepping(ProcessorFeatures{}, plan, meter), DrawStepping{}));
  EXPECT_EQ(meter.calls(), 0U);
}

}  // namespace
}  // namespace coincidenze
