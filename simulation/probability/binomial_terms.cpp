#include "simulation/probability/binomial_terms.h"

#include <cmath>

namespace coincidenze {
namespace {

constexpr double kLogTwoPi = 1.8378770664093454836;
// Up to here the Stirling remainder comes from the log gamma function, whose value is still
// small enough to keep its digits; above, from its asymptotic series, which has converged to
// double precision.
constexpr double kSeriesFrom = 15;

// log(n!) - log(sqrt(2 pi n) (n / e)^n), for n >= 1.
double stirling_remainder(double n) {
  if (n <= kSeriesFrom) {
    return std::lgamma(n + 1) - (n + 0.5) * std::log(n) + n - kLogTwoPi / 2;
  }
  const double inverse_square = 1 / (n * n);
  constexpr double s0 = 1.0 / 12;
  constexpr double s1 = 1.0 / 360;
  constexpr double s2 = 1.0 / 1260;
  constexpr double s3 = 1.0 / 1680;
  constexpr double s4 = 1.0 / 1188;
  return (s0 - (s1 - (s2 - (s3 - s4 * inverse_square) * inverse_square) * inverse_square) *
                   inverse_square) /
         n;
}

// x log(x / mean) + mean - x, for x > 0 and mean > 0: near x = mean as the series in
// v = (x - mean) / (x + mean), whose terms are all of one sign.
double deviance(double x, double mean) {
  if (std::fabs(x - mean) < 0.1 * (x + mean)) {
    const double v = (x - mean) / (x + mean);
    double sum = (x - mean) * v;
    double term = 2 * x * v;
    const double v_squared = v * v;
    for (int j = 1;; ++j) {
      term *= v_squared;
      const double next = sum + term / (2 * j + 1);
      if (next == sum) {
        return sum;
      }
      sum = next;
    }
  }
  return x * std::log(x / mean) + mean - x;
}

}  // namespace

double binomial_term(std::int64_t draws, std::int64_t count, std::int64_t values) {
  const double n = static_cast<double>(draws);
  const double x = static_cast<double>(count);
  const double p = 1 / static_cast<double>(values);
  if (count == 0) {
    return values == 1 ? (draws == 0 ? 1 : 0) : std::exp(n * std::log1p(-p));
  }
  if (count == draws) {
    return std::exp(n * -std::log(static_cast<double>(values)));
  }
  if (values == 1) {
    return 0;
  }
  const double q = static_cast<double>(values - 1) / static_cast<double>(values);
  const double log_core = stirling_remainder(n) - stirling_remainder(x) -
                          stirling_remainder(n - x) - deviance(x, n * p) - deviance(n - x, n * q);
  const double log_width = kLogTwoPi + std::log(x) + std::log1p(-x / n);
  return std::exp(log_core - log_width / 2);
}

double poisson_term(std::int64_t count, double mean) {
  if (count == 0) {
    return std::exp(-mean);
  }
  const double x = static_cast<double>(count);
  return std::exp(-stirling_remainder(x) - deviance(x, mean) - (kLogTwoPi + std::log(x)) / 2);
}

double log_factorial_over_power(std::int64_t k) {
  const double x = static_cast<double>(k);
  return stirling_remainder(x) + (kLogTwoPi + std::log(x)) / 2;
}

double poisson_deviance(double x, double mean) { return x == 0 ? mean : deviance(x, mean); }

}  // namespace coincidenze
