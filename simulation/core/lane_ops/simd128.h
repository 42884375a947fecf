// The few vector operations the generic lane kernels are written against, for WebAssembly's
// 128-bit SIMD: two 64-bit lanes to a vector. Included inside a target's namespace (the page's
// build enables SIMD128 for the whole module), after <wasm_simd128.h>, <bit> and <cstdint>;
// sse4.h, avx2.h and neon.h offer the same members.

#include "simulation/core/lane_ops/composed_ops.h"

struct LaneOps : ComposedOps<LaneOps> {
  using Vector = v128_t;
  static constexpr int kLanes64 = 2;

  // WebAssembly multiplies 64-bit lanes itself.
  using Multiplier = v128_t;
  using ShiftCount = std::uint32_t;

  static Vector load(const void* from) { return wasm_v128_load(from); }
  static void store(void* to, Vector vector) { wasm_v128_store(to, vector); }
  static Vector broadcast64(std::uint64_t value) {
    return wasm_i64x2_splat(static_cast<std::int64_t>(value));
  }
  static Vector broadcast32(std::uint32_t value) {
    return wasm_i32x4_splat(static_cast<std::int32_t>(value));
  }
  static Vector broadcast16(std::uint16_t value) {
    return wasm_i16x8_splat(static_cast<std::int16_t>(value));
  }
  static Multiplier multiplier(std::uint64_t m) { return broadcast64(m); }
  static ShiftCount shift_count(std::uint32_t bits) { return bits; }

  // a u + c mod 2^64, lane by lane.
  static Vector multiply_add64(Vector u, Multiplier a, Vector c) {
    return wasm_i64x2_add(wasm_i64x2_mul(u, a), c);
  }
  // The low halves' 64-bit products: the low halves moved to 32-bit lanes 0 and 1, then one
  // widening multiply (engines lower it to one 32 x 32 -> 64-bit multiply, where i64x2.mul takes
  // three).
  static Vector multiply_low_halves(Vector a, Vector b) {
    return wasm_u64x2_extmul_low_u32x4(wasm_i32x4_shuffle(a, a, 0, 2, 0, 2),
                                       wasm_i32x4_shuffle(b, b, 0, 2, 0, 2));
  }
  static Vector subtract64(Vector a, Vector b) { return wasm_i64x2_sub(a, b); }
  template <int Bits>
  static Vector shift_right64(Vector v) {
    return wasm_u64x2_shr(v, Bits);
  }
  static Vector shift_right64(Vector v, ShiftCount bits) { return wasm_u64x2_shr(v, bits); }

  // Each 32-bit lane of a and then b, saturated to 16 bits as if signed on the way in and
  // unsigned on the way out.
  static Vector pack32_to16(Vector a, Vector b) { return wasm_u16x8_narrow_i32x4(a, b); }
  // The low 32-bit halves of a's 64-bit lanes and b's.
  static Vector low_halves(Vector a, Vector b) { return wasm_i32x4_shuffle(a, b, 0, 2, 4, 6); }
  // The low 32-bit halves of a's 64-bit lanes and b's interleaved: a's lane i in 32-bit lane 2i,
  // b's in 2i + 1.
  static Vector interleave_low_halves(Vector a, Vector b) {
    return wasm_i32x4_shuffle(a, b, 0, 4, 2, 6);
  }

  static Vector min16(Vector a, Vector b) { return wasm_u16x8_min(a, b); }
  static Vector max16(Vector a, Vector b) { return wasm_u16x8_max(a, b); }
  static Vector equal16(Vector a, Vector b) { return wasm_i16x8_eq(a, b); }
  static Vector greater16(Vector a, Vector b) { return wasm_i16x8_gt(a, b); }  // signed
  static Vector min32(Vector a, Vector b) { return wasm_u32x4_min(a, b); }
  static Vector max32(Vector a, Vector b) { return wasm_u32x4_max(a, b); }
  static Vector equal32(Vector a, Vector b) { return wasm_i32x4_eq(a, b); }
  static Vector greater32(Vector a, Vector b) { return wasm_i32x4_gt(a, b); }  // signed

