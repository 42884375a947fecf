#include "simulation/probability/poisson_approximation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace coincidenze {
namespace {

constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();

// Up to this many factors a binomial coefficient is a sum of logarithms of its factors, which
// keeps its digits where the log gamma function's values, near a log a, would lose them.
constexpr double kMostFactorsSummed = 1000;

// log C(a, b), or minus infinity when b > a.
double log_binomial(double a, double b) {
  if (b > a || b < 0) {
    return kMinusInfinity;
  }
  const double fewer = std::min(b, a - b);
  if (fewer <= kMostFactorsSummed) {
    double sum = 0;
    for (double i = 0; i < fewer; ++i) {
      sum += std::log((a - i) / (i + 1));
    }
    return sum;
  }
  return std::lgamma(a + 1) - std::lgamma(b + 1) - std::lgamma(a - b + 1);
}

// log(exp(x) + exp(y)).
double log_add(double x, double y) {
  if (x == kMinusInfinity) {
    return y;
  }
  if (y == kMinusInfinity) {
    return x;
  }
  const double high = std::max(x, y);
  return high + std::log1p(std::exp(-std::fabs(x - y)));
}

}  // namespace

PoissonApproximation poisson_approximation(std::int64_t n, std::int64_t k, std::int64_t z) {
  const double values = static_cast<double>(n);
  const double draws = static_cast<double>(k);
  const double equal = static_cast<double>(z);
  const double log_values = std::log(values);
  const double log_sets = log_binomial(draws, equal);
  const double log_lambda = log_sets + (1 - equal) * log_values;
  const double lambda = std::exp(log_lambda);

  // C(K - Z, Z) / C(K, Z) = prod over i < Z of (K - Z - i) / (K - i), so the share of the sets
  // that meet a given one is -expm1 of the sum of log1p(-Z / (K - i)).
  double log_disjoint_share = kMinusInfinity;
  if (2 * z <= k && equal <= kMostFactorsSummed) {
    log_disjoint_share = 0;
    for (double i = 0; i < equal; ++i) {
      log_disjoint_share += std::log1p(-equal / (draws - i));
    }
  } else if (2 * z <= k) {
    log_disjoint_share = log_binomial(draws - equal, equal) - log_sets;
  }
  const double meeting_share = -std::expm1(log_disjoint_share);
  const double log_b1 = 2 * log_lambda + std::log(meeting_share);

  // The terms of b2 for i shared draws, from the first with C(K - Z, Z - i) > 0, each from the
  // one before by the ratios of its factors: (Z - i) / (i + 1), (Z - i) / (K - 2Z + i + 1), N.
  double log_b2 = kMinusInfinity;
  const std::int64_t first_shared = std::max<std::int64_t>(1, 2 * z - k);
  if (first_shared < z) {
    const double first = static_cast<double>(first_shared);
    double log_term = log_binomial(equal, first) + log_binomial(draws - equal, equal - first) +
                      (1 - 2 * equal + first) * log_values;
    for (std::int64_t shared = first_shared;; ++shared) {
      log_b2 = log_add(log_b2, log_term);
      if (shared + 1 >= z) {
        break;
      }
      const double i = static_cast<double>(shared);
      log_term +=
          std::log((equal - i) / (i + 1) * (equal - i) / (draws - 2 * equal + i + 1)) + log_values;
    }
  }
  log_b2 += log_sets;

  // (1 - exp(-lambda)) / lambda, which is 1 for a lambda too small to change exp.
  const double damping = lambda > 0 ? -std::expm1(-lambda) / lambda : 1;
  return {-std::expm1(-lambda), std::exp(log_add(log_b1, log_b2)) * damping};
}

}  // namespace coincidenze
