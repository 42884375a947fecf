/*
 * Checks two portable ways to the high 64 bits of a product, one for two 64-bit operands and one
 * for a 64-bit operand by a 32-bit one, against the compiler's 128-bit multiplication. Each test
 * pairs every operand with every multiplier, edge values and random ones alike.
 */
#include "simulation/arithmetic/wide_multiply.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace coincidenze {
namespace {

TEST(HighProduct, PortableHalvesAgreeWithTheCompilersWideProduct) {
  std::mt19937_64 numbers(11);
  std::vector<std::uint64_t> operands = {
      0, 1, 2, 0xFFFF'FFFF, 0x1'0000'0000, 0x9E3779B97F4A7C15, UINT64_MAX - 1, UINT64_MAX};
  for (int count = 0; count < 100; ++count) {
    operands.push_back(numbers());
  }
  for (const std::uint64_t a : operands) {
    for (const std::uint64_t b : operands) {
      __extension__ using UInt128 = unsigned __int128;
      // One operand is widened before multiplying, or the product would be cut to 64 bits.
      // UINT64_MAX squared is 2^128 - 2^65 + 1, so its high half is UINT64_MAX - 1.
      const auto expected = static_cast<std::uint64_t>((UInt128{a} * b) >> 64);
      ASSERT_EQ(high_product_portable(a, b), expected) << a << " * " << b;
    }
  }
}

// By a multiplier below 2^32, as the fast remainder multiplies by its divisor.
TEST(HighProduct, NarrowPortableHalvesAgreeWithTheCompilersWideProduct) {
  std::mt19937_64 numbers(12);
  std::vector<std::uint64_t> operands = {
      0, 1, 2, 0xFFFF'FFFF, 0x1'0000'0000, 0x9E3779B97F4A7C15, UINT64_MAX - 1, UINT64_MAX};
  std::vector<std::uint32_t> multipliers = {0, 1, 2, 365, 0x8000'0000, 0xFFFF'FFFE, 0xFFFF'FFFF};
  for (int count = 0; count < 100; ++count) {
    operands.push_back(numbers());
    multipliers.push_back(static_cast<std::uint32_t>(numbers()));
  }
  for (const std::uint64_t a : operands) {
    for (const std::uint32_t b : multipliers) {
      __extension__ using UInt128 = unsigned __int128;
      const auto expected = static_cast<std::uint64_t>((UInt128{a} * b) >> 64);
      // The largest pair, 2^64 - 1 by 2^32 - 1, has the high half 2^32 - 2.
      ASSERT_EQ(high_product_narrow_portable(a, b), expected) << a << " * " << b;
    }
  }
}

}  // namespace
}  // namespace coincidenze
