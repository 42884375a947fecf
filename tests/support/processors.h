// Processors the choice of paths is tested on, by what they report: none of the special
// instructions, the conflict kernel's alone, and AVX-512 with BW on an AMD and an Intel core.
#pragma once

#include "simulation/core/processor_features.h"

namespace coincidenze {

inline constexpr ProcessorFeatures kPortable{};
inline constexpr ProcessorFeatures kAvx512{.avx512_conflict = true};
inline constexpr ProcessorFeatures kZen{
    .avx512_conflict = true, .avx512_bw = true, .vendor = ProcessorVendor::amd};
inline constexpr ProcessorFeatures kXeon{
    .avx512_conflict = true, .avx512_bw = true, .vendor = ProcessorVendor::intel};

}  // namespace coincidenze
