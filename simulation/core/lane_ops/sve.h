// The few vector operations the generic lane kernels are written against, for aarch64's Scalable
// Vector Extension at one vector length, COINCIDENZE_SVE_BITS, fixed when compiling: the kernel
// keeps its wires in arrays, which only vectors of a known size can fill. Included inside a
// target's namespace and region (target_region.h), after <arm_sve.h>, <bit> and <cstdint> and
// the definition of COINCIDENZE_SVE_BITS, in a file compiled with -msve-vector-bits of the same
// length; it runs only where the processor's vectors have that length. sse4.h, avx2.h, neon.h and
// simd128.h offer the same members.
//
// SVE multiplies 64-bit lanes in one instruction, where NEON takes three 32-bit multiplies.
// Its compares give predicates; the kernel wants masks of lanes, so each compare is widened back
// to all ones or all zeros.

#include "simulation/core/lane_ops/composed_ops.h"

struct LaneOps : ComposedOps<LaneOps> {
  typedef svuint64_t Vector __attribute__((arm_sve_vector_bits(COINCIDENZE_SVE_BITS)));
  static constexpr int kLanes64 = COINCIDENZE_SVE_BITS / 64;

  using Multiplier = Vector;  // the whole 64-bit multiplier in every lane
  struct ShiftCount {
    Vector right64;  // the count in every 64-bit lane
    Vector by32;     // the count in every 32-bit lane
  };

