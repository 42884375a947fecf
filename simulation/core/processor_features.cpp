#include "simulation/core/processor_features.h"

#include "simulation/core/vector_target.h"

namespace coincidenze {
namespace {

ProcessorFeatures ask_processor() {
  ProcessorFeatures features;
#if defined(COINCIDENZE_X86_VECTORS)
  // The compiler's checks read CPUID, and XGETBV for the registers the system saves.
  __builtin_cpu_init();
  features.avx512_dq = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
  features.avx512_bw = features.avx512_dq && __builtin_cpu_supports("avx512bw");
  if (__builtin_cpu_is("amd")) {
    features.vendor = ProcessorVendor::amd;
  } else if (__builtin_cpu_is("intel")) {
    features.vendor = ProcessorVendor::intel;
  }
#endif
  return features;
}

}  // namespace

ProcessorFeatures processor_features() {
  static const ProcessorFeatures features = ask_processor();
  return features;
}

}  // namespace coincidenze
