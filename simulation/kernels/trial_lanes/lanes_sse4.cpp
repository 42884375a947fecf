// The trial lanes for SSE4.1 and SSE4.2: generic_lanes.h compiled with their primitives
// (lane_ops/sse4.h) in a namespace and a target region of its own.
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
#include "simulation/core/vector_target.h"
#include "simulation/kernels/sorting_network.h"
#include "simulation/kernels/trial_lanes/lanes_targets.h"

#if defined(COINCIDENZE_X86_VECTORS)

COINCIDENZE_BEGIN_TARGET("sse4.2,popcnt")
namespace coincidenze::sse4_lanes {
#include "simulation/core/lane_ops/sse4.h"
static_assert(LaneOperations<LaneOps>);
#include "simulation/kernels/trial_lanes/generic_lanes.h"
}  // namespace coincidenze::sse4_lanes
COINCIDENZE_END_TARGET()

namespace coincidenze {

const LanesTarget kSse4Lanes = sse4_lanes::lanes_target(InstructionTarget::sse4);

}  // namespace coincidenze

#endif
