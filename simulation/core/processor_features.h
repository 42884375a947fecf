// What the processor offers beyond its plain instruction set, asked at run time, so that one
// build runs on every processor and uses special instructions only where they exist. Each
// feature below is what one instruction target of the vector code needs (instruction_targets.h
// says which target needs which).
#pragma once

namespace coincidenze {

struct ProcessorFeatures {
  // x86-64: SSE4.1, SSE4.2 and POPCNT (x86-64-v2).
  bool sse4 = false;
  // x86-64: AVX2 as well, with the operating system saving its registers.
  bool avx2 = false;
  // x86-64: AVX2 and AVX-512's Foundation, Doubleword and Quadword, Byte and Word and Vector
  // Length, with the operating system saving their registers: the AVX-512 target.
  bool avx512_bw = false;
  // aarch64: Advanced SIMD, which every aarch64 processor has.
  bool neon = false;
  // aarch64: the length in bits of the Scalable Vector Extension's vectors, as the system set it
  // for this program; 0 without SVE.
  unsigned sve_bits = 0;
  // WebAssembly: 128-bit SIMD, which the page's build requires of the browser.
  bool simd128 = false;
};

// Asked of the processor once and remembered.
ProcessorFeatures processor_features();

}  // namespace coincidenze
