// The trial lanes for aarch64 processors whose SVE vectors are 128 bits long (Neoverse N2 and
// V2): generic_lanes.h compiled with NEON's primitives and SVE's multiply-add
// (lane_ops/neon_sve128.h) in a namespace and a target region of its own. The build gives this
// file -msve-vector-bits=128; the rest of the program keeps the baseline's instructions, and the
// engine runs this target only where the processor's SVE vectors are 128 bits long.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>

#include "simulation/core/lane_ops/lane_operations.h"
#include "simulation/core/lane_ops/target_region.h"
#include "simulation/kernels/sorting_network.h"
#include "simulation/kernels/trial_lanes/lanes_targets.h"

#if defined(__aarch64__) && defined(__GNUC__) && !defined(__clang__)
#include <arm_neon.h>
#include <arm_sve.h>

COINCIDENZE_BEGIN_TARGET("+sve")
namespace coincidenze::sve128_lanes {
#include "simulation/core/lane_ops/neon_sve128.h"
static_assert(LaneOperations<LaneOps>);
#include "simulation/kernels/trial_lanes/generic_lanes.h"
}  // namespace coincidenze::sve128_lanes
COINCIDENZE_END_TARGET()

namespace coincidenze {

const LanesTarget kSve128Lanes = sve128_lanes::lanes_target(InstructionTarget::sve128);

}  // namespace coincidenze

#endif
