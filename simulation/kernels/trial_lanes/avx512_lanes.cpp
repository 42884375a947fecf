// The trial lanes for AVX-512 with BW, written for it by hand: 32 trials in 16-bit lanes or 16
// in 32-bit lanes, mask registers for the comparisons, and the remainder by a double-precision
// multiply-add rounded toward zero (vector_draws.h). The other targets share generic_lanes.h.
#include <algorithm>
#include <bit>
#include <span>
#include <type_traits>
#include <utility>

#include "simulation/arithmetic/double_remainder.h"
#include "simulation/core/vector_draws.h"
#include "simulation/core/vector_target.h"
#include "simulation/kernels/sorting_network.h"
#include "simulation/kernels/trial_lanes/lanes_targets.h"

namespace coincidenze {

#if defined(COINCIDENZE_X86_VECTORS)
namespace {

constexpr std::uint32_t kNarrowTrials = 32;
constexpr std::uint32_t kWideTrials = 16;

// The trial, 0 .. lanes-1 within a group, whose state lane `lane` holds (vector lane / 8, 64-bit
// lane lane % 8). Chosen so that, once a draw of every lane is packed into one vector, bit p of a
// comparison's mask belongs to trial p. Narrow lanes are packed twice within 128-bit lanes, which
// puts 64-bit lanes 2L and 2L+1 of vector v at 16-bit lanes 8L + 2v and 8L + 2v + 1; wide ones
// interleave the two vectors' lanes.
std::uint32_t trial_of_lane(std::uint32_t lane, bool narrow) {
  const std::uint32_t vector = lane / 8;
  const std::uint32_t qword = lane % 8;
  return narrow ? 8 * (qword / 2) + 2 * vector + qword % 2 : 2 * qword + vector;
}

// 32 trials, draws in unsigned 16-bit lanes.
struct NarrowLanes {
  static constexpr std::uint32_t kTrials = kNarrowTrials;
  static constexpr int kStateVectors = 4;
  using Mask = __mmask32;
  static constexpr Mask kEveryLane = 0xFFFF'FFFF;

  // Draws below 2^16, zero above in their 64-bit lanes: each pack keeps every value.
  COINCIDENZE_AVX512_BW_INLINE static __m512i packed(const __m512i (&draws)[kStateVectors]) {
    return _mm512_packus_epi32(_mm512_packus_epi32(draws[0], draws[1]),
                               _mm512_packus_epi32(draws[2], draws[3]));
  }
  COINCIDENZE_AVX512_BW_INLINE static __m512i lower(__m512i a, __m512i b) {
    return _mm512_min_epu16(a, b);
  }
  COINCIDENZE_AVX512_BW_INLINE static __m512i upper(__m512i a, __m512i b) {
    return _mm512_max_epu16(a, b);
  }
  // The lanes of `among` where a and b differ.
  COINCIDENZE_AVX512_BW_INLINE static Mask unequal(Mask among, __m512i a, __m512i b) {
    return _mm512_mask_cmpneq_epu16_mask(among, a, b);
  }
};

// 16 trials, draws in unsigned 32-bit lanes.
struct WideLanes {
  static constexpr std::uint32_t kTrials = kWideTrials;
  static constexpr int kStateVectors = 2;
  using Mask = __mmask16;
  static constexpr Mask kEveryLane = 0xFFFF;

