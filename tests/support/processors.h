// Processors the choice of paths is tested on, by what they report: none of the special
// instructions, or AVX-512 with BW (the trial lanes and the draw blocks' vectors).
#pragma once

#include "simulation/core/processor_features.h"

namespace coincidenze {

inline constexpr ProcessorFeatures kPortable{};
inline constexpr ProcessorFeatures kAvx512Bw{.avx512_dq = true, .avx512_bw = true};

}  // namespace coincidenze
