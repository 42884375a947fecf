// The lane operations' checks (lane_op_checks.h) for SVE with 128-bit vectors, compiled as
// lanes_sve128.cpp compiles its LaneOps (NEON's and SVE's multiply-add): the build gives this
// file -msve-vector-bits=128.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>

#include "simulation/core/lane_ops/target_region.h"
#include "support/lane_op_targets.h"

#if defined(__aarch64__) && defined(__GNUC__) && !defined(__clang__)
#include <arm_neon.h>
#include <arm_sve.h>

COINCIDENZE_BEGIN_TARGET("+sve")
namespace coincidenze::sve128_op_checks {
#include "simulation/core/lane_ops/neon_sve128.h"
#include "support/lane_op_checks.h"
}  // namespace coincidenze::sve128_op_checks
COINCIDENZE_END_TARGET()

namespace coincidenze {

const LaneOpChecks kSve128OpChecks = {InstructionTarget::sve128, sve128_op_checks::kChecks};

}  // namespace coincidenze

#endif