  // The second vector's draws move up into the odd 32-bit lanes.
  COINCIDENZE_AVX512_BW_INLINE static __m512i packed(const __m512i (&draws)[kStateVectors]) {
    return _mm512_mask_shuffle_epi32(draws[0], 0xAAAA, draws[1], _MM_PERM_CDAB);
  }
  COINCIDENZE_AVX512_BW_INLINE static __m512i lower(__m512i a, __m512i b) {
    return _mm512_min_epu32(a, b);
  }
  COINCIDENZE_AVX512_BW_INLINE static __m512i upper(__m512i a, __m512i b) {
    return _mm512_max_epu32(a, b);
  }
  COINCIDENZE_AVX512_BW_INLINE static Mask unequal(Mask among, __m512i a, __m512i b) {
    return _mm512_mask_cmpneq_epu32_mask(among, a, b);
  }
};

template <int Wires>
constexpr auto kNetwork = odd_even_merge_network<Wires>();

template <typename LaneWidth>
COINCIDENZE_AVX512_BW_INLINE void exchange(__m512i& low, __m512i& high) {
  const __m512i smaller = LaneWidth::lower(low, high);
  high = LaneWidth::upper(low, high);
  low = smaller;
}

// Wire i holds every lane's draw i; the network sorts each lane's draws. The folds below keep
// every index a constant, so that the wires can live in registers.
template <typename LaneWidth, int K, std::size_t... Index>
COINCIDENZE_AVX512_BW_INLINE void sort_wires(__m512i (&wires)[K], std::index_sequence<Index...>) {
  (exchange<LaneWidth>(wires[kNetwork<K>[Index].low], wires[kNetwork<K>[Index].high]), ...);
}

template <int K, std::size_t... Wire>
COINCIDENZE_AVX512_BW_INLINE void load_wires(__m512i (&wires)[K], const std::uint64_t* packed,
                                             std::index_sequence<Wire...>) {
  ((wires[Wire] = _mm512_loadu_si512(packed + 8 * Wire)), ...);
}

template <int K, std::size_t... Wire>
COINCIDENZE_AVX512_BW_INLINE void store_wires(const __m512i (&wires)[K], std::uint64_t* packed,
                                              std::index_sequence<Wire...>) {
  (_mm512_storeu_si512(packed + 8 * Wire, wires[Wire]), ...);
}

// The lanes whose sorted wires i and i + Gap differ for every i: no Gap + 1 equal draws.
template <typename LaneWidth, int Gap, int K, std::size_t... Wire>
COINCIDENZE_AVX512_BW_INLINE typename LaneWidth::Mask unequal_at_gap(const __m512i (&wires)[K],
                                                                     std::index_sequence<Wire...>) {
  // Two chains of masked compares, half as long as one.
  typename LaneWidth::Mask unequal[2] = {LaneWidth::kEveryLane, LaneWidth::kEveryLane};
  ((unequal[Wire % 2] = LaneWidth::unequal(unequal[Wire % 2], wires[Wire], wires[Wire + Gap])),
   ...);
  return unequal[0] & unequal[1];
}

// The lanes without Z equal draws among their K packed draws (K vectors at `packed`), which are
// left sorted. Z = 2 and 3 compare registers; other Z compare the sorted wires stored back.
template <typename LaneWidth, int K>
COINCIDENZE_AVX512_BW_INLINE typename LaneWidth::Mask lanes_without_hit(std::uint64_t* packed,
                                                                        std::uint32_t z) {
  __m512i wires[K];
  load_wires<K>(wires, packed, std::make_index_sequence<K>());
  sort_wires<LaneWidth, K>(wires, std::make_index_sequence<kNetwork<K>.size()>());
  if (z == 2) {
    return unequal_at_gap<LaneWidth, 1>(wires, std::make_index_sequence<K - 1>());
  }
  if (z == 3) {
    return unequal_at_gap<LaneWidth, 2>(wires, std::make_index_sequence<K - 2>());
  }
  store_wires<K>(wires, packed, std::make_index_sequence<K>());
  const auto gap = static_cast<int>(z - 1);
  typename LaneWidth::Mask unequal = LaneWidth::kEveryLane;
  for (int wire = 0; wire + gap < K; ++wire) {
    unequal = LaneWidth::unequal(unequal, _mm512_loadu_si512(packed + 8 * wire),
                                 _mm512_loadu_si512(packed + 8 * (wire + gap)));
  }
  return unequal;
}

// Each vector of states taken through the map (multiplier, increment).
template <int Vectors, std::size_t... Vector>
COINCIDENZE_AVX512_BW_INLINE void apply_to_each(__m512i (&states)[Vectors], __m512i multiplier,
                                                __m512i increment, std::index_sequence<Vector...>) {
  ((states[Vector] = _mm512_add_epi64(_mm512_mullo_epi64(states[Vector], multiplier), increment)),
   ...);
}

// The doubled start states of the first group's lanes, from the doubled state before its first
// trial.
template <int Vectors, std::size_t... Vector>
COINCIDENZE_AVX512_BW_INLINE void first_starts(__m512i (&starts)[Vectors], std::uint64_t doubled,
                                               const LanesPlan::Maps& maps,
                                               std::index_sequence<Vector...>) {
  const __m512i start = _mm512_set1_epi64(static_cast<long long>(doubled));
  ((starts[Vector] = _mm512_add_epi64(
        _mm512_mullo_epi64(start, _mm512_loadu_si512(maps.lane_multipliers.data() + 8 * Vector)),
        _mm512_loadu_si512(maps.lane_increments.data() + 8 * Vector))),
   ...);
}

// One draw of every lane, `multiplier` and `increment` being that draw's map from the start
// states, packed into one vector.
template <typename LaneWidth, std::size_t... Vector>
COINCIDENZE_AVX512_BW_INLINE __m512i packed_draw(const __m512i (&starts)[LaneWidth::kStateVectors],
                                                 __m512i multiplier, __m512i increment,
                                                 __m512d inverse, __m512i divisor,
                                                 std::index_sequence<Vector...>) {
  const __m512i draws[] = {
      draws_of_doubled(_mm512_add_epi64(_mm512_mullo_epi64(starts[Vector], multiplier), increment),
                       inverse, divisor)...};
  return LaneWidth::packed(draws);
}

// The same without the remainder: each lane's output r = u >> 33 of the state that the draw's
// map reaches, packed into one vector.
template <typename LaneWidth, std::size_t... Vector>
COINCIDENZE_AVX512_BW_INLINE __m512i
packed_output(const __m512i (&starts)[LaneWidth::kStateVectors], __m512i multiplier,
              __m512i increment, std::index_sequence<Vector...>) {
  const __m512i outputs[] = {_mm512_srli_epi64(
      _mm512_add_epi64(_mm512_mullo_epi64(starts[Vector], multiplier), increment), 33)...};
  return LaneWidth::packed(outputs);
}

// Trials go in groups of LaneWidth::kTrials, trial p of a group in the lanes trial_of_lane gives.
// Every draw of a group comes from its lanes' start states by one multiply-add with the jump map
// of that draw, so no draw waits on another; the next group's start states are one multiply-add
// away. The last group may be partial: it is counted whole and only its real trials' bits kept.
// The k draws of a group (without kRemainders, the outputs they come from) are packed at
// `packed`, 64 bytes each, and without_hit(packed) gives the lanes without Z equal draws among
// them; k is a std::integral_constant where it is known when compiling, so that the draw loop
// unrolls.
template <typename LaneWidth, bool kRemainders, typename Draws, typename WithoutHit>
COINCIDENZE_AVX512_BW_INLINE std::int32_t count_groups_with(std::uint64_t state,
                                                            std::uint64_t trials,
                                                            const LanesPlan::Maps& maps, Draws k,
                                                            std::uint64_t* packed,
                                                            WithoutHit without_hit) {
  constexpr int kVectors = LaneWidth::kStateVectors;
  constexpr auto kEachVector = std::make_index_sequence<kVectors>();
  __m512i starts[kVectors];
  first_starts(starts, 2 * state, maps, kEachVector);
  const __m512i group_multiplier = _mm512_set1_epi64(static_cast<long long>(maps.group_multiplier));
  const __m512i group_increment = _mm512_set1_epi64(static_cast<long long>(maps.group_increment));
  const __m512i divisor = _mm512_set1_epi64(static_cast<long long>(maps.divisor));
  const __m512d inverse = _mm512_set1_pd(maps.inverse);
  std::uint64_t hits = 0;
  for (std::uint64_t first = 0; first < trials; first += LaneWidth::kTrials) {
    for (std::uint32_t draw = 0; draw < k; ++draw) {
      const __m512i multiplier =
          _mm512_set1_epi64(static_cast<long long>(maps.draw_multipliers[draw]));
      const __m512i increment =
          _mm512_set1_epi64(static_cast<long long>(maps.draw_increments[draw]));
      _mm512_storeu_si512(
          packed + 8 * draw,
          kRemainders
              ? packed_draw<LaneWidth>(starts, multiplier, increment, inverse, divisor, kEachVector)
              : packed_output<LaneWidth>(starts, multiplier, increment, kEachVector));
    }
    // The next group's multiplies start while this group is sorted.
    apply_to_each(starts, group_multiplier, group_increment, kEachVector);
    const std::uint64_t without = without_hit(packed);
    const std::uint64_t real =
        (std::uint64_t{1} << std::min<std::uint64_t>(trials - first, LaneWidth::kTrials)) - 1;
    hits += static_cast<std::uint64_t>(std::popcount(real & ~without));
  }
  return static_cast<std::int32_t>(hits);
}

// Up to kMostRegisterDraws draws: the network unrolled over registers.
template <typename LaneWidth, int K>
struct WithoutHitInRegisters {
  std::uint32_t z;
  COINCIDENZE_AVX512_BW_INLINE std::uint64_t operator()(std::uint64_t* packed) const {
    return lanes_without_hit<LaneWidth, K>(packed, z);
  }
};

template <typename LaneWidth, int K>
COINCIDENZE_AVX512_BW std::int32_t count_groups(std::uint64_t state, std::uint64_t trials,
                                                const LanesPlan::Maps& maps, std::uint32_t z) {
  alignas(64) std::uint64_t packed[8 * K];
  return count_groups_with<LaneWidth, true>(state, trials, maps,
                                            std::integral_constant<std::uint32_t, K>(), packed,
                                            WithoutHitInRegisters<LaneWidth, K>{z});
}

// Sorts the `Wires` wires of 64 bytes at `packed` in registers: a run of the longer network.
template <typename LaneWidth, int Wires>
COINCIDENZE_AVX512_BW void sort_run(std::uint64_t* packed) {
  __m512i run[Wires];
  load_wires<Wires>(run, packed, std::make_index_sequence<Wires>());
  sort_wires<LaneWidth, Wires>(run, std::make_index_sequence<kNetwork<Wires>.size()>());
  store_wires<Wires>(run, packed, std::make_index_sequence<Wires>());
}

using RunSorter = void (*)(std::uint64_t*);

// sort_run for 1 .. kMostRegisterDraws wires, at index wires - 1.
template <typename LaneWidth, std::size_t... Index>
constexpr std::array<RunSorter, sizeof...(Index)> run_sorters(std::index_sequence<Index...>) {
  return {&sort_run<LaneWidth, static_cast<int>(Index) + 1>...};
}

template <typename LaneWidth>
constexpr auto kRunSorters =
    run_sorters<LaneWidth>(std::make_index_sequence<LanesPlan::kMostRegisterDraws>());

// Sorts each lane's k draws at `packed`, 64 bytes a draw: each run of 32 in registers, then the
// comparators that merge the runs, walked as a list over the draws in memory.
template <typename LaneWidth>
COINCIDENZE_AVX512_BW void sort_in_memory(std::uint64_t* packed, std::uint32_t k,
                                          std::span<const LanesPlan::WirePair> network) {
  constexpr std::uint32_t kRun = LanesPlan::kMostRegisterDraws;
  for (std::uint32_t run = 0; run < k; run += kRun) {
    kRunSorters<LaneWidth>[std::min(kRun, k - run) - 1](packed + 8 * run);
  }
  for (const LanesPlan::WirePair& pair : network) {
    const __m512i low = _mm512_load_si512(packed + pair.low);
    const __m512i high = _mm512_load_si512(packed + pair.high);
    _mm512_store_si512(packed + pair.low, LaneWidth::lower(low, high));
    _mm512_store_si512(packed + pair.high, LaneWidth::upper(low, high));
  }
}

// Beyond kMostRegisterDraws draws: the draws stay in memory (8 KiB at most, in L1), are sorted
// there and compared from there.
template <typename LaneWidth>
struct WithoutHitInMemory {
  std::uint32_t k;
  std::uint32_t z;
  std::span<const LanesPlan::WirePair> network;
  COINCIDENZE_AVX512_BW_INLINE std::uint64_t operator()(std::uint64_t* packed) const {
    sort_in_memory<LaneWidth>(packed, k, network);
    typename LaneWidth::Mask unequal = LaneWidth::kEveryLane;
    for (std::uint32_t wire = 0; wire + z - 1 < k; ++wire) {
      unequal = LaneWidth::unequal(unequal, _mm512_load_si512(packed + 8 * wire),
                                   _mm512_load_si512(packed + 8 * (wire + z - 1)));
    }
    return unequal;
  }
};

template <typename LaneWidth>
COINCIDENZE_AVX512_BW std::int32_t count_groups_in_memory(
    std::uint64_t state, std::uint64_t trials, const LanesPlan::Maps& maps, std::uint32_t k,
    std::uint32_t z, std::span<const LanesPlan::WirePair> network) {
  alignas(64) std::uint64_t packed[8 * LanesPlan::kMostDraws];
  return count_groups_with<LaneWidth, true>(state, trials, maps, k, packed,
                                            WithoutHitInMemory<LaneWidth>{k, z, network});
}

// Pairs among K <= kMostPairDraws outputs, in 32-bit lanes: two draws are equal exactly when |N|
// divides the difference of their outputs (both below 2^31, so its magnitude is too). The
// lanes where it divides none.
template <int K>
struct WithoutPairInRegisters {
  DivisibilityTest test;
  COINCIDENZE_AVX512_BW_INLINE std::uint64_t operator()(std::uint64_t* packed) const {
    const __m512i inverse = _mm512_set1_epi32(static_cast<int>(test.inverse));
    const __m512i shift = _mm512_set1_epi32(static_cast<int>(test.shift));
    const __m512i limit = _mm512_set1_epi32(static_cast<int>(test.limit));
    __m512i outputs[K];
    load_wires<K>(outputs, packed, std::make_index_sequence<K>());
    __mmask16 unequal = 0xFFFF;
    for (int first = 0; first < K; ++first) {
      for (int second = first + 1; second < K; ++second) {
        const __m512i difference =
            _mm512_abs_epi32(_mm512_sub_epi32(outputs[first], outputs[second]));
        const __m512i quotient = _mm512_rorv_epi32(_mm512_mullo_epi32(difference, inverse), shift);
        unequal = _mm512_mask_cmpgt_epu32_mask(unequal, quotient, limit);
      }
    }
    return unequal;
  }
};

template <int K>
COINCIDENZE_AVX512_BW std::int32_t count_groups_by_pairs(std::uint64_t state, std::uint64_t trials,
                                                         const LanesPlan::Maps& maps) {
  alignas(64) std::uint64_t packed[8 * K];
  return count_groups_with<WideLanes, false>(state, trials, maps,
                                             std::integral_constant<std::uint32_t, K>(), packed,
                                             WithoutPairInRegisters<K>{maps.pairs});
}

using GroupCounter = std::int32_t (*)(std::uint64_t, std::uint64_t, const LanesPlan::Maps&,
                                      std::uint32_t);

// count_groups for K = 2 .. kMostRegisterDraws, at index K - 2.
template <typename LaneWidth, std::size_t... Index>
constexpr std::array<GroupCounter, sizeof...(Index)> group_counters(std::index_sequence<Index...>) {
  return {&count_groups<LaneWidth, static_cast<int>(Index) + 2>...};
}

constexpr auto kNarrowCounters =
    group_counters<NarrowLanes>(std::make_index_sequence<LanesPlan::kMostRegisterDraws - 1>());
constexpr auto kWideCounters =
    group_counters<WideLanes>(std::make_index_sequence<LanesPlan::kMostRegisterDraws - 1>());

using PairCounter = std::int32_t (*)(std::uint64_t, std::uint64_t, const LanesPlan::Maps&);

// count_groups_by_pairs for K = 2 .. kMostPairDraws, at index K - 2.
template <std::size_t... Index>
constexpr std::array<PairCounter, sizeof...(Index)> pair_counters(std::index_sequence<Index...>) {
  return {&count_groups_by_pairs<static_cast<int>(Index) + 2>...};
}

constexpr auto kPairCounters =
    pair_counters(std::make_index_sequence<LanesPlan::kMostPairDraws - 1>());

std::int32_t count_trials(const LanesPlan& plan, std::uint64_t state, std::uint64_t trials) {
  if (plan.by_pairs) {
    return kPairCounters[plan.k - 2](state, trials, plan.maps);
  }
  if (plan.k > LanesPlan::kMostRegisterDraws) {
    return plan.narrow ? count_groups_in_memory<NarrowLanes>(state, trials, plan.maps, plan.k,
                                                             plan.z, plan.merges())
                       : count_groups_in_memory<WideLanes>(state, trials, plan.maps, plan.k, plan.z,
                                                           plan.merges());
  }
  const std::size_t index = plan.k - 2;
  return (plan.narrow ? kNarrowCounters : kWideCounters)[index](state, trials, plan.maps, plan.z);
}

COINCIDENZE_AVX512_BW void remainders(const LanesPlan& plan, const std::uint32_t* outputs,
                                      std::uint32_t* draws, std::size_t count) {
  const __m512i divisor = _mm512_set1_epi64(static_cast<long long>(plan.maps.divisor));
  const __m512d inverse = _mm512_set1_pd(plan.maps.inverse);
  for (std::size_t index = 0; index + 8 <= count; index += 8) {
    const __m512i some = _mm512_cvtepu32_epi64(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(outputs + index)));
    // As doubled states whose outputs are `some`.
    const __m512i states = _mm512_slli_epi64(some, 33);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(draws + index),
                        _mm512_cvtepi64_epi32(draws_of_doubled(states, inverse, divisor)));
  }
}

}  // namespace

const LanesTarget kAvx512Lanes = {
    .target = InstructionTarget::avx512,
    .narrow_trials = kNarrowTrials,
    .wide_trials = kWideTrials,
    .trial_of_lane = trial_of_lane,
    .count_trials = count_trials,
    .remainders = remainders,
    .block_remainders = nullptr,  // its draw blocks step in AVX-512 vectors (draw_blocks.cpp)
};

#endif

}  // namespace coincidenze
