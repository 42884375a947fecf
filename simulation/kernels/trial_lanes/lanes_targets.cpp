#include "simulation/kernels/trial_lanes/lanes_targets.h"

#include <iterator>

namespace coincidenze {

std::span<const LanesTarget* const> lanes_targets() {
  static constexpr const LanesTarget* kTargets[] = {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    &kAvx512Lanes,
    &kAvx2Lanes,
    &kSse4Lanes,
#elif defined(__aarch64__) && defined(__GNUC__) && !defined(__clang__)
    &kSve512Lanes,
    &kSve256Lanes,
    &kSve128Lanes,
    &kNeonLanes,
#elif defined(__aarch64__)
    &kNeonLanes,
#elif defined(__wasm_simd128__)
    &kSimd128Lanes,
#endif
    nullptr,  // closes a list that may otherwise be empty
  };
  return {kTargets, std::size(kTargets) - 1};
}

RunnableTargets runnable_lanes_targets(const ProcessorFeatures& processor) {
  RunnableTargets runnable{{}, 0};
  for (const LanesTarget* target : lanes_targets()) {
    if (runs_target(target->target, processor) && runnable.count < runnable.at.size()) {
      runnable.at[runnable.count++] = target;
    }
  }
  return runnable;
}

const LanesTarget* preferred_lanes_target(const ProcessorFeatures& processor) {
  for (const LanesTarget* target : lanes_targets()) {
    if (runs_target(target->target, processor)) {
      return target;
    }
  }
  return nullptr;
}

std::array<DrawStepping, 3> draw_steppings(const LanesTarget& target) {
  const DrawStepping chains = {.keep_within = target.block_keep_within,
                               .count_small_values = target.block_count_small_values};
  DrawStepping by_fill = chains;
  by_fill.fill = target.block_fill;
  DrawStepping by_remainders = chains;
  by_remainders.remainders = target.block_remainders;
  return {by_fill, by_remainders, chains};
}

DrawStepping draw_stepping(const LanesTarget* target) {
  if (target == nullptr) {
    return {};
  }
  const std::array<DrawStepping, 3> ways = draw_steppings(*target);
  return target->block_fill != nullptr ? ways[0] : ways[1];
}

}  // namespace coincidenze
