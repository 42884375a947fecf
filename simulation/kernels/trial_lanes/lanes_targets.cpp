/*
 * Chooses at run time among the lane implementations compiled into the build. One table, picked by
 * the preprocessor and ordered by preference, is filtered through runs_target: the first match is
 * the preferred target, and the full list of matches keeps the table's order. draw_stepping then
 * turns the chosen target, or null, into the functions the draw blocks step with.
 */
#include "simulation/kernels/trial_lanes/lanes_targets.h"

#include <iterator>
#include <tuple>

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
  // runnable_lanes_targets appends without a bounds check and relies on this limit. The closing
  // null is not counted: three x86-64 entries make an array of 4 and a span of 3.
  static_assert(std::size(kTargets) - 1 <= std::tuple_size_v<decltype(RunnableTargets::at)>);
  return {kTargets, std::size(kTargets) - 1};
}

RunnableTargets runnable_lanes_targets(const ProcessorFeatures& processor) {
  RunnableTargets runnable{{}, 0};
  for (const LanesTarget* target : lanes_targets()) {
    if (runs_target(target->target, processor)) {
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

DrawStepping draw_stepping(const LanesTarget* target) {
  if (target == nullptr) {
    return {};
  }
  return {.fill = target->block_fill,
          .keep_within = target->block_keep_within,
          .count_small_values = target->block_count_small_values};
}

}  // namespace coincidenze