  // The 32-bit lanes of `keep` (a mask of lanes), in order, at the front; the rest unspecified.
  static constexpr auto kCompress = compress_table<4, 4>();
  static Vector compress32(Vector values, Vector keep) {
    return wasm_i8x16_swizzle(values, wasm_v128_load(kCompress[wasm_i32x4_bitmask(keep)].data()));
  }

  static Vector all_ones() { return wasm_i32x4_splat(-1); }
  static Vector and_not(Vector cleared, Vector v) { return wasm_v128_andnot(v, cleared); }
  static Vector both(Vector a, Vector b) { return wasm_v128_and(a, b); }
  // The lanes of `mask` (all ones or all zeros) that are set, for lanes of `Bytes` bytes.
  template <unsigned Bytes>
  static int count_set(Vector mask) {
    if constexpr (Bytes == 2) {
      return std::popcount(static_cast<std::uint32_t>(wasm_i16x8_bitmask(mask)));
    } else {
      return std::popcount(static_cast<std::uint32_t>(wasm_i32x4_bitmask(mask)));
    }
  }

  // 2^e in each 32-bit lane, for exponents e below 31. SIMD128 has no shift by lanes: e + 127
  // in a float's exponent field is the float 2^e, which converts exactly.
  static Vector powers_of_two32(Vector exponents) {
    return wasm_i32x4_trunc_sat_f32x4(
        wasm_i32x4_shl(wasm_i32x4_add(exponents, wasm_i32x4_splat(127)), 23));
  }
  static Vector add32(Vector a, Vector b) { return wasm_i32x4_add(a, b); }
  static Vector shift_left32_by(Vector v, int bits) { return wasm_i32x4_shl(v, bits); }

  // The pair test's 32-bit arithmetic.
  static Vector subtract32(Vector a, Vector b) { return wasm_i32x4_sub(a, b); }
  static Vector absolute32(Vector a) { return wasm_i32x4_abs(a); }
  static Vector multiply32(Vector a, Vector b) { return wasm_i32x4_mul(a, b); }
  static Vector shift_right32(Vector v, ShiftCount bits) { return wasm_u32x4_shr(v, bits); }
  // WebAssembly takes shift counts modulo 32, so a count of 32 leaves v as it is; the pair
  // test's rotation by 0 then ORs v with itself, which is still v.
  static Vector shift_left32(Vector v, ShiftCount bits) { return wasm_i32x4_shl(v, bits); }
  static Vector either(Vector a, Vector b) { return wasm_v128_or(a, b); }

  // The draws from the states' 32-bit halves (generic_lanes.h): i64x2.mul takes three
  // multiplies where engines lower it, and the halves' way two and a 32-bit one.
  static constexpr bool kDrawsByHalves = true;
  static Vector add64(Vector a, Vector b) { return wasm_i64x2_add(a, b); }
  // The high 32-bit halves of a's 64-bit lanes and b's, in the order of low_halves(a, b).
  static Vector high_halves(Vector a, Vector b) { return wasm_i32x4_shuffle(a, b, 1, 3, 5, 7); }
  // The high 32-bit halves of a's 64-bit lanes and b's interleaved, as
  // interleave_low_halves(a, b) takes the low ones.
  static Vector interleave_high_halves(Vector a, Vector b) {
    return wasm_i32x4_shuffle(a, b, 1, 5, 3, 7);
  }
  // Replaces the high halves of a's 64-bit lanes and b's by `highs`, in the order of
  // low_halves(a, b).
  static void join_high_halves(Vector& a, Vector& b, Vector highs) {
    a = wasm_i32x4_shuffle(a, highs, 0, 4, 2, 5);
    b = wasm_i32x4_shuffle(b, highs, 0, 6, 2, 7);
  }
  // The high half of each 32-bit lane's 64-bit product with b, which holds one value in every
  // lane.
  static Vector multiply_high32(Vector a, Vector b) {
    return wasm_i32x4_shuffle(wasm_u64x2_extmul_low_u32x4(a, b), wasm_u64x2_extmul_high_u32x4(a, b),
                              1, 3, 5, 7);
  }
  template <int Bits>
  static Vector shift_right32(Vector v) {
    return wasm_u32x4_shr(v, Bits);
  }
};
