#include "simulation/core/draw_blocks.h"

#include <bit>

#include "simulation/arithmetic/double_remainder.h"
#include "simulation/core/vector_draws.h"
#include "simulation/core/vector_target.h"

namespace coincidenze {

DrawStepping fastest_stepping(const ProcessorFeatures& processor) {
#if defined(COINCIDENZE_X86_VECTORS)
  if (processor.avx512_dq) {
    return DrawStepping::vectors;
  }
#else
  (void)processor;
#endif
  return DrawStepping::chains;
}

DrawBlocks::DrawBlocks(const TrialPlan& plan, DrawStepping stepping)
    : reduce_(plan.reduce),
      by_(make_short_division(std::max<std::uint32_t>(plan.values, 1))),
      values_(plan.values),
      inverse_(inverse_above(plan.values)),
      steps_ahead_(),
      lanes_stride_(steps_map(kLanes)),
      chains_stride_(steps_map(kChains)),
      stepping_(stepping) {
  for (std::uint32_t lane = 0; lane < kLanes; ++lane) {
    steps_ahead_[lane] = steps_map(lane + 1);
  }
}

std::uint64_t DrawBlocks::fill(std::uint64_t state, std::uint32_t count, std::uint32_t* out) const {
#if defined(COINCIDENZE_X86_VECTORS)
  // Fewer draws than lanes are not worth setting the lanes up for.
  if (stepping_ == DrawStepping::vectors && count >= kLanes) {
    return fill_by_vectors(state, count, out);
  }
#endif
  if (stepping_.remainders != nullptr) {
    // The outputs first, their remainders then, in place.
    const std::uint64_t after = fill_by_chains(state, count, out, [](std::uint64_t next) {
      return static_cast<std::uint32_t>(output_of(next));
    });
    stepping_.remainders(by_, values_, out, count);
    return after;
  }
  return fill_by_chains(state, count, out,
                        [this](std::uint64_t next) { return draw_of(next, reduce_); });
}

namespace {

std::uint32_t keep_within_by_scalars(const std::uint32_t* draws, std::uint32_t count,
                                     std::uint32_t low, std::uint32_t width, std::uint32_t* kept) {
  std::uint32_t found = 0;
  for (std::uint32_t index = 0; index < count; ++index) {
    kept[found] = draws[index];
    found += draws[index] - low < width ? 1 : 0;
  }
  return found;
}

// Two sums of 16-bit fields, so that consecutive draws do not wait on each other's addition.
std::uint64_t count_small_values_by_scalars(const std::uint32_t* draws, std::uint32_t count) {
  std::uint64_t sums[2] = {0, 0};
  std::uint32_t index = 0;
  for (; index + 2 <= count; index += 2) {
    sums[0] += std::uint64_t{1} << (draws[index] << 4);
    sums[1] += std::uint64_t{1} << (draws[index + 1] << 4);
  }
  if (index < count) {
    sums[0] += std::uint64_t{1} << (draws[index] << 4);
  }
  return sums[0] + sums[1];
}

}  // namespace

// finish(s) is what the block holds for the state s just stepped to: its draw, or its output.
template <typename Finish>
std::uint64_t DrawBlocks::fill_by_chains(std::uint64_t state, std::uint32_t count,
                                         std::uint32_t* out, Finish finish) const {
  static_assert(kChains == 4);
  std::uint64_t chains[kChains] = {
      apply_map(steps_ahead_[0], state), apply_map(steps_ahead_[1], state),
      apply_map(steps_ahead_[2], state), apply_map(steps_ahead_[3], state)};
  std::uint32_t index = 0;
  for (; index + kChains <= count; index += kChains) {
    // Unrolled, so that the chains stay in registers.
#pragma GCC unroll 4
    for (std::uint32_t chain = 0; chain < kChains; ++chain) {
      out[index + chain] = finish(chains[chain]);
      chains[chain] = apply_map(chains_stride_, chains[chain]);
    }
  }
  // chains[0] is now the state index + 1 steps on; the last few follow it one at a time.
  for (std::uint64_t next = chains[0]; index < count; ++index, next = step_state(next)) {
    out[index] = finish(next);
  }
  return apply_map(steps_map(count), state);
}

#if defined(COINCIDENZE_X86_VECTORS)
namespace {

// The low halves of a's eight lanes, then b's: sixteen 32-bit draws in order.
COINCIDENZE_AVX512_DQ inline __m512i low_halves(__m512i a, __m512i b) {
  const __m512i evens =
      _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
  return _mm512_permutex2var_epi32(a, evens, b);
}

// Sixteen draws at a time, each adding 1 to byte `draw` of its 32-bit lane. A lane sees at most
// kDrawBlock / 16 = 64 draws, so no byte carries into the next; the bytes of each value are
// summed across the lanes at the end.
COINCIDENZE_AVX512_DQ std::uint64_t count_small_values_by_vectors(const std::uint32_t* draws,
                                                                  std::uint32_t count) {
  static_assert(kDrawBlock / 16 < 256);
  const __m512i ones = _mm512_set1_epi32(1);
  __m512i bytes = _mm512_setzero_si512();
  std::uint32_t index = 0;
  for (; index + 16 <= count; index += 16) {
    const __m512i values = _mm512_loadu_si512(draws + index);
    bytes = _mm512_add_epi32(bytes, _mm512_sllv_epi32(ones, _mm512_slli_epi32(values, 3)));
  }
  const auto rest = static_cast<__mmask16>((1U << (count - index)) - 1);
  const __m512i values = _mm512_maskz_loadu_epi32(rest, draws + index);
  bytes = _mm512_mask_add_epi32(bytes, rest, bytes,
                                _mm512_sllv_epi32(ones, _mm512_slli_epi32(values, 3)));
  const __m512i low_byte = _mm512_set1_epi32(0xFF);
  std::uint64_t counts = 0;
  for (int value = 0; value < 4; ++value) {
    const __m512i of_value = _mm512_and_si512(_mm512_srli_epi32(bytes, 8 * value), low_byte);
    counts |= std::uint64_t(static_cast<std::uint32_t>(_mm512_reduce_add_epi32(of_value)))
              << (16 * value);
  }
  return counts;
}

}  // namespace

COINCIDENZE_AVX512_DQ std::uint64_t DrawBlocks::fill_by_vectors(std::uint64_t state,
                                                                std::uint32_t count,
                                                                std::uint32_t* out) const {
  constexpr int kVectors = kLanes / 8;
  alignas(64) std::uint64_t doubled[kLanes];
  for (std::uint32_t lane = 0; lane < kLanes; ++lane) {
    doubled[lane] = 2 * apply_map(steps_ahead_[lane], state);
  }
  __m512i states[kVectors];
  for (int vector = 0; vector < kVectors; ++vector) {
    states[vector] = _mm512_load_si512(doubled + 8 * vector);
  }
  // On doubled states the stride is u -> a u + 2c.
  const __m512i multiplier = _mm512_set1_epi64(static_cast<long long>(lanes_stride_.multiplier));
  const __m512i increment = _mm512_set1_epi64(static_cast<long long>(2 * lanes_stride_.increment));
  const __m512d inverse = _mm512_set1_pd(inverse_);
  const __m512i divisor = _mm512_set1_epi64(values_);
  std::uint32_t index = 0;
  for (; index + kLanes <= count; index += kLanes) {
    __m512i draws[kVectors];
    // Unrolled, so that the states and draws stay in registers.
#pragma GCC unroll 4
    for (int vector = 0; vector < kVectors; ++vector) {
      draws[vector] = draws_of_doubled(states[vector], inverse, divisor);
      states[vector] = _mm512_add_epi64(_mm512_mullo_epi64(states[vector], multiplier), increment);
    }
    _mm512_storeu_si512(out + index, low_halves(draws[0], draws[1]));
    _mm512_storeu_si512(out + index + 16, low_halves(draws[2], draws[3]));
  }
  if (index < count) {
    fill_by_chains(apply_map(steps_map(index), state), count - index, out + index,
                   [this](std::uint64_t next) { return draw_of(next, reduce_); });
  }
  return apply_map(steps_map(count), state);
}
#endif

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
#if defined(COINCIDENZE_X86_VECTORS)
  if (stepping_ == DrawStepping::vectors) {
    return count_small_values_by_vectors(draws, count);
  }
#endif
  return count_small_values_by_scalars(draws, count);
}

}  // namespace coincidenze
