// The lane operations' checks (lane_op_checks.h) for the x86-64 targets, each compiled as the
// trial lanes' source for that target compiles its LaneOps (lanes_avx512.cpp, lanes_avx2.cpp,
// lanes_sse4.cpp).
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>

#include "simulation/core/lane_ops/target_region.h"
#include "simulation/core/vector_target.h"
#include "support/lane_op_targets.h"

#if defined(COINCIDENZE_X86_VECTORS)

COINCIDENZE_BEGIN_TARGET("avx512f,avx512dq,avx512bw,avx512vl,avx2,sse4.2,popcnt")
namespace coincidenze::avx512_op_checks {
#include "simulation/core/lane_ops/avx512.h"
#include "support/lane_op_checks.h"
}  // namespace coincidenze::avx512_op_checks
COINCIDENZE_END_TARGET()

COINCIDENZE_BEGIN_TARGET("avx2,sse4.2,popcnt")
namespace coincidenze::avx2_op_checks {
#include "simulation/core/lane_ops/avx2.h"
#include "support/lane_op_checks.h"
}  // namespace coincidenze::avx2_op_checks
COINCIDENZE_END_TARGET()

COINCIDENZE_BEGIN_TARGET("sse4.2,popcnt")
namespace coincidenze::sse4_op_checks {
#include "simulation/core/lane_ops/sse4.h"
#include "support/lane_op_checks.h"
}  // namespace coincidenze::sse4_op_checks
COINCIDENZE_END_TARGET()

namespace coincidenze {

const LaneOpChecks kAvx512OpChecks = {InstructionTarget::avx512, avx512_op_checks::kChecks};
const LaneOpChecks kAvx2OpChecks = {InstructionTarget::avx2, avx2_op_checks::kChecks};
const LaneOpChecks kSse4OpChecks = {InstructionTarget::sse4, sse4_op_checks::kChecks};

}  // namespace coincidenze

#endif
