// The trial lanes for aarch64's Advanced SIMD: generic_lanes.h compiled with NEON's primitives
// (lane_ops/neon.h) in a namespace of its own. Every aarch64 processor runs it, those with SVE
// included.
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

#if defined(__aarch64__)
#include <arm_neon.h>

namespace coincidenze::neon_lanes {
#include "simulation/core/lane_ops/neon.h"
static_assert(LaneOperations<LaneOps>);
#include "simulation/kernels/trial_lanes/generic_lanes.h"
}  // namespace coincidenze::neon_lanes

namespace coincidenze {

const LanesTarget kNeonLanes = neon_lanes::lanes_target(InstructionTarget::neon);

}  // namespace coincidenze

#endif
