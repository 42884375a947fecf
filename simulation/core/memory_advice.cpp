/*
 * Passes the large-page hint to Linux's madvise, ignoring its result, after trimming unaligned
 * ranges inward; elsewhere the hint does nothing.
 */
#include "simulation/core/memory_advice.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace coincidenze {

void advise_large_pages([[maybe_unused]] void* memory, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  ::madvise(memory, bytes, MADV_HUGEPAGE);
#endif
}

std::size_t bytes_before_large_page(const void* memory) {
  const auto start = reinterpret_cast<std::uintptr_t>(memory);
  // The outer remainder turns a whole page into 0 when start is already aligned.
  return (kLargePageBytes - start % kLargePageBytes) % kLargePageBytes;
}

void advise_large_pages_within(void* memory, std::size_t bytes) {
  const auto start = reinterpret_cast<std::uintptr_t>(memory);
  const std::uintptr_t first = start + bytes_before_large_page(memory);
  const std::uintptr_t end = (start + bytes) / kLargePageBytes * kLargePageBytes;
  // Without a whole large page inside, end can fall below first, and end - first would wrap.
  if (first < end) {
    advise_large_pages(reinterpret_cast<void*>(first), end - first);
  }
}

}  // namespace coincidenze
