/*
 * Holds the logarithm, exponential and log-gamma to the C library's values within tolerances, and
 * round_up to exact whole numbers. The three comparisons share one source of arguments, which adds
 * random values to each test's chosen edges. Generators start from fixed seeds, so a failing x
 * comes up again on the next run.
 */
#include "simulation/arithmetic/elementary_functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace coincidenze {
namespace {

// Within this share of the C library's value, or of 1 where the value is near 0.
constexpr double kLastPlaces = 1e-15;
constexpr double kGammaTolerance = 1e-13;

// The tolerance is relative above 1 and absolute below: a library value of 20 allows 20 times the
// tolerance, while one near 0, as log-gamma has around 1 and 2, still allows the whole of it.
void expect_near_library(double ours, double library, double tolerance, double x) {
  EXPECT_NEAR(ours, library, tolerance * std::max(1.0, std::abs(library))) << "x " << x;
}

// Where the reductions change branch (around powers of 2 and sqrt 2, at half-integer multiples
// of ln 2, across 10 for the gamma recurrence), at the ends of the domains the estimates use, and
// at random.
std::vector<double> arguments(double low, double high, std::vector<double> edges) {
  std::mt19937_64 numbers(7);
  // Drawn evenly in the logarithm, so small magnitudes come up as often as large ones; low must be
  // above 0.
  std::uniform_real_distribution<double> exponent(std::log(low), std::log(high));
  for (int count = 0; count < 2000; ++count) {
    edges.push_back(std::exp(exponent(numbers)));
  }
  return edges;
}

TEST(ElementaryFunctions, NaturalLogAgreesWithTheLibrary) {
  for (const double x :
       arguments(0x1p-1022, 0x1p1000,
                 {0x1p-1022, 0.5, std::nextafter(1.0, 0.0), 1.0, std::nextafter(1.0, 2.0), 1.5,
                  std::sqrt(2.0), std::nextafter(std::sqrt(2.0), 2.0), 2.0, 3.0, 365.0,
                  2147483647.0, 4294967296.0, 1e300})) {
    expect_near_library(natural_log(x), std::log(x), kLastPlaces, x);
  }
}

TEST(ElementaryFunctions, NaturalExpAgreesWithTheLibrary) {
  std::vector<double> xs = {
      -700.0, -1.0, -0.5 * std::log(2.0), 0.0, 1e-300, 0.5 * std::log(2.0), 1.0, 2.5, 21.5, 700.0};
  for (const double magnitude : arguments(1e-12, 700, {})) {
    xs.push_back(magnitude);
    xs.push_back(-magnitude);
  }
  for (const double x : xs) {
    // Relative throughout, unlike expect_near_library: exp(-700) is about 1e-304, and an absolute
    // 1e-15 would accept 0 for it.
    EXPECT_NEAR(natural_exp(x), std::exp(x), kLastPlaces * std::exp(x)) << "x " << x;
  }
}

TEST(ElementaryFunctions, LogGammaAgreesWithTheLibrary) {
  for (const double x : arguments(1e-6, 1e12,
                                  {1e-6, 0.5, 1.0, 1.0 + 1.0 / 2147483647, 1.5, 2.0, 3.0,
                                   std::nextafter(10.0, 0.0), 10.0, 11.0, 2147483648.0})) {
    expect_near_library(log_gamma(x), std::lgamma(x), kGammaTolerance, x);
  }
}

TEST(ElementaryFunctions, RoundUpGivesTheLeastWholeNumberAbove) {
  // The least subnormal must still round up to 1. At 2^51 doubles lie 0.5 apart, so that case has
  // a fraction to round; 2^63 is past the signed 64-bit range.
  const std::vector<std::pair<double, std::uint64_t>> cases = {
      {0.0, 0},
      {0x1p-1074, 1},
      {0.5, 1},
      {1.0, 1},
      {std::nextafter(1.0, 2.0), 2},
      {365.0, 365},
      {2147483647.5, 2147483648},
      {0x1p51 + 0.5, (std::uint64_t{1} << 51) + 1},
      {0x1p53, std::uint64_t{1} << 53},
      {0x1p63, std::uint64_t{1} << 63},
  };
  for (const auto& [x, whole] : cases) {
    EXPECT_EQ(round_up(x), whole) << std::hexfloat << x;
  }
}

}  // namespace
}  // namespace coincidenze
