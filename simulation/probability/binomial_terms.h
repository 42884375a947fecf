// The binomial and Poisson probabilities that the count of one value follows, to about 1e-15
// relative whatever their size: the recurrence over values (bounded_counts.cpp) weighs every
// step with them, Levin's method (levin_method.cpp) its Poisson counts. Change here how one term
// is computed.
#pragma once

#include <cstdint>

namespace coincidenze {

// The chance that `draws` draws hold one given value exactly `count` times, each draw being that
// value with probability 1 / `values` (values >= 1, 0 <= count <= draws).
//
// Catherine Loader's saddle-point form ("Fast and accurate computation of binomial
// probabilities", 2000): the Stirling remainders of the three factorials and the deviances
// count log(count / mean) + mean - count of both outcomes, each small and computed without
// cancelling, so that the logarithms of the factorials, which grow like n log n, never meet.
double binomial_term(std::int64_t draws, std::int64_t count, std::int64_t values);

// The Poisson probability of `count` >= 0 with mean `mean` > 0, by the same saddle-point form:
// exp(-stirling remainder(count) - deviance(count, mean)) / sqrt(2 pi count).
double poisson_term(std::int64_t count, double mean);

// log(K!) - log(K^K e^-K): the logarithm of sqrt(2 pi K) plus the Stirling remainder, for K >= 1.
double log_factorial_over_power(std::int64_t k);

// x log(x / mean) + mean - x, without cancelling near x = mean (x >= 0, mean > 0).
double poisson_deviance(double x, double mean);

}  // namespace coincidenze
