#include "simulation/core/shape_estimates.h"

#include <algorithm>
#include <cmath>

#include "simulation/arithmetic/elementary_functions.h"

namespace coincidenze {

double expected_draws_to_hit(std::uint32_t values, std::uint32_t z) {
  const double inverse = 1.0 / z;
  return natural_exp(log_gamma(1.0 + inverse) + inverse * log_gamma(z + 1.0) +
                     (1.0 - inverse) * natural_log(double(values)));
}

// With few values and a large z the birthday estimate falls far short (174 draws for N = 3,
// z = 156, where about 440 are drawn). There the largest of N counts after d draws is about
// d/N + c sqrt(d/N), c = sqrt(2 ln N) (the largest of N normal deviations, a little over), which
// reaches z at d = N x^2, x = (sqrt(c^2 + 4z) - c) / 2. The approximation holds only while each
// value is drawn a few times: below that, nothing.
double crowded_draws_to_hit(std::uint32_t values, std::uint32_t z) {
  constexpr double kLeastDrawsPerValue = 4;
  const double c = std::sqrt(2 * natural_log(double(values)));
  const double x = (std::sqrt(c * c + 4.0 * z) - c) / 2;
  return x * x >= kLeastDrawsPerValue ? values * x * x : 0;
}

double expected_tally_draws(const TrialPlan& plan) {
  return std::min<double>(plan.k, std::max(expected_draws_to_hit(plan.values, plan.z),
                                           crowded_draws_to_hit(plan.values, plan.z)));
}

namespace {

// Whether some value among `values` is likely drawn `count` times in `draws` draws: the expected
// number of values that are, bounded by values * e^-m (e m / count)^count with m = draws / values
// (the Chernoff bound on a Poisson count, which bounds the binomial one too), is at least 1/64.
bool likely_reached(std::uint32_t values, std::uint32_t draws, std::uint32_t count) {
  const double mean = double(draws) / values;
  if (count <= mean) {
    return true;
  }
  constexpr double kLogLeastExpected = -4.1588830833596715;  // ln(1/64)
  return natural_log(double(values)) - mean + count * (1 + natural_log(mean / count)) >=
         kLogLeastExpected;
}

}  // namespace

ReachLook reach_look(const TrialPlan& plan) {
  // A look at L draws asks for L - gap equal values: at least 2, at most Z.
  const std::uint32_t gap = plan.k - plan.z;
  std::uint32_t low = gap + 2;
  std::uint32_t high = plan.k;
  if (low > high || likely_reached(plan.values, high, high - gap)) {
    return {0, 0};
  }
  // The count looked for grows by one a draw, the mean by 1/|N|: the bound falls as L grows.
  while (low < high) {
    const std::uint32_t middle = low + (high - low) / 2;
    if (likely_reached(plan.values, middle, middle - gap)) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low >= plan.first_look) {
    return {0, 0};
  }
  return {low, low - gap};
}

}  // namespace coincidenze
