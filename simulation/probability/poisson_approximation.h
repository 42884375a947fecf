// The Poisson approximation with the Chen-Stein bound on its error, for shapes where the exact
// recurrences would take too long. Change here how the approximation and its bound are computed.
//
// W counts the sets of Z draws that all show the same value: there are C(K, Z) of them, each
// with chance p = N^(1-Z), so W has mean lambda = C(K, Z) N^(1-Z), and P(at least Z equal) =
// P(W > 0). Two sets that share no draw are independent, so by the Chen-Stein method (Arratia,
// Goldstein and Gordon, 1989)
//   |P(W = 0) - exp(-lambda)| <= (b1 + b2) (1 - exp(-lambda)) / lambda,
//   b1 = C(K, Z) (C(K, Z) - C(K - Z, Z)) p^2           (pairs of sets sharing a draw)
//   b2 = C(K, Z) sum over i = 1 .. Z - 1 of C(Z, i) C(K - Z, Z - i) N^(1 - 2Z + i)
// (a pair sharing i draws is all equal with chance N^(1 - (2Z - i))). The bound is small where
// the sets rarely overlap: K well below N, or Z small beside K and N.
#pragma once

#include <cstdint>

namespace coincidenze {

struct PoissonApproximation {
  double probability;  // 1 - exp(-lambda)
  double error_bound;  // the Chen-Stein bound on |probability - the exact value|
};

// For n >= 2, 2 <= z <= k; costs z steps (and up to 1000 more for each binomial coefficient).
PoissonApproximation poisson_approximation(std::int64_t n, std::int64_t k, std::int64_t z);

}  // namespace coincidenze
