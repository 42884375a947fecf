// The few vector operations the generic lane kernels are written against, for AVX-512 with BW and
// DQ: eight 64-bit lanes to a vector, the 64-bit multiply in one instruction, and compares that
// write mask registers, one bit a lane, where the other targets build vectors of all ones
// (composed_ops.h). Included inside a target's namespace and region (target_region.h), after
// <immintrin.h>, <bit> and <cstdint>; avx2.h, sse4.h, neon.h, sve.h and simd128.h offer the
// same members.

struct LaneOps {
  using Vector = __m512i;
  static constexpr int kLanes64 = 8;

  using Multiplier = Vector;  // the whole 64-bit multiplier in every lane
  // Shifts by a count in every lane: Intel's cores take one operation for them, and two for a
  // shift by a count held in the low lane. One count for each lane width.
  struct ShiftCount {
    Vector lanes64;
    Vector lanes32;
  };

  static Vector load(const void* from) { return _mm512_loadu_si512(from); }
  static void store(void* to, Vector vector) { _mm512_storeu_si512(to, vector); }
  static Vector broadcast64(std::uint64_t value) {
    return _mm512_set1_epi64(static_cast<long long>(value));
  }
  static Vector broadcast32(std::uint32_t value) {
    return _mm512_set1_epi32(static_cast<int>(value));
  }
  // The 32-bit value that `word` holds in both its halves, in every 32-bit lane.
  static Vector broadcast32_held_twice(std::uint64_t word) { return broadcast64(word); }
  static Vector broadcast16(std::uint16_t value) {
    return _mm512_set1_epi16(static_cast<short>(value));
  }
  static Multiplier multiplier(std::uint64_t m) { return broadcast64(m); }
  static ShiftCount shift_count(std::uint32_t bits) {
    return {broadcast64(bits), broadcast32(bits)};
  }

  // a u + c mod 2^64, lane by lane.
  static Vector multiply_add64(Vector u, const Multiplier& a, Vector c) {
    return _mm512_add_epi64(_mm512_mullo_epi64(u, a), c);
  }
  // The low halves' 64-bit products.
  static Vector multiply_low_halves(Vector a, Vector b) { return _mm512_mul_epu32(a, b); }
  static Vector subtract64(Vector a, Vector b) { return _mm512_sub_epi64(a, b); }
  template <int Bits>
  static Vector shift_right64(Vector v) {
    return _mm512_srli_epi64(v, Bits);
  }
  static Vector shift_right64(Vector v, const ShiftCount& bits) {
    return _mm512_srlv_epi64(v, bits.lanes64);
  }

  // Each 32-bit lane of a and then b, saturated to 16 bits as if signed on the way in and
  // unsigned on the way out; the order of lanes within the result is the target's own.
  static Vector pack32_to16(Vector a, Vector b) { return _mm512_packus_epi32(a, b); }
  // The low 32-bit halves of a's 64-bit lanes and b's interleaved: a's lane i in 32-bit lane 2i,
  // b's in 2i + 1.
  static Vector interleave_low_halves(Vector a, Vector b) {
    return _mm512_mask_shuffle_epi32(a, 0xAAAA, b, _MM_PERM_CDAB);
  }
  static Vector low_halves(Vector a, Vector b) { return interleave_low_halves(a, b); }

  static Vector min16(Vector a, Vector b) { return _mm512_min_epu16(a, b); }
  static Vector max16(Vector a, Vector b) { return _mm512_max_epu16(a, b); }
  static Vector min32(Vector a, Vector b) { return _mm512_min_epu32(a, b); }
  static Vector max32(Vector a, Vector b) { return _mm512_max_epu32(a, b); }

