// What the processor offers beyond plain x86-64, asked at run time, so that one build runs on
// every processor and uses special instructions only where they exist; and whose cores they
// are, since one instruction can cost several times more on one maker's cores than another's.
#pragma once

namespace coincidenze {

enum class ProcessorVendor { other, amd, intel };

struct ProcessorFeatures {
  // AVX-512 Foundation, and Doubleword and Quadword, with the operating system saving their
  // registers: the draw blocks' vectors.
  bool avx512_dq = false;
  // All of the above, and Byte and Word: the trial lanes.
  bool avx512_bw = false;
  ProcessorVendor vendor = ProcessorVendor::other;
};

// Asked of the processor once and remembered.
ProcessorFeatures processor_features();

}  // namespace coincidenze
