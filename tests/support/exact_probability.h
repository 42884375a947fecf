// The exact chance of a coincidence, for tests that hold the program's estimates or the
// documentation's figures against it: the probability room's values, NaN where it has only an
// approximation (so that a test on such a shape fails rather than compare with one).
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "simulation/probability/coincidence_probability.h"

namespace coincidenze {

// The probabilities that d draws from N equally likely values hold no value Z times, d = 0 .. K.
inline std::vector<double> no_hit_probabilities(int n, int k, int z) {
  std::vector<std::int64_t> draws;
  for (int d = 0; d <= k; ++d) {
    draws.push_back(d);
  }
  std::vector<double> none;
  for (const Probability& p : coincidence_curve(n, draws, z)) {
    none.push_back(is_exact(p.method) ? 1 - p.value : std::nan(""));
  }
  return none;
}

// The probability that K draws from N equally likely values hold some value at least Z times.
inline double exact_probability(int n, int k, int z) {
  const Probability p = coincidence_probability(n, k, z);
  return is_exact(p.method) ? p.value : std::nan("");
}

}  // namespace coincidenze
