// What the processor offers beyond plain x86-64, asked at run time, so that one build runs on
// every processor and uses special instructions only where they exist; and whose cores they
// are, since one instruction can cost several times more on one maker's cores than another's.
#pragma once

namespace coincidenze {

enum class ProcessorVendor { other, amd, intel };

struct ProcessorFeatures {
  // AVX-512 Foundation, Doubleword and Quadword, and Conflict Detection, with the operating
  // system saving their registers.
  bool avx512_conflict = false;
  // AVX-512 Foundation, Doubleword and Quadword, and Byte and Word, with the same care.
  bool avx512_bw = false;
  ProcessorVendor vendor = ProcessorVendor::other;
};

// Asked of the processor once and remembered.
ProcessorFeatures processor_features();

}  // namespace coincidenze
