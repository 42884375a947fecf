/*
 * Counts hits by packing a trial's tallies into one word and testing them together. count_trials
 * takes trials in groups of four, interleaving their draws, and leaves the remainder to
 * trial_hits, which applies the same bias and test to one trial.
 */
#include "simulation/kernels/portable/packed_count_kernel.h"

namespace coincidenze {
namespace {

constexpr std::uint64_t kEveryField = 0x1111'1111'1111'1111;
constexpr std::uint64_t kTopBits = 0x8888'8888'8888'8888;

}  // namespace

// The product copies 8 - Z into all sixteen fields; fits keeps Z at 8 or less, so the subtraction
// cannot wrap.
PackedCountKernel::PackedCountKernel(const TrialPlan& plan)
    : plan_(plan),
      bias_((8 - std::uint64_t{plan.z}) * kEveryField),
      group_map_(steps_map(std::uint64_t{plan.k} * kSideBySide)),
      offset_maps_() {
  for (int offset = 0; offset < kSideBySide; ++offset) {
    offset_maps_[offset] = steps_map(std::uint64_t{plan.k} * static_cast<std::uint64_t>(offset));
  }
}

bool PackedCountKernel::trial_hits(std::uint64_t state) const {
  std::uint64_t counts = 0;
  for_each_draw(state, plan_, plan_.k,
                [&counts](std::uint32_t draw) { counts += std::uint64_t{1} << (4 * draw); });
  // With Z = 3 the bias is 5: a count of 2 gives 7, top bit clear, and 3 gives 8, top bit set. K
  // is at most 10 then, so a field peaks at 15 and never carries into its neighbour.
  return ((counts + bias_) & kTopBits) != 0;
}

std::int32_t PackedCountKernel::count_trials(std::uint64_t state, std::uint64_t trials) const {
  std::int32_t hits = 0;
  std::uint64_t trial = 0;
  for (; trial + kSideBySide <= trials; trial += kSideBySide) {
    std::uint64_t states[kSideBySide];
    std::uint64_t counts[kSideBySide] = {};
    for (int side = 0; side < kSideBySide; ++side) {
      states[side] = apply_map(offset_maps_[side], state);
    }
    for (std::uint32_t drawn = 0; drawn < plan_.k; ++drawn) {
      for (int side = 0; side < kSideBySide; ++side) {
        states[side] = step_state(states[side]);
        counts[side] += std::uint64_t{1} << (4 * draw_of(states[side], plan_.reduce));
      }
    }
    for (int side = 0; side < kSideBySide; ++side) {
      hits += ((counts[side] + bias_) & kTopBits) != 0 ? 1 : 0;
    }
    state = apply_map(group_map_, state);
  }
  // At most three trials remain, and state already stands at the start of the first.
  return hits + count_each_trial(state, trials - trial, plan_.trial_map,
                                 [this](std::uint64_t start) { return trial_hits(start); });
}

}  // namespace coincidenze
