#include "simulation/kernels/avx512/conflict_kernel.h"

#include "simulation/arithmetic/double_remainder.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12's AVX-512 intrinsics start from self-initialised "undefined" vectors, which it then
// reports as maybe uninitialised wherever they are inlined (GCC bug 105593, fixed in GCC 13).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#define COINCIDENZE_HAS_AVX512_KERNEL 1
#define COINCIDENZE_AVX512 __attribute__((target("avx512f,avx512dq,avx512cd")))
#endif

namespace coincidenze {

ConflictKernel::ConflictKernel(const TrialPlan& plan) : plan_(plan), lanes_() {
  for (std::uint32_t draw = 0; draw < kMostDraws; ++draw) {
    const AffineMap map = steps_map(draw + 1);
    lanes_.multipliers[draw] = map.multiplier;
    lanes_.increments[draw] = map.increment;
  }
  lanes_.divisor = plan.values;
  lanes_.inverse = inverse_above(plan.values);
}

#if defined(COINCIDENZE_HAS_AVX512_KERNEL)
namespace {

// r mod N for eight 31-bit r held in double lanes: with the inverse a hair above 1/N (see
// Lanes::inverse), trunc(r * inverse) is exactly trunc(r / N), and the fused multiply-subtract
// r - N * q is exact.
COINCIDENZE_AVX512 inline __m256i remainders_of(__m512d r, __m512d divisor, __m512d inverse) {
  const __m512d quotient =
      _mm512_roundscale_pd(_mm512_mul_pd(r, inverse), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
  return _mm512_cvttpd_epi32(_mm512_fnmadd_pd(quotient, divisor, r));
}

// The draws of steps j+1 .. j+8 after `start`, for the lane maps of those steps: each state's
// bits 32..62, shifted into place and converted to double, then reduced.
COINCIDENZE_AVX512 inline __m256i draws_of(__m512i start, __m512i multipliers, __m512i increments,
                                           __m512d divisor, __m512d inverse) {
  const __m512i states = _mm512_add_epi64(_mm512_mullo_epi64(start, multipliers), increments);
  const __m512i outputs = _mm512_srli_epi64(_mm512_slli_epi64(states, 1), 33);
  return remainders_of(_mm512_cvtepi64_pd(outputs), divisor, inverse);
}

COINCIDENZE_AVX512 inline __m512i joined(__m256i low, __m256i high) {
  return _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
}

// Whether some lane within `lanes` is marked equal to at least `Z - 1` earlier lanes.
template <int Z>
COINCIDENZE_AVX512 inline bool marked(__m512i conflicts, __mmask16 lanes) {
  if constexpr (Z == 2) {
    return _mm512_mask_test_epi32_mask(lanes, conflicts, conflicts) != 0;
  } else {
    // Two marks or more: clearing the lowest leaves some.
    const __m512i above_lowest =
        _mm512_and_si512(conflicts, _mm512_sub_epi32(conflicts, _mm512_set1_epi32(1)));
    return _mm512_mask_test_epi32_mask(lanes, above_lowest, above_lowest) != 0;
  }
}

// Draws past K fill the top lanes of their vectors: no valid lane comes after them, so they are
// never among a valid lane's earlier draws, and only the valid lanes are tested.
template <int Vectors, int Z>
COINCIDENZE_AVX512 std::int32_t count_with_conflicts(std::uint64_t state, std::uint64_t trials,
                                                     const ConflictKernel::Lanes& lanes,
                                                     std::uint32_t k, AffineMap trial_map) {
  __m512i multipliers[Vectors];
  __m512i increments[Vectors];
  for (int vector = 0; vector < Vectors; ++vector) {
    multipliers[vector] = _mm512_load_si512(lanes.multipliers.data() + 8 * vector);
    increments[vector] = _mm512_load_si512(lanes.increments.data() + 8 * vector);
  }
  const __m512d divisor = _mm512_set1_pd(lanes.divisor);
  const __m512d inverse = _mm512_set1_pd(lanes.inverse);
  // Draws 0-15 in `first`; draws 16-23 ride in the high half of `with_low` and `with_high`.
  const auto first_valid = static_cast<__mmask16>(k >= 16 ? 0xFFFF : (1U << k) - 1);
  const auto late_valid = static_cast<__mmask16>(k > 16 ? ((1U << (k - 16)) - 1) << 8 : 0);
  std::int32_t hits = 0;
  for (std::uint64_t trial = 0; trial < trials; ++trial) {
    const __m512i start = _mm512_set1_epi64(static_cast<long long>(state));
    const __m256i draws0 = draws_of(start, multipliers[0], increments[0], divisor, inverse);
    __m256i draws1 = draws0;  // lanes past K, never tested, when K <= 8
    if constexpr (Vectors >= 2) {
      draws1 = draws_of(start, multipliers[1], increments[1], divisor, inverse);
    }
    const __m512i first = joined(draws0, draws1);
    bool hit = marked<Z>(_mm512_conflict_epi32(first), first_valid);
    if constexpr (Vectors == 3) {
      const __m256i draws2 = draws_of(start, multipliers[2], increments[2], divisor, inverse);
      const __m512i low_conflicts = _mm512_conflict_epi32(joined(draws0, draws2));
      const __m512i high_conflicts = _mm512_conflict_epi32(joined(draws1, draws2));
      // For draws 16-23: bits 0-7 the equal draws among 0-7, bits 8-15 among 16-23, and
      // bits 16-23 among 8-15.
      const __m512i all_earlier = _mm512_or_si512(
          low_conflicts,
          _mm512_slli_epi32(_mm512_and_si512(high_conflicts, _mm512_set1_epi32(0xFF)), 16));
      hit = hit | marked<Z>(all_earlier, late_valid);
    }
    hits += hit ? 1 : 0;
    state = apply_map(trial_map, state);
  }
  return hits;
}

template <int Z>
std::int32_t count_for_z(std::uint64_t state, std::uint64_t trials,
                         const ConflictKernel::Lanes& lanes, const TrialPlan& plan) {
  if (plan.k <= 8) {
    return count_with_conflicts<1, Z>(state, trials, lanes, plan.k, plan.trial_map);
  }
  if (plan.k <= 16) {
    return count_with_conflicts<2, Z>(state, trials, lanes, plan.k, plan.trial_map);
  }
  return count_with_conflicts<3, Z>(state, trials, lanes, plan.k, plan.trial_map);
}

}  // namespace

std::int32_t ConflictKernel::count_trials(std::uint64_t state, std::uint64_t trials) const {
  return plan_.z == 2 ? count_for_z<2>(state, trials, lanes_, plan_)
                      : count_for_z<3>(state, trials, lanes_, plan_);
}

COINCIDENZE_AVX512 void ConflictKernel::remainders(const std::uint32_t* outputs,
                                                   std::uint32_t* draws, std::size_t count) const {
  const __m512d divisor = _mm512_set1_pd(lanes_.divisor);
  const __m512d inverse = _mm512_set1_pd(lanes_.inverse);
  for (std::size_t index = 0; index + 8 <= count; index += 8) {
    const __m256i some = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(outputs + index));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(draws + index),
                        remainders_of(_mm512_cvtepi32_pd(some), divisor, inverse));
  }
}

#else  // no AVX-512 kernel on this architecture: never chosen

std::int32_t ConflictKernel::count_trials(std::uint64_t, std::uint64_t) const { return 0; }
void ConflictKernel::remainders(const std::uint32_t*, std::uint32_t*, std::size_t) const {}

#endif

}  // namespace coincidenze
