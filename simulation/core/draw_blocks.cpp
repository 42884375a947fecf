#include "simulation/core/draw_blocks.h"

#include <algorithm>

#include "simulation/core/invariant_check.h"

namespace coincidenze {

DrawBlocks::DrawBlocks(const TrialPlan& plan, DrawStepping stepping)
    : reduce_(plan.reduce),
      by_(make_short_division(std::max<std::uint32_t>(plan.values, 1))),
      values_(plan.values),
      steps_ahead_(),
      chains_stride_(steps_map(kChains)),
      stepping_(stepping) {
  for (std::uint32_t lane = 0; lane < kLanes; ++lane) {
    steps_ahead_[lane] = steps_map(lane + 1);
  }
}

std::uint64_t DrawBlocks::fill(std::uint64_t state, std::uint32_t count, std::uint32_t* out) const {
  COINCIDENZE_CHECK(count <= kDrawBlock && out != nullptr, "a block fill's count within its block",
                    count, values_);
  std::uint32_t index = 0;
  // Fewer draws than lanes are not worth setting the lanes up for.
  if (stepping_.fill != nullptr && count >= kLanes) {
    index = stepping_.fill(steps_ahead_.data(), state, by_, values_, count, out);
    if (index == count) {
      return apply_map(steps_map(count), state);
    }
    state = apply_map(steps_map(index), state);
  }
  return fill_by_chains(state, count - index, out + index);
}

std::uint64_t DrawBlocks::fill_by_chains(std::uint64_t state, std::uint32_t count,
                                         std::uint32_t* out) const {
  static_assert(kChains == 4);
  std::uint64_t chains[kChains] = {
      apply_map(steps_ahead_[0], state), apply_map(steps_ahead_[1], state),
      apply_map(steps_ahead_[2], state), apply_map(steps_ahead_[3], state)};
  std::uint32_t index = 0;
  for (; index + kChains <= count; index += kChains) {
    // Unrolled, so that the chains stay in registers.
#pragma GCC unroll 4
    for (std::uint32_t chain = 0; chain < kChains; ++chain) {
      out[index + chain] = draw_of(chains[chain], reduce_);
      chains[chain] = apply_map(chains_stride_, chains[chain]);
    }
  }
  // chains[0] is now the state index + 1 steps on; the last few follow it one at a time.
  for (std::uint64_t next = chains[0]; index < count; ++index, next = step_state(next)) {
    out[index] = draw_of(next, reduce_);
  }
  return apply_map(steps_map(count), state);
}

std::uint32_t DrawBlocks::keep_within(const std::uint32_t* draws, std::uint32_t count,
                                      std::uint32_t low, std::uint32_t width,
                                      std::uint32_t* kept) const {
  if (stepping_.keep_within != nullptr) {
    return stepping_.keep_within(draws, count, low, width, kept);
  }
  return keep_within_by_scalars(draws, count, low, width, kept);
}

std::uint64_t DrawBlocks::count_small_values(const std::uint32_t* draws,
                                             std::uint32_t count) const {
  COINCIDENZE_CHECK(count <= kDrawBlock, "a block's small values counted within its block", count,
                    values_);
  if (stepping_.count_small_values != nullptr) {
    return stepping_.count_small_values(draws, count);
  }
  return count_small_values_by_scalars(draws, count);
}

std::uint32_t keep_within_by_scalars(const std::uint32_t* draws, std::uint32_t count,
                                     std::uint32_t low, std::uint32_t width, std::uint32_t* kept) {
  std::uint32_t found = 0;
  for (std::uint32_t index = 0; index < count; ++index) {
    kept[found] = draws[index];
    found += draws[index] - low < width ? 1 : 0;
  }
  return found;
}

// Two sums of 16-bit fields, so that consecutive draws do not wait on each other's addition;
// each draw adds its value's field from a table rather than by a shift of its own count, which
// x86 takes from one register (CL) alone.
std::uint64_t count_small_values_by_scalars(const std::uint32_t* draws, std::uint32_t count) {
  static constexpr std::uint64_t kField[4] = {std::uint64_t{1}, std::uint64_t{1} << 16,
                                              std::uint64_t{1} << 32, std::uint64_t{1} << 48};
  COINCIDENZE_CHECK(std::all_of(draws, draws + count, [](std::uint32_t draw) { return draw < 4; }),
                    "small values below 4, each a field of the counts", count);
  std::uint64_t sums[2] = {0, 0};
  std::uint32_t index = 0;
  for (; index + 2 <= count; index += 2) {
    sums[0] += kField[draws[index]];
    sums[1] += kField[draws[index + 1]];
  }
  if (index < count) {
    sums[0] += kField[draws[index]];
  }
  return sums[0] + sums[1];
}

}  // namespace coincidenze
