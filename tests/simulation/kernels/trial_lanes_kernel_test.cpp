#include "simulation/kernels/avx512/trial_lanes_kernel.h"

#include <gtest/gtest.h>

#include "simulation/core/processor_features.h"
#include "support/vector_remainder.h"

namespace coincidenze {
namespace {

TEST(TrialLanesKernel, VectorRemainderAgreesWithPlainRemainder) {
  if (!processor_features().avx512_bw) {
    GTEST_SKIP() << "this processor has no AVX-512 BW";
  }
  expect_remainders_agree_with_plain_remainder<TrialLanesKernel>();
}

}  // namespace
}  // namespace coincidenze
