// The few vector operations the generic lane kernels are written against, for aarch64's
// Advanced SIMD (NEON): two 64-bit lanes to a vector. Included inside a target's namespace
// (target_region.h is not needed: every aarch64 processor has them), after <arm_neon.h>, <bit>
// and <cstdint>; sse4.h, avx2.h and simd128.h offer the same members.

#include "simulation/core/lane_ops/composed_ops.h"

struct LaneOps : ComposedOps<LaneOps> {
  using Vector = uint64x2_t;
  static constexpr int kLanes64 = 2;

  // A 64-bit multiplier, split into the halves that the widening multiplies take.
  struct Multiplier {
    uint32x2_t low;
    uint32x2_t high;
  };
  // NEON shifts by a signed count, right when negative: one count for each use.
  struct ShiftCount {
    int64x2_t right64;
    int32x4_t right32;
    int32x4_t left32;
  };

  static uint16x8_t u16(Vector v) { return vreinterpretq_u16_u64(v); }
  static uint32x4_t u32(Vector v) { return vreinterpretq_u32_u64(v); }
  static Vector of(uint16x8_t v) { return vreinterpretq_u64_u16(v); }
  static Vector of(uint32x4_t v) { return vreinterpretq_u64_u32(v); }

  // By bytes, which may alias the 32-bit draws the kernels also read and write one by one (the
  // same instruction as by 64-bit lanes).
  static Vector load(const void* from) {
    return vreinterpretq_u64_u8(vld1q_u8(static_cast<const std::uint8_t*>(from)));
  }
  static void store(void* to, Vector vector) {
    vst1q_u8(static_cast<std::uint8_t*>(to), vreinterpretq_u8_u64(vector));
  }
  static Vector broadcast64(std::uint64_t value) { return vdupq_n_u64(value); }
  static Vector broadcast32(std::uint32_t value) { return of(vdupq_n_u32(value)); }
  static Vector broadcast16(std::uint16_t value) { return of(vdupq_n_u16(value)); }
  static Multiplier multiplier(std::uint64_t m) {
    return {vdup_n_u32(static_cast<std::uint32_t>(m)),
            vdup_n_u32(static_cast<std::uint32_t>(m >> 32))};
  }
  static ShiftCount shift_count(std::uint32_t bits) {
    const auto count = static_cast<std::int32_t>(bits);
    return {vdupq_n_s64(-count), vdupq_n_s32(-count), vdupq_n_s32(count)};
  }

  // a u + c mod 2^64, lane by lane: the low halves' full product plus the two cross products
  // shifted up; the high halves' product lies wholly above bit 63.
  static Vector multiply_add64(Vector u, const Multiplier& a, Vector c) {
    const uint32x2_t low = vmovn_u64(u);
    const uint32x2_t high = vshrn_n_u64(u, 32);
    const uint64x2_t cross = vmlal_u32(vmull_u32(high, a.low), low, a.high);
    return vaddq_u64(vaddq_u64(vmull_u32(low, a.low), vshlq_n_u64(cross, 32)), c);
  }
  // The low halves' 64-bit products.
  static Vector multiply_low_halves(Vector a, Vector b) {
    return vmull_u32(vmovn_u64(a), vmovn_u64(b));
  }
  static Vector subtract64(Vector a, Vector b) { return vsubq_u64(a, b); }
  template <int Bits>
  static Vector shift_right64(Vector v) {
    return vshrq_n_u64(v, Bits);
  }
  static Vector shift_right64(Vector v, const ShiftCount& bits) {
    return vshlq_u64(v, bits.right64);
  }

  // Each 32-bit lane of a and then b, saturated to 16 bits as if signed on the way in and
  // unsigned on the way out.
  static Vector pack32_to16(Vector a, Vector b) {
    return of(
        vcombine_u16(vqmovun_s32(vreinterpretq_s32_u64(a)), vqmovun_s32(vreinterpretq_s32_u64(b))));
  }
  // The low 32-bit halves of a's 64-bit lanes and b's.
  static Vector low_halves(Vector a, Vector b) { return of(vuzp1q_u32(u32(a), u32(b))); }
  // The low 32-bit halves of a's 64-bit lanes and b's interleaved: a's lane i in 32-bit lane 2i,
  // b's in 2i + 1.
  static Vector interleave_low_halves(Vector a, Vector b) { return of(vtrn1q_u32(u32(a), u32(b))); }

  static Vector min16(Vector a, Vector b) { return of(vminq_u16(u16(a), u16(b))); }
  static Vector max16(Vector a, Vector b) { return of(vmaxq_u16(u16(a), u16(b))); }
  static Vector equal16(Vector a, Vector b) { return of(vceqq_u16(u16(a), u16(b))); }
  static Vector greater16(Vector a, Vector b) {  // signed
    return of(vcgtq_s16(vreinterpretq_s16_u64(a), vreinterpretq_s16_u64(b)));
  }
  static Vector min32(Vector a, Vector b) { return of(vminq_u32(u32(a), u32(b))); }
  static Vector max32(Vector a, Vector b) { return of(vmaxq_u32(u32(a), u32(b))); }
  static Vector equal32(Vector a, Vector b) { return of(vceqq_u32(u32(a), u32(b))); }
  static Vector greater32(Vector a, Vector b) {  // signed
    return of(vcgtq_s32(vreinterpretq_s32_u64(a), vreinterpretq_s32_u64(b)));
  }

