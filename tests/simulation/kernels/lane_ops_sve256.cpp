// The lane operations' checks (lane_op_checks.h) for SVE with 256-bit vectors, compiled as
// lanes_sve256.cpp compiles its LaneOps: the build gives this file -msve-vector-bits=256.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>

#include "simulation/core/lane_ops/target_region.h"
#include "support/lane_op_targets.h"

#if defined(__aarch64__) && defined(__GNUC__) && !defined(__clang__)
#include <arm_sve.h>

COINCIDENZE_BEGIN_TARGET("+sve")
#define COINCIDENZE_SVE_BITS 256
namespace coincidenze::sve256_op_checks {
#include "simulation/core/lane_ops/sve.h"
#include "support/lane_op_checks.h"
}  // namespace coincidenze::sve256_op_checks
COINCIDENZE_END_TARGET()

namespace coincidenze {

const LaneOpChecks kSve256OpChecks = {InstructionTarget::sve256, sve256_op_checks::kChecks};

}  // namespace coincidenze

#endif
