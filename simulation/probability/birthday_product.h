// The chance that K draws from N equally likely values hold two equal ones: the birthday
// product. Change here how that one case is summed; which method serves which shape is chosen in
// coincidence_probability.h.
#pragma once

#include <cstdint>
#include <vector>

namespace coincidenze {

// 1 - N (N - 1) ... (N - K + 1) / N^K for n >= 1, k >= 0, to a few units in the last place.
// The logarithm of the product, sum over i < K of log1p(-i/N), is summed with its rounding
// errors carried (every term has the same sign, so nothing cancels), and the probability is
// -expm1 of it, which keeps its relative precision when it is small. The product falls below
// exp(-i (i - 1) / (2N)) after i factors; once that is under 2^-60 the probability is 1 in
// double precision and the sum stops, so it never takes more than about sqrt(83 N) terms
// (about 420,000 for N = 2^31 - 1). K > N gives 1.
double two_equal_probability(std::int64_t n, std::int64_t k);

// The same for each of `draws`, which rise, in one pass.
std::vector<double> two_equal_probabilities(std::int64_t n, const std::vector<std::int64_t>& draws);

}  // namespace coincidenze
