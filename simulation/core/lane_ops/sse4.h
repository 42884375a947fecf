// The few vector operations the generic lane kernels are written against, for SSE4.1 and SSE4.2:
// two 64-bit lanes to a vector. Included inside a target's namespace and region (target_region.h),
// after <immintrin.h>, <bit> and <cstdint>; avx2.h, neon.h and simd128.h offer the same members.

#include "simulation/core/lane_ops/composed_ops.h"

struct LaneOps : ComposedOps<LaneOps> {
  using Vector = __m128i;
  static constexpr int kLanes64 = 2;

  // A 64-bit multiplier in every lane, split for the 32-bit multiplies below.
  struct Multiplier {
    Vector low;   // m (the multiplies read each lane's low half)
    Vector high;  // m >> 32
  };
  using ShiftCount = __m128i;

  static Vector load(const void* from) { return _mm_loadu_si128(static_cast<const Vector*>(from)); }
  static void store(void* to, Vector vector) { _mm_storeu_si128(static_cast<Vector*>(to), vector); }
  static Vector broadcast64(std::uint64_t value) {
    return _mm_set1_epi64x(static_cast<long long>(value));
  }
  static Vector broadcast32(std::uint32_t value) { return _mm_set1_epi32(static_cast<int>(value)); }
  // As a 64-bit broadcast: one load (movddup), where SSE4's 32-bit broadcast takes a load and
  // a shuffle.
  static Vector broadcast32_held_twice(std::uint64_t word) {
    return _mm_set1_epi64x(static_cast<long long>(word));
  }
  static Vector broadcast16(std::uint16_t value) {
    return _mm_set1_epi16(static_cast<short>(value));
  }
  static Multiplier multiplier(std::uint64_t m) { return {broadcast64(m), broadcast64(m >> 32)}; }
  static ShiftCount shift_count(std::uint32_t bits) {
    return _mm_cvtsi32_si128(static_cast<int>(bits));
  }

  // a u + c mod 2^64, lane by lane: the low halves' full product plus the two cross products
  // shifted up; the high halves' product lies wholly above bit 63.
  static Vector multiply_add64(Vector u, const Multiplier& a, Vector c) {
    const Vector cross =
        _mm_add_epi64(_mm_mul_epu32(_mm_srli_epi64(u, 32), a.low), _mm_mul_epu32(u, a.high));
    return _mm_add_epi64(_mm_add_epi64(_mm_mul_epu32(u, a.low), _mm_slli_epi64(cross, 32)), c);
  }
  // The low halves' 64-bit products.
  static Vector multiply_low_halves(Vector a, Vector b) { return _mm_mul_epu32(a, b); }
  static Vector subtract64(Vector a, Vector b) { return _mm_sub_epi64(a, b); }
  template <int Bits>
  static Vector shift_right64(Vector v) {
    return _mm_srli_epi64(v, Bits);
  }
  static Vector shift_right64(Vector v, ShiftCount bits) { return _mm_srl_epi64(v, bits); }

  // Each 32-bit lane of a and then b, saturated to 16 bits as if signed on the way in and
  // unsigned on the way out; the order of lanes within the result is the target's own.
  static Vector pack32_to16(Vector a, Vector b) { return _mm_packus_epi32(a, b); }
  // The low 32-bit halves of a's 64-bit lanes and b's, in an order of the target's own.
  static Vector low_halves(Vector a, Vector b) {
    return _mm_blend_epi16(a, _mm_shuffle_epi32(b, _MM_SHUFFLE(2, 3, 0, 1)), 0xCC);
  }
  // The low 32-bit halves of a's 64-bit lanes and b's interleaved: a's lane i in 32-bit lane 2i,
  // b's in 2i + 1.
  static Vector interleave_low_halves(Vector a, Vector b) { return low_halves(a, b); }

  static Vector min16(Vector a, Vector b) { return _mm_min_epu16(a, b); }
  static Vector max16(Vector a, Vector b) { return _mm_max_epu16(a, b); }
  static Vector equal16(Vector a, Vector b) { return _mm_cmpeq_epi16(a, b); }
  static Vector greater16(Vector a, Vector b) { return _mm_cmpgt_epi16(a, b); }  // signed
  static Vector min32(Vector a, Vector b) { return _mm_min_epu32(a, b); }
  static Vector max32(Vector a, Vector b) { return _mm_max_epu32(a, b); }
  static Vector equal32(Vector a, Vector b) { return _mm_cmpeq_epi32(a, b); }
  static Vector greater32(Vector a, Vector b) { return _mm_cmpgt_epi32(a, b); }  // signed

