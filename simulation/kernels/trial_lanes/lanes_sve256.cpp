// The trial lanes for aarch64's SVE with 256-bit vectors (Neoverse V1: AWS Graviton3):
// generic_lanes.h compiled with SVE's primitives (lane_ops/sve.h) in a namespace and a target
// region of its own. The build gives this file -msve-vector-bits=256; the rest of the program
// keeps the baseline's instructions, and the engine runs this target only where the processor's
// SVE vectors are 256 bits long.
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
#include <arm_sve.h>

COINCIDENZE_BEGIN_TARGET("+sve")
#define COINCIDENZE_SVE_BITS 256
namespace coincidenze::sve256_lanes {
#include "simulation/core/lane_ops/sve.h"
static_assert(LaneOperations<LaneOps>);
#include "simulation/kernels/trial_lanes/generic_lanes.h"
}  // namespace coincidenze::sve256_lanes
COINCIDENZE_END_TARGET()

namespace coincidenze {

const LanesTarget kSve256Lanes = sve256_lanes::lanes_target(InstructionTarget::sve256);

}  // namespace coincidenze

#endif
