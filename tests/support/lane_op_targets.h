// The lane operations' checks (lane_op_checks.h), one table for each target they are compiled
// for, as the trial lanes are (tests/simulation/kernels/lane_ops_*.cpp): each check runs an
// operation of the target's LaneOps on chosen and random lanes and returns what differs from the
// same computed lane by lane in scalars, or nothing.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "simulation/core/instruction_targets.h"

namespace coincidenze {

struct LaneOpCheck {
  std::string_view op;
  std::string (*differences)();
};

struct LaneOpChecks {
  InstructionTarget target;
  std::span<const LaneOpCheck> checks;
};

extern const LaneOpChecks kAvx512OpChecks;
extern const LaneOpChecks kAvx2OpChecks;
extern const LaneOpChecks kSse4OpChecks;
extern const LaneOpChecks kSve512OpChecks;
extern const LaneOpChecks kSve256OpChecks;
extern const LaneOpChecks kSve128OpChecks;
extern const LaneOpChecks kNeonOpChecks;

// The tables this build compiled: the targets of lanes_targets() but SIMD128, whose tests are not
// built.
inline std::vector<const LaneOpChecks*> lane_op_checks() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  return {&kAvx512OpChecks, &kAvx2OpChecks, &kSse4OpChecks};
#elif defined(__aarch64__) && defined(__GNUC__) && !defined(__clang__)
  return {&kSve512OpChecks, &kSve256OpChecks, &kSve128OpChecks, &kNeonOpChecks};
#elif defined(__aarch64__)
  return {&kNeonOpChecks};
#else
  return {};
#endif
}

}  // namespace coincidenze
