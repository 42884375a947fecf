// The vector kernels' remainders against %, for divisors at both ends, odd and even, near powers
// of two and at the narrow lanes' bound, over both ends of the 31-bit outputs in full and a dense
// sample between them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "simulation/core/trial_plan.h"
#include "support/sorting_oracle.h"

namespace coincidenze {

inline std::vector<std::uint32_t> outputs_to_reduce() {
  std::vector<std::uint32_t> outputs;
  constexpr std::uint32_t kEnd = 1U << 20;
  for (std::uint32_t r = 0; r < kEnd; ++r) {
    outputs.push_back(r);
    outputs.push_back(2147483647U - r);
  }
  for (std::uint32_t r = kEnd; r < 2147483648U - kEnd; r += 1009) {
    outputs.push_back(r);
  }
  outputs.resize(outputs.size() / 8 * 8);  // the kernels reduce eight at a time
  return outputs;
}

// make_kernel(plan) gives a kernel with remainders(outputs, draws, count).
template <typename MakeKernel>
void expect_remainders_agree_with_plain_remainder(MakeKernel make_kernel) {
  const std::vector<std::uint32_t> outputs = outputs_to_reduce();
  std::vector<std::uint32_t> draws(outputs.size());
  for (const std::int32_t n : {2, 3, 6, 7, 16, 17, 365, 65535, 65536, 65537, 100000, 1000000,
                               1000003, (1 << 30) - 1, (1 << 30) + 1, 2147483647, kMinInt}) {
    const auto kernel = make_kernel(make_plan({1, n, 2, 2}));
    kernel.remainders(outputs.data(), draws.data(), outputs.size());
    const std::uint32_t values = value_range(n);
    for (std::size_t index = 0; index < outputs.size(); ++index) {
      ASSERT_EQ(draws[index], outputs[index] % values) << "r " << outputs[index] << " N " << n;
    }
  }
}

}  // namespace coincidenze
