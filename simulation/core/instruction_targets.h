// The instruction sets that the vector kernels are compiled for, one target each, and which of
// them a processor runs. A build carries every target of its architecture (x86-64: SSE4, AVX2
// and AVX-512; aarch64: SVE at 512, 256 and 128 bits and NEON; WebAssembly: SIMD128) and picks
// one at run time.
#pragma once

#include <string_view>

#include "simulation/core/processor_features.h"

namespace coincidenze {

enum class InstructionTarget { sse4, avx2, avx512, sve512, sve256, sve128, neon, simd128 };

// The target's name in capitals, as the benchmark and the tests print it.
constexpr std::string_view target_name(InstructionTarget target) {
  switch (target) {
    case InstructionTarget::sse4:
      return "SSE4";
    case InstructionTarget::avx2:
      return "AVX2";
    case InstructionTarget::avx512:
      return "AVX512";
    case InstructionTarget::sve512:
      return "SVE512";
    case InstructionTarget::sve256:
      return "SVE256";
    case InstructionTarget::sve128:
      return "SVE128";
    case InstructionTarget::neon:
      return "NEON";
    case InstructionTarget::simd128:
      return "SIMD128";
  }
  return "?";
}

// Whether the processor has every instruction the target's code uses.
constexpr bool runs_target(InstructionTarget target, const ProcessorFeatures& processor) {
  switch (target) {
    case InstructionTarget::sse4:
      return processor.sse4;
    case InstructionTarget::avx2:
      return processor.avx2;
    case InstructionTarget::avx512:
      return processor.avx512_bw;
    case InstructionTarget::sve512:
      return processor.sve_bits == 512;
    case InstructionTarget::sve256:
      return processor.sve_bits == 256;
    case InstructionTarget::sve128:
      return processor.sve_bits == 128;
    case InstructionTarget::neon:
      return processor.neon;
    case InstructionTarget::simd128:
      return processor.simd128;
  }
  return false;
}

// The processor with every feature beyond the target's taken away: what a processor whose
// widest instructions are the target's offers. Tests and benchmarks use it to run each target.
constexpr ProcessorFeatures limited_to(InstructionTarget target, ProcessorFeatures processor) {
  const bool x86 = target == InstructionTarget::sse4 || target == InstructionTarget::avx2 ||
                   target == InstructionTarget::avx512;
  processor.sse4 = processor.sse4 && x86;
  processor.avx2 =
      processor.avx2 && (target == InstructionTarget::avx2 || target == InstructionTarget::avx512);
  processor.avx512_bw = processor.avx512_bw && target == InstructionTarget::avx512;
  const bool sve = target == InstructionTarget::sve512 || target == InstructionTarget::sve256 ||
                   target == InstructionTarget::sve128;
  processor.sve_bits = sve ? processor.sve_bits : 0;
  processor.neon = processor.neon && (target == InstructionTarget::neon || sve);
  processor.simd128 = processor.simd128 && target == InstructionTarget::simd128;
  return processor;
}

}  // namespace coincidenze
