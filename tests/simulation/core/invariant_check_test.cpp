#include "simulation/core/invariant_check.h"

#include <gtest/gtest.h>

namespace coincidenze {
namespace {

#if defined(COINCIDENZE_CHECKS)

// Where checks are on, a failed one ends the process with the invariant's name and the values
// it was given, each named by its source text; one that holds lets the code go on.
TEST(InvariantCheckDeathTest, AbortsNamingTheInvariantAndTheShape) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const int k = 1025;
  const int z = 545;
  int passed = 0;
  COINCIDENZE_CHECK(z <= k, "Z within K", k, z);
  ++passed;
  EXPECT_EQ(passed, 1);
  EXPECT_DEATH(COINCIDENZE_CHECK(z > k, "Z beyond K", k, z),
               "invariant failed: Z beyond K .*\n  k, z = 1025 545");
}

#else

// Where checks are off, nothing of a check runs: neither its condition nor its values.
TEST(InvariantCheck, EvaluatesNothingWhereChecksAreOff) {
  int evaluated = 0;
  COINCIDENZE_CHECK(++evaluated > 5, "never evaluated", ++evaluated);
  EXPECT_EQ(evaluated, 0);
}

#endif

}  // namespace
}  // namespace coincidenze
