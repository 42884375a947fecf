// The exact chance of a coincidence, for tests that hold the program's estimates or the
// documentation's figures against it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace coincidenze {

// The probabilities that d draws from N equally likely values hold no value Z times, for d = 0 ..
// K: q_N(d), where q_n(d) = sum over j = 0 .. min(d, Z-1) of Binomial(d, 1/n)(j) * q_(n-1)(d-j),
// q_0(0) = 1.
inline std::vector<double> no_hit_probabilities(int n, int k, int z) {
  std::vector<double> q(static_cast<std::size_t>(k) + 1, 0.0);
  q[0] = 1.0;
  for (int values = 1; values <= n; ++values) {
    const double p = 1.0 / values;
    std::vector<double> next(q.size(), 0.0);
    for (int draws = 0; draws <= k; ++draws) {
      for (int j = 0; j <= std::min(draws, z - 1); ++j) {
        const double log_binomial = std::lgamma(draws + 1.0) - std::lgamma(j + 1.0) -
                                    std::lgamma(draws - j + 1.0) + j * std::log(p) +
                                    (draws - j) * std::log1p(-p);
        next[static_cast<std::size_t>(draws)] +=
            (values == 1 ? (j == draws ? 1.0 : 0.0) : std::exp(log_binomial)) *
            q[static_cast<std::size_t>(draws - j)];
      }
    }
    q = std::move(next);
  }
  return q;
}

// The probability that K draws from N equally likely values hold some value at least Z times.
inline double exact_probability(int n, int k, int z) {
  return 1.0 - no_hit_probabilities(n, k, z).back();
}

}  // namespace coincidenze
