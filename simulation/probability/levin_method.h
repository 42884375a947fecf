// Levin's method for the exact probability where K > N + 1 and the recurrence in the values
// would take too long. Change here how that method computes and when it declines.
//
// Counts of N values over K draws are independent Poisson counts of mean lambda each, given that
// they sum to K (Levin, 1981). With F = P(Poisson(lambda) <= c), c = Z - 1, and W the sum of N
// independent counts drawn from Poisson(lambda) cut at c,
//   Q = P(no value more than c times) = K! / (s^K e^-s) F^N P(W = K),  s = N lambda,
// for every lambda > 0; lambda is chosen so that W has mean K, where P(W = K) is largest. P(W = K)
// is the N-fold convolution of the cut Poisson's distribution, by squaring (N's bits from the
// top), each intermediate kept on the draws that can still reach K and without the ends whose
// terms are below 2^-100 of the largest. Everything added is positive; the dropped ends are
// added up and their effect on the result bounded (at most N / m times what is dropped from a
// sum of m counts), and the method declines when that bound exceeds 1e-14 of P(W = K). It gives
// Q to about 1e-13 relative and P = 1 - Q, so it declines too where P < 0.01, which 1 - Q would
// give to fewer digits. Cost: about 2 log2(N) convolutions of vectors of a few times
// sqrt(K) entries each.
#pragma once

#include <cstdint>

namespace coincidenze {

// P for n >= 1, k > n + 1, z >= 3 with k <= n (z - 1), or NaN where the method declines or
// would take more than `budget` multiply-adds.
double probability_by_levin(std::int64_t n, std::int64_t k, std::int64_t z, double budget);

}  // namespace coincidenze
