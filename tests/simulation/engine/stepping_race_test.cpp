#include "simulation/engine/stepping_race.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "simulation/core/instruction_targets.h"

namespace coincidenze {
namespace {

// Charges each timed slice the next cost of a list, in turn; the slice still runs.
class CostsInTurn : public CostMeter {
 public:
  explicit CostsInTurn(std::vector<double> costs) : costs_(std::move(costs)) {}
  double seconds(EnginePath /*path*/, Slice slice) override {
    slice.run(slice.context);
    return costs_[calls_++ % costs_.size()];
  }
  std::size_t calls() const { return calls_; }

 private:
  std::vector<double> costs_;
  std::size_t calls_ = 0;
};

bool same_stepping(const DrawStepping& a, const DrawStepping& b) {
  return a.fill == b.fill && a.remainders == b.remainders && a.keep_within == b.keep_within &&
         a.count_small_values == b.count_small_values;
}

// The two ways take turns, the fill first; whichever took the least time in its best round wins,
// and either keeps the target's compaction and counts.
TEST(FastestDrawStepping, TakesTheWayWithTheLeastTime) {
  const TrialPlan plan = make_plan({1, 1'000'000'000, 50'000, 2});
  for (const LanesTarget* target : lanes_targets()) {
    if (!runs_target(target->target, processor_features())) {
      continue;
    }
    const std::string name(target_name(target->target));
    // The fill is dearer in every round but one, where it is the cheapest of all; then the
    // chains are, in the same way.
    CostsInTurn fill_wins({3e-6, 2e-6, 3e-6, 2e-6, 1e-6, 2e-6});
    CostsInTurn chains_win({2e-6, 1e-6, 2e-6, 3e-6, 2e-6, 3e-6});
    const DrawStepping by_fill = fastest_draw_stepping(target, plan, fill_wins);
    const DrawStepping by_chains = fastest_draw_stepping(target, plan, chains_win);
    EXPECT_EQ(fill_wins.calls(), 2U * kSteppingRounds) << name;
    EXPECT_EQ(by_fill.fill, target->block_fill) << name;
    EXPECT_EQ(by_fill.remainders, nullptr) << name;
    EXPECT_EQ(by_chains.fill, nullptr) << name;
    EXPECT_EQ(by_chains.remainders, target->block_remainders) << name;
    for (const DrawStepping& won : {by_fill, by_chains}) {
      EXPECT_EQ(won.keep_within, target->block_keep_within) << name;
      EXPECT_EQ(won.count_small_values, target->block_count_small_values) << name;
    }
  }
  // No target: the chains alone, and nothing timed.
  CostsInTurn meter({1e-6});
  EXPECT_TRUE(same_stepping(fastest_draw_stepping(nullptr, plan, meter), DrawStepping{}));
  EXPECT_EQ(meter.calls(), 0U);
}

}  // namespace
}  // namespace coincidenze
