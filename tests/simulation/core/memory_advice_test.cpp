#include "simulation/core/memory_advice.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace coincidenze {
namespace {

// The bytes from an address to the next 2 MiB boundary: none on one (not a whole page), all but
// one just past one, and no overflow at the top of the address space.
TEST(BytesBeforeLargePage, CountsToTheNextBoundaryAndNoneOnOne) {
  static_assert(kLargePageBytes == std::size_t{2} << 20);
  constexpr std::uintptr_t kPage = kLargePageBytes;
  struct Case {
    std::uintptr_t address;
    std::size_t bytes;
  };
  const std::vector<Case> cases = {
      {0, 0},
      {1, kPage - 1},
      {kPage - 1, 1},
      {kPage, 0},
      {kPage + 1, kPage - 1},
      {kPage + 64, kPage - 64},
      {7 * kPage - 4096, 4096},
      {UINTPTR_MAX - kPage + 1, 0},
      {UINTPTR_MAX, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bytes_before_large_page(reinterpret_cast<const void*>(c.address)), c.bytes)
        << "address " << c.address;
  }
}

}  // namespace
}  // namespace coincidenze