  static svuint16_t u16(Vector v) { return svreinterpret_u16_u64(v); }
  static svuint32_t u32(Vector v) { return svreinterpret_u32_u64(v); }
  static Vector of(svuint16_t v) { return svreinterpret_u64_u16(v); }
  static Vector of(svuint32_t v) { return svreinterpret_u64_u32(v); }
  static Vector of16(svbool_t lanes) { return of(svdup_n_u16_z(lanes, 0xFFFF)); }
  static Vector of32(svbool_t lanes) { return of(svdup_n_u32_z(lanes, 0xFFFF'FFFF)); }
  static svbool_t all64() { return svptrue_b64(); }
  static svbool_t all32() { return svptrue_b32(); }
  static svbool_t all16() { return svptrue_b16(); }

  // By bytes, which may alias the 32-bit draws the kernels also read and write one by one: GCC
  // 12 let a 64-bit store into an array of 32-bit counts go unseen by the reads after it.
  static Vector load(const void* from) {
    return svreinterpret_u64_u8(svld1_u8(svptrue_b8(), static_cast<const std::uint8_t*>(from)));
  }
  static void store(void* to, Vector vector) {
    svst1_u8(svptrue_b8(), static_cast<std::uint8_t*>(to), svreinterpret_u8_u64(vector));
  }
  static Vector broadcast64(std::uint64_t value) { return svdup_n_u64(value); }
  static Vector broadcast32(std::uint32_t value) { return of(svdup_n_u32(value)); }
  static Vector broadcast16(std::uint16_t value) { return of(svdup_n_u16(value)); }
  static Multiplier multiplier(std::uint64_t m) { return broadcast64(m); }
  static ShiftCount shift_count(std::uint32_t bits) {
    return {broadcast64(bits), broadcast32(bits)};
  }

  // a u + c mod 2^64, lane by lane: one multiply-add.
  static Vector multiply_add64(Vector u, const Multiplier& a, Vector c) {
    return svmad_u64_x(all64(), u, a, c);
  }
  // The low halves' 64-bit products.
  static Vector multiply_low_halves(Vector a, Vector b) {
    return svmul_u64_x(all64(), svextw_u64_x(all64(), a), svextw_u64_x(all64(), b));
  }
  static Vector subtract64(Vector a, Vector b) { return svsub_u64_x(all64(), a, b); }
  template <int Bits>
  static Vector shift_right64(Vector v) {
    return svlsr_n_u64_x(all64(), v, Bits);
  }
  static Vector shift_right64(Vector v, const ShiftCount& bits) {
    return svlsr_u64_x(all64(), v, bits.right64);
  }

  // Each 32-bit lane of a and then b, in 16 bits. SVE has no saturating narrow before SVE2, so
  // this keeps each lane's low 16 bits: the saturated value wherever the lane is below 2^16,
  // which every lane the kernel packs is (draws below 2^16 and the zeros above them, and lane
  // numbers).
  static Vector pack32_to16(Vector a, Vector b) { return of(svuzp1_u16(u16(a), u16(b))); }
  // The low 32-bit halves of a's 64-bit lanes and b's.
  static Vector low_halves(Vector a, Vector b) { return of(svuzp1_u32(u32(a), u32(b))); }
  // The low 32-bit halves of a's 64-bit lanes and b's interleaved: a's lane i in 32-bit lane 2i,
  // b's in 2i + 1.
  static Vector interleave_low_halves(Vector a, Vector b) { return of(svtrn1_u32(u32(a), u32(b))); }

  static Vector min16(Vector a, Vector b) { return of(svmin_u16_x(all16(), u16(a), u16(b))); }
  static Vector max16(Vector a, Vector b) { return of(svmax_u16_x(all16(), u16(a), u16(b))); }
  static Vector equal16(Vector a, Vector b) { return of16(svcmpeq_u16(all16(), u16(a), u16(b))); }
  static Vector greater16(Vector a, Vector b) {  // signed
    return of16(svcmpgt_s16(all16(), svreinterpret_s16_u64(a), svreinterpret_s16_u64(b)));
  }
  static Vector min32(Vector a, Vector b) { return of(svmin_u32_x(all32(), u32(a), u32(b))); }
  static Vector max32(Vector a, Vector b) { return of(svmax_u32_x(all32(), u32(a), u32(b))); }
  static Vector equal32(Vector a, Vector b) { return of32(svcmpeq_u32(all32(), u32(a), u32(b))); }
  static Vector greater32(Vector a, Vector b) {  // signed
    return of32(svcmpgt_s32(all32(), svreinterpret_s32_u64(a), svreinterpret_s32_u64(b)));
  }

  // The 32-bit lanes of `keep` (a mask of lanes), in order, at the front; the rest zero.
  static Vector compress32(Vector values, Vector keep) {
    return of(svcompact_u32(svcmpne_n_u32(all32(), u32(keep), 0), u32(values)));
  }

  static Vector all_ones() { return svdup_n_u64(~std::uint64_t{0}); }
  static Vector and_not(Vector cleared, Vector v) { return svbic_u64_x(all64(), v, cleared); }
  static Vector both(Vector a, Vector b) { return svand_u64_x(all64(), a, b); }
  // The lanes of `mask` (all ones or all zeros) that are set, for lanes of `Bytes` bytes.
  template <unsigned Bytes>
  static int count_set(Vector mask) {
    if constexpr (Bytes == 2) {
      return static_cast<int>(svcntp_b16(all16(), svcmpne_n_u16(all16(), u16(mask), 0)));
    } else {
      return static_cast<int>(svcntp_b32(all32(), svcmpne_n_u32(all32(), u32(mask), 0)));
    }
  }

  // 2^e in each 32-bit lane, for exponents e below 31.
  static Vector powers_of_two32(Vector exponents) {
    return of(svlsl_u32_x(all32(), svdup_n_u32(1), u32(exponents)));
  }
  static Vector add32(Vector a, Vector b) { return of(svadd_u32_x(all32(), u32(a), u32(b))); }
  static Vector shift_left32_by(Vector v, int bits) {
    return of(svlsl_n_u32_x(all32(), u32(v), static_cast<std::uint32_t>(bits)));
  }

  // The pair test's 32-bit arithmetic.
  static Vector subtract32(Vector a, Vector b) { return of(svsub_u32_x(all32(), u32(a), u32(b))); }
  static Vector absolute32(Vector a) {
    return of(svreinterpret_u32_s32(svabs_s32_x(all32(), svreinterpret_s32_u64(a))));
  }
  static Vector multiply32(Vector a, Vector b) { return of(svmul_u32_x(all32(), u32(a), u32(b))); }
  static Vector shift_right32(Vector v, const ShiftCount& bits) {
    return of(svlsr_u32_x(all32(), u32(v), u32(bits.by32)));
  }
  // Counts of 32 or more clear every bit, as SVE's shifts by a vector do.
  static Vector shift_left32(Vector v, const ShiftCount& bits) {
    return of(svlsl_u32_x(all32(), u32(v), u32(bits.by32)));
  }
  static Vector either(Vector a, Vector b) { return svorr_u64_x(all64(), a, b); }

  // The draws from the states' 32-bit halves (generic_lanes.h): not taken here: SVE
  // multiplies and adds 64-bit lanes in one instruction.
  static constexpr bool kDrawsByHalves = false;
  static Vector add64(Vector a, Vector b) { return svadd_u64_x(all64(), a, b); }
  // The high 32-bit halves of a's 64-bit lanes and b's, in the order of low_halves(a, b).
  static Vector high_halves(Vector a, Vector b) { return of(svuzp2_u32(u32(a), u32(b))); }
  // The high 32-bit halves of a's 64-bit lanes and b's interleaved, as
  // interleave_low_halves(a, b) takes the low ones.
  static Vector interleave_high_halves(Vector a, Vector b) {
    return of(svtrn2_u32(u32(a), u32(b)));
  }
  // Replaces the high halves of a's 64-bit lanes and b's by `highs`, in the order of
  // low_halves(a, b).
  static void join_high_halves(Vector& a, Vector& b, Vector highs) {
    const svuint32_t lows = svuzp1_u32(u32(a), u32(b));
    a = of(svzip1_u32(lows, u32(highs)));
    b = of(svzip2_u32(lows, u32(highs)));
  }
  // The high half of each 32-bit lane's 64-bit product with b, which holds one value in every
  // lane.
  static Vector multiply_high32(Vector a, Vector b) {
    return of(svmulh_u32_x(all32(), u32(a), u32(b)));
  }
  template <int Bits>
  static Vector shift_right32(Vector v) {
    return of(svlsr_n_u32_x(all32(), u32(v), Bits));
  }
};
