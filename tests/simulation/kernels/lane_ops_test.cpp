// Each lane operation the kernels rely on, on each target the build compiled
// (tests/support/lane_op_checks.h), one test a target and an operation: a target whose operation
// computes something else fails the test that names both. A target the processor cannot run is
// skipped, saying so; TrialLanesTargets.RunsEveryTargetTheProcessorOffers makes sure that no
// target is skipped that the processor could run.
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "simulation/core/instruction_targets.h"
#include "simulation/core/processor_features.h"
#include "simulation/kernels/trial_lanes/lanes_targets.h"
#include "support/lane_op_targets.h"

namespace coincidenze {
namespace {

struct OpOnTarget {
  const LaneOpChecks* target;
  std::size_t op;
};

void PrintTo(const OpOnTarget& op, std::ostream* out) {
  *out << target_name(op.target->target) << " " << op.target->checks[op.op].op;
}

std::vector<OpOnTarget> ops_on_every_target() {
  std::vector<OpOnTarget> ops;
  for (const LaneOpChecks* target : lane_op_checks()) {
    for (std::size_t op = 0; op < target->checks.size(); ++op) {
      ops.push_back({target, op});
    }
  }
  return ops;
}

class LaneOpOn : public testing::TestWithParam<OpOnTarget> {
 protected:
  void SetUp() override {
    if (!runs_target(GetParam().target->target, processor_features())) {
      GTEST_SKIP() << "this processor cannot run " << target_name(GetParam().target->target);
    }
  }
};

INSTANTIATE_TEST_SUITE_P(EachTarget, LaneOpOn, testing::ValuesIn(ops_on_every_target()),
                         [](const testing::TestParamInfo<OpOnTarget>& info) {
                           return std::string(target_name(info.param.target->target)) + "_" +
                                  std::string(info.param.target->checks[info.param.op].op);
                         });

TEST_P(LaneOpOn, AgreesWithScalars) {
  const LaneOpCheck& check = GetParam().target->checks[GetParam().op];
  EXPECT_EQ(check.differences(), "")
      << check.op << " on " << target_name(GetParam().target->target);
}

// Every target the trial lanes carry has its operations checked.
TEST(LaneOps, AreCheckedOnEveryTargetOfTheTrialLanes) {
  const std::vector<const LaneOpChecks*> checked = lane_op_checks();
  ASSERT_EQ(checked.size(), lanes_targets().size());
  for (std::size_t index = 0; index < checked.size(); ++index) {
    EXPECT_EQ(checked[index]->target, lanes_targets()[index]->target)
        << target_name(lanes_targets()[index]->target);
  }
}

}  // namespace
}  // namespace coincidenze
