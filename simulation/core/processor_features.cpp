#include "simulation/core/processor_features.h"

#include "simulation/core/vector_target.h"

#if defined(__aarch64__) && defined(__linux__)
#include <asm/hwcap.h>
#include <sys/auxv.h>
#include <sys/prctl.h>
#endif

namespace coincidenze {
namespace {

ProcessorFeatures ask_processor() {
  ProcessorFeatures features;
#if defined(COINCIDENZE_X86_VECTORS)
  // The compiler's checks read CPUID, and XGETBV for the registers the system saves.
  __builtin_cpu_init();
  features.sse4 = __builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("sse4.2") &&
                  __builtin_cpu_supports("popcnt");
  features.avx2 = features.sse4 && __builtin_cpu_supports("avx2");
  features.avx512_bw = features.avx2 && __builtin_cpu_supports("avx512f") &&
                       __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw") &&
                       __builtin_cpu_supports("avx512vl");
#elif defined(__aarch64__)
  features.neon = true;
#if defined(__linux__)
  // Linux reports SVE among the hardware capabilities, and gives each thread its vector length
  // (in bytes, with flags above).
  if ((getauxval(AT_HWCAP) & HWCAP_SVE) != 0) {
    const int length = prctl(PR_SVE_GET_VL);
    if (length > 0) {
      features.sve_bits = 8 * static_cast<unsigned>(length & PR_SVE_VL_LEN_MASK);
    }
  }
#endif
#elif defined(__wasm_simd128__)
  features.simd128 = true;
#endif
  return features;
}

}  // namespace

ProcessorFeatures processor_features() {
  static const ProcessorFeatures features = ask_processor();
  return features;
}

}  // namespace coincidenze
