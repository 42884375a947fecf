// The few vector operations the generic lane kernels are written against, for aarch64 processors
// whose SVE vectors are 128 bits long (Neoverse N2 and V2: AWS Graviton4, NVIDIA Grace): NEON's
// operations (neon.h), but for the 64-bit multiply-add, which SVE does in one instruction where
// NEON takes three widening multiplies. A 128-bit SVE vector and a NEON vector are the same
// register, so a value passes from one to the other without an instruction. Included inside a
// target's namespace and region (target_region.h), after <arm_neon.h>, <arm_sve.h>, <bit> and
// <cstdint>, in a file compiled with -msve-vector-bits=128; it runs only where the processor's
// vectors have that length.
//
// Only the multiply-add is SVE's. llvm-mca-16 (-mcpu=neoverse-n2), cycles per trial of the
// kernel's parts at 365/23/2 and 2e8/3/2: NEON alone 113.1 and 11.3; these operations 81.6 and
// 7.9; SVE's for everything (sve.h at 128 bits) 110.5 and 8.4, its compares, widened from
// predicates back to masks, slowing the sorting network by half; SVE's multiply for the
// remainder's low halves too 110.2 and 7.9.

namespace neon_ops {
#include "simulation/core/lane_ops/neon.h"
}  // namespace neon_ops

struct LaneOps : neon_ops::LaneOps {
  typedef svuint64_t Scalable __attribute__((arm_sve_vector_bits(128)));

  // A draw is SVE's one multiply-add here, not NEON's halves (generic_lanes.h): llvm-mca-16
  // (-mcpu=neoverse-n2) gives 94.7 cycles a trial at 365/23/2 against 100.8 by halves, and 7.0
  // against 7.8 at 2e8/3/2.
  static constexpr bool kDrawsByHalves = false;
  using Multiplier = Vector;  // the whole 64-bit multiplier in every lane

  static Multiplier multiplier(std::uint64_t m) { return broadcast64(m); }

  // a u + c mod 2^64, lane by lane: one multiply-add.
  static Vector multiply_add64(Vector u, const Multiplier& a, Vector c) {
    return __builtin_bit_cast(Vector,
                              svmad_u64_x(svptrue_b64(), scalable(u), scalable(a), scalable(c)));
  }

 private:
  static Scalable scalable(Vector v) { return __builtin_bit_cast(Scalable, v); }
};
