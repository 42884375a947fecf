// The lane operations' checks (lane_op_checks.h) for aarch64's Advanced SIMD, compiled as
// lanes_neon.cpp compiles its LaneOps.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>

#include "simulation/core/lane_ops/target_region.h"
#include "support/lane_op_targets.h"

#if defined(__aarch64__)
#include <arm_neon.h>

namespace coincidenze::neon_op_checks {
#include "simulation/core/lane_ops/neon.h"
#include "support/lane_op_checks.h"
}  // namespace coincidenze::neon_op_checks

namespace coincidenze {

const LaneOpChecks kNeonOpChecks = {InstructionTarget::neon, neon_op_checks::kChecks};

}  // namespace coincidenze

#endif
