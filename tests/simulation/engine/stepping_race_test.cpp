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
  return a.fill == b.fill && a.remainders == b.remainders && a.keep_within == b.keep_within &&
         a.count_small_values == b.count_small_values;
}

// The three ways take turns: the fill, the chains with the target's remainders, the chains
// alone. Whichever took the least time in its best round wins (here the winner is the dearest
// in every round but the last), and each keeps the target's compaction and counts.
TEST(FastestDrawStepping, TakesTheWayWithTheLeastTime) {
  const TrialPlan plan = make_plan({1, 1'000'000'000, 50'000, 2});
  for (const LanesTarget* target : lanes_targets()) {
    if (!runs_target(target->target, processor_features())) {
      continue;
    }
    const std::string name(target_name(target->target));
    const DrawStepping expected[3] = {
        {target->block_fill, nullptr, target->block_keep_within, target->block_count_small_values},
        {nullptr, target->block_remainders, target->block_keep_within,
         target->block_count_small_values},
        {nullptr, nullptr, target->block_keep_within, target->block_count_small_values}};
    for (int winner = 0; winner < 3; ++winner) {
      std::vector<double> costs;
      for (int round = 0; round < kSteppingRounds; ++round) {
        for (int way = 0; way < 3; ++way) {
          const bool last = round == kSteppingRounds - 1;
          costs.push_back(way != winner ? 1e-6 : last ? 0.5e-6 : 2e-6);
        }
      }
      CostsInTurn meter(costs);
      const DrawStepping won = fastest_draw_stepping(target, plan, meter);
      EXPECT_EQ(meter.calls(), costs.size()) << name;
      EXPECT_TRUE(same_stepping(won, expected[winner])) << name << ", way " << winner;
    }
  }
  // No target: the chains alone, and nothing timed.
  CostsInTurn meter({1e-6});
  EXPECT_TRUE(same_stepping(fastest_draw_stepping(nullptr, plan, meter), DrawStepping{}));
  EXPECT_EQ(meter.calls(), 0U);
}

}  // namespace
}  // namespace coincidenze
