// The lane operations' checks (lane_op_checks.h) for SVE with 512-bit vectors, compiled as
// lanes_sve512.cpp compiles its LaneOps: the build gives this file -msve-vector-bits=512.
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
#define COINCIDENZE_SVE_BITS 512
namespace coincidenze::sve512_op_checks {
#include "simulation/core/lane_ops/sve.h"
#include "support/lane_op_checks.h"
}  // namespace coincidenze::sve512_op_checks
COINCIDENZE_END_TARGET()

namespace coincidenze {

const LaneOpChecks kSve512OpChecks = {InstructionTarget::sve512, sve512_op_checks::kChecks};

}  // namespace coincidenze

#endif
