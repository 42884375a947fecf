// The chance of at least Z equal values among K draws with replacement from N equally likely
// values, exactly where that is cheap and otherwise approximated with a bound, or not at all:
// the one place that picks the method for a shape. Change here which shapes get which method and
// how long an exact value may take.
//
// In turn: Z > K gives 0 and K > N (Z - 1) gives 1 (the pigeonhole principle); Z = 2 takes the
// birthday product (birthday_product.h), any N and K; Z >= 3 with 1 - P below 2^-60 for sure
// gives 1 (bounded_counts.h); Z >= 3 with K > N + 1 takes Levin's method where it accepts the
// shape within kExactBudget (levin_method.h: P >= 0.01, a few convolutions); Z >= 3 whose exact
// recurrence takes at most kExactBudget steps takes it (bounded_counts.h: every K up to N + 1
// costs at most 180 K steps, so K <= 10^4 is exact for every N, up to kMostExactDraws, and K
// beyond N + 1 is exact while N K (Z + 20) <= kExactBudget); the rest takes the Poisson
// approximation when its Chen-Stein bound is below
// kMostErrorBound (poisson_approximation.h) and Z is at most kMostPoissonEqual, and has no value
// otherwise.
#pragma once

#include <cstdint>
#include <vector>

namespace coincidenze {

// The steps an exact value may take: a few hundredths of a second natively, about a third of a
// second in the page (the recurrence in the values, the dearer step, about 10 ns a step there).
inline constexpr double kExactBudget = 3e7;
// The recurrences keep a probability for every number of draws up to K: at most 8 MiB of them.
inline constexpr std::int64_t kMostExactDraws = std::int64_t{1} << 20;
// An approximation whose error may be larger than this is not given.
inline constexpr double kMostErrorBound = 0.01;
// The approximation's bound sums Z terms, and a curve asks for hundreds of them: beyond this Z
// there is none (where K < N its lambda is then below (K / N)^Z N / Z!, and P about 0).
inline constexpr std::int64_t kMostPoissonEqual = 10000;

enum class ProbabilityMethod {
  pigeonhole,        // Z > K or K > N (Z - 1): 0 or 1 at once
  birthday_product,  // Z = 2: exact
  negligible_miss,   // Z >= 3, 1 - P < 2^-60: 1 in double precision
  recurrence,        // Z >= 3: exact, by a recurrence of bounded_counts.h
  levin,             // Z >= 3, K > N + 1: exact, by Levin's method (levin_method.h)
  poisson,           // approximated, within error_bound
  none,              // too costly to compute exactly, and the approximation's bound too wide
};

struct Probability {
  ProbabilityMethod method;
  double value;        // the probability; 0 for none
  double error_bound;  // 0 where exact (to about 1e-13 relative), the bound for poisson
};

bool is_exact(ProbabilityMethod method);

// For n >= 1, k >= 0, z >= 1.
Probability coincidence_probability(std::int64_t n, std::int64_t k, std::int64_t z);

// The probabilities for each of `draws`, which rise (n >= 1, z >= 1): from one run of a recurrence
// up to the last where that costs at most kExactBudget steps, otherwise each as
// coincidence_probability gives it with a share of the budget.
std::vector<Probability> coincidence_curve(std::int64_t n, const std::vector<std::int64_t>& draws,
                                           std::int64_t z);

}  // namespace coincidenze