  // The 32-bit lanes of `keep` (a mask of lanes), in order, at the front; the rest unspecified.
  static constexpr auto kCompress = compress_table<4, 4>();
  static Vector compress32(Vector values, Vector keep) {
    const int set = _mm_movemask_ps(_mm_castsi128_ps(keep));
    return _mm_shuffle_epi8(
        values, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kCompress[set].data())));
  }

  static Vector all_ones() { return _mm_set1_epi32(-1); }
  static Vector and_not(Vector cleared, Vector v) { return _mm_andnot_si128(cleared, v); }
  static Vector both(Vector a, Vector b) { return _mm_and_si128(a, b); }
  // The lanes of `mask` (all ones or all zeros) that are set, for lanes of `Bytes` bytes.
  template <unsigned Bytes>
  static int count_set(Vector mask) {
    return std::popcount(static_cast<std::uint32_t>(_mm_movemask_epi8(mask))) /
           static_cast<int>(Bytes);
  }

  // 2^e in each 32-bit lane, for exponents e below 31. SSE4 has no shift by lanes: e + 127 in
  // a float's exponent field is the float 2^e, which converts exactly.
  static Vector powers_of_two32(Vector exponents) {
    return _mm_cvttps_epi32(
        _mm_castsi128_ps(_mm_slli_epi32(_mm_add_epi32(exponents, _mm_set1_epi32(127)), 23)));
  }
  static Vector add32(Vector a, Vector b) { return _mm_add_epi32(a, b); }
  static Vector shift_left32_by(Vector v, int bits) { return _mm_slli_epi32(v, bits); }

  // The pair test's 32-bit arithmetic.
  static Vector subtract32(Vector a, Vector b) { return _mm_sub_epi32(a, b); }
  static Vector absolute32(Vector a) { return _mm_abs_epi32(a); }
  static Vector multiply32(Vector a, Vector b) { return _mm_mullo_epi32(a, b); }
  static Vector shift_right32(Vector v, ShiftCount bits) { return _mm_srl_epi32(v, bits); }
  // Counts of 32 or more clear every bit.
  static Vector shift_left32(Vector v, ShiftCount bits) { return _mm_sll_epi32(v, bits); }
  static Vector either(Vector a, Vector b) { return _mm_or_si128(a, b); }

  // The draws from the states' 32-bit halves (generic_lanes.h): their 64-bit multiply-add
  // takes three multiplies, and the halves' way two and a 32-bit one (4 lanes of 64 bits a draw).
  static constexpr bool kDrawsByHalves = true;
  static Vector add64(Vector a, Vector b) { return _mm_add_epi64(a, b); }
  // The high 32-bit halves of a's 64-bit lanes and b's, in the order of low_halves(a, b).
  static Vector high_halves(Vector a, Vector b) {
    return _mm_blend_epi16(_mm_srli_epi64(a, 32), b, 0xCC);
  }
  // The high 32-bit halves of a's 64-bit lanes and b's interleaved, as
  // interleave_low_halves(a, b) takes the low ones.
  static Vector interleave_high_halves(Vector a, Vector b) { return high_halves(a, b); }
  // Replaces the high halves of a's 64-bit lanes and b's by `highs`, in the order of
  // low_halves(a, b).
  static void join_high_halves(Vector& a, Vector& b, Vector highs) {
    a = _mm_blend_epi16(a, _mm_slli_epi64(highs, 32), 0xCC);
    b = _mm_blend_epi16(b, highs, 0xCC);
  }
  // The high half of each 32-bit lane's 64-bit product with b, which holds one value in every
  // lane.
  static Vector multiply_high32(Vector a, Vector b) {
    return high_halves(_mm_mul_epu32(a, b), _mm_mul_epu32(_mm_srli_epi64(a, 32), b));
  }
  template <int Bits>
  static Vector shift_right32(Vector v) {
    return _mm_srli_epi32(v, Bits);
  }
};
