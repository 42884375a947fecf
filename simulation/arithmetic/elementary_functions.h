// The natural logarithm and the exponential to within a unit or two in the last place, the
// logarithm of the gamma function to within 3e-14 of its size (or of 1, near its zeros), and
// rounding up to a whole number, for the estimates that choose paths and prefix lengths. No count
// depends on them. They are computed here rather than with <cmath> so that the program needs no
// maths library at run time: loading one and binding its symbols cost each process about 0.3 ms,
// some 5% of a short run.
#pragma once

#include <cstdint>

#include "simulation/arithmetic/bit_cast.h"

namespace coincidenze {

namespace elementary {

constexpr double kLn2 = 0.69314718055994530942;
// ln 2 split in two, its upper part with 11 trailing zero bits, so that k * kLn2Upper is exact
// for |k| < 2^11 (Cody and Waite).
constexpr double kLn2Upper = 0x1.62e42fee00000p-1;
constexpr double kLn2Lower = 0x1.a39ef35793c76p-33;
constexpr double kSqrt2 = 1.41421356237309504880;
constexpr double kHalfLn2Pi = 0.91893853320467274178;  // ln(2 pi) / 2
constexpr std::uint64_t kMantissaBits = 52;
constexpr std::uint64_t kMantissaMask = (std::uint64_t{1} << kMantissaBits) - 1;
constexpr std::int64_t kExponentBias = 1023;

}  // namespace elementary

// ln x for a normal x > 0 (x >= 2^-1022). With x = m 2^e, m in [sqrt(1/2), sqrt(2)):
// ln x = e ln 2 + 2 atanh(t), t = (m - 1)/(m + 1), |t| < 0.172, and
// 2 atanh(t) = 2 (t + t^3/3 + t^5/5 + ...), whose terms past t^21 are below 2^-60 of the sum.
constexpr double natural_log(double x) {
  using namespace elementary;
  const auto bits = bit_cast<std::uint64_t>(x);
  auto exponent = static_cast<std::int64_t>(bits >> kMantissaBits) - kExponentBias;
  double m = bit_cast<double>((bits & kMantissaMask) |
                              (static_cast<std::uint64_t>(kExponentBias) << kMantissaBits));
  if (m > kSqrt2) {
    m /= 2;
    exponent += 1;
  }
  const double t = (m - 1) / (m + 1);
  const double t2 = t * t;
  double series = 0;
  for (int power = 21; power >= 1; power -= 2) {
    series = series * t2 + 1.0 / power;
  }
  return static_cast<double>(exponent) * kLn2 + 2 * t * series;
}

// e^x for |x| <= 700. With k = x / ln 2 rounded and r = x - k ln 2, |r| <= ln 2 / 2:
// e^x = 2^k e^r, and the Taylor series of e^r to r^13/13! leaves less than 2^-57 behind.
constexpr double natural_exp(double x) {
  using namespace elementary;
  const double scaled = x / kLn2;
  const auto k = static_cast<std::int64_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
  const double r = (x - static_cast<double>(k) * kLn2Upper) - static_cast<double>(k) * kLn2Lower;
  double series = 1;
  for (int order = 13; order >= 1; --order) {
    series = 1 + series * r / order;
  }
  const auto two_to_k =
      bit_cast<double>(static_cast<std::uint64_t>(k + kExponentBias) << kMantissaBits);
  return series * two_to_k;
}

// ln Gamma(x) for x > 0: Stirling's series (Abramowitz and Stegun 6.1.41) from x >= 10, where its
// terms past x^-9 are below 2^-49 of the sum; below 10, Gamma(x) = Gamma(x + n) / (x (x+1) ...
// (x+n-1)).
constexpr double log_gamma(double x) {
  using namespace elementary;
  constexpr double kSeriesFrom = 10;
  double product = 1;
  for (; x < kSeriesFrom; x += 1) {
    product *= x;
  }
  const double inverse = 1 / x;
  const double inverse2 = inverse * inverse;
  const double tail =
      inverse *
      (1.0 / 12 - inverse2 * (1.0 / 360 -
                              inverse2 * (1.0 / 1260 - inverse2 * (1.0 / 1680 - inverse2 / 1188))));
  return (x - 0.5) * natural_log(x) - x + kHalfLn2Pi + tail - natural_log(product);
}

// The least whole number >= x, for 0 <= x < 2^64. Not std::ceil: clang makes that a call into
// the maths library for processors without SSE4.1's rounding instruction. Doubles from 2^52 up
// are whole already.
constexpr std::uint64_t round_up(double x) {
  const auto whole = static_cast<std::uint64_t>(x);
  return static_cast<double>(whole) < x ? whole + 1 : whole;
}

}  // namespace coincidenze