  // Masks: bit i for 16-bit lane i, or for 32-bit lane i.
  static __mmask32 every16() { return 0xFFFF'FFFF; }
  static __mmask16 every32() { return 0xFFFF; }
  // The lanes of `among` where a and b differ.
  static __mmask32 unequal16(__mmask32 among, Vector a, Vector b) {
    return _mm512_mask_cmpneq_epu16_mask(among, a, b);
  }
  static __mmask16 unequal32(__mmask16 among, Vector a, Vector b) {
    return _mm512_mask_cmpneq_epu32_mask(among, a, b);
  }
  // The lanes whose number is below `count`.
  static __mmask32 below16(Vector numbers, std::uint16_t count) {
    return _mm512_cmplt_epu16_mask(numbers, broadcast16(count));
  }
  static __mmask16 below32(Vector numbers, std::uint32_t count) {
    return _mm512_cmplt_epu32_mask(numbers, broadcast32(count));
  }
  // The lanes where a < b, both unsigned.
  static __mmask16 less32(Vector a, Vector b) { return _mm512_cmplt_epu32_mask(a, b); }
  // The lanes of `among` where value > limit, both unsigned.
  static __mmask16 above32(__mmask16 among, Vector value, Vector limit) {
    return _mm512_mask_cmpgt_epu32_mask(among, value, limit);
  }
  // The 32-bit lanes of `keep`, in order, at the front; the rest unspecified.
  static Vector compress32(Vector values, __mmask16 keep) {
    return _mm512_maskz_compress_epi32(keep, values);
  }
  template <typename Mask>
  static Mask both(Mask a, Mask b) {
    return a & b;
  }
  // The lanes of `mask` that are set (`Bytes`, the lanes' width, is the vector targets' concern).
  template <unsigned Bytes, typename Mask>
  static int count_set(Mask mask) {
    return std::popcount(mask);
  }

  // 2^e in each 32-bit lane, for exponents e below 31.
  static Vector powers_of_two32(Vector exponents) {
    return _mm512_sllv_epi32(_mm512_set1_epi32(1), exponents);
  }
  static Vector add32(Vector a, Vector b) { return _mm512_add_epi32(a, b); }
  static Vector shift_left32_by(Vector v, int bits) { return _mm512_slli_epi32(v, bits); }

  // The pair test's 32-bit arithmetic.
  using Rotation = Vector;  // the count in every 32-bit lane
  static Rotation rotation(std::uint32_t bits) { return broadcast32(bits); }
  static Vector rotate_right32(Vector v, Rotation by) { return _mm512_rorv_epi32(v, by); }
  static Vector subtract32(Vector a, Vector b) { return _mm512_sub_epi32(a, b); }
  static Vector absolute32(Vector a) { return _mm512_abs_epi32(a); }
  static Vector multiply32(Vector a, Vector b) { return _mm512_mullo_epi32(a, b); }
  static Vector shift_right32(Vector v, const ShiftCount& bits) {
    return _mm512_srlv_epi32(v, bits.lanes32);
  }
  // Counts of 32 or more clear every bit.
  static Vector shift_left32(Vector v, const ShiftCount& bits) {
    return _mm512_sllv_epi32(v, bits.lanes32);
  }
  static Vector either(Vector a, Vector b) { return _mm512_or_si512(a, b); }

  // The draws from the states' 32-bit halves (generic_lanes.h): not taken here: vpmullq
  // multiplies 64-bit lanes in one instruction.
  static constexpr bool kDrawsByHalves = false;
  static Vector add64(Vector a, Vector b) { return _mm512_add_epi64(a, b); }
  // The high 32-bit halves of a's 64-bit lanes and b's, in the order of low_halves(a, b).
  static Vector high_halves(Vector a, Vector b) {
    return _mm512_mask_blend_epi32(0xAAAA, _mm512_srli_epi64(a, 32), b);
  }
  // The high 32-bit halves of a's 64-bit lanes and b's interleaved, as
  // interleave_low_halves(a, b) takes the low ones.
  static Vector interleave_high_halves(Vector a, Vector b) { return high_halves(a, b); }
  // Replaces the high halves of a's 64-bit lanes and b's by `highs`, in the order of
  // low_halves(a, b).
  static void join_high_halves(Vector& a, Vector& b, Vector highs) {
    a = _mm512_mask_blend_epi32(0xAAAA, a, _mm512_slli_epi64(highs, 32));
    b = _mm512_mask_blend_epi32(0xAAAA, b, highs);
  }
  // The high half of each 32-bit lane's 64-bit product with b, which holds one value in every
  // lane.
  static Vector multiply_high32(Vector a, Vector b) {
    return high_halves(_mm512_mul_epu32(a, b), _mm512_mul_epu32(_mm512_srli_epi64(a, 32), b));
  }
  template <int Bits>
  static Vector shift_right32(Vector v) {
    return _mm512_srli_epi32(v, Bits);
  }
};
