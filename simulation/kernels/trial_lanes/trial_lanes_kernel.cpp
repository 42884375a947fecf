/*
 * Derives from a trial plan the constants and the comparator list that a target's vector code
 * reads, then hands each count to that code. Construction from a processor first resolves its
 * preferred target, then delegates to the constructor that builds the plan. Counting changes
 * neither the plan nor the target.
 */
#include "simulation/kernels/trial_lanes/trial_lanes_kernel.h"

#include <algorithm>

#include "simulation/core/invariant_check.h"
#include "simulation/kernels/trial_lanes/lanes_targets.h"

namespace coincidenze {
namespace {

// Draws 0 .. 65,535 fit 16-bit lanes.
constexpr std::uint32_t kNarrowValues = std::uint32_t{1} << 16;

// The map on doubled states u = 2s mod 2^64: 2(a s + c) = a u + 2c. Doubling drops the state's
// bit 63, which no lower bit depends on and no output reads.
constexpr AffineMap on_doubled_states(AffineMap map) { return {map.multiplier, 2 * map.increment}; }

LanesPlan make_lanes_plan(const TrialPlan& plan, const LanesTarget& target) {
  LanesPlan lanes{};
  lanes.k = plan.k;
  lanes.z = plan.z;
  // Settled before narrow, which excludes it: K = 4, Z = 2, |N| = 365 goes by pairs and is not
  // narrow, though its draws would fit 16 bits.
  lanes.by_pairs = plan.z == 2 && plan.k <= LanesPlan::kMostPairDraws;
  lanes.narrow = plan.values <= kNarrowValues && !lanes.by_pairs;
  LanesPlan::Maps& maps = lanes.maps;
  for (std::uint32_t draw = 0; draw < std::min(plan.k, LanesPlan::kMostDraws); ++draw) {
    const AffineMap map = on_doubled_states(steps_map(draw + 1));
    maps.draw_multipliers[draw] = map.multiplier;
    maps.draw_increments[draw] = map.increment;
    // A multiplier of 0x0000000500000003 is stored as lows 0x0000000300000003 and highs
    // 0x0000000500000005.
    const std::uint64_t low = map.multiplier & 0xFFFF'FFFF;
    const std::uint64_t high = map.multiplier >> 32;
    maps.draw_multiplier_lows[draw] = low << 32 | low;
    maps.draw_multiplier_highs[draw] = high << 32 | high;
  }
  // For other K the list stays empty, with comparators at 0.
  if (plan.k > LanesPlan::kMostRegisterDraws && plan.k <= LanesPlan::kMostDraws) {
    for_each_comparator(
        static_cast<int>(plan.k),
        [&lanes, &target](Comparator comparator) {
          // The offsets fit 16 bits: with 64-byte vectors the last of 128 wires lies at 127 * 64 =
          // 8128.
          lanes.network[lanes.comparators++] = {
              static_cast<std::uint16_t>(target.vector_bytes * comparator.low),
              static_cast<std::uint16_t>(target.vector_bytes * comparator.high)};
        },
        LanesPlan::kMostRegisterDraws);
  }
  maps.divisor = plan.values;
  maps.quotients = make_short_division(plan.values);
  maps.pairs = make_divisibility_test(plan.values);
  return lanes;
}

// The processor's lanes target, which a kernel made for the processor needs (runs_on).
const LanesTarget& required_target(const TrialPlan& plan, const ProcessorFeatures& processor) {
  const LanesTarget* const target = preferred_lanes_target(processor);
  // The lookup gives null when the processor runs none of the build's targets, so the check
  // precedes the dereference.
  COINCIDENZE_CHECK(target != nullptr, "a non-null lanes target for the trial lanes", plan.k,
                    plan.z, plan.values);
  return *target;
}

}  // namespace

bool TrialLanesKernel::runs_on(const ProcessorFeatures& processor) {
  return preferred_lanes_target(processor) != nullptr;
}

TrialLanesKernel::TrialLanesKernel(const TrialPlan& plan, const ProcessorFeatures& processor)
    : TrialLanesKernel(plan, required_target(plan, processor)) {}

// The target is kept by address and must outlive the kernel. The plan's offsets are scaled by this
// target's vector_bytes, so the two belong together.
TrialLanesKernel::TrialLanesKernel(const TrialPlan& plan, const LanesTarget& target)
    : target_(&target), plan_(make_lanes_plan(plan, target)) {}

std::int32_t TrialLanesKernel::count_trials(std::uint64_t state, std::uint64_t trials) const {
  return target_->count_trials(plan_, state, trials);
}

}  // namespace coincidenze