  // The 32-bit lanes of `keep` (a mask of lanes), in order, at the front; the rest unspecified.
  static constexpr auto kCompress = compress_table<4, 4>();
  static Vector compress32(Vector values, Vector keep) {
    static constexpr std::uint32_t kBits[4] = {1, 2, 4, 8};
    const std::uint32_t set = vaddvq_u32(vandq_u32(u32(keep), vld1q_u32(kBits)));
    return vreinterpretq_u64_u8(
        vqtbl1q_u8(vreinterpretq_u8_u64(values), vld1q_u8(kCompress[set].data())));
  }

  static Vector all_ones() { return vdupq_n_u64(~std::uint64_t{0}); }
  static Vector and_not(Vector cleared, Vector v) { return vbicq_u64(v, cleared); }
  static Vector both(Vector a, Vector b) { return vandq_u64(a, b); }
  // The lanes of `mask` (all ones or all zeros) that are set, for lanes of `Bytes` bytes.
  template <unsigned Bytes>
  static int count_set(Vector mask) {
    if constexpr (Bytes == 2) {
      return vaddvq_u16(vshrq_n_u16(u16(mask), 15));
    } else {
      return static_cast<int>(vaddvq_u32(vshrq_n_u32(u32(mask), 31)));
    }
  }

  // 2^e in each 32-bit lane, for exponents e below 31.
  static Vector powers_of_two32(Vector exponents) {
    return of(vshlq_u32(vdupq_n_u32(1), vreinterpretq_s32_u32(u32(exponents))));
  }
  static Vector add32(Vector a, Vector b) { return of(vaddq_u32(u32(a), u32(b))); }
  static Vector shift_left32_by(Vector v, int bits) {
    return of(vshlq_u32(u32(v), vdupq_n_s32(bits)));
  }

  // The pair test's 32-bit arithmetic.
  static Vector subtract32(Vector a, Vector b) { return of(vsubq_u32(u32(a), u32(b))); }
  static Vector absolute32(Vector a) {
    return of(vreinterpretq_u32_s32(vabsq_s32(vreinterpretq_s32_u64(a))));
  }
  static Vector multiply32(Vector a, Vector b) { return of(vmulq_u32(u32(a), u32(b))); }
  static Vector shift_right32(Vector v, const ShiftCount& bits) {
    return of(vshlq_u32(u32(v), bits.right32));
  }
  // Counts of 32 or more clear every bit.
  static Vector shift_left32(Vector v, const ShiftCount& bits) {
    return of(vshlq_u32(u32(v), bits.left32));
  }
  static Vector either(Vector a, Vector b) { return vorrq_u64(a, b); }

  // The draws from the states' 32-bit halves (generic_lanes.h): their 64-bit multiply-add
  // takes three widening multiplies, and the halves' way two and a 32-bit one.
  static constexpr bool kDrawsByHalves = true;
  static Vector add64(Vector a, Vector b) { return vaddq_u64(a, b); }
  // The high 32-bit halves of a's 64-bit lanes and b's, in the order of low_halves(a, b).
  static Vector high_halves(Vector a, Vector b) { return of(vuzp2q_u32(u32(a), u32(b))); }
  // The high 32-bit halves of a's 64-bit lanes and b's interleaved, as
  // interleave_low_halves(a, b) takes the low ones.
  static Vector interleave_high_halves(Vector a, Vector b) {
    return of(vtrn2q_u32(u32(a), u32(b)));
  }
  // Replaces the high halves of a's 64-bit lanes and b's by `highs`, in the order of
  // low_halves(a, b).
  static void join_high_halves(Vector& a, Vector& b, Vector highs) {
    const uint32x4_t lows = vuzp1q_u32(u32(a), u32(b));
    a = of(vzip1q_u32(lows, u32(highs)));
    b = of(vzip2q_u32(lows, u32(highs)));
  }
  // The high half of each 32-bit lane's 64-bit product with b, which holds one value in every
  // lane.
  static Vector multiply_high32(Vector a, Vector b) {
    return of(
        vuzp2q_u32(vreinterpretq_u32_u64(vmull_u32(vget_low_u32(u32(a)), vget_low_u32(u32(b)))),
                   vreinterpretq_u32_u64(vmull_high_u32(u32(a), u32(b)))));
  }
  template <int Bits>
  static Vector shift_right32(Vector v) {
    return of(vshrq_n_u32(u32(v), Bits));
  }
};
