// The draws of eight generator states at once, one in each 64-bit lane of an AVX-512 vector: the
// step that the trial lanes and the draw blocks share. Only code that has found AVX-512 F and DQ
// on the processor may run it (vector_target.h).
#pragma once

#include "simulation/core/vector_target.h"

#if defined(COINCIDENZE_X86_VECTORS)

namespace coincidenze {

// The draws of eight doubled states u = 2s mod 2^64 just stepped to (bit 63 of s, which no
// output reads, drops out), one in the low half of each 64-bit lane. The output r (bits 32..62 of
// the state) is u >> 33. One fused multiply-add takes the exact r * inverse + 2^52 and rounds it
// toward zero: below 2^53, where doubles are the integers, that is 2^52 + floor(r/N) (see
// inverse_above), and the low 32 bits of that double's encoding are floor(r/N) itself.
// r - N floor(r/N) then follows in integers, exactly. `divisor` holds N in every lane.
COINCIDENZE_AVX512_DQ_INLINE __m512i draws_of_doubled(__m512i doubled_states, __m512d inverse,
                                                      __m512i divisor) {
  const __m512i outputs = _mm512_srli_epi64(doubled_states, 33);
  const __m512d biased_quotients =
      _mm512_fmadd_round_pd(_mm512_cvtepi64_pd(outputs), inverse, _mm512_set1_pd(0x1p52),
                            _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
  return _mm512_sub_epi64(outputs,
                          _mm512_mul_epu32(_mm512_castpd_si512(biased_quotients), divisor));
}

}  // namespace coincidenze

#endif
