// The exact chance of at least Z equal values among K draws from N equally likely values, for
// Z >= 3, by two recurrences whose terms are all positive. Change here how those exact values are
// computed and what they cost; coincidence_probability.h decides which shapes get them.
//
// Both give the probability for every number of draws up to K at once (a curve costs what its
// last point costs), each to about 1e-13 relative, the small probabilities as well as those near
// one, since they carry P itself and never 1 - P:
//
// - In the draws (K <= N + 1): with c = Z - 1 and e_c(x) = sum over j <= c of x^j / j!, the
//   chance Q(k) that k draws hold no value more than c times is k! / N^k [x^k] e_c(x)^N. The
//   coefficients g of a power f^N satisfy f g' = N f' g (J. C. P. Miller's recurrence), which
//   for Q reads
//     Q(k) = sum over j = 1 .. min(c, k) of a(k, j) Q(k - j),
//     a(k, j) = ((N + 1) j - k) / (j N) * C(k - 1, j - 1) / N^(j - 1),
//   and since the a(k, j) over all j sum to 1 (Q is 1 without a bound),
//     P(k) = sum over j <= c of a(k, j) P(k - j) + sum over j > c of a(k, j).
//   Every a(k, j) is >= 0 while k <= N + 1. The second sum's terms fall faster than a geometric
//   series once j passes k / N and are summed until they no longer count, and a(k, j) is below
//   1 / (j - 1)!, so only about the first 180 terms are not zero: the cost is K min(Z, 180)
//   steps, 1.7 million for K = 10^4, whatever N.
// - In the values (any K): with P_m(d) the chance for d draws over m values, conditioning on the
//   count j of the m-th value, binomial with p = 1 / m,
//     P_m(d) = sum over j <= c of B(d, j) P_(m-1)(d - j) + sum over j >= Z of B(d, j),
//   the binomial terms from binomial_terms.h, the first of each row by Loader's form and the
//   others by their ratios. The cost is N K (min(Z, K) + 20) steps.
#pragma once

#include <cstdint>
#include <vector>

namespace coincidenze {

// The probabilities of at least z equal values among k = 0 .. k_max draws from n values, by the
// recurrence in the draws (n >= 1, 3 <= z, k_max <= n + 1).
std::vector<double> probabilities_by_draws(std::int64_t n, std::int64_t k_max, std::int64_t z);

// The same by the recurrence in the values (n >= 1, 3 <= z, any k_max >= 0).
std::vector<double> probabilities_by_values(std::int64_t n, std::int64_t k_max, std::int64_t z);

// The steps the cheaper recurrence takes for n, k_max, z, in the units of the counts above.
double bounded_counts_cost(std::int64_t n, std::int64_t k_max, std::int64_t z);

// Whether 1 - P for k draws is below 2^-60 for sure, so that P is 1 in double precision. The
// counts of the values are negatively associated (Joag-Dev and Proschan, 1983), so the chance that
// none exceeds c is at most the product of the chances for each, P(Binomial(k, 1/n) <= c)^n.
// Costs min(z, k) steps.
bool complement_is_negligible(std::int64_t n, std::int64_t k, std::int64_t z);

}  // namespace coincidenze
