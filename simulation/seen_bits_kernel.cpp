#include "simulation/seen_bits_kernel.h"

#include <algorithm>
#include <bit>

namespace coincidenze {
namespace {

constexpr std::uint32_t kSmallValueRange = std::uint32_t{1} << 16;

}  // namespace

bool SeenBitsKernel::fits(const TrialPlan& plan) {
  // Smaller ranges have the repeat tally, one word per value, which needs no clearing.
  if (plan.z != 2 || plan.values <= kSmallValueRange) {
    return false;
  }
  return plan.values <= (std::uint32_t{1} << kMostExactBits) || plan.k <= kMostFilteredDraws;
}

SeenBitsKernel::SeenBitsKernel(const TrialPlan& plan, EngineResources& resources)
    : plan_(plan),
      exact_(plan.values <= (std::uint32_t{1} << kMostExactBits)),
      index_mask_(exact_ ? std::bit_ceil(plan.values) - 1 : (std::uint32_t{1} << kFilterBits) - 1),
      words_(resources, std::size_t{index_mask_} / 64 + 1),
      draws_(resources, std::min(plan.k, plan.values), Initial::unset) {}

bool SeenBitsKernel::seen_before(std::uint32_t value, std::uint32_t drawn) const {
  // Counted without an early exit, so that the compiler can compare many draws at once.
  const std::uint32_t* const draws = draws_.data();
  std::uint32_t matches = 0;
  for (std::uint32_t index = 0; index < drawn; ++index) {
    matches += draws[index] == value ? 1 : 0;
  }
  return matches != 0;
}

bool SeenBitsKernel::seen_again(std::uint32_t value, std::uint32_t& drawn) {
  std::uint64_t& word = words_[(value & index_mask_) / 64];
  const std::uint64_t bit = std::uint64_t{1} << ((value & index_mask_) % 64);
  if ((word & bit) != 0 && (exact_ || seen_before(value, drawn))) {
    return true;
  }
  word |= bit;
  draws_[drawn++] = value;
  return false;
}

bool SeenBitsKernel::trial_hits(std::uint64_t state) {
  const std::uint32_t k = plan_.k;
  std::uint32_t drawn = 0;
  bool hit = false;
  // Two chains, each two steps at a time, so that consecutive draws do not wait on each other.
  std::uint64_t odd_draw = step_state(state);
  std::uint64_t even_draw = step_state(odd_draw);
  while (drawn < k) {
    if (seen_again(draw_of(odd_draw, plan_.reduce), drawn) ||
        (drawn < k && seen_again(draw_of(even_draw, plan_.reduce), drawn))) {
      hit = true;
      break;
    }
    odd_draw = apply_map(two_steps_, odd_draw);
    even_draw = apply_map(two_steps_, even_draw);
  }
  // Every set bit belongs to a draw of this trial: clearing their words clears them all, and
  // when the draws are many, clearing the whole table at once is cheaper.
  if (drawn >= words_.size() / 4) {
    std::fill_n(words_.data(), words_.size(), std::uint64_t{0});
  } else {
    for (std::uint32_t index = 0; index < drawn; ++index) {
      words_[(draws_[index] & index_mask_) / 64] = 0;
    }
  }
  return hit;
}

std::int32_t SeenBitsKernel::count_trials(std::uint64_t state, std::uint64_t trials) {
  return count_each_trial(state, trials, plan_.trial_map,
                          [this](std::uint64_t start) { return trial_hits(start); });
}

}  // namespace coincidenze
