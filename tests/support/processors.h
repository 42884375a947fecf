// Processors the choice of paths is tested on, by what they report: none of the special
// instructions; SSE4 alone; AVX2; AVX-512 with BW (the trial lanes' widest target and the draw
// blocks' vectors). Only the choice may be given one this processor lacks: counting on it would
// run instructions that are not there.
#pragma once

#include <string>
#include <vector>

#include "simulation/core/instruction_targets.h"
#include "simulation/core/processor_features.h"
#include "simulation/kernels/trial_lanes/lanes_targets.h"

namespace coincidenze {

inline constexpr ProcessorFeatures kPortable{};
inline constexpr ProcessorFeatures kSse4{.sse4 = true};
inline constexpr ProcessorFeatures kAvx2{.sse4 = true, .avx2 = true};
inline constexpr ProcessorFeatures kAvx512Bw{.sse4 = true, .avx2 = true, .avx512_bw = true};

// This processor as each of the build's targets that it runs would see it (the features beyond
// the target taken away), widest first, and with no special instructions last: the processors
// the engine's counts are tested on. A target this processor cannot run is not among them; the
// trial lanes' own tests say which.
struct TestedProcessor {
  std::string name;
  ProcessorFeatures features;
};
inline std::vector<TestedProcessor> processors_to_test() {
  std::vector<TestedProcessor> processors;
  for (const LanesTarget* target : lanes_targets()) {
    if (runs_target(target->target, processor_features())) {
      processors.push_back({std::string(target_name(target->target)),
                            limited_to(target->target, processor_features())});
    }
  }
  processors.push_back({"PORTABLE", ProcessorFeatures{}});
  return processors;
}

}  // namespace coincidenze
