// The trial lanes for WebAssembly SIMD128: generic_lanes.h compiled with its primitives
// (lane_ops/simd128.h) in a namespace of its own. The page is built with SIMD128, which every
// browser of the last years runs.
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

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>

namespace coincidenze::simd128_lanes {
#include "simulation/core/lane_ops/simd128.h"
static_assert(LaneOperations<LaneOps>);
#include "simulation/kernels/trial_lanes/generic_lanes.h"
}  // namespace coincidenze::simd128_lanes

namespace coincidenze {

const LanesTarget kSimd128Lanes = simd128_lanes::lanes_target(InstructionTarget::simd128);

}  // namespace coincidenze

#endif
