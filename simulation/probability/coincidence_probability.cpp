/*
 * Both public functions pass a shape through one chain of methods, where the first branch that can
 * answer returns and a method that declines hands the shape on. A curve first tries to serve all
 * its points from a single computation, and only otherwise runs the chain point by point on a
 * divided budget.
 */
#include "simulation/probability/coincidence_probability.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "simulation/probability/birthday_product.h"
#include "simulation/probability/bounded_counts.h"
#include "simulation/probability/levin_method.h"
#include "simulation/probability/poisson_approximation.h"

namespace coincidenze {
namespace {

// The pigeonhole shapes: Z > K gives 0; K > N (Z - 1) gives 1. With N up to 2^31 - 1 and Z up to
// 2^31 - 1 the product fits in 64 bits.
bool settled_at_once(std::int64_t n, std::int64_t k, std::int64_t z) {
  // Z = 1 always ends here: K = 0 meets the first test, K >= 1 the second.
  return z > k || k > n * (z - 1);
}

Probability at_once(std::int64_t k, std::int64_t z) {
  return {ProbabilityMethod::pigeonhole, z > k ? 0.0 : 1.0, 0};
}

// The result is indexed by the number of draws, so its last entry belongs to k_max.
std::vector<double> exact_by_recurrence(std::int64_t n, std::int64_t k_max, std::int64_t z) {
  return k_max <= n + 1 ? probabilities_by_draws(n, k_max, z)
                        : probabilities_by_values(n, k_max, z);
}

bool exact_within(double budget, std::int64_t n, std::int64_t k, std::int64_t z) {
  return k <= kMostExactDraws && bounded_counts_cost(n, k, z) <= budget;
}

Probability probability_within(double budget, std::int64_t n, std::int64_t k, std::int64_t z) {
  if (settled_at_once(n, k, z)) {
    return at_once(k, z);
  }
  if (z == 2) {
    return {ProbabilityMethod::birthday_product, two_equal_probability(n, k), 0};
  }
  if (complement_is_negligible(n, k, z)) {
    return {ProbabilityMethod::negligible_miss, 1, 0};
  }
  if (k > n + 1) {
    const double levin = probability_by_levin(n, k, z, budget);
    // NaN means Levin's method declined; the recurrence then gets the whole budget again.
    if (!std::isnan(levin)) {
      return {ProbabilityMethod::levin, levin, 0};
    }
  }
  if (exact_within(budget, n, k, z)) {
    return {ProbabilityMethod::recurrence, exact_by_recurrence(n, k, z).back(), 0};
  }
  if (z > kMostPoissonEqual) {
    return {ProbabilityMethod::none, 0, 0};
  }
  // The pigeonhole test left Z <= K <= N (Z - 1), which forces N >= 2, as this call requires.
  const PoissonApproximation approximation = poisson_approximation(n, k, z);
  if (approximation.error_bound <= kMostErrorBound) {
    return {ProbabilityMethod::poisson, approximation.probability, approximation.error_bound};
  }
  return {ProbabilityMethod::none, 0, 0};
}

}  // namespace

bool is_exact(ProbabilityMethod method) {
  return method != ProbabilityMethod::poisson && method != ProbabilityMethod::none;
}

Probability coincidence_probability(std::int64_t n, std::int64_t k, std::int64_t z) {
  return probability_within(kExactBudget, n, k, z);
}

std::vector<Probability> coincidence_curve(std::int64_t n, const std::vector<std::int64_t>& draws,
                                           std::int64_t z) {
  std::vector<Probability> curve;
  curve.reserve(draws.size());
  if (z == 2) {
    const std::vector<double> products = two_equal_probabilities(n, draws);
    for (std::size_t i = 0; i < draws.size(); ++i) {
      curve.push_back(settled_at_once(n, draws[i], z)
                          ? at_once(draws[i], z)
                          : Probability{ProbabilityMethod::birthday_product, products[i], 0});
    }
    return curve;
  }
  // The last number of draws that the pigeonhole principle does not settle.
  std::int64_t last = -1;
  // With N = 10, Z = 3 and draws 2, 5, 20, 21, the first and last are settled, so last becomes 20;
  // it stays -1 when all are.
  for (const std::int64_t k : draws) {
    if (!settled_at_once(n, k, z)) {
      last = std::max(last, k);
    }
  }
  if (last >= 0 && exact_within(kExactBudget, n, last, z)) {
    const std::vector<double> exact = exact_by_recurrence(n, last, z);
    for (const std::int64_t k : draws) {
      // The settled test must come before the lookup: a K above last, such as 21 there, would
      // index past the end of exact.
      curve.push_back(
          settled_at_once(n, k, z)
              ? at_once(k, z)
              : Probability{ProbabilityMethod::recurrence, exact[static_cast<std::size_t>(k)], 0});
    }
    return curve;
  }
  // The max avoids a division by zero for empty draws. With 300 draws each gets 1e5 steps, so a
  // point may turn out approximate here that coincidence_probability gives exactly.
  const double share = kExactBudget / static_cast<double>(std::max<std::size_t>(draws.size(), 1));
  for (const std::int64_t k : draws) {
    curve.push_back(probability_within(share, n, k, z));
  }
  return curve;
}

}  // namespace coincidenze
